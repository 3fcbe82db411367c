#pragma once

#include "frame/LoadPorts.h"
#include "markers/MexShipChecks.h"

#include <memory>

namespace hf {

class FileLog;
class frmHullforge;
class LifTexturePort;
class MadAnimationPort;
class MexMarkerPort;
class ScenePreview;

// The editor's subsystems as the program plugs them into its main window: the geometry
// reader with the textures, the 3D preview, the ship data in front of the marker points, the
// animations and the OBJ road. ports() is handed to the window; connect() then gives the
// subsystems the window's sinks. The wiring must outlive the window.
class MainWiring {
public:
    // log: the program's file log, which each load's ship log goes through.
    MainWiring(Ship &ship, Services &services, FileLog &log);
    ~MainWiring();

    LoadPorts ports() const;
    // The window's sinks for the textures, the marker points and their checks, the
    // animations, and the preview's binding to the canvas.
    void connect(frmHullforge &window);
    // The preview the window draws (tests look at its frames).
    const std::shared_ptr<ScenePreview> &preview() const { return preview_; }

private:
    std::shared_ptr<LifTexturePort> textures_;
    std::shared_ptr<ScenePreview> preview_;
    // The MEX reader checks the points against the ship data; expansion findings go to the
    // load summary once the window exists.
    MexShipChecks mexChecks_;
    std::shared_ptr<MexMarkerPort> markers_;
    std::shared_ptr<MadAnimationPort> animation_;
    LoadPorts ports_;
};

} // namespace hf
