#pragma once

#include "base/Services.h"
#include "ship/PageHost.h"
#include "ship/Ship.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace hf {

class ObjectsPage;

// "Pivot Point": moves every vertex of the selected object by the typed offset, so that the
// point it turns about moves relative to its geometry. Stays open with its offsets.
class frmPivot : public QDialog {
    Q_OBJECT
public:
    frmPivot(Ship &ship, Services &services, PageHost &host, ObjectsPage &panel,
             QWidget *parent = nullptr);

    void cmdPivot_Click();
    void cmdCancel_Click();

    QLabel *lblPivotNote;
    QLabel *lblPivotHeading;
    std::array<QLineEdit *, 3> txtPivot{};
    QPushButton *cmdPivot;
    QPushButton *cmdCancel;

private:
    Ship &ship_;
    Services &services_;
    PageHost &host_;
    ObjectsPage &panel_;
};

} // namespace hf
