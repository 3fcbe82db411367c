#pragma once

#include "platform/rm/Direct3DRM.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

class QLabel;

namespace hf {

class RMGLView;

// What the last drawn frame cost: meshes whose buffers were (re)built and the bytes sent,
// the work of its draw loop (draw calls, shader program switches, uniforms looked up by name,
// and the times a vertex buffer's attributes were pointed at), and the vertex buffer objects
// the canvas holds after it.
struct RMFrameStats {
    int meshesUploaded = 0;
    qint64 bytesUploaded = 0;
    int texturesUploaded = 0;
    int trianglesDrawn = 0;
    // Shader programs compiled for the frame: none once the canvas is ready, for the
    // lightings it prepares (see Initialise).
    int programsBuilt = 0;
    int buffersHeld = 0;
    int draws = 0;
    int programBinds = 0;
    int namedLookups = 0;
    int attributeSetups = 0;
    // Pixels cleared and drawn over; a frame where only meshes moved draws just the part of the
    // picture they cover (a partial frame), and nothing when nothing drawn changed.
    qint64 pixelsDrawn = 0;
    int partialFrames = 0;
    // Times the renderer was handed the frame's commands before the frame ended: a frame of
    // many triangles, or of many meshes, is filled in by parts while it is drawn.
    int handOvers = 0;
    // Vertex buffers given new storage: none where the meshes fit in the room that meshes
    // gone since the last frame left.
    int buffersMade = 0;
};

// The 3D canvas: it owns a retained-mode scene (DirectX root, retained-mode root, device,
// scene frame, viewport with its camera) and draws it with OpenGL. Each mesh's vertex buffers
// are built once per change of the mesh; a frame without geometry change uploads nothing.
//
// The scene exists from construction, so callers build frames and meshes whether or not the
// canvas can draw. Initialise starts the drawing; on the "offscreen" and "minimal" display
// platforms (no OpenGL there) and when no OpenGL 2.1 context can be made it fails, tells why
// in ErrorText and the canvas shows a placeholder. It also makes the OpenGL context and
// builds and first draws the shader programs of every look a mesh can have under no light,
// one directional light or one point light, so the first picture of a scene costs only its own drawing.
class RMCanvas : public QWidget {
    Q_OBJECT
public:
    explicit RMCanvas(QWidget *parent = nullptr);
    ~RMCanvas() override;

    bool Initialise();
    QString ErrorText() const { return errorText_; }
    bool IsDrawing() const { return view_ != nullptr; }

    // Draws at once when anything in the scene changed since the last drawing; an unchanged
    // scene is not drawn again, so an idle window costs nothing.
    void Render();
    // Asks for a redraw at the next paint.
    void Refresh();
    // While suspended (a long operation runs) the canvas is not drawn for Render or Refresh;
    // a drawing asked for meanwhile follows when the suspension ends, at the event loop's next
    // pass (an opened ship is shown as soon as its load returns).
    void SetDrawingSuspended(bool suspended);

    const std::shared_ptr<rm::DirectX7> &GetDirectX() const { return scene_.directX; }
    const std::shared_ptr<rm::Direct3DRM> &GetD3DRM() const { return scene_.rm; }
    const std::shared_ptr<rm::Device> &GetDevice() const { return scene_.device; }
    const std::shared_ptr<rm::Viewport> &GetViewport() const { return scene_.viewport; }
    const rm::FramePtr &GetScene() const { return scene_.scene; }

    // Draws the scene now and returns the picture in device pixels (empty when the canvas
    // does not draw).
    QImage GrabFramebuffer();
    RMFrameStats LastFrameStats() const;
    // The frames the canvas has shown: each is one buffer swap of the canvas's own surface.
    // Nothing else of the window is drawn through OpenGL, so this counts every swap the
    // window makes.
    std::uint64_t SwapCount() const;

    // Whether a display platform offers OpenGL to widgets.
    static bool PlatformHasOpenGL(const QString &platformName);

signals:
    // Button: 1 left, 2 right, 4 middle (for MouseMove the sum of those held, for MouseDown
    // and MouseUp the one that changed); shift: 1 Shift, 2 Ctrl, 4 Alt; x, y in
    // device-independent pixels from the top-left corner.
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class RMGLView;
    void GlFailed(const QString &why);
    void ShowPlaceholder();
    // The surface's update: the drawing asked for by a refresh, a resize or an exposure.
    void DrawRequested();

    rm::CanvasScene scene_;
    QString errorText_;
    // The surface, and the widget that holds it in the window's layout.
    RMGLView *view_ = nullptr;
    QWidget *container_ = nullptr;
    std::uint64_t swapsBefore_ = 0;
    QLabel *placeholder_ = nullptr;
    // The scene's change clock when the last drawing started (0: never drawn).
    std::uint64_t drawnAt_ = 0;
    bool suspended_ = false;
    bool drawPending_ = false;
    // The drawing owed since a suspension ended is queued for the event loop.
    bool drawQueued_ = false;
    // A drawing was asked for (a refresh, a new size, an exposure) and not made yet.
    bool owed_ = true;
};

} // namespace hf
