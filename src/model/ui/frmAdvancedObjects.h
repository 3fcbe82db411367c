#pragma once

#include "base/Services.h"
#include "ship/PageHost.h"
#include "ship/Ship.h"

#include <QDialog>

#include <array>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hf {

class ObjectsPage;

// "Advanced Object Properties": the selected object's size and bounding box, "Bake vertices",
// "Copy rotation values from:" another object and the pivot window. Modal, shown by the
// "Advanced Properties" button; a fresh window each time, unloaded by "OK" or its close box.
class frmAdvancedObjects : public QDialog {
    Q_OBJECT
public:
    frmAdvancedObjects(Ship &ship, Services &services, PageHost &host, ObjectsPage &panel,
                       QWidget *parent = nullptr);

    // The 3×3 size grid: extent x, y, z; maximum x, y, z; minimum x, y, z.
    void ShowObjectSizes(const std::array<std::string, 9> &sizes);

    void cmdBakeVertices_Click();
    void cmdCopyRotationMatrix_Click();
    void cmdMovePivot_Click();
    void OKButton_Click();

    QLabel *lblObjectName;
    std::array<QLabel *, 9> lblObjectSize{};
    QPushButton *cmdBakeVertices;
    QLabel *lblBakeStatus;
    QPushButton *cmdCopyRotationMatrix;
    QComboBox *cmbMatrixObjectList;
    QPushButton *cmdMovePivot;
    QPushButton *OKButton;

protected:
    // The object list is filled from the objects as they stand whenever the window opens.
    void showEvent(QShowEvent *event) override;

private:
    void fillObjectList();
    // The preview and the panel after the selected object's geometry changed.
    void afterGeometryChange(int objIndex);

    Ship &ship_;
    Services &services_;
    PageHost &host_;
    ObjectsPage &panel_;
};

} // namespace hf
