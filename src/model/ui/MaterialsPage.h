#pragma once

#include "base/Paths.h"
#include "base/Services.h"
#include "model/ui/frmMaterials.h"
#include "ship/PageHost.h"
#include "ship/Ship.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace hf {

// The main window's "Materials" tab: the material list (one line per material, the name of
// its texture; line i stands for material i), the public and local material counts with
// "S&wap", the material report and the bulk flag commands. A double-click on the list opens
// the material editor. A page of the frame (see ship/PageHost.h).
class MaterialsPage : public QWidget {
    Q_OBJECT
public:
    MaterialsPage(Ship &ship, Services &services, PageHost &host, QWidget *parent = nullptr);
    ~MaterialsPage() override;

    // Makes the controls once the page sits in its tab set.
    void build(const QTabWidget &tabs);

    void ClearMaterialList();
    // Empties the list and fills it anew from the materials, after the duplicate pass when the
    // DuplicateMaterials preference asks for it.
    void ShowMaterials();
    // The counts the reader (or the duplicate pass) left, into txtPublic and txtLocal.
    void SetMaterialCounts(int publicCount, int localCount);

    void lstMaterial_DblClick();
    void cmdAll2sided_Click();
    void cmdSmoothAll_Click();
    void cmdSmoothObj_Click();
    void cmdSwapMtl_Click();
    void cmdSaveMtl_Click();
    void SaveMaterialList();

    // The folder that stands for the current directory (a current file without "." puts its
    // report there); the process's current directory unless a test pins one.
    void setCurrentFolder(const fs::path &folder) { currentFolder_ = folder; }
    // The colour dialog every material editor of this page uses; QColorDialog when empty.
    frmMaterials::ColourChooser colourChooser;

    QGroupBox *Frame2;
    QListWidget *lstMaterial;
    QLabel *lblPublic;
    QLineEdit *txtPublic;
    QLabel *lblLocal;
    QLineEdit *txtLocal;
    QPushButton *cmdSwapMtl;
    QPushButton *cmdSaveMtl;
    QLabel *Label1;
    QGroupBox *Frame11;
    QPushButton *cmdAll2sided;
    QPushButton *cmdSmoothObj;
    QPushButton *cmdSmoothAll;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    fs::path currentFolder() const;

    Ship &ship_;
    Services &services_;
    PageHost &host_;
    fs::path currentFolder_;
};

} // namespace hf
