#include "platform/ui/RMCanvas.h"

#include "base/OnThreads.h"
#include "platform/rm/ChangeClock.h"

#include "platform/rm/Transform.h"
#include "platform/ui/MeshVertices.h"
#include "platform/ui/MouseCodes.h"
#include "platform/ui/RendererThreads.h"
#include "platform/ui/VertexBufferPool.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMatrix4x4>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>
#include <QPlatformSurfaceEvent>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace hf {

using namespace hf::rm;

namespace {

QSurfaceFormat CanvasFormat()
{
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setVersion(2, 1);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setDepthBufferSize(24);
    return f;
}

// The shaders come in variants per lighting, texturing and number of lights, so that the
// software renderer runs no code a mesh does not need: vertex work dominates its frame time.
// Lights arrive in the mesh's own coordinates. A lit face seen from both sides (BOTH_SIDES,
// drawn without culling) is lit on its back as its mirror face would be: by the reversed
// normal.
const char *kVertexShader = R"(
attribute vec3 aPos;
uniform mat4 uMvp;
#if TEXTURED
attribute vec2 aUV;
varying vec2 vUV;
#endif
#if !TEXTURED || !LIT
attribute vec4 aColor;
varying vec4 vColor;
#endif
#if LIT
attribute vec3 aCentre;
attribute vec3 aNormal;
uniform vec3 uAmbient;
varying vec3 vLight;
#if BOTH_SIDES
varying vec3 vLightBack;
#endif
#if NDIR
uniform vec3 uDirDir[NDIR];
uniform vec3 uDirColor[NDIR];
#endif
#if NPOINT
uniform vec3 uPointPos[NPOINT];
uniform vec3 uPointColor[NPOINT];
#endif
#endif
void main() {
    gl_Position = uMvp * vec4(aPos, 1.0);
#if TEXTURED
    vUV = aUV;
#endif
#if !TEXTURED || !LIT
    vColor = aColor;
#endif
#if LIT
    vec3 light = uAmbient;
#if BOTH_SIDES
    vec3 back = uAmbient;
#endif
#if NDIR
    for (int i = 0; i < NDIR; ++i) {
        light += uDirColor[i] * max(dot(aNormal, -uDirDir[i]), 0.0);
#if BOTH_SIDES
        back += uDirColor[i] * max(dot(-aNormal, -uDirDir[i]), 0.0);
#endif
    }
#endif
#if NPOINT
    for (int i = 0; i < NPOINT; ++i) {
        light += uPointColor[i] * max(dot(aNormal, normalize(uPointPos[i] - aCentre)), 0.0);
#if BOTH_SIDES
        back += uPointColor[i] * max(dot(-aNormal, normalize(uPointPos[i] - aCentre)), 0.0);
#endif
    }
#endif
    vLight = light;
#if BOTH_SIDES
    vLightBack = back;
#endif
#endif
}
)";

const char *kFragmentShader = R"(
#if TEXTURED
uniform sampler2D uTex;
varying vec2 vUV;
#endif
#if !TEXTURED || !LIT
varying vec4 vColor;
#endif
#if LIT
uniform vec3 uEmissive;
varying vec3 vLight;
#if BOTH_SIDES
varying vec3 vLightBack;
#endif
#endif
void main() {
#if TEXTURED
    vec3 c = texture2D(uTex, vUV).rgb;
#if !LIT
    // Unlit textured faces (the selection look) take the face colour as a tint, so a
    // selected textured object shows the selection colour.
    c *= vColor.rgb;
#endif
#else
    vec3 c = vColor.rgb;
#endif
#if LIT && BOTH_SIDES
    c = c * (gl_FrontFacing ? vLight : vLightBack) + uEmissive;
#elif LIT
    c = c * vLight + uEmissive;
#endif
    gl_FragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

QMatrix4x4 ToQMatrix(const Transform &t)
{
    return QMatrix4x4(float(t.r(0, 0)), float(t.r(0, 1)), float(t.r(0, 2)), float(t.t.x),
                      float(t.r(1, 0)), float(t.r(1, 1)), float(t.r(1, 2)), float(t.t.y),
                      float(t.r(2, 0)), float(t.r(2, 1)), float(t.r(2, 2)), float(t.t.z), 0, 0, 0,
                      1);
}

// A run of a mesh's triangles drawn in one look: the texture and the material are slots of
// the mesh's tables, which hold them as long as the mesh is as built (any change to its faces
// has its buffers built again before they are drawn). A run of faces each followed in the
// mesh by its mirror face (a two-sided face) is drawn once, from both sides.
struct Batch {
    std::uint32_t texture = 0;
    std::uint32_t material = 0;
    int first = 0;
    int count = 0;
    bool bothSides = false;
};

// A mesh's batches, in a row. The usual mesh is drawn in one look: its one batch is held in
// place, more go to a block of their own.
class Batches {
public:
    // Room for n batches, each empty, in place of those held.
    Batch *Reset(std::size_t n)
    {
        one_ = {};
        more_ = n > 1 ? std::make_unique<Batch[]>(n) : nullptr;
        size_ = std::uint32_t(n);
        return begin();
    }
    Batch *begin() { return more_ ? more_.get() : &one_; }
    const Batch *begin() const { return more_ ? more_.get() : &one_; }
    const Batch *end() const { return begin() + size_; }
    std::size_t size() const { return size_; }

private:
    Batch one_;
    std::unique_ptr<Batch[]> more_;
    std::uint32_t size_ = 0;
};

// A mesh's buffer and what it was built from.
struct MeshBuffers {
    MeshBuilder *key = nullptr; // the mesh's address; null while the entry is free
    std::weak_ptr<MeshBuilder> mesh;
    // Tells these buffers as built from any others: a new one with every build, so neither a
    // mesh changed since nor a mesh that lives at the address of one gone has the same.
    std::uint64_t stamp = 0;
    std::uint64_t changeCount = 0;
    VertexBufferPool::Range range;
    Batches batches;
    int triangleVertices = 0;
    int lineVertices = 0; // after the triangles'
};

struct TextureEntry {
    std::weak_ptr<Texture> texture;
    std::uint64_t changeCount = 0;
    GLuint id = 0;
};

// A material's look as the last frame found it. Meshes share a ship's few materials, so the
// canvas keeps this once per material rather than once per mesh that uses it.
struct MaterialSeen {
    std::weak_ptr<Material> material;
    ColorF emissive, ambient;
};

struct DrawItem {
    MeshBuffers *buffers;
    std::uint32_t lightsAt; // its first light in the frame's lights in the meshes' coordinates
};

// The canvas's entries, one per mesh it holds buffers for. They lie in blocks that never move
// (a frame's list of what it draws points into them) and are found through an index on the
// mesh's address held in the table's own array, so that a scene of tens of thousands of
// small meshes takes no heap block for each.
class MeshTable {
public:
    MeshBuffers *Find(const MeshBuilder *mesh) const
    {
        if (index_.empty())
            return nullptr;
        for (std::size_t i = Home(mesh);; i = Next(i)) {
            const std::uint32_t slot = index_[i];
            if (slot == kEmpty)
                return nullptr;
            if (slot != kGone && At(slot - 1).key == mesh)
                return &At(slot - 1);
        }
    }

    // A new entry for a mesh the table does not hold.
    MeshBuffers &Add(MeshBuilder *mesh)
    {
        if ((live_ + gone_ + 1) * 2 > index_.size())
            Reindex();
        std::uint32_t at;
        if (!free_.empty()) {
            at = free_.back();
            free_.pop_back();
        } else {
            if (used_ % kBlock == 0)
                blocks_.push_back(std::make_unique<MeshBuffers[]>(kBlock));
            at = used_++;
        }
        MeshBuffers &b = At(at);
        b.key = mesh;
        Place(mesh, at);
        ++live_;
        return b;
    }

    // The entry emptied and given back.
    void Erase(MeshBuffers &b)
    {
        for (std::size_t i = Home(b.key);; i = Next(i)) {
            const std::uint32_t slot = index_[i];
            if (slot != kEmpty && slot != kGone && &At(slot - 1) == &b) {
                index_[i] = kGone;
                free_.push_back(slot - 1);
                break;
            }
        }
        ++gone_;
        --live_;
        b = MeshBuffers{};
        if (live_ == 0)
            Clear();
    }

    // Calls f on every entry held; f may erase the entry it is given.
    template <class F> void ForEach(F &&f)
    {
        for (std::uint32_t i = 0; i < used_; ++i)
            if (At(i).key)
                f(At(i));
    }

    void Clear()
    {
        blocks_.clear();
        index_.clear();
        free_.clear();
        used_ = live_ = gone_ = 0;
    }

private:
    static constexpr std::uint32_t kEmpty = 0, kGone = ~std::uint32_t{0};
    static constexpr std::uint32_t kBlock = 256;

    MeshBuffers &At(std::uint32_t i) const { return blocks_[i / kBlock][i % kBlock]; }
    std::size_t Home(const MeshBuilder *mesh) const
    {
        return std::size_t(
            (std::uint64_t(reinterpret_cast<std::uintptr_t>(mesh)) * 0x9E3779B97F4A7C15ull)
            >> shift_);
    }
    std::size_t Next(std::size_t i) const { return (i + 1) & (index_.size() - 1); }
    void Place(const MeshBuilder *mesh, std::uint32_t at)
    {
        std::size_t i = Home(mesh);
        while (index_[i] != kEmpty && index_[i] != kGone)
            i = Next(i);
        if (index_[i] == kGone)
            --gone_;
        index_[i] = at + 1;
    }
    // A new index, a quarter full at most: it grows once half full.
    void Reindex()
    {
        std::size_t size = 16;
        int bits = 4;
        while (size < (std::size_t(live_) + 1) * 4) {
            size *= 2;
            ++bits;
        }
        index_.assign(size, kEmpty);
        shift_ = 64 - bits;
        gone_ = 0;
        for (std::uint32_t i = 0; i < used_; ++i)
            if (At(i).key)
                Place(At(i).key, i);
    }

    std::vector<std::unique_ptr<MeshBuffers[]>> blocks_;
    std::vector<std::uint32_t> index_; // entry + 1; kEmpty, or kGone where one was erased
    std::vector<std::uint32_t> free_;
    std::uint32_t used_ = 0, live_ = 0, gone_ = 0;
    int shift_ = 60; // 64 less the index's bits
};

// Gives a list kept from frame to frame room for n elements and not much more: a scene of
// tens of thousands of meshes does not keep twice the room its lists need. The first n
// elements held stay.
template <class T> void FitCapacity(std::vector<T> &v, std::size_t n)
{
    if (v.capacity() >= n && v.capacity() - n <= n / 4 + 64)
        return;
    std::vector<T> fitted;
    fitted.reserve(n);
    const std::size_t kept = std::min(n, v.size());
    fitted.insert(fitted.end(), std::make_move_iterator(v.begin()),
                  std::make_move_iterator(v.begin() + std::ptrdiff_t(kept)));
    v.swap(fitted);
}

// A list kept from frame to frame in blocks of a fixed size: a scene of tens of thousands of
// meshes fills it without copying what it holds or taking room for twice as many, and it
// gives back the blocks it no longer needs when told to.
template <class T> class BlockList {
public:
    static constexpr std::size_t kBlock = 256;

    void clear() { size_ = 0; }
    // Elements added are made anew.
    void resize(std::size_t n)
    {
        while (size_ < n)
            push_back(T{});
        size_ = n;
    }
    void push_back(const T &v)
    {
        if (size_ == blocks_.size() * kBlock)
            blocks_.push_back(std::make_unique<T[]>(kBlock));
        (*this)[size_++] = v;
    }
    T &operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
    const T &operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
    std::size_t size() const { return size_; }
    // The blocks beyond those the elements held need given back.
    void Fit() { blocks_.resize((size_ + kBlock - 1) / kBlock); }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
};

// A uniform of a program: where it is, found once, and the value it was last given, so that
// a value it holds already is not sent again.
struct Uniform {
    static constexpr int kMaxFloats = 24; // eight lights of three components
    int location = -1;
    int count = -1; // floats held; -1 before the first value
    std::array<float, kMaxFloats> value{};

    // Takes n floats; true when they differ from those held (the caller then sends them).
    bool Changes(const float *v, int n)
    {
        if (location < 0)
            return false;
        if (n > kMaxFloats) {
            count = -1; // too long to keep: sent every time
            return true;
        }
        if (count == n && std::equal(v, v + n, value.begin()))
            return false;
        std::copy(v, v + n, value.begin());
        count = n;
        return true;
    }
};

struct Program {
    std::unique_ptr<QOpenGLShaderProgram> program;
    int aPos = -1, aCentre = -1, aNormal = -1, aUV = -1, aColor = -1;
    bool located = false;
    Uniform uMvp, uTex, uEmissive, uAmbient, uDirDir, uDirColor, uPointPos, uPointColor;
};

struct SceneLights {
    ColorF ambient;
    std::vector<Vec3d> dirDir, pointPos;
    std::vector<QVector3D> dirColor, pointColor;
    void clear()
    {
        ambient = {};
        dirDir.clear();
        pointPos.clear();
        dirColor.clear();
        pointColor.clear();
    }
};

// Where a buffer's vertices are pointed at: the buffer and the attribute locations of the
// program that reads them (variants may place their attributes differently).
struct AttributeLayout {
    GLuint buffer = 0;
    int aPos = -1, aCentre = -1, aNormal = -1, aUV = -1, aColor = -1;
    bool operator==(const AttributeLayout &) const = default;
};

} // namespace

// The canvas's drawing surface: a native child window with an OpenGL context of its own.
// Its drawings go straight to its own window and end in one buffer swap each; the rest of
// the main window is painted and shown without OpenGL, so a label's repaint never draws the
// canvas and the canvas's frames never composite the whole window. The surface takes no
// input: the mouse reaches the canvas widget beneath it, the keyboard stays with the widgets.
class RMGLView : public QWindow {
public:
    explicit RMGLView(RMCanvas *canvas)
        : canvas_(canvas)
    {
        setSurfaceType(QSurface::OpenGLSurface);
        setFormat(CanvasFormat());
        setFlags(Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
        setObjectName("RMCanvasSurface");
    }
    ~RMGLView() override { ReleaseGl(); }

    // Takes the context, current on a surface of the canvas's format, as its own: sets it up,
    // builds the programs and draws with each once. False (and why) when it cannot draw.
    bool Prepare(std::unique_ptr<QOpenGLContext> context, QString &why)
    {
        context_ = std::move(context);
        preparing_ = true;
        initializeGL();
        if (!failed)
            WarmUp();
        preparing_ = false;
        if (failed) {
            why = failure_;
            context_->doneCurrent();
            context_.reset();
            gl_ = nullptr;
            programs_.clear();
            return false;
        }
        context_->doneCurrent();
        return true;
    }

    RMFrameStats stats;
    bool failed = false;
    std::uint64_t swaps = 0;

    // Draws the scene and shows it; nothing when the surface is not on screen (its next
    // exposure draws it).
    void Present()
    {
        if (!isExposed() || !MakeCurrent())
            return;
        Show(paintGL(CanShowPart()));
        ++swaps;
    }

    // Draws the scene and returns the picture (empty when the surface cannot draw); the
    // picture is shown as well when the surface is on screen.
    QImage Grab()
    {
        if (!MakeCurrent())
            return {};
        paintGL(false);
        const qreal dpr = devicePixelRatio();
        const QSize pixels = DevicePixels();
        QImage image(pixels, QImage::Format_RGBA8888);
        if (!failed && gl_ && !pixels.isEmpty()) {
            gl_->glPixelStorei(GL_PACK_ALIGNMENT, 4);
            gl_->glReadBuffer(GL_BACK);
            gl_->glReadPixels(0, 0, pixels.width(), pixels.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                              image.bits());
        } else {
            image.fill(Qt::black);
        }
        if (isExposed()) {
            context_->swapBuffers(this);
            ++swaps;
        } else {
            shownValid_ = false; // drawn, not shown
        }
        // OpenGL's rows go bottom first.
        image = image.mirrored().convertToFormat(QImage::Format_RGB32);
        image.setDevicePixelRatio(dpr);
        return image;
    }

protected:
    void exposeEvent(QExposeEvent *) override
    {
        // The window system keeps nothing of a native window's picture. The drawing follows
        // at the next update, so that an exposure and a resize (which come together) draw
        // once.
        if (isExposed()) {
            canvas_->owed_ = true;
            requestUpdate();
        }
    }

    void resizeEvent(QResizeEvent *) override
    {
        // The picture depends on the size; the window system exposes only what grew.
        canvas_->owed_ = true;
        requestUpdate();
    }

    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::UpdateRequest:
            canvas_->DrawRequested();
            return true;
        case QEvent::PlatformSurface:
            // The buffers go while the surface that their context draws on still exists.
            if (static_cast<QPlatformSurfaceEvent *>(e)->surfaceEventType()
                == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
                ReleaseGl();
            break;
        default:
            break;
        }
        return QWindow::event(e);
    }

private:
    QSize DevicePixels() const
    {
        const qreal dpr = devicePixelRatio();
        return QSize(qRound(width() * dpr), qRound(height() * dpr));
    }

    // The context current on this surface, made and set up on first use.
    bool MakeCurrent()
    {
        if (failed || !handle())
            return false;
        if (!context_) {
            context_ = std::make_unique<QOpenGLContext>();
            context_->setFormat(requestedFormat());
            if (!context_->create()) {
                Fail("No OpenGL context could be created for the canvas.");
                return false;
            }
            if (!context_->makeCurrent(this)) {
                Fail("The canvas's OpenGL context cannot draw on its window.");
                return false;
            }
            initializeGL();
            if (!failed)
                WarmUp();
            return !failed;
        }
        if (!context_->makeCurrent(this)) {
            Fail("The canvas's OpenGL context cannot draw on its window.");
            return false;
        }
        return true;
    }

    void ReleaseGl()
    {
        if (!context_)
            return;
        // The surface may be gone already: any surface of the same format does.
        QOffscreenSurface spare;
        bool current = handle() && context_->makeCurrent(this);
        if (!current) {
            spare.setFormat(context_->format());
            spare.create();
            current = context_->makeCurrent(&spare);
        }
        if (current && gl_) {
            meshes_.ForEach([&](MeshBuffers &b) {
                if (!b.range.shared && b.range.vbo)
                    gl_->glDeleteBuffers(1, &b.range.vbo);
            });
            for (auto &[k, t] : textures_)
                gl_->glDeleteTextures(1, &t.id);
        }
        meshes_.Clear();
        boxes_.clear();
        materials_.clear();
        pool_.Clear(current ? gl_ : nullptr);
        textures_.clear();
        programs_.clear();
        if (current)
            context_->doneCurrent();
        context_.reset();
        gl_ = nullptr;
        drawState_ = {};
    }

    void initializeGL()
    {
        gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(context_.get());
        if (!gl_ || !gl_->initializeOpenGLFunctions()) {
            Fail("The OpenGL context offers no OpenGL 2.1 functions.");
            return;
        }
        // The richest variant: if it builds, all do.
        if (!ProgramFor(true, true, 8, 8, true))
            return;
    }

    // The drawing state every mesh is drawn in.
    void SetDrawState()
    {
        gl_->glEnable(GL_DEPTH_TEST);
        gl_->glDepthFunc(GL_LEQUAL);
        gl_->glEnable(GL_CULL_FACE);
        gl_->glCullFace(GL_BACK);
        gl_->glFrontFace(GL_CW);
    }

    // A software renderer compiles each program again for the state it is drawn in, at its
    // first drawing: each program of the usual lightings draws a triangle here in every fill
    // mode, from a buffer laid out as the meshes' are and with a texture sampled as theirs
    // are, so that no compilation is left for a scene's first picture. Faces lit from both
    // sides are readied under one point light only, the one the preview lights a ship with:
    // each program costs the start a few milliseconds.
    void WarmUp()
    {
        GpuVertex corners[5] = {};
        const float at[5][2] = {{-1, -1}, {0, 1}, {1, -1}, {-1, 0}, {1, 0}};
        for (int i = 0; i < 5; ++i) {
            corners[i].pos[0] = at[i][0];
            corners[i].pos[1] = at[i][1];
            corners[i].normal[2] = -1;
            for (std::uint8_t &c : corners[i].color)
                c = 255;
            corners[i].edge = 1;
        }
        GLuint vbo = 0;
        gl_->glGenBuffers(1, &vbo);
        gl_->glBindBuffer(GL_ARRAY_BUFFER, vbo);
        gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof corners), corners, GL_STATIC_DRAW);
        GLuint texture = 0;
        gl_->glGenTextures(1, &texture);
        const std::uint32_t texels[4] = {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff};
        UploadTexture(texture, 2, 2, texels);

        gl_->glViewport(0, 0, 1, 1);
        gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SetDrawState();
        drawState_ = {};
        // A program that does not build ends the warm-up; the failure is reported.
        [&] {
            for (const bool lit : {false, true})
                for (const bool textured : {false, true})
                    for (const auto &[nd, np] : {std::pair{0, 0}, {1, 0}, {0, 1}})
                        for (const bool bothSides : {false, true}) {
                            // Unlit programs know no lights and no sides.
                            if ((!lit && (nd || np || bothSides)) || (bothSides && !np))
                                continue;
                            if (!WarmUpProgram(lit, textured, nd, np, bothSides, vbo, texture))
                                return;
                        }
        }();
        gl_->glFinish();
        EndDrawing();
        gl_->glBindTexture(GL_TEXTURE_2D, 0);
        gl_->glDeleteTextures(1, &texture);
        gl_->glDeleteBuffers(1, &vbo);
    }

    // Draws a triangle with the variant in every fill mode (and, unlit and untextured, a
    // line, as faces without area are drawn) from vbo, sampling texture where textured; false
    // when the variant does not build.
    bool WarmUpProgram(bool lit, bool textured, int nd, int np, bool bothSides, GLuint vbo,
                       GLuint texture)
    {
        Program *p = ProgramFor(lit, textured, nd, np, bothSides);
        if (!p)
            return false;
        const QVector3D zero, one(1, 1, 1);
        p->program->bind();
        p->program->setUniformValue("uMvp", QMatrix4x4());
        if (textured) {
            gl_->glActiveTexture(GL_TEXTURE0);
            gl_->glBindTexture(GL_TEXTURE_2D, texture);
            p->program->setUniformValue("uTex", 0);
        }
        if (lit) {
            p->program->setUniformValue("uEmissive", zero);
            p->program->setUniformValue("uAmbient", one);
            if (nd) {
                p->program->setUniformValueArray("uDirDir", &one, 1);
                p->program->setUniformValueArray("uDirColor", &one, 1);
            }
            if (np) {
                p->program->setUniformValueArray("uPointPos", &one, 1);
                p->program->setUniformValueArray("uPointColor", &one, 1);
            }
        }
        SetCulling(!bothSides);
        for (const GLenum mode : {GL_FILL, GL_LINE, GL_POINT}) {
            SetPolygonMode(mode);
            PointAttributes(*p, vbo, mode == GL_LINE);
            gl_->glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        if (!lit && !textured) {
            SetPolygonMode(GL_FILL);
            PointAttributes(*p, vbo, false);
            gl_->glDrawArrays(GL_LINES, 3, 2);
        }
        return true;
    }

    // The shader variant, built on first use. An unlit face looks the same from both sides.
    Program *ProgramFor(bool lit, bool textured, int nDir, int nPoint, bool bothSides = false)
    {
        if (!lit)
            nDir = nPoint = 0, bothSides = false;
        const int key = (lit ? 1 : 0) | (textured ? 2 : 0) | (nDir << 2) | (nPoint << 6)
                        | (bothSides ? 1 << 10 : 0);
        auto it = programs_.find(key);
        if (it != programs_.end())
            return &it->second;
        const QByteArray defines = "#version 120\n#define LIT " + QByteArray::number(lit ? 1 : 0)
                                   + "\n#define TEXTURED " + QByteArray::number(textured ? 1 : 0)
                                   + "\n#define NDIR " + QByteArray::number(nDir)
                                   + "\n#define NPOINT " + QByteArray::number(nPoint)
                                   + "\n#define BOTH_SIDES " + QByteArray::number(bothSides ? 1 : 0)
                                   + "\n";
        Program p;
        p.program = std::make_unique<QOpenGLShaderProgram>();
        if (!p.program->addShaderFromSourceCode(QOpenGLShader::Vertex, defines + kVertexShader)
            || !p.program->addShaderFromSourceCode(QOpenGLShader::Fragment,
                                                   defines + kFragmentShader)
            || !p.program->link()) {
            Fail("The canvas shaders do not build: " + p.program->log());
            return nullptr;
        }
        ++stats.programsBuilt;
        p.aPos = p.program->attributeLocation("aPos");
        p.aCentre = p.program->attributeLocation("aCentre");
        p.aNormal = p.program->attributeLocation("aNormal");
        p.aUV = p.program->attributeLocation("aUV");
        p.aColor = p.program->attributeLocation("aColor");
        return &programs_.emplace(key, std::move(p)).first->second;
    }

    // Draws the scene. When it may, and only what moved differs from the picture shown last,
    // it draws only the part of the picture that changed and gives it (in GL's window
    // coordinates, empty when nothing changed); otherwise it draws the whole picture.
    std::optional<QRect> paintGL(bool partAllowed)
    {
        const RMFrameStats last = stats;
        stats = {};
        const bool owed = canvas_->owed_;
        canvas_->drawnAt_ = ChangeClock::Now();
        canvas_->owed_ = false;
        if (failed || !gl_) {
            shownValid_ = false;
            return {};
        }
        const QSize pixels = DevicePixels();
        gl_->glViewport(0, 0, pixels.width(), pixels.height());
        const ColorF b = Unpack(canvas_->GetScene()->GetSceneBackground());
        gl_->glClearColor(b.r, b.g, b.b, 1);
        const Viewport &vp = *canvas_->GetViewport();
        if (!vp.GetCamera()) {
            gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            shownValid_ = false;
            return {};
        }

        // First the lights, in scene coordinates, how many vertices the small meshes to build
        // need (the pool makes the last shared buffer for them no larger than the rest of them
        // needs), and the large meshes to build, which are built apart (see BuildApart). The
        // meshes gone since the last picture give their room first.
        ReleaseDeadMeshes();
        lights_.clear();
        apart_.clear();
        int expected = 0;
        Walk(canvas_->GetScene(), [&](const Frame &frame, const Transform &world) {
            for (const auto &mesh : frame.GetVisuals()) {
                const MeshBuffers *known = meshes_.Find(mesh.get());
                const std::uint64_t built =
                    known && !known->mesh.expired() ? known->changeCount : 0;
                if (built == mesh->GetChangeCount())
                    continue;
                // Asking the count makes the faces a mesh still holds back, on this thread
                // and before any other reads them.
                if (mesh->GetFaceCount() >= kFacesLaidOutApart) {
                    apart_.push_back(mesh.get());
                    continue;
                }
                AddSharedVertices(expected, *mesh);
            }
            TakeLights(frame, world, lights_);
        });
        const SceneLights &lights = lights_;
        const int nd = std::min<int>(8, int(lights.dirDir.size()));
        const int np = std::min<int>(8, int(lights.pointPos.size()));

        // The camera looks along its +Z in a left-handed world; OpenGL's eye looks along -Z,
        // so flipping Z between them keeps the picture and makes front faces clockwise.
        const Transform view = vp.GetCamera()->GetWorld().Inverse();
        QMatrix4x4 flip;
        flip.scale(1, 1, -1);
        double hw, hh;
        vp.ViewExtent(hw, hh);
        const float n = vp.GetFront(), f = vp.GetBack();
        QMatrix4x4 projection;
        projection.frustum(float(-hw * n), float(hw * n), float(-hh * n), float(hh * n), n, f);
        const QMatrix4x4 viewProjection = projection * flip * ToQMatrix(view);

        SetDrawState();
        Describe(pixels, b, viewProjection, lights);

        // Then what to draw. The large meshes set apart are built first, and every other
        // mesh's buffer is brought up to date as it is found, before anything is drawn:
        // building one binds buffers and may delete and make them, which the state kept below
        // must not miss. Each mesh is kept as it is drawn (where it
        // stands, its lights in its own coordinates: the shaders then need no normal transform
        // per vertex) and compared with the mesh drawn in its place last (see Remember), so
        // that where it stands is held once.
        BuildApart(expected);
        pool_.Expect(expected);
        items_.clear();
        meshLights_.clear();
        const std::size_t shownBefore = shown_.size();
        partFound_ = partAllowed && !owed && shownValid_ && !descriptionChanged_;
        part_ = QRect();
        std::size_t count = 0;
        Walk(canvas_->GetScene(), [&](const Frame &frame, const Transform &world) {
            for (const auto &mesh : frame.GetVisuals()) {
                MeshBuffers &buf = EntryFor(*mesh);
                if (buf.changeCount != mesh->GetChangeCount())
                    Build(*mesh, buf);
                const int quality = mesh->GetQuality();
                items_.push_back({&buf, std::uint32_t(meshLights_.size())});
                if ((quality & 8) && nd + np > 0) {
                    const Transform toMesh = world.Inverse();
                    for (int i = 0; i < nd; ++i) {
                        const Vec3d d = toMesh.r * lights.dirDir[std::size_t(i)];
                        meshLights_.push_back({float(d.x), float(d.y), float(d.z)});
                    }
                    for (int i = 0; i < np; ++i) {
                        const Vec3d q = toMesh.Apply(lights.pointPos[std::size_t(i)]);
                        meshLights_.push_back({float(q.x), float(q.y), float(q.z)});
                    }
                }
                Remember(count++, buf, quality, viewProjection * ToQMatrix(world), pixels);
                if (LooksChanged(buf))
                    partFound_ = false;
            }
        });
        pool_.Expect(0);
        stats.buffersMade += pool_.TakeStorageMade();
        items_.Fit();
        meshLights_.Fit();
        if (count != shownBefore)
            partFound_ = false;
        shown_.resize(count);
        shown_.Fit();
        shownValid_ = true;
        const std::optional<QRect> part = partFound_ ? std::optional<QRect>(part_) : std::nullopt;
        if (part && part->isEmpty()) {
            stats = last; // the picture shown is still the last one drawn
            return part;
        }
        if (part) {
            gl_->glEnable(GL_SCISSOR_TEST);
            gl_->glScissor(part->x(), part->y(), part->width(), part->height());
            ++stats.partialFrames;
        }
        gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        stats.pixelsDrawn = part ? qint64(part->width()) * part->height()
                                 : qint64(pixels.width()) * pixels.height();

        float dirColor[Uniform::kMaxFloats], pointColor[Uniform::kMaxFloats];
        float dirDir[Uniform::kMaxFloats], pointPos[Uniform::kMaxFloats];
        for (int i = 0; i < nd; ++i)
            PutVector(dirColor, i, lights.dirColor[std::size_t(i)]);
        for (int i = 0; i < np; ++i)
            PutVector(pointColor, i, lights.pointColor[std::size_t(i)]);

        drawState_ = {};
        unflushed_ = 0;
        unflushedDraws_ = 0;
        for (std::size_t at = 0; at < items_.size(); ++at) {
            const DrawItem &item = items_[at];
            const MeshBuffers &buf = *item.buffers;
            if (buf.triangleVertices == 0 && buf.lineVertices == 0)
                continue;
            // A mesh wholly outside the part drawn leaves its pixels as they are.
            const Cover &cover = shown_[at].cover;
            if (part && cover.Bounded() && !cover.Rect().intersects(*part))
                continue;
            const float *mvp = shown_[at].mvp.data();
            const int quality = buf.key->GetQuality();
            const int fill = quality & 0xC0;
            const bool lit = (quality & 8) != 0;
            if (lit && nd + np > 0) {
                // The lights in the mesh's own coordinates.
                for (int i = 0; i < nd; ++i)
                    std::copy_n(meshLights_[item.lightsAt + std::size_t(i)].data(), 3,
                                dirDir + 3 * i);
                for (int i = 0; i < np; ++i)
                    std::copy_n(meshLights_[item.lightsAt + std::size_t(nd + i)].data(), 3,
                                pointPos + 3 * i);
            }
            const GLenum mode = fill == 0 ? GL_POINT : (fill == 64 ? GL_LINE : GL_FILL);
            const MeshFaces &faces = buf.key->GetFaceArrays();
            for (const Batch &batch : buf.batches) {
                const std::shared_ptr<Texture> &texture = faces.textures[batch.texture];
                const std::shared_ptr<Material> &material = faces.materials[batch.material];
                GLuint tex = 0;
                if (texture) {
                    const int uploaded = stats.texturesUploaded;
                    tex = TextureId(*texture);
                    if (stats.texturesUploaded != uploaded)
                        drawState_.textureKnown = false; // the upload bound it
                }
                Program *p = ProgramFor(lit, tex != 0, nd, np, batch.bothSides);
                if (!p) {
                    EndDrawing();
                    return {};
                }
                UseProgram(*p);
                SetCulling(!batch.bothSides);
                SetMatrix(p->uMvp, mvp);
                if (tex) {
                    BindTexture(tex);
                    const float unit = 0;
                    if (p->uTex.Changes(&unit, 1))
                        gl_->glUniform1i(p->uTex.location, 0);
                }
                if (lit) {
                    const ColorF e = material ? material->GetEmissive() : ColorF{};
                    const ColorF a = material ? material->GetAmbient() : ColorF{1, 1, 1};
                    SetVectors(p->uEmissive, QVector3D(e.r, e.g, e.b));
                    // The scene's ambient light reaches a face as its material lets it.
                    SetVectors(p->uAmbient,
                               QVector3D(lights.ambient.r * a.r, lights.ambient.g * a.g,
                                         lights.ambient.b * a.b));
                    if (nd) {
                        SetVectors(p->uDirDir, dirDir, nd);
                        SetVectors(p->uDirColor, dirColor, nd);
                    }
                    if (np) {
                        SetVectors(p->uPointPos, pointPos, np);
                        SetVectors(p->uPointColor, pointColor, np);
                    }
                }
                SetPolygonMode(mode);
                PointAttributes(*p, buf.range.vbo, mode == GL_LINE);
                DrawInParts(GL_TRIANGLES, 3, batch.first, batch.count);
                stats.trianglesDrawn += batch.count / 3;
            }
            if (buf.lineVertices) {
                // Faces without area show as their edges, in their own colour, unlit.
                Program *p = ProgramFor(false, false, 0, 0);
                if (!p) {
                    EndDrawing();
                    return {};
                }
                UseProgram(*p);
                SetCulling(true);
                SetMatrix(p->uMvp, mvp);
                SetPolygonMode(GL_FILL);
                PointAttributes(*p, buf.range.vbo, false);
                DrawInParts(GL_LINES, 2, buf.range.first + buf.triangleVertices, buf.lineVertices);
            }
        }
        EndDrawing();
        Purge();
        return part;
    }

private:
    // The software renderer sets up the picture's triangles on this thread and fills their
    // pixels on its own threads once it is handed the commands: handing them over every so
    // many triangles lets it fill one part while the next is set up, instead of all at the
    // swap. A picture of few triangles goes over whole.
    static constexpr int kPrimitivesPerHandOver = 1 << 15;
    // The renderer also keeps the state of every draw until it is handed them: a picture of
    // many small meshes goes over every so many draws.
    static constexpr int kDrawsPerHandOver = 1 << 9;
    // Draws count vertices from first, of perPrimitive vertices each, handing the commands
    // over whenever that many primitives were drawn since the last time.
    void DrawInParts(GLenum mode, int perPrimitive, int first, int count)
    {
        while (count > 0) {
            const int n = std::min(count, (kPrimitivesPerHandOver - unflushed_) * perPrimitive);
            gl_->glDrawArrays(mode, first, n);
            ++stats.draws;
            first += n;
            count -= n;
            unflushed_ += n / perPrimitive;
            if (unflushed_ >= kPrimitivesPerHandOver || ++unflushedDraws_ >= kDrawsPerHandOver) {
                gl_->glFlush();
                unflushed_ = 0;
                unflushedDraws_ = 0;
                ++stats.handOvers;
            }
        }
    }

    void Fail(const QString &why)
    {
        failed = true;
        failure_ = why;
        // While the canvas prepares, Initialise reports it.
        if (!preparing_)
            canvas_->GlFailed(why);
    }

    // Calls visit on every frame of the scene with its world transform, depth first in child
    // order (each frame before its children), with a stack of our own: a chain of thousands
    // of frames must not exhaust the call stack, and the path walked holds one entry per
    // depth, not one per frame waiting (a frame of many children).
    template <class Visit> void Walk(const FramePtr &scene, Visit &&visit)
    {
        std::vector<Walked> &path = path_;
        path.clear();
        const auto enter = [&](const Frame *frame, const Transform &parentWorld) {
            const Transform world = parentWorld * frame->GetLocal();
            visit(*frame, world);
            path.push_back({frame, world, 0});
        };
        enter(scene.get(), Transform{});
        while (!path.empty()) {
            Walked &at = path.back();
            const auto &children = at.frame->GetChildren();
            if (at.next == children.size()) {
                path.pop_back();
                continue;
            }
            const Frame *child = children[at.next++].get();
            const Transform world = at.world; // entering moves the path
            enter(child, world);
        }
    }

    static void TakeLights(const Frame &frame, const Transform &world, SceneLights &lights)
    {
        for (const auto &light : frame.GetLights()) {
            const ColorF c = light->GetColor();
            const QVector3D colour(c.r, c.g, c.b);
            switch (light->GetType()) {
            case LightType::Ambient:
                lights.ambient.r += c.r;
                lights.ambient.g += c.g;
                lights.ambient.b += c.b;
                break;
            case LightType::Point:
            case LightType::Spot:
                lights.pointPos.push_back(world.t);
                lights.pointColor.push_back(colour);
                break;
            case LightType::Directional:
            case LightType::ParallelPoint: {
                lights.dirDir.push_back(world.r * Vec3d{0, 0, 1});
                lights.dirColor.push_back(colour);
                break;
            }
            }
        }
    }

    // The mesh's entry, its buffers not brought up to date.
    MeshBuffers &EntryFor(MeshBuilder &mesh)
    {
        MeshBuffers *found = meshes_.Find(&mesh);
        if (found && found->mesh.expired()) {
            // A new mesh at the address of a dead one.
            Forget(*found);
            found = nullptr;
        }
        if (!found) {
            found = &meshes_.Add(&mesh);
            found->mesh = mesh.weak_from_this();
            found->stamp = ++stampsGiven_;
        }
        return *found;
    }

    static int VerticesOf(const MeshBuilder &mesh)
    {
        const MeshGeometry &g = mesh.GetGeometry();
        return int(g.triangles.size() * 3 + g.lines.size() * 2);
    }

    // Adds the mesh's vertices to sum when the mesh is small enough to take a range of a
    // shared buffer (at most: its mirror faces take none).
    static void AddSharedVertices(int &sum, const MeshBuilder &mesh)
    {
        const int vertices = VerticesOf(mesh);
        if (vertices <= VertexBufferPool::kSharedMeshVertices)
            sum = std::min(sum, std::numeric_limits<int>::max() - vertices) + vertices;
    }

    // A scene's first picture on the software renderer spends as long on working out its
    // vertices as on drawing them. The meshes of at least kFacesLaidOutApart faces to build
    // are set apart by the first walk and, where they hold at least kFacesToShareOut faces
    // in all, built before the walk that draws: their geometry and then their vertices are
    // worked out on up to kLayOutThreads threads, kFacesPerSlice faces' worth of meshes at a
    // time, each slice uploaded here in the walk's order before the next is laid out.
    static constexpr int kFacesLaidOutApart = 64;
    static constexpr std::size_t kFacesToShareOut = 1 << 14;
    static constexpr std::size_t kFacesPerSlice = 1 << 16;
    static constexpr unsigned kLayOutThreads = 8;

    // Builds the meshes set apart, adding to expected (the small meshes' vertices still to
    // place) those of the ones left to the walk that draws: all of them when there are too
    // few faces to share out.
    void BuildApart(int &expected)
    {
        // A mesh shown in several frames is built once.
        seenApart_.clear();
        std::erase_if(apart_, [&](const MeshBuilder *m) { return !seenApart_.insert(m).second; });
        std::size_t faces = 0;
        for (const MeshBuilder *mesh : apart_)
            faces += std::size_t(mesh->GetFaceCount());
        const unsigned threads = std::min(UsableCores(), kLayOutThreads);
        if (apart_.size() < 2 || faces < kFacesToShareOut || threads < 2) {
            for (const MeshBuilder *mesh : apart_)
                AddSharedVertices(expected, *mesh);
            apart_.clear();
            return;
        }
        OnThreads(apart_.size(), threads, [&](std::size_t i) { apart_[i]->GetGeometry(); });
        int expectedApart = expected;
        for (const MeshBuilder *mesh : apart_)
            AddSharedVertices(expectedApart, *mesh);
        pool_.Expect(expectedApart);
        for (std::size_t first = 0; first < apart_.size();) {
            std::size_t end = first, sliceFaces = 0;
            while (end < apart_.size() && (end == first || sliceFaces < kFacesPerSlice))
                sliceFaces += std::size_t(apart_[end++]->GetFaceCount());
            if (laidApart_.size() < end - first)
                laidApart_.resize(end - first);
            OnThreads(end - first, threads, [&](std::size_t i) {
                LayOutVertices(*apart_[first + i], laidApart_[i]);
            });
            for (std::size_t i = first; i < end; ++i)
                Upload(*apart_[i], EntryFor(*apart_[i]), laidApart_[i - first]);
            first = end;
        }
        apart_.clear();
        // A slice's layouts hold megabytes, which the window would keep while it shows the
        // ship.
        laidApart_ = {};
    }

    // The mesh's vertices, laid out (by the canvas's own layout, kept from mesh to mesh) and
    // uploaded.
    void Build(MeshBuilder &mesh, MeshBuffers &b)
    {
        LayOutVertices(mesh, layout_);
        Upload(mesh, b, layout_);
    }

    // Gives the mesh's laid-out vertices their room in the buffers and sends them there; the
    // mesh's batches point at their groups.
    void Upload(const MeshBuilder &mesh, MeshBuffers &b, const MeshVertices &laid)
    {
        const int vertices = laid.Count();
        pool_.Place(*gl_, b.range, vertices);
        Batch *batches = b.batches.Reset(laid.keys.size());
        int first = 0;
        for (std::size_t j = 0; j < laid.keys.size(); ++j) {
            batches[j] = {laid.keys[j].texture, laid.keys[j].material, b.range.first + first * 3,
                          laid.perKey[j] * 3, laid.keys[j].bothSides};
            first += laid.perKey[j];
        }
        b.triangleVertices = laid.triangles * 3;
        b.lineVertices = laid.lines * 2;
        const GpuVertex *data = laid.vertices.data();
        const auto bytes = GLsizeiptr(vertices) * GLsizeiptr(sizeof(GpuVertex));
        if (b.range.vbo) {
            gl_->glBindBuffer(GL_ARRAY_BUFFER, b.range.vbo);
            if (b.range.shared)
                gl_->glBufferSubData(GL_ARRAY_BUFFER,
                                     GLintptr(b.range.first) * GLintptr(sizeof(GpuVertex)), bytes,
                                     data);
            else {
                gl_->glBufferData(GL_ARRAY_BUFFER, bytes, data, GL_STATIC_DRAW);
                ++stats.buffersMade;
            }
            gl_->glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
        b.changeCount = mesh.GetChangeCount();
        b.stamp = ++stampsGiven_;
        if (!boxes_.empty())
            boxes_.erase(&b);
        ++stats.meshesUploaded;
        stats.bytesUploaded += qint64(bytes);
    }

    // 0xAARRGGBB words, rows top first.
    void UploadTexture(GLuint id, int width, int height, const std::uint32_t *pixels)
    {
        gl_->glBindTexture(GL_TEXTURE_2D, id);
        gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        // 0xAARRGGBB words are B, G, R, A bytes in memory; rows go top first, so v = 0
        // (t = 0) is the top of the image.
        gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                          pixels);
    }

    GLuint TextureId(Texture &texture)
    {
        auto it = textures_.find(&texture);
        if (it != textures_.end() && it->second.texture.expired()) {
            gl_->glDeleteTextures(1, &it->second.id);
            textures_.erase(it);
            it = textures_.end();
        }
        if (it == textures_.end()) {
            TextureEntry e;
            e.texture = texture.weak_from_this();
            gl_->glGenTextures(1, &e.id);
            it = textures_.emplace(&texture, e).first;
        }
        TextureEntry &e = it->second;
        if (e.changeCount != texture.GetChangeCount()) {
            const auto &image = texture.GetImage();
            UploadTexture(e.id, image->width, image->height, image->pixels.data());
            e.changeCount = texture.GetChangeCount();
            ++stats.texturesUploaded;
        }
        return e.id;
    }

    // The pixels a mesh covers where it stands, once found (x is then 0 or more): the
    // rectangle, or that they cannot be bounded (part of it behind the eye).
    struct Cover {
        static constexpr std::int32_t kUnknown = -1, kUnbounded = -2;
        std::int32_t x = kUnknown, y = 0, width = 0, height = 0;

        static Cover Of(const std::optional<QRect> &r)
        {
            if (!r)
                return {kUnbounded};
            return {r->x(), r->y(), r->width(), r->height()};
        }
        bool Known() const { return x != kUnknown; }
        bool Bounded() const { return x >= 0; }
        QRect Rect() const { return QRect(x, y, width, height); }
    };
    // A mesh drawn: its buffers as built then, where it stood and how it was drawn.
    struct ShownItem {
        std::uint64_t stamp = 0;
        std::array<float, 16> mvp{}; // column by column, as OpenGL takes it
        Cover cover;                 // at mvp
        int quality = 0;
    };
    // The box around a large mesh in its own coordinates, found when it first moves.
    struct Box {
        Vec3 low, high;
    };

    static QMatrix4x4 MatrixOf(const std::array<float, 16> &m)
    {
        QMatrix4x4 q(Qt::Uninitialized);
        std::copy(m.begin(), m.end(), q.data());
        return q;
    }

    // The GL state the draw loop leaves between draws, so that each draw changes only what
    // differs from the one before.
    struct DrawState {
        const Program *program = nullptr;
        AttributeLayout layout;
        bool layoutKnown = false;
        std::uint64_t enabled = 0; // attribute locations whose arrays are on
        GLuint edgeBuffer = 0;     // the buffer the edge flags are read from; 0 when off
        GLenum polygonMode = GL_FILL;
        bool culling = true; // back faces culled, as SetDrawState leaves them
        GLuint texture = 0;
        bool textureKnown = false;
    };

    static void PutVector(float *to, int i, const QVector3D &v)
    {
        to[3 * i] = v.x();
        to[3 * i + 1] = v.y();
        to[3 * i + 2] = v.z();
    }

    // Finds the program's uniforms, once.
    void Locate(Program &p)
    {
        if (p.located)
            return;
        p.located = true;
        const std::pair<Uniform *, const char *> names[] = {
            {&p.uMvp, "uMvp"},           {&p.uTex, "uTex"},
            {&p.uEmissive, "uEmissive"}, {&p.uAmbient, "uAmbient"},
            {&p.uDirDir, "uDirDir"},     {&p.uDirColor, "uDirColor"},
            {&p.uPointPos, "uPointPos"}, {&p.uPointColor, "uPointColor"}};
        for (const auto &[uniform, name] : names) {
            uniform->location = p.program->uniformLocation(name);
            ++stats.namedLookups;
        }
    }

    void UseProgram(Program &p)
    {
        Locate(p);
        if (drawState_.program == &p)
            return;
        p.program->bind();
        drawState_.program = &p;
        ++stats.programBinds;
    }

    void SetMatrix(Uniform &u, const float *m)
    {
        if (u.Changes(m, 16))
            gl_->glUniformMatrix4fv(u.location, 1, GL_FALSE, m);
    }

    void SetVectors(Uniform &u, const float *v, int count)
    {
        if (u.Changes(v, 3 * count))
            gl_->glUniform3fv(u.location, count, v);
    }

    void SetVectors(Uniform &u, const QVector3D &v)
    {
        float f[3];
        PutVector(f, 0, v);
        SetVectors(u, f, 1);
    }

    void SetCulling(bool on)
    {
        if (drawState_.culling == on)
            return;
        if (on)
            gl_->glEnable(GL_CULL_FACE);
        else
            gl_->glDisable(GL_CULL_FACE);
        drawState_.culling = on;
    }

    void SetPolygonMode(GLenum mode)
    {
        if (drawState_.polygonMode == mode)
            return;
        gl_->glPolygonMode(GL_FRONT_AND_BACK, mode);
        drawState_.polygonMode = mode;
    }

    void BindTexture(GLuint id)
    {
        if (drawState_.textureKnown && drawState_.texture == id)
            return;
        gl_->glActiveTexture(GL_TEXTURE0);
        gl_->glBindTexture(GL_TEXTURE_2D, id);
        drawState_.texture = id;
        drawState_.textureKnown = true;
    }

    // Points the program's attributes at the buffer's vertices unless they point there
    // already, with the arrays the program reads on and the others off.
    void PointAttributes(const Program &p, GLuint buffer, bool edges)
    {
        DrawState &s = drawState_;
        const AttributeLayout layout{buffer, p.aPos, p.aCentre, p.aNormal, p.aUV, p.aColor};
        const int stride = sizeof(GpuVertex);
        const bool repoint = !s.layoutKnown || !(s.layout == layout);
        if (repoint || (edges && s.edgeBuffer != buffer))
            gl_->glBindBuffer(GL_ARRAY_BUFFER, buffer);
        if (repoint) {
            std::uint64_t wanted = 0;
            auto attr = [&](int loc, int size, GLenum type, bool normalise, std::size_t offset) {
                if (loc < 0 || loc >= 64) // GL offers far fewer attributes than 64
                    return;
                wanted |= std::uint64_t{1} << loc;
                gl_->glVertexAttribPointer(GLuint(loc), size, type, normalise, stride,
                                           reinterpret_cast<const void *>(offset));
            };
            attr(p.aPos, 3, GL_FLOAT, false, offsetof(GpuVertex, pos));
            attr(p.aCentre, 3, GL_FLOAT, false, offsetof(GpuVertex, centre));
            attr(p.aNormal, 3, GL_FLOAT, false, offsetof(GpuVertex, normal));
            attr(p.aUV, 2, GL_FLOAT, false, offsetof(GpuVertex, uv));
            // Red, green, blue and the edge flag, which the shaders leave alone.
            attr(p.aColor, 4, GL_UNSIGNED_BYTE, true, offsetof(GpuVertex, color));
            SetEnabledArrays(wanted);
            s.layout = layout;
            s.layoutKnown = true;
            ++stats.attributeSetups;
        }
        // Edge flags keep the inner diagonals of four-cornered faces out of the wireframe.
        if (edges && s.edgeBuffer != buffer) {
            if (s.edgeBuffer == 0)
                gl_->glEnableClientState(GL_EDGE_FLAG_ARRAY);
            gl_->glEdgeFlagPointer(stride,
                                   reinterpret_cast<const void *>(offsetof(GpuVertex, edge)));
            s.edgeBuffer = buffer;
        } else if (!edges && s.edgeBuffer != 0) {
            gl_->glDisableClientState(GL_EDGE_FLAG_ARRAY);
            s.edgeBuffer = 0;
        }
    }

    void SetEnabledArrays(std::uint64_t wanted)
    {
        const std::uint64_t on = wanted & ~drawState_.enabled, off = drawState_.enabled & ~wanted;
        for (GLuint loc = 0; loc < 64 && (on | off) >> loc; ++loc) {
            if (on >> loc & 1)
                gl_->glEnableVertexAttribArray(loc);
            if (off >> loc & 1)
                gl_->glDisableVertexAttribArray(loc);
        }
        drawState_.enabled = wanted;
    }

    // Leaves the context as the drawing found it: no arrays on, no buffer, no program, faces
    // filled.
    void EndDrawing()
    {
        SetEnabledArrays(0);
        if (drawState_.edgeBuffer)
            gl_->glDisableClientState(GL_EDGE_FLAG_ARRAY);
        gl_->glBindBuffer(GL_ARRAY_BUFFER, 0);
        SetPolygonMode(GL_FILL);
        SetCulling(true);
        gl_->glUseProgram(0);
        gl_->glDisable(GL_SCISSOR_TEST);
        drawState_ = {};
    }

    // Everything the picture depends on but the meshes, where they stand and how each is drawn
    // (which the walk over them compares mesh by mesh): the size, the background, the camera
    // and the lights. It is written over the last frame's, noting whether it differs, so one
    // frame's is kept and no more.
    void Describe(const QSize &pixels, const ColorF &background, const QMatrix4x4 &viewProjection,
                  const SceneLights &lights)
    {
        std::vector<double> &d = description_;
        const std::size_t values = 26 + 6 * (lights.dirDir.size() + lights.pointPos.size());
        FitCapacity(d, values);
        std::size_t at = 0;
        descriptionChanged_ = false;
        auto take = [&](double v) {
            if (at == d.size()) {
                d.push_back(v);
                descriptionChanged_ = true;
            } else if (d[at] != v) {
                d[at] = v;
                descriptionChanged_ = true;
            }
            ++at;
        };
        auto put = [&](std::initializer_list<double> values) {
            for (double v : values)
                take(v);
        };
        put({double(pixels.width()), double(pixels.height()), background.r, background.g,
             background.b});
        for (int i = 0; i < 16; ++i)
            take(viewProjection.constData()[i]);
        put({lights.ambient.r, lights.ambient.g, lights.ambient.b, double(lights.dirDir.size()),
             double(lights.pointPos.size())});
        for (std::size_t i = 0; i < lights.dirDir.size(); ++i)
            put({lights.dirDir[i].x, lights.dirDir[i].y, lights.dirDir[i].z, lights.dirColor[i].x(),
                 lights.dirColor[i].y(), lights.dirColor[i].z()});
        for (std::size_t i = 0; i < lights.pointPos.size(); ++i)
            put({lights.pointPos[i].x, lights.pointPos[i].y, lights.pointPos[i].z,
                 lights.pointColor[i].x(), lights.pointColor[i].y(), lights.pointColor[i].z()});
        if (at != d.size()) {
            d.resize(at);
            descriptionChanged_ = true;
        }
    }

    // Whether the materials or the textures the mesh is drawn with look other than the last
    // frame found them. A mesh's batches change only with its buffers; what may change
    // without them, the looks of the materials and the images of the textures they name, is
    // compared once per material (with its look as the last frame found it) and once per
    // texture (with the image last uploaded).
    bool LooksChanged(const MeshBuffers &buf)
    {
        bool changed = false;
        const MeshFaces &faces = buf.key->GetFaceArrays();
        for (const Batch &batch : buf.batches) {
            const std::shared_ptr<Texture> &texture = faces.textures[batch.texture];
            const std::shared_ptr<Material> &material = faces.materials[batch.material];
            if (material && LookChanged(material))
                changed = true;
            if (texture) {
                const auto it = textures_.find(texture.get());
                if (it == textures_.end() || it->second.changeCount != texture->GetChangeCount())
                    changed = true;
            }
        }
        return changed;
    }

    // Whether the material looks other than the last frame found it (or is new to the canvas);
    // what it looks like now is kept for the next.
    bool LookChanged(const std::shared_ptr<Material> &material)
    {
        auto [it, added] = materials_.try_emplace(material.get());
        MaterialSeen &seen = it->second;
        const ColorF e = material->GetEmissive(), a = material->GetAmbient();
        const auto same = [](const ColorF &x, const ColorF &y) {
            return x.r == y.r && x.g == y.g && x.b == y.b;
        };
        if (!added && !seen.material.expired() && same(seen.emissive, e) && same(seen.ambient, a))
            return false;
        seen = {material, e, a};
        return true;
    }

    // The mesh drawn at (the at-th of the frame), remembered for the next frame to compare with
    // once it is shown: its buffers, how it is drawn, where it stands and the pixels it covers.
    // While a part of the picture is still sought (partFound_), it adds to part_ where the
    // mesh stood in the picture shown last and where it stands now if it moved; the part is
    // given up when more than that changed (another mesh, or one built again or drawn another
    // way, in its place), or when it is most of the picture anyway.
    void Remember(std::size_t at, const MeshBuffers &buf, int quality, const QMatrix4x4 &mvp,
                  const QSize &pixels)
    {
        if (at == shown_.size()) {
            shown_.push_back(ShownItem{});
            partFound_ = false;
        }
        const MeshBuilder &mesh = *buf.key;
        ShownItem &s = shown_[at];
        std::array<float, 16> m;
        std::copy(mvp.constData(), mvp.constData() + 16, m.begin());
        if (s.stamp != buf.stamp || s.quality != quality)
            partFound_ = false;
        Cover cover;
        if (partFound_ && buf.triangleVertices == 0 && buf.lineVertices == 0) {
            cover = Cover::Of(QRect());
        } else if (partFound_) {
            if (!s.cover.Known())
                s.cover = Cover::Of(Covered(mesh, buf, MatrixOf(s.mvp), pixels));
            if (s.mvp == m) {
                cover = s.cover;
            } else {
                cover = Cover::Of(Covered(mesh, buf, mvp, pixels));
                if (!s.cover.Bounded() || !cover.Bounded()) {
                    partFound_ = false;
                } else {
                    part_ |= s.cover.Rect() | cover.Rect();
                    // A big ship on the move need not have every mesh bounded to be drawn
                    // whole.
                    partFound_ = qint64(part_.width()) * part_.height() * 4
                                 <= qint64(pixels.width()) * pixels.height() * 3;
                }
            }
        }
        s.stamp = buf.stamp;
        s.mvp = m;
        s.cover = cover;
        s.quality = quality;
    }

    // The pixels the mesh covers seen through mvp; nothing when they cannot be bounded.
    std::optional<QRect> Covered(const MeshBuilder &mesh, const MeshBuffers &buf,
                                 const QMatrix4x4 &mvp, const QSize &pixels)
    {
        // A small mesh's own corners bound it closest; a large one's box costs less.
        const MeshGeometry &g = mesh.GetGeometry();
        const MeshFaces &faces = mesh.GetFaceArrays();
        ScreenBox box{mvp, pixels};
        if (g.triangles.size() * 3 + g.lines.size() * 2 <= kCornersProjected) {
            for (const auto &t : g.triangles)
                for (int k = 0; k < 3; ++k)
                    box.Take(faces.Corners(t.face)[t.corner(k)]);
            for (const auto &l : g.lines) {
                box.Take(l.a);
                box.Take(l.b);
            }
            return box.Covered();
        }
        auto [it, added] = boxes_.try_emplace(&buf);
        const Box &b = it->second;
        if (added)
            BoxOf(g, faces, it->second.low, it->second.high);
        for (int k = 0; k < 8; ++k)
            box.Take({k & 1 ? b.high.x : b.low.x, k & 2 ? b.high.y : b.low.y,
                      k & 4 ? b.high.z : b.low.z});
        return box.Covered();
    }

    // The box around every corner of a mesh's triangles and lines, in its own coordinates.
    static void BoxOf(const MeshGeometry &g, const MeshFaces &faces, Vec3 &low, Vec3 &high)
    {
        low = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
               std::numeric_limits<float>::max()};
        high = {-low.x, -low.y, -low.z};
        auto take = [&](const Vec3 &v) {
            low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
            high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
        };
        for (const auto &t : g.triangles)
            for (int k = 0; k < 3; ++k)
                take(faces.Corners(t.face)[t.corner(k)]);
        for (const auto &l : g.lines) {
            take(l.a);
            take(l.b);
        }
    }

    // The window pixels (GL's window coordinates, bottom row first) points fall on.
    static constexpr std::size_t kCornersProjected = 12288;
    struct ScreenBox {
        const QMatrix4x4 &mvp;
        QSize pixels;
        double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
        bool behind = false;

        void Take(const Vec3 &v)
        {
            const QVector4D clip = mvp.map(QVector4D(v.x, v.y, v.z, 1));
            if (!(clip.w() > 1e-6f)) {
                behind = true;
                return;
            }
            const double x = (double(clip.x()) / clip.w() * 0.5 + 0.5) * pixels.width();
            const double y = (double(clip.y()) / clip.w() * 0.5 + 0.5) * pixels.height();
            if (!std::isfinite(x) || !std::isfinite(y)) {
                behind = true;
                return;
            }
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }

        // The pixels covered, with a margin for lines and rounding; nothing when a point lay
        // behind the eye (its picture cannot be bounded so).
        std::optional<QRect> Covered() const
        {
            if (behind)
                return {};
            if (x0 > x1)
                return QRect(); // no points
            constexpr double kMargin = 3;
            const int left = int(std::max(0.0, std::floor(x0 - kMargin)));
            const int bottom = int(std::max(0.0, std::floor(y0 - kMargin)));
            const int right = int(std::min(double(pixels.width()), std::ceil(x1 + kMargin)));
            const int top = int(std::min(double(pixels.height()), std::ceil(y1 + kMargin)));
            if (right <= left || top <= bottom)
                return QRect();
            return QRect(left, bottom, right - left, top - bottom);
        }
    };

    // Whether a part of the back buffer can be shown on its own (the rest of the window
    // keeping its picture); found out once per context.
    bool CanShowPart()
    {
        if (partChecked_)
            return copySubBuffer_ != nullptr;
        partChecked_ = true;
#if QT_CONFIG(xcb)
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->display() || !context_->nativeInterface<QNativeInterface::QGLXContext>())
            return false;
        using QueryExtensions = const char *(*)(Display *, int);
        const auto query =
            reinterpret_cast<QueryExtensions>(context_->getProcAddress("glXQueryExtensionsString"));
        const char *extensions = query ? query(x11->display(), 0) : nullptr;
        if (!extensions || !QByteArray(extensions).split(' ').contains("GLX_MESA_copy_sub_buffer"))
            return false;
        display_ = x11->display();
        copySubBuffer_ =
            reinterpret_cast<CopySubBuffer>(context_->getProcAddress("glXCopySubBufferMESA"));
#endif
        return copySubBuffer_ != nullptr;
    }

    // Shows the picture drawn: the whole of it, or only the part given.
    void Show(const std::optional<QRect> &part)
    {
        if (!part || !copySubBuffer_) {
            context_->swapBuffers(this);
            return;
        }
        if (!part->isEmpty())
            copySubBuffer_(display_, winId(), part->x(), part->y(), part->width(), part->height());
    }

    // The vertices of meshes that no longer exist given back to the pool.
    void ReleaseDeadMeshes()
    {
        meshes_.ForEach([&](MeshBuffers &b) {
            if (b.mesh.expired())
                Forget(b);
        });
    }

    // A mesh's entry given up: its vertices go back to the pool.
    void Forget(MeshBuffers &b)
    {
        pool_.Release(*gl_, b.range);
        boxes_.erase(&b);
        meshes_.Erase(b);
    }

    // Buffers of meshes and textures that no longer exist.
    void Purge()
    {
        ReleaseDeadMeshes();
        pool_.Trim(*gl_);
        meshes_.ForEach(
            [&](const MeshBuffers &b) { stats.buffersHeld += b.range.vbo && !b.range.shared; });
        stats.buffersHeld += pool_.SharedBuffers();
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (it->second.texture.expired()) {
                gl_->glDeleteTextures(1, &it->second.id);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
        std::erase_if(materials_, [](const auto &m) { return m.second.material.expired(); });
    }

    RMCanvas *canvas_;
    bool preparing_ = false;
    QString failure_;
    std::unique_ptr<QOpenGLContext> context_;
    QOpenGLFunctions_2_1 *gl_ = nullptr;
    std::unordered_map<int, Program> programs_;
    MeshTable meshes_;
    VertexBufferPool pool_{sizeof(GpuVertex)};
    std::unordered_map<Texture *, TextureEntry> textures_;
    // What building a mesh's buffer works in, kept from mesh to mesh so that a scene of many
    // meshes is built without fresh memory for each; the meshes the first walk set apart, and
    // the layouts of a slice of them.
    MeshVertices layout_;
    std::vector<MeshBuilder *> apart_;
    std::unordered_set<const MeshBuilder *> seenApart_;
    std::vector<MeshVertices> laidApart_;
    // Primitives drawn since the renderer was last handed the picture's commands.
    int unflushed_ = 0;
    int unflushedDraws_ = 0;
    // What a frame draws, kept from frame to frame so that drawing one allocates nothing.
    BlockList<DrawItem> items_;
    // The lights of the lit meshes drawn, in each one's own coordinates: directions, then
    // positions.
    BlockList<std::array<float, 3>> meshLights_;
    SceneLights lights_;
    // A frame on the path Walk follows: its world transform and the next child to visit.
    struct Walked {
        const Frame *frame;
        Transform world;
        std::size_t next;
    };
    std::vector<Walked> path_;
    DrawState drawState_;
    // The picture shown last: what it drew, so that a frame where only meshes moved draws
    // and shows just the part they cover. While a frame is drawn it holds that frame's.
    BlockList<ShownItem> shown_;
    std::vector<double> description_;
    bool descriptionChanged_ = true;
    // While a frame is gathered: whether it may still draw just a part, and the part.
    bool partFound_ = false;
    QRect part_;
    std::unordered_map<Material *, MaterialSeen> materials_;
    // The boxes found, of meshes as built (a build forgets its mesh's).
    std::unordered_map<const MeshBuffers *, Box> boxes_;
    std::uint64_t stampsGiven_ = 0;
    bool shownValid_ = false;
    bool partChecked_ = false;
    using CopySubBuffer = void (*)(Display *, WId, int, int, int, int);
    Display *display_ = nullptr;
    CopySubBuffer copySubBuffer_ = nullptr;
};

RMCanvas::RMCanvas(QWidget *parent)
    : QWidget(parent)
    , scene_(CanvasScene::Create(1, 1))
{
    setObjectName("RMCanvas1");
    setMouseTracking(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    placeholder_ = new QLabel(tr("3D view not available"), this);
    placeholder_->setObjectName("RMCanvasPlaceholder");
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(placeholder_);
    scene_.viewport->SetSize(float(width()), float(height()));
}

RMCanvas::~RMCanvas()
{
    // The surface goes while the canvas it reports to is still whole.
    delete container_;
}

bool RMCanvas::PlatformHasOpenGL(const QString &platformName)
{
    // Qt 6.4 has no OpenGL on these and crashes showing an OpenGL widget there.
    return platformName != QLatin1String("offscreen") && platformName != QLatin1String("minimal");
}

bool RMCanvas::Initialise()
{
    if (view_)
        return true;
    errorText_.clear();
    const QString platform = QGuiApplication::platformName();
    if (!PlatformHasOpenGL(platform)) {
        errorText_ = tr("OpenGL is not available on the \"%1\" display platform").arg(platform);
        ShowPlaceholder();
        return false;
    }
    // The context the canvas draws with, made and made ready on a surface of its own: the
    // canvas's window may not be on screen yet.
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(CanvasFormat());
    QOffscreenSurface surface;
    surface.setFormat(CanvasFormat());
    surface.create();
    if (!context->create() || !context->makeCurrent(&surface)) {
        errorText_ = tr("No OpenGL context could be created");
        ShowPlaceholder();
        return false;
    }
    const QSurfaceFormat got = context->format();
    if (context->isOpenGLES() || got.version() < qMakePair(2, 1)) {
        context->doneCurrent();
        errorText_ = tr("OpenGL 2.1 is needed; this display offers %1.%2")
                         .arg(got.majorVersion())
                         .arg(got.minorVersion());
        ShowPlaceholder();
        return false;
    }
    auto view = std::make_unique<RMGLView>(this);
    QString why;
    if (!view->Prepare(std::move(context), why)) {
        errorText_ = why;
        ShowPlaceholder();
        return false;
    }
    view_ = view.release();
    container_ = QWidget::createWindowContainer(view_, this);
    container_->setObjectName("RMCanvasView");
    container_->setMouseTracking(true);
    container_->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(container_);
    placeholder_->hide();
    return true;
}

void RMCanvas::GlFailed(const QString &why)
{
    errorText_ = why;
    // Not from inside the view's own paint: swap it for the placeholder once that returns.
    QMetaObject::invokeMethod(
        this, [this] { ShowPlaceholder(); }, Qt::QueuedConnection);
}

void RMCanvas::ShowPlaceholder()
{
    if (container_) {
        swapsBefore_ += view_->swaps;
        container_->hide();
        container_->deleteLater();
        container_ = nullptr;
        view_ = nullptr;
    }
    placeholder_->show();
}

void RMCanvas::Render()
{
    if (!view_)
        return;
    if (suspended_) {
        drawPending_ = true;
        return;
    }
    if (drawnAt_ != 0 && drawnAt_ == ChangeClock::Now())
        return;
    view_->Present();
}

void RMCanvas::Refresh()
{
    if (!view_)
        return;
    owed_ = true;
    if (suspended_) {
        drawPending_ = true;
        return;
    }
    view_->requestUpdate();
}

void RMCanvas::DrawRequested()
{
    if (!view_)
        return;
    if (suspended_) {
        drawPending_ = true;
        return;
    }
    // A request that finds the picture drawn (by Render meanwhile) and the scene unchanged
    // draws nothing more.
    if (!owed_ && drawnAt_ != 0 && drawnAt_ == ChangeClock::Now())
        return;
    view_->Present();
}

void RMCanvas::SetDrawingSuspended(bool suspended)
{
    suspended_ = suspended;
    if (!suspended && drawPending_) {
        drawPending_ = false;
        owed_ = true;
        // Not through the surface's update request, which the window system holds back a few
        // milliseconds to gather more: the operation has ended and the scene is complete.
        if (view_ && !drawQueued_) {
            drawQueued_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    drawQueued_ = false;
                    DrawRequested();
                },
                Qt::QueuedConnection);
        }
    }
}

QImage RMCanvas::GrabFramebuffer()
{
    return view_ ? view_->Grab() : QImage();
}

RMFrameStats RMCanvas::LastFrameStats() const
{
    return view_ ? view_->stats : RMFrameStats{};
}

std::uint64_t RMCanvas::SwapCount() const
{
    return swapsBefore_ + (view_ ? view_->swaps : 0);
}

void RMCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    scene_.viewport->SetSize(float(width()), float(height()));
}

void RMCanvas::mousePressEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    emit MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()), float(p.x()),
                   float(p.y()));
}

void RMCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    emit MouseMove(ButtonCode(event->buttons()), ShiftCode(event->modifiers()), float(p.x()),
                   float(p.y()));
}

void RMCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    emit MouseUp(ButtonCode(event->button()), ShiftCode(event->modifiers()), float(p.x()),
                 float(p.y()));
}

} // namespace hf
