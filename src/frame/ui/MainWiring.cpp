#include "frame/ui/MainWiring.h"

#include "frame/FileLog.h"
#include "frame/LifTexturePort.h"
#include "frame/MadAnimationPort.h"
#include "frame/MexMarkerPort.h"
#include "frame/ObjImportAdapter.h"
#include "frame/PeoModelPort.h"
#include "frame/ScenePreviewPort.h"
#include "frame/ShipDataPort.h"
#include "frame/ui/PreviewBinding.h"
#include "frame/ui/frmHullforge.h"
#include "frame/ui/frmLoad.h"

namespace hf {

MainWiring::MainWiring(Ship &ship, Services &services, FileLog &log)
    : textures_(std::make_shared<LifTexturePort>(ship))
    , preview_(std::make_shared<ScenePreview>(ship, services))
    , markers_(std::make_shared<MexMarkerPort>(preview_, mexChecks_))
    , animation_(std::make_shared<MadAnimationPort>())
{
    ports_.model = std::make_shared<PeoModelPort>(textures_);
    ports_.preview = std::make_shared<ScenePreviewPort>(preview_);
    // The SHP reader and gun writer stand in front of the marker points' own port.
    ports_.markers = std::make_shared<ShipDataPort>(markers_);
    ports_.animation = animation_;
    ports_.objImport = std::make_shared<ObjImportAdapter>(textures_);
    // Each load starts its ship log where the file log then writes it.
    ports_.shipLog = std::make_shared<FileShipLog>(log);
    // The panels are the window's own pages: it plugs them in itself.
}

MainWiring::~MainWiring() = default;

LoadPorts MainWiring::ports() const
{
    return ports_;
}

void MainWiring::connect(frmHullforge &window)
{
    textures_->setSinks(window.textureSinks());
    // The MEX step reads the current file and the backup commands of the window.
    markers_->setFrameView(&window);
    mexChecks_.setLoadMessageSink(
        [&window](const std::string &text) { window.loadSummary().AddLoadMessage(text); });
    animation_->setView(&window);
    // The preview draws on the window's canvas; Form_Load starts it. The window owns the
    // binding.
    new PreviewBinding(window, *preview_);
}

} // namespace hf
