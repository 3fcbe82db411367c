// The frame's side of the PEO object import and the PEO repair window: what the import changes
// in this window beyond the model tables, and the repair window's hand-over to the load.

#include "frame/ui/frmHullforge.h"

#include "import/PeoImport.h"
#include "import/ui/frmImport.h"
#include "import/ui/frmRepair.h"
#include "model/ui/ObjectsPage.h"
#include "platform/ui/QtText.h"
#include "textures/ui/TexturesPage.h"
#include "textures/ui/ctlThumbs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

namespace hf {

namespace {

// The material list, the count boxes and the object-name lists of the main window; the tree
// widget is rebuilt from ship.objectTree once the import window closes.
class WindowImportView : public PeoImportView {
public:
    WindowImportView(frmHullforge &window, ObjectsPage &objects)
        : window_(window)
        , objects_(objects)
    {}
    void AddMaterialName(const std::string &name) override
    {
        window_.lstMaterial->addItem(toQt(name));
    }
    void SetPublicBox(std::int32_t count) override
    {
        window_.txtPublic->setText(QString::number(count));
    }
    void SetLocalBox(std::int32_t count) override
    {
        window_.txtLocal->setText(QString::number(count));
    }
    void AddObjectNode(int, const std::string &name) override
    {
        for (QComboBox *list : {objects_.cmbObjectList, objects_.cmbMatrixObjectList}) {
            if (!list)
                continue;
            const QSignalBlocker block(list);
            list->addItem(toQt(name));
        }
    }

private:
    frmHullforge &window_;
    ObjectsPage &objects_;
};

} // namespace

frmImport &frmHullforge::importWindow()
{
    if (!frmImport_) {
        importTextures_ = std::make_shared<LifTexturePort>(ship_, textureSinks());
        importView_ = std::make_shared<WindowImportView>(*this, *objects_);
        frmImport_ = new frmImport(ship_, frameServices_, *this, *importTextures_, *importView_,
                                   environment_.programFolder, this);
    }
    return *frmImport_;
}

void frmHullforge::mnuImportFromPEO_Click()
{
    if (pipeline_->busy())
        return;
    importWindow().exec();
    // The tree shows the objects the import added under the root.
    objects_->AfterModelChange();
}

frmRepair &frmHullforge::repairWindow()
{
    if (!frmRepair_) {
        frmRepair_ = new frmRepair(
            frameServices_,
            [this](const std::string &path) {
                FrameData &frame = ship_.frame;
                frame.modelFiles.lodFile.clear();
                frame.modelFiles.madFile.clear();
                frame.modelFiles.shpFile.clear();
                // Handed over without its ship data, the file is a ship of its own.
                frame.peoOnly = true;
                frame.selectedObject = -1;
                ClearLodFiles();
                textures_->ctlThumbs1->Clear();
                SetKeyCaption("");
                SetSelectionCaption("");
                SetLodPath("");
                SetCurrentFile(path);
                SetCommandEnabled(FrameCommand::FileSaveSHP, false);
                pipeline_->setOpenedFolder("");
                pipeline_->StartProcess();
            },
            this);
    }
    return *frmRepair_;
}

void frmHullforge::mnuToolsRepair_Click()
{
    if (pipeline_->busy())
        return;
    repairWindow().exec();
}

} // namespace hf
