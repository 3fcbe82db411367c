#pragma once

#include "platform/ui/Swatch.h"

#include <QDialog>
#include <QLabel>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace hf {

struct Services;
class PrefsStore;

// "View Log" before there is a ship log (no ship loaded yet, or its log not written).
inline constexpr const char *kNoShipLogYet =
    "There is no ship log yet: it is written from the first load of a ship on.";

// The options dialog: the stored preferences in its controls, copied back and stored on OK,
// and the switches that are not stored (services.switches, edited in place, so they keep their
// state for the run). The window is made once and only hidden after OK or Cancel.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    // Without a store, OK changes the preferences for this run only.
    frmOptions(Services &services, PrefsStore *store, QWidget *parent = nullptr);

    // The colour dialog: the colour it starts from in, the chosen colour (red + 256 green +
    // 65536 blue) out, nothing when cancelled. QColorDialog by default.
    using ColourChooser = std::function<std::optional<std::uint32_t>(std::uint32_t)>;
    void setColourChooser(ColourChooser chooser) { chooser_ = std::move(chooser); }
    // Where the 3D view's background goes: the RenderBackground value (1..3) chosen, or 0 when
    // no item is chosen (then only a redraw is due).
    std::function<void(int)> setViewBackground;
    // The path of the current ship log ("" before the first load).
    std::function<std::string()> shipLogPath;
    // Opens a file in the text editor; false when none could be started.
    std::function<bool(const std::string &)> openInTextEditor;
    // Run after OK put new team colours into the preferences (the texture viewer's swatches).
    std::function<void()> teamColoursChanged;
    // Run by OK when a normals switch is on: recomputes the normals and shows them in the
    // preview. A failure it throws keeps the dialog open.
    std::function<void()> showVisibleNormals;
    // Run when the selection colour changed through its swatch (the selected object's mesh).
    std::function<void()> selectionColourChanged;

    void Form_Load();
    void Form_Activate();
    void ShowCurrentPrefs();

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdViewLog_Click();
    void chkCustomDirectory_Click();
    void chkDrawTeam_Click();
    void cmbBackgroundColour_Click();
    void cmbMouseControl_Click();
    void picTeam0_Click();
    void picTeam1_Click();
    void picSelectColour_Click();

    QTabWidget *SSTab1;
    // "General"
    QComboBox *cmbBackgroundColour;
    QComboBox *cmbMouseControl;
    QLabel *lblWarning;
    QComboBox *cmbFileType;
    QCheckBox *chkObjectSharing;
    QCheckBox *chkCustomDirectory;
    QLineEdit *txtCustomStartDir;
    QCheckBox *chkAlwaysShowBackup;
    // "Logging" (object names "optLogging_0" .. "optLogging_3")
    std::array<QRadioButton *, 4> optLogging;
    QPushButton *cmdViewLog;
    // "Textures"
    QCheckBox *chkDrawTeam;
    QLabel *Label1;
    Swatch *picTeam0;
    Swatch *picTeam1;
    Swatch *picSelectColour;
    // "Mex Display"
    QComboBox *cmbNavLightSize;
    QCheckBox *chkShowMexObjects;
    QCheckBox *chkCreateGunChunkOnClone;
    // "Advanced"
    QCheckBox *chkDuplicateMaterials;
    QCheckBox *chkMEXload;
    QCheckBox *chkSwitchClrs;
    QCheckBox *chkSHIPfilePEO;
    QCheckBox *chkVNs;
    QCheckBox *chkBTBpolys;
    QCheckBox *chkSaveKeyframesXrotInvert;
    QCheckBox *chkShowVisibleVertNormals;
    QCheckBox *chkShowVisibleFaceNorms;

    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    // A swatch's colour, packed as red + 256 green + 65536 blue.
    static std::uint32_t swatchColour(const QLabel *swatch);

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void build();
    void bindSwitches();
    void showSwitches();
    void swatchClick(QLabel *swatch);
    void showPrefs();

    Services &services_;
    PrefsStore *store_;
    ColourChooser chooser_;
    // The colour the colour dialog returned last (it opens with it next time).
    std::uint32_t lastColour_ = 0;
    bool loaded_ = false;
};

} // namespace hf
