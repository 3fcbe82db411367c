#pragma once

#include "base/Services.h"
#include "preview/Navigation.h"
#include "preview/Object3D.h"
#include "preview/PreviewPorts.h"
#include "ship/Ship.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace hf {

// Playback state that the preview's spin shares with the animation playback.
struct PlaybackState {
    int playing = 0;
    int playMode = 0;
    int playAnimation = 0;
    double playStart = 0; // seconds since midnight
};

// The 3D preview of the main window: the long-lived scene frames, one frame and mesh per
// model object, the local and world axes, the render modes, the mouse navigation, picking,
// preset views and the spin of object 0.
//
// It draws through a PreviewCanvas and sets the window's controls through a PreviewView; both
// start as do-nothing stand-ins, so the preview runs headless until Attach gives it the real
// ones.
class ScenePreview {
public:
    ScenePreview(Ship &ship, Services &services);
    ScenePreview(const ScenePreview &) = delete;
    ScenePreview &operator=(const ScenePreview &) = delete;

    void Attach(PreviewCanvas *canvas, PreviewView *view, PreviewMarkerPort *markers = nullptr);
    // The services that later calls report through (the window's own, with its log box).
    void UseServices(Services &services) { services_ = &services; }

    // Scene set-up and model-object meshes.
    void Initialise3Dview();
    void Add3Dobject(int objIndex);
    // Hangs each object's frame, in the order given, as its last build left it, under the
    // frame of the mother its keys now name (modelFrame for none) and places it there by its
    // stored matrix: what a rebuild would do to the frame, without building the mesh or
    // logging it again. An object whose frame was never made is built instead.
    void HangFrames(const std::vector<int> &objIndices);
    void ResetPeoObject(int objIndex);
    void showObject(int objIndex);
    void HideObject(int objIndex);
    void ShowMeshDimensions(int objIndex);
    void ShowLocalAxes(Object3D &view);
    void SetFramePosition(Object3D &view, const Vec3 &pos);
    void SetFrameEulers(Object3D &view, const Vec3 &angles);
    void SetFrameEulersAlt(Object3D &view, const Vec3 &angles);
    // Places the item's frame in its parent at the translation of matrix (elements 3, 7 and
    // 11) and turns it as object objIndex's stored matrix turns.
    void TransposeAndRotate(Object3D &view, int objIndex, const Matrix &matrix);
    void mnuRenderWireframe_Click();
    void mnuRenderFlat_Click();
    // The render mode is the "&Textured" tick of the window's menu.
    bool renderTextured() const { return view_->RenderFlatTicked(); }
    // The world axes under object 0's frame; a ship with nothing to draw gets none.
    void showAxes();
    // Whether the loaded ship draws anything: some object has a mesh and object 0 a frame
    // for the world axes and the markers to hang on. Without one, those are not built.
    bool HasShipToDraw() const;

    // The look of a newly selected object as the object panel gives it: while its mesh is
    // shown, unlit (solid when textured, else wireframe), in the selection colour unless
    // keepColour, with its local axes.
    void ShowSelection(int objIndex, bool keepColour);

    // Navigation, picking and preset views.
    void RMCanvas1_MouseDown(int button, int shift, float x, float y);
    void RMCanvas1_MouseMove(int button, int shift, float x, float y);
    void RMCanvas1_MouseUp(int button, int shift, float x, float y);
    void HitTest(float x, float y);
    void ResetPreviousObject(int objIndex);
    void view3d_Click(int index);
    void mnuRenderReset_Click();
    void mnu3dPreviewHeirachy_Click();
    void mnu3dPreviewMatrix_Click();
    void mnu3dPreviewKeyframes_Click();
    void mnu3dPreviewSpin_Click();
    bool spinRunning() const { return spinRunning_; }
    // One 40 ms tick: the spin moves on while it plays; the canvas redraws once a ship is
    // loaded (or while something plays).
    void Timer1_Timer(bool shipLoaded);

    // The interpolator the animation playback attached to object objIndex's frame (empty for
    // none). It goes with the object's record: a new table of records starts without any.
    std::shared_ptr<rm::FrameInterpolator> &objectInterpolator(int objIndex)
    {
        return objectInterpolators_[objIndex];
    }

    // What the load pipeline asks of the scene.
    void SizeObjectViews(int count);
    void GrowObjectViews(int count);
    bool ModelFrameHasChildren() const;
    void RemoveMarkerMeshes();
    void DetachObjectFrames(int objectCount);
    void RemoveLight();
    void EraseObjectViews();
    void EraseMarkerViews();
    void AddPointLight(int red, int green, int blue, double x, double y, double z);
    void PlaceCamera(double x, double y, double z);

    // Called with the index of the model object a click picked, after the selection changed;
    // the window binds it to the object panel (SetObjectDetails).
    std::function<void(int)> onObjectPicked;
    // Seconds since midnight, for the spin's start and its elapsed time.
    std::function<double()> clock;

    // The scene.
    std::vector<Object3D> peo3Dobjects;
    std::vector<Object3D> mex3Dobjects;
    Object3D localAxesObject;
    std::shared_ptr<rm::Direct3DRM> rmEngine;
    rm::FramePtr viewRootFrame, modelFrame, rotationFrame, dollyFrame, cameraFrame, lightFrame;
    std::shared_ptr<rm::Light> sceneLight;
    bool lightAdded = false;
    Object3D worldAxes[3];
    NavigationState navigation;
    PlaybackState playback;
    std::shared_ptr<rm::FrameInterpolator> spinInterpolator;

    // The frame that carries the local axes drawn last, if it still exists.
    rm::FramePtr localAxesCarrier() const { return localAxesCarrier_.lock(); }
    PreviewCanvas &canvas() { return *canvas_; }

private:
    Services &services() { return *services_; }
    Object3D &record(int objIndex);
    const PeoObject &object(int objIndex) const;
    // The index of the object whose record number is motherKey.
    int motherIndex(std::int32_t motherKey) const;
    // The frame of the mother the object's keys name (modelFrame for none); empty while she
    // has none.
    rm::FramePtr motherFrame(int objIndex);
    void RemoveLocalAxes();
    // The matrix a model object's record was last placed by: its object's stored matrix (every
    // change of it places the frame again); zeros for an item that is no model object's.
    Matrix placementOf(const Object3D &view) const;
    // The frame of an object without polygons: named, hung and placed, with no mesh.
    void AddEmptyObject(int objIndex, Object3D &r);
    // Hangs the object's frame under its mother's (or modelFrame) and places it by its matrix.
    void HangAndPlace(int objIndex, Object3D &r);
    void PrepareSurfaces();
    // Every model mesh lit and solid (textured) or wireframe, with the menu ticks to match.
    void setRenderMode(bool textured);
    void ShowDrawError(const std::string &text);
    // Moves the back clip plane (and the front one with it) out as far as the largest extent
    // needs; never nearer than the planes of a ship of ordinary size.
    void ClipPlanesFollowExtent();

    Ship &ship_;
    Services *services_;
    SceneOnlyCanvas ownCanvas_;
    PreviewView ownView_;
    PreviewMarkerPort ownMarkers_;
    PreviewCanvas *canvas_;
    PreviewView *view_;
    PreviewMarkerPort *markers_;
    bool spinRunning_ = false;
    std::weak_ptr<rm::Frame> localAxesCarrier_;
    // Only the few animated objects have one, so they are kept apart from the records.
    std::unordered_map<int, std::shared_ptr<rm::FrameInterpolator>> objectInterpolators_;

    // One retained-mode material per model material and one texture per model texture, made
    // once and made again only when what they are made from changes.
    struct MaterialSurface {
        PeoColour ambient, specular;
        bool emissive = false;
        std::shared_ptr<rm::Material> material;
    };
    struct TextureSurface {
        std::shared_ptr<const Image32> image;
        std::shared_ptr<rm::Texture> texture;
    };
    std::vector<MaterialSurface> materialSurfaces_;
    std::vector<TextureSurface> textureSurfaces_;
};

} // namespace hf
