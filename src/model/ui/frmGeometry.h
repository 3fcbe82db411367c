#pragma once

#include "base/Services.h"
#include "ship/Ship.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace hf {

// The face-geometry window ("Geometry inspection"): the three corners of one face with their
// positions and normal indices, and the vertex normals they name. Its two labels, set before
// it opens, are its only input. Made for one opening and shown modally.
class frmGeometry : public QDialog {
    Q_OBJECT
public:
    frmGeometry(Ship &ship, Services &services, QWidget *parent = nullptr);
    ~frmGeometry() override;

    // Sets up the two list views.
    void Form_Load();
    // Fills them for the face the labels name; run once when the window opens.
    void Form_Activate();
    void cmdClose_Click();

    QLabel *lblObjNo;
    QLabel *lblFaceNo;
    QTreeWidget *ListView1; // "Vertex", "X", "Y", "Z", "Normal"
    QLabel *Label1;
    QTreeWidget *ListView2; // "Normal", "X", "Y", "Z"
    QPushButton *cmdClose;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Ship &ship_;
    Services &services_;
};

} // namespace hf
