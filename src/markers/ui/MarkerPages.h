#pragma once

#include "markers/MarkerDisplay.h"
#include "markers/MarkerEditing.h"

#include <QObject>

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace hf {

class MexTreePage;
class Swatch;

// The marker pages of the "Ship Info" tab (SSTab3): "Elements" with the marker tree and the
// frame "Chunk Options", "Mex Data" with the value panel, "Ship File Data" with the gun page.
// The controls carry their names as object names; a click runs its marker command through
// the commands the port connects, with the controls' state handed over before and shown
// after (PullPage, ShowPage).
class MarkerPages : public QObject, public MarkerView {
    Q_OBJECT
public:
    // tabs is SSTab3 with its three pages; the tree page is placed by the caller.
    MarkerPages(MexTree &model, MexTreePage &tree, QTabWidget *tabs);

    // MarkerView
    void TreeRebuilt() override;
    void SetDeleteEnabled(bool enabled) override;
    void Connect(MarkerCommands &commands) override { commands_ = &commands; }
    void PullPage(MarkerPageState &state) override;
    void ShowPage(const MarkerPageState &state) override;
    std::optional<int> ChooseColour(int initial) override;

    // Runs a marker command on the connected port; nothing before one is connected.
    void run(const std::function<void(MarkerEditing &)> &command);
    // Runs command through run whenever button is clicked.
    template <class Button> void onClick(Button *button, void (*command)(MarkerEditing &))
    {
        connect(button, &Button::clicked, this, [this, command] { run(command); });
    }

    MexTreePage &tree;
    QTabWidget *SSTab3;
    // "Elements"
    QGroupBox *Frame3; // "Chunk Options"
    QPushButton *cmdMexAdd;
    QPushButton *cmdMexMirror;
    QCheckBox *chkMexMirrorX;
    QCheckBox *chkMexMirrorY;
    QCheckBox *chkMexMirrorZ;
    QPushButton *cmdMexDel;
    QPushButton *mexZoom;
    QPushButton *cmdRDP;
    QPushButton *cmdAttachMexFile;
    QLabel *lblMexKey;
    // "Mex Data"
    std::array<QLabel *, 9> mexLabel;
    std::array<QLineEdit *, 3> txtMexPos;
    std::array<QLineEdit *, 3> txtMexOrt;
    std::array<QLineEdit *, 2> txtAngle;
    QLineEdit *txtMexName;
    QLineEdit *txtChunkId;
    QLabel *lblChunkID;
    Swatch *picNavColour;
    QLabel *lblNavColour;
    QPushButton *cmdMexEditApply;
    QPushButton *cmdMexNormalise;
    QPushButton *cmdBBAutoCalc;
    // "Ship File Data"
    QGroupBox *fraShpInfo; // "Experimental SHP file information"
    std::array<QLabel *, 5> lblShpGunInfo;
    QComboBox *cmbShpGunType;
    std::array<QLineEdit *, 2> txtShpGunInfo;
    std::array<QLineEdit *, 4> txtShpGunAngles;
    QLineEdit *txtShpObjAz;
    QLineEdit *txtShpObjDecl;
    QPushButton *cmdApplyShpInfo;

private:
    void buildChunkOptions(QWidget *page);
    void buildMexData(QWidget *page);
    void buildShipFileData(QWidget *page);
    void treeMex_NodeClick(const std::string &key);
    void treeMex_DblClick();

    MexTree &model_;
    MarkerCommands *commands_ = nullptr;
    bool showing_ = false;
};

} // namespace hf
