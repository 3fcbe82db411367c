#pragma once

#include "base/Services.h"
#include "ship/Ship.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace hf {

class Swatch;

// The material editor ("Material Properties"): the material of the selected line of the main
// window's material list, its colours byte by byte with a swatch per row, kAlpha, FullAmbient,
// the six flags and the faces that use it. It keeps no index of its own: the list's selected
// line is the material shown, stored and stepped from. Made for one opening and shown modally.
class frmMaterials : public QDialog {
    Q_OBJECT
public:
    frmMaterials(Ship &ship, Services &services, QListWidget &lstMaterial,
                 QWidget *parent = nullptr);
    ~frmMaterials() override;

    // The colour dialog: the colour it starts from in, the chosen colour (red + 256 green +
    // 65536 blue) out, nothing when cancelled. QColorDialog by default.
    using ColourChooser = std::function<std::optional<std::uint32_t>(std::uint32_t)>;
    void setColourChooser(ColourChooser chooser) { chooser_ = std::move(chooser); }
    // Opens the face-geometry window for one face, modally; replaceable for tests.
    std::function<void(const std::string &objText, const std::string &faceText)> openGeometry;

    // Shows the material of the selected line; run when the window opens and when it is
    // active again after the face-geometry window.
    void Form_Activate();
    void ShowMatInfo(int materialIndex);
    void StepMaterial(int step);
    void cmdNext_Click();
    void cmdPrev_Click();
    void cmdApply_Click();
    void picADS_Click(int row);
    void lstMatFaces_Click(QListWidgetItem *item);
    void cmdClose_Click();

    QLabel *mtrLifName;
    QLabel *Label19;
    QLabel *lblMtrAmbient;
    QLabel *lblMtrDiffuse;
    QLabel *lblMtrSpecular;
    std::array<QLineEdit *, 12> txtColours; // "txtColours_0" to "txtColours_11"
    std::array<Swatch *, 3> picADS;         // "picADS_0" to "picADS_2"
    QLabel *lblMtrkAlpha;
    QLineEdit *txtMtrKAlpha;
    QLabel *Label1;
    QLineEdit *txtFullAmbient;
    QGroupBox *Frame1;
    std::array<QCheckBox *, 6> chkFlags; // "chkFlags_0" to "chkFlags_5"
    QLabel *Label2;
    QListWidget *lstMatFaces;
    QPushButton *cmdPrev;
    QPushButton *cmdNext;
    QPushButton *cmdApply;
    QPushButton *cmdClose;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void paintSwatch(int row, std::uint32_t colour);

    Ship &ship_;
    Services &services_;
    QListWidget &lstMaterial_;
    ColourChooser chooser_;
};

} // namespace hf
