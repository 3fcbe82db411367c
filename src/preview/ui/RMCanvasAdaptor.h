/*
 * Forwards the preview's canvas calls to a platform canvas, turning its error text into a
 * std::string and its device pointers into references.
 */
#pragma once

#include "base/Paths.h"
#include "platform/ui/QtText.h"
#include "platform/ui/RMCanvas.h"
#include "preview/PreviewPorts.h"

namespace hf {

// The preview's canvas interface on the real OpenGL canvas.
class RMCanvasAdaptor : public PreviewCanvas {
public:
    explicit RMCanvasAdaptor(RMCanvas &canvas)
        : canvas_(canvas)
    {}
    bool Initialise() override { return canvas_.Initialise(); }
    std::string ErrorText() const override { return fromQt(canvas_.ErrorText()); }
    // The four reference getters dereference the canvas's pointers unchecked, so those objects
    // must exist before a call.
    rm::DirectX7 &GetDirectX() override { return *canvas_.GetDirectX(); }
    rm::Direct3DRM &GetD3DRM() override { return *canvas_.GetD3DRM(); }
    rm::Device &GetDevice() override { return *canvas_.GetDevice(); }
    rm::Viewport &GetViewport() override { return *canvas_.GetViewport(); }
    rm::FramePtr GetScene() override { return canvas_.GetScene(); }
    void Render() override { canvas_.Render(); }
    void Refresh() override { canvas_.Refresh(); }

private:
    // Held by reference, not owned: the canvas must outlive this adaptor.
    RMCanvas &canvas_;
};

} // namespace hf
