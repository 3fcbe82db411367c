// The frame's side of its pages: what they ask of the window (PageHost), the panels port
// through which the load pipeline reaches the objects page, and the texture road's sinks on the
// textures page.

#include "frame/ui/frmHullforge.h"

#include "base/Paths.h"
#include "base/Preferences.h"
#include "frame/BackupOffer.h"
#include "model/ui/MaterialsPage.h"
#include "model/ui/ObjectsPage.h"
#include "textures/ui/TexturesPage.h"
#include "textures/ui/ctlThumbs.h"

#include <QAction>

namespace hf {

// The window's own side of the panels port: the object tree and the object panel are the
// objects page's, the material list the materials page's, the thumbnail strip the textures
// page's.
class frmHullforge::TreePanels : public ShipPanelsPort {
public:
    explicit TreePanels(frmHullforge &window)
        : window_(window)
    {}
    void ClearTree() override { window_.objects_->clearTree(); }
    void CreateObjectTree(Ship &, Services &) override { window_.objects_->CreateObjectTree(); }
    std::vector<int> Children(const Ship &ship, int objIndex) const override
    {
        return ship.objectTree.Children(objIndex);
    }
    void SelectRootNode() override { window_.objects_->SelectRootNode(); }
    void SetObjectDetails(Ship &, Services &, int objIndex, bool keepColour) override
    {
        window_.objects_->SetObjectDetails(objIndex, keepColour);
    }
    void ClearMaterialList() override { window_.materials_->ClearMaterialList(); }
    void ShowMaterials(Ship &, Services &) override { window_.materials_->ShowMaterials(); }
    std::pair<int, int> MaterialCounts(const Ship &ship) const override
    {
        return {ship.model.nPublicMaterials, ship.model.nLocalMaterials};
    }
    void ClearThumbnails() override { window_.textures_->ctlThumbs1->Clear(); }

private:
    frmHullforge &window_;
};

// The panels are the window's own pages; every other port comes from the caller.
LoadPorts frmHullforge::withObjectPanels(LoadPorts ports)
{
    ports.panels = std::make_shared<TreePanels>(*this);
    return ports;
}

PreviewPort &frmHullforge::preview()
{
    return *pipeline_->ports().preview;
}

MarkerPort &frmHullforge::markers()
{
    return *pipeline_->ports().markers;
}

AnimationPort &frmHullforge::animation()
{
    return *pipeline_->ports().animation;
}

bool frmHullforge::TexturedRendering() const
{
    return mnuRenderFlat->isChecked();
}

std::string frmHullforge::ProgramFolder() const
{
    return TextFromPath(environment_.programFolder);
}

void frmHullforge::SetBackupMenusFor(Services &services, const std::string &file)
{
    const bool backedUp = services.prefs.AlwaysShowBackup && CheckForBackup(services, file);
    SetCommandEnabled(FrameCommand::BackupLoad, backedUp);
    SetCommandEnabled(FrameCommand::BackupCreate, !backedUp);
}

TextureSinks frmHullforge::textureSinks()
{
    return textures_->textureSinks();
}

} // namespace hf
