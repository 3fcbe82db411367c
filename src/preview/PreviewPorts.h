#pragma once

// What the preview needs of the world around it: the 3D canvas, the main window's controls
// that the preview sets and reads, and the marker subsystem. Each has a default that does
// nothing (or, for the canvas, a scene without drawing), so the preview runs headless.

#include "base/TabSet.h"
#include "platform/rm/Direct3DRM.h"
#include "ship/Ship.h"

#include <string>

namespace hf {

// The canvas RMCanvas1: its scene objects, its start and its drawing.
class PreviewCanvas {
public:
    virtual ~PreviewCanvas() = default;
    // Starts the drawing; false when no 3D view can be drawn (ErrorText says why).
    virtual bool Initialise() = 0;
    virtual std::string ErrorText() const = 0;
    virtual rm::DirectX7 &GetDirectX() = 0;
    virtual rm::Direct3DRM &GetD3DRM() = 0;
    virtual rm::Device &GetDevice() = 0;
    virtual rm::Viewport &GetViewport() = 0;
    virtual rm::FramePtr GetScene() = 0;
    // Draws at once.
    virtual void Render() = 0;
    // The second refresh: a redraw at the next paint.
    virtual void Refresh() = 0;
};

// A canvas of its own scene that draws nothing: for tests and for a window without OpenGL.
class SceneOnlyCanvas : public PreviewCanvas {
public:
    explicit SceneOnlyCanvas(float width = 640, float height = 480)
        : scene_(rm::CanvasScene::Create(width, height))
    {}
    bool Initialise() override { return initialises; }
    std::string ErrorText() const override { return errorText; }
    rm::DirectX7 &GetDirectX() override { return *scene_.directX; }
    rm::Direct3DRM &GetD3DRM() override { return *scene_.rm; }
    rm::Device &GetDevice() override { return *scene_.device; }
    rm::Viewport &GetViewport() override { return *scene_.viewport; }
    rm::FramePtr GetScene() override { return scene_.scene; }
    void Render() override { ++renders; }
    void Refresh() override { ++refreshes; }

    bool initialises = true;
    std::string errorText;
    int renders = 0;
    int refreshes = 0;

private:
    rm::CanvasScene scene_;
};

// The preview's popup menu mnu3dPreview and the commands it can run.
enum class PreviewPopupCommand { None, Heirachy, Matrix, Keyframes, Spin };

// The main window's controls as the preview uses them.
class PreviewView {
public:
    virtual ~PreviewView() = default;
    // Ticks "&Textured" (mnuRenderFlat) or "&Wireframe" (mnuRenderWireframe) and clears the other.
    virtual void SetRenderModeTicks(bool textured) { texturedTicked_ = textured; }
    // Whether "&Textured" is ticked: the one record of the render mode, whoever set the tick.
    virtual bool RenderFlatTicked() const { return texturedTicked_; }
    // The tick of the object tree's node of model object objIndex.
    virtual void SetObjectNodeChecked(int /*objIndex*/, bool /*checked*/) {}
    // Makes the node of model object objIndex the tree's selected node.
    virtual void SelectObjectNode(int /*objIndex*/) {}
    virtual void SetKeyCaption(const std::string & /*text*/) {}       // lblKey
    virtual void SetSelectionCaption(const std::string & /*text*/) {} // Dx_Label1
    // cmdApplyMatrix, cmdKeyfApply and cmdAdvancedObjProps.
    virtual void SetObjectButtonsEnabled(bool /*enabled*/) {}
    virtual int CurrentTab(TabSet /*set*/) const { return 0; }
    virtual void SelectTab(TabSet /*set*/, int /*index*/) {}
    // Opens mnu3dPreview at the canvas point (x, y); the chosen command runs before it
    // returns. The default chooses nothing.
    virtual void ShowPreviewPopup(float /*x*/, float /*y*/) {}
    virtual void SetSpinCaption(const std::string & /*text*/) {} // mnu3dPreviewSpin
    // Loads the texture viewer window, hidden: its surface draws the textures.
    virtual void LoadTextureViewer() {}
    // The second progress bar (prgStatus2) and the status label.
    virtual void SetBuildProgress(int /*value*/, int /*maximum*/) {}
    virtual void SetStatus(const std::string & /*text*/) {}
    // Lets the window repaint and handle pending events once.
    virtual void Yield() {}

private:
    bool texturedTicked_ = true; // a view without a menu keeps the tick itself
};

// The marker subsystem as the preview uses it (lblMexKey and the marker colours).
class PreviewMarkerPort {
public:
    virtual ~PreviewMarkerPort() = default;
    // The caption of lblMexKey: the key of the last selected marker.
    virtual std::string MexKeyCaption() const { return {}; }
    // The display colour (0..255 per component) of marker index; false when it has none.
    virtual bool MarkerColour(const Ship &ship, int index, float rgb[3]) const
    {
        const auto &table = ship.markers.mexChunks;
        if (index < 0 || static_cast<std::size_t>(index) >= table.size())
            return false;
        const MexChunk &c = table[static_cast<std::size_t>(index)];
        rgb[0] = c.red;
        rgb[1] = c.green;
        rgb[2] = c.blue;
        return true;
    }
};

} // namespace hf
