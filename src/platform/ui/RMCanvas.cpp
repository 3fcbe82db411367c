#include "platform/ui/RMCanvas.h"

#include "platform/rm/Transform.h"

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
#include <QOpenGLWidget>
#include <QVBoxLayout>
#include <cstring>
#include <unordered_map>

namespace hf {

using namespace hf::rm;

namespace {

QSurfaceFormat CanvasFormat() {
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setVersion(2, 1);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setDepthBufferSize(24);
    return f;
}

// One vertex as the buffers hold it. Every corner of a triangle carries the face's normal and
// centre, so the lighting computed per vertex is the same all over the face: flat shading.
struct GpuVertex {
    float pos[3];
    float centre[3];
    float normal[3];
    float uv[2];
    std::uint8_t color[4];
    std::uint8_t edge; // the edge from this corner to the next is a polygon edge
    std::uint8_t pad[3];
};
static_assert(sizeof(GpuVertex) == 52);

const char *kVertexShader = R"(
#version 120
attribute vec3 aPos;
attribute vec3 aCentre;
attribute vec3 aNormal;
attribute vec2 aUV;
attribute vec4 aColor;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform int uLit;
uniform vec3 uAmbient;
uniform int uDirCount;
uniform vec3 uDirDir[8];
uniform vec3 uDirColor[8];
uniform int uPointCount;
uniform vec3 uPointPos[8];
uniform vec3 uPointColor[8];
varying vec4 vColor;
varying vec2 vUV;
varying vec3 vLight;
void main() {
    gl_Position = uMvp * vec4(aPos, 1.0);
    vColor = aColor;
    vUV = aUV;
    vec3 light = vec3(1.0);
    if (uLit != 0) {
        vec3 n = normalize(mat3(uModel) * aNormal);
        vec3 c = (uModel * vec4(aCentre, 1.0)).xyz;
        light = uAmbient;
        for (int i = 0; i < 8; ++i) {
            if (i < uDirCount)
                light += uDirColor[i] * max(dot(n, -uDirDir[i]), 0.0);
            if (i < uPointCount)
                light += uPointColor[i] * max(dot(n, normalize(uPointPos[i] - c)), 0.0);
        }
    }
    vLight = light;
}
)";

const char *kFragmentShader = R"(
#version 120
uniform sampler2D uTex;
uniform int uTextured;
uniform int uLit;
uniform vec3 uEmissive;
varying vec4 vColor;
varying vec2 vUV;
varying vec3 vLight;
void main() {
    vec3 base = uTextured != 0 ? texture2D(uTex, vUV).rgb : vColor.rgb;
    vec3 c = base * vLight;
    if (uLit != 0)
        c += uEmissive;
    gl_FragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

QMatrix4x4 ToQMatrix(const Transform &t) {
    return QMatrix4x4(float(t.r(0, 0)), float(t.r(0, 1)), float(t.r(0, 2)), float(t.t.x),
                      float(t.r(1, 0)), float(t.r(1, 1)), float(t.r(1, 2)), float(t.t.y),
                      float(t.r(2, 0)), float(t.r(2, 1)), float(t.r(2, 2)), float(t.t.z), 0, 0, 0,
                      1);
}

struct Batch {
    Texture *texture;
    Material *material;
    int first;
    int count;
};

// A mesh's buffer and what it was built from.
struct MeshBuffers {
    std::weak_ptr<MeshBuilder> mesh;
    std::uint64_t changeCount = 0;
    GLuint vbo = 0;
    std::vector<Batch> batches;
    // Keep what the batches point at alive as long as the buffer refers to it.
    std::vector<std::shared_ptr<Texture>> textures;
    std::vector<std::shared_ptr<Material>> materials;
    int triangleVertices = 0;
    int lineFirst = 0;
    int lineVertices = 0;
};

struct TextureEntry {
    std::weak_ptr<Texture> texture;
    std::uint64_t changeCount = 0;
    GLuint id = 0;
};

struct DrawItem {
    MeshBuilder *mesh;
    QMatrix4x4 model;
};

struct SceneLights {
    ColorF ambient;
    std::vector<QVector3D> dirDir, dirColor, pointPos, pointColor;
};

} // namespace

// The OpenGL child of the canvas.
class RMGLView : public QOpenGLWidget {
public:
    explicit RMGLView(RMCanvas *canvas)
        : QOpenGLWidget(canvas)
        , canvas_(canvas) {
        setFormat(CanvasFormat());
        setMouseTracking(true);
        setObjectName("RMCanvasView");
    }
    ~RMGLView() override {
        if (!context())
            return;
        makeCurrent();
        for (auto &[k, b] : meshes_)
            gl_->glDeleteBuffers(1, &b.vbo);
        for (auto &[k, t] : textures_)
            gl_->glDeleteTextures(1, &t.id);
        program_.reset();
        doneCurrent();
    }

    RMFrameStats stats;
    bool failed = false;

protected:
    void initializeGL() override {
        gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(context());
        if (!gl_ || !gl_->initializeOpenGLFunctions()) {
            Fail("The OpenGL context offers no OpenGL 2.1 functions.");
            return;
        }
        program_ = std::make_unique<QOpenGLShaderProgram>();
        if (!program_->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader)
            || !program_->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader)
            || !program_->link()) {
            Fail("The canvas shaders do not build: " + program_->log());
            return;
        }
        aPos_ = program_->attributeLocation("aPos");
        aCentre_ = program_->attributeLocation("aCentre");
        aNormal_ = program_->attributeLocation("aNormal");
        aUV_ = program_->attributeLocation("aUV");
        aColor_ = program_->attributeLocation("aColor");
    }

    void paintGL() override {
        stats = {};
        const Color bg = canvas_->GetScene()->GetSceneBackground();
        const ColorF b = Unpack(bg);
        if (failed || !gl_) {
            return;
        }
        gl_->glClearColor(b.r, b.g, b.b, 1);
        gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const Viewport &vp = *canvas_->GetViewport();
        if (!vp.GetCamera())
            return;

        // Gather what to draw and the lights, in scene coordinates.
        std::vector<DrawItem> items;
        SceneLights lights;
        Collect(canvas_->GetScene(), Transform{}, items, lights);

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

        gl_->glEnable(GL_DEPTH_TEST);
        gl_->glDepthFunc(GL_LEQUAL);
        gl_->glEnable(GL_CULL_FACE);
        gl_->glCullFace(GL_BACK);
        gl_->glFrontFace(GL_CW);
        program_->bind();
        program_->setUniformValue("uTex", 0);
        program_->setUniformValue("uAmbient",
                                  QVector3D(lights.ambient.r, lights.ambient.g, lights.ambient.b));
        const int nd = std::min<int>(8, int(lights.dirDir.size()));
        const int np = std::min<int>(8, int(lights.pointPos.size()));
        program_->setUniformValue("uDirCount", nd);
        program_->setUniformValue("uPointCount", np);
        if (nd) {
            program_->setUniformValueArray("uDirDir", lights.dirDir.data(), nd);
            program_->setUniformValueArray("uDirColor", lights.dirColor.data(), nd);
        }
        if (np) {
            program_->setUniformValueArray("uPointPos", lights.pointPos.data(), np);
            program_->setUniformValueArray("uPointColor", lights.pointColor.data(), np);
        }

        for (const DrawItem &item : items) {
            MeshBuffers &buf = BuffersFor(*item.mesh);
            if (buf.triangleVertices == 0 && buf.lineVertices == 0)
                continue;
            program_->setUniformValue("uMvp", viewProjection * item.model);
            program_->setUniformValue("uModel", item.model);
            gl_->glBindBuffer(GL_ARRAY_BUFFER, buf.vbo);
            BindAttributes();
            const int quality = item.mesh->GetQuality();
            const int fill = quality & 0xC0;
            const bool lit = (quality & 8) != 0;
            gl_->glPolygonMode(GL_FRONT_AND_BACK,
                               fill == 0 ? GL_POINT : (fill == 64 ? GL_LINE : GL_FILL));
            program_->setUniformValue("uLit", lit ? 1 : 0);
            for (const Batch &batch : buf.batches) {
                GLuint tex = batch.texture ? TextureId(*batch.texture) : 0;
                program_->setUniformValue("uTextured", tex ? 1 : 0);
                if (tex) {
                    gl_->glActiveTexture(GL_TEXTURE0);
                    gl_->glBindTexture(GL_TEXTURE_2D, tex);
                }
                const ColorF e = batch.material ? batch.material->GetEmissive() : ColorF{};
                const ColorF a = batch.material ? batch.material->GetAmbient() : ColorF{1, 1, 1};
                program_->setUniformValue("uEmissive", QVector3D(e.r, e.g, e.b));
                // The scene's ambient light reaches a face as its material lets it.
                program_->setUniformValue("uAmbient",
                                          QVector3D(lights.ambient.r * a.r, lights.ambient.g * a.g,
                                                    lights.ambient.b * a.b));
                gl_->glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
                stats.trianglesDrawn += batch.count / 3;
            }
            if (buf.lineVertices) {
                // Faces without area show as their edges, in their own colour, unlit.
                gl_->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
                program_->setUniformValue("uLit", 0);
                program_->setUniformValue("uTextured", 0);
                gl_->glDrawArrays(GL_LINES, buf.lineFirst, buf.lineVertices);
            }
            UnbindAttributes();
        }
        gl_->glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl_->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        program_->release();
        Purge();
    }

private:
    void Fail(const QString &why) {
        failed = true;
        canvas_->GlFailed(why);
    }

    void Collect(const FramePtr &frame, const Transform &parentWorld, std::vector<DrawItem> &items,
                 SceneLights &lights) {
        const Transform world = parentWorld * frame->GetLocal();
        if (!frame->GetVisuals().empty()) {
            const QMatrix4x4 m = ToQMatrix(world);
            for (const auto &mesh : frame->GetVisuals())
                items.push_back({mesh.get(), m});
        }
        for (const auto &light : frame->GetLights()) {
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
                lights.pointPos.emplace_back(float(world.t.x), float(world.t.y), float(world.t.z));
                lights.pointColor.push_back(colour);
                break;
            case LightType::Directional:
            case LightType::ParallelPoint: {
                const Vec3d d = world.r * Vec3d{0, 0, 1};
                lights.dirDir.emplace_back(float(d.x), float(d.y), float(d.z));
                lights.dirColor.push_back(colour);
                break;
            }
            }
        }
        for (const auto &child : frame->GetChildren())
            Collect(child, world, items, lights);
    }

    MeshBuffers &BuffersFor(MeshBuilder &mesh) {
        auto it = meshes_.find(&mesh);
        if (it != meshes_.end() && it->second.mesh.expired()) {
            // A new mesh at the address of a dead one.
            gl_->glDeleteBuffers(1, &it->second.vbo);
            meshes_.erase(it);
            it = meshes_.end();
        }
        if (it == meshes_.end()) {
            MeshBuffers b;
            b.mesh = mesh.weak_from_this();
            gl_->glGenBuffers(1, &b.vbo);
            it = meshes_.emplace(&mesh, std::move(b)).first;
        }
        MeshBuffers &b = it->second;
        if (b.changeCount != mesh.GetChangeCount())
            Build(mesh, b);
        return b;
    }

    void Build(MeshBuilder &mesh, MeshBuffers &b) {
        const MeshGeometry &g = mesh.GetGeometry();
        const auto &faces = mesh.GetFaces();
        // Triangles grouped by texture and material, in face order within a group.
        struct Key {
            Texture *t;
            Material *m;
            bool operator==(const Key &o) const { return t == o.t && m == o.m; }
        };
        std::vector<Key> keys;
        std::vector<int> keyOf(g.triangles.size());
        std::vector<int> perKey;
        for (std::size_t i = 0; i < g.triangles.size(); ++i) {
            const Face &face = *faces[std::size_t(g.triangles[i].face)];
            const Key k{face.GetTexture().get(), face.GetMaterial().get()};
            int idx = -1;
            // Meshes hold few materials; the last key found is the likeliest.
            for (int j = int(keys.size()) - 1; j >= 0; --j)
                if (keys[std::size_t(j)] == k) {
                    idx = j;
                    break;
                }
            if (idx < 0) {
                idx = int(keys.size());
                keys.push_back(k);
                perKey.push_back(0);
            }
            keyOf[i] = idx;
            ++perKey[std::size_t(idx)];
        }
        b.batches.clear();
        b.textures.clear();
        b.materials.clear();
        int first = 0;
        std::vector<int> cursor(keys.size());
        for (std::size_t j = 0; j < keys.size(); ++j) {
            b.batches.push_back({keys[j].t, keys[j].m, first * 3, perKey[j] * 3});
            cursor[j] = first;
            first += perKey[j];
        }
        for (const auto &face : faces) {
            if (face->GetTexture())
                b.textures.push_back(face->GetTexture());
            if (face->GetMaterial())
                b.materials.push_back(face->GetMaterial());
        }
        std::sort(b.textures.begin(), b.textures.end());
        b.textures.erase(std::unique(b.textures.begin(), b.textures.end()), b.textures.end());
        std::sort(b.materials.begin(), b.materials.end());
        b.materials.erase(std::unique(b.materials.begin(), b.materials.end()), b.materials.end());

        std::vector<GpuVertex> data(g.triangles.size() * 3 + g.lines.size() * 2);
        for (std::size_t i = 0; i < g.triangles.size(); ++i) {
            const auto &t = g.triangles[i];
            const Face &face = *faces[std::size_t(t.face)];
            const Vec3d v0 = ToVec3d(t.v[0]), v1 = ToVec3d(t.v[1]), v2 = ToVec3d(t.v[2]);
            Vec3d nrm = Cross(v1 - v0, v2 - v0);
            nrm = nrm * (1 / Length(nrm));
            const Vec3d c = (v0 + v1 + v2) * (1.0 / 3);
            const Color col = face.GetColor();
            const int n = face.GetVertexCount();
            GpuVertex *out = &data[std::size_t(cursor[std::size_t(keyOf[i])]++) * 3];
            for (int k = 0; k < 3; ++k) {
                GpuVertex &v = out[k];
                v.pos[0] = t.v[k].x;
                v.pos[1] = t.v[k].y;
                v.pos[2] = t.v[k].z;
                v.centre[0] = float(c.x);
                v.centre[1] = float(c.y);
                v.centre[2] = float(c.z);
                v.normal[0] = float(nrm.x);
                v.normal[1] = float(nrm.y);
                v.normal[2] = float(nrm.z);
                face.GetTextureCoordinates(t.corner[k], v.uv[0], v.uv[1]);
                v.color[0] = std::uint8_t(GetRed(col));
                v.color[1] = std::uint8_t(GetGreen(col));
                v.color[2] = std::uint8_t(GetBlue(col));
                v.color[3] = 255;
            }
            // Fan triangle (0, k, k+1): its middle edge is always a polygon edge, the first
            // only for k = 1, the last only for the polygon's last corner.
            out[0].edge = t.corner[1] == 1;
            out[1].edge = 1;
            out[2].edge = t.corner[2] == n - 1;
        }
        b.triangleVertices = int(g.triangles.size() * 3);
        b.lineFirst = b.triangleVertices;
        b.lineVertices = int(g.lines.size() * 2);
        for (std::size_t i = 0; i < g.lines.size(); ++i) {
            const auto &l = g.lines[i];
            const Color col = faces[std::size_t(l.face)]->GetColor();
            for (int k = 0; k < 2; ++k) {
                GpuVertex &v = data[std::size_t(b.lineFirst) + i * 2 + std::size_t(k)];
                const Vec3 &p = k ? l.b : l.a;
                v.pos[0] = p.x;
                v.pos[1] = p.y;
                v.pos[2] = p.z;
                v.color[0] = std::uint8_t(GetRed(col));
                v.color[1] = std::uint8_t(GetGreen(col));
                v.color[2] = std::uint8_t(GetBlue(col));
                v.color[3] = 255;
                v.edge = 1;
            }
        }
        gl_->glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(GpuVertex)), data.data(),
                          GL_STATIC_DRAW);
        gl_->glBindBuffer(GL_ARRAY_BUFFER, 0);
        b.changeCount = mesh.GetChangeCount();
        ++stats.meshesUploaded;
        stats.bytesUploaded += qint64(data.size() * sizeof(GpuVertex));
    }

    GLuint TextureId(Texture &texture) {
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
            gl_->glBindTexture(GL_TEXTURE_2D, e.id);
            gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            // 0xAARRGGBB words are B, G, R, A bytes in memory; rows go top first, so v = 0
            // (t = 0) is the top of the image.
            gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_BGRA,
                              GL_UNSIGNED_BYTE, image->pixels.data());
            e.changeCount = texture.GetChangeCount();
            ++stats.texturesUploaded;
        }
        return e.id;
    }

    void BindAttributes() {
        const int stride = sizeof(GpuVertex);
        auto attr = [&](int loc, int size, GLenum type, bool normalise, std::size_t offset) {
            if (loc < 0)
                return;
            gl_->glEnableVertexAttribArray(GLuint(loc));
            gl_->glVertexAttribPointer(GLuint(loc), size, type, normalise, stride,
                                       reinterpret_cast<const void *>(offset));
        };
        attr(aPos_, 3, GL_FLOAT, false, offsetof(GpuVertex, pos));
        attr(aCentre_, 3, GL_FLOAT, false, offsetof(GpuVertex, centre));
        attr(aNormal_, 3, GL_FLOAT, false, offsetof(GpuVertex, normal));
        attr(aUV_, 2, GL_FLOAT, false, offsetof(GpuVertex, uv));
        attr(aColor_, 4, GL_UNSIGNED_BYTE, true, offsetof(GpuVertex, color));
        // Edge flags keep the inner diagonals of four-cornered faces out of the wireframe.
        gl_->glEnableClientState(GL_EDGE_FLAG_ARRAY);
        gl_->glEdgeFlagPointer(stride, reinterpret_cast<const void *>(offsetof(GpuVertex, edge)));
    }

    void UnbindAttributes() {
        for (int loc : {aPos_, aCentre_, aNormal_, aUV_, aColor_})
            if (loc >= 0)
                gl_->glDisableVertexAttribArray(GLuint(loc));
        gl_->glDisableClientState(GL_EDGE_FLAG_ARRAY);
    }

    // Buffers of meshes and textures that no longer exist.
    void Purge() {
        for (auto it = meshes_.begin(); it != meshes_.end();) {
            if (it->second.mesh.expired()) {
                gl_->glDeleteBuffers(1, &it->second.vbo);
                it = meshes_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (it->second.texture.expired()) {
                gl_->glDeleteTextures(1, &it->second.id);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }

    RMCanvas *canvas_;
    QOpenGLFunctions_2_1 *gl_ = nullptr;
    std::unique_ptr<QOpenGLShaderProgram> program_;
    int aPos_ = -1, aCentre_ = -1, aNormal_ = -1, aUV_ = -1, aColor_ = -1;
    std::unordered_map<MeshBuilder *, MeshBuffers> meshes_;
    std::unordered_map<Texture *, TextureEntry> textures_;
};

RMCanvas::RMCanvas(QWidget *parent)
    : QWidget(parent)
    , scene_(CanvasScene::Create(1, 1)) {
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

RMCanvas::~RMCanvas() = default;

bool RMCanvas::PlatformHasOpenGL(const QString &platformName) {
    // Qt 6.4 has no OpenGL on these and crashes showing an OpenGL widget there.
    return platformName != QLatin1String("offscreen") && platformName != QLatin1String("minimal");
}

bool RMCanvas::Initialise() {
    if (view_)
        return true;
    errorText_.clear();
    const QString platform = QGuiApplication::platformName();
    if (!PlatformHasOpenGL(platform)) {
        errorText_ = tr("OpenGL is not available on the \"%1\" display platform").arg(platform);
        ShowPlaceholder();
        return false;
    }
    {
        QOpenGLContext probe;
        probe.setFormat(CanvasFormat());
        QOffscreenSurface surface;
        surface.setFormat(CanvasFormat());
        surface.create();
        if (!probe.create() || !probe.makeCurrent(&surface)) {
            errorText_ = tr("No OpenGL context could be created");
            ShowPlaceholder();
            return false;
        }
        const QSurfaceFormat got = probe.format();
        probe.doneCurrent();
        if (probe.isOpenGLES() || got.version() < qMakePair(2, 1)) {
            errorText_ = tr("OpenGL 2.1 is needed; this display offers %1.%2")
                             .arg(got.majorVersion())
                             .arg(got.minorVersion());
            ShowPlaceholder();
            return false;
        }
    }
    view_ = new RMGLView(this);
    layout()->addWidget(view_);
    placeholder_->hide();
    return true;
}

void RMCanvas::GlFailed(const QString &why) {
    errorText_ = why;
}

void RMCanvas::ShowPlaceholder() {
    if (view_) {
        view_->hide();
        view_->deleteLater();
        view_ = nullptr;
    }
    placeholder_->show();
}

void RMCanvas::Render() {
    if (view_)
        view_->repaint();
}

void RMCanvas::Refresh() {
    if (view_)
        view_->update();
}

QImage RMCanvas::GrabFramebuffer() {
    return view_ ? view_->grabFramebuffer() : QImage();
}

RMFrameStats RMCanvas::LastFrameStats() const {
    return view_ ? view_->stats : RMFrameStats{};
}

void RMCanvas::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    scene_.viewport->SetSize(float(width()), float(height()));
}

namespace {

int ButtonCode(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0)
           | (b & Qt::MiddleButton ? 4 : 0);
}

int ShiftCode(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0)
           | (m & Qt::AltModifier ? 4 : 0);
}

} // namespace

void RMCanvas::mousePressEvent(QMouseEvent *event) {
    const QPointF p = event->position();
    emit MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()), float(p.x()),
                   float(p.y()));
}

void RMCanvas::mouseMoveEvent(QMouseEvent *event) {
    const QPointF p = event->position();
    emit MouseMove(ButtonCode(event->buttons()), ShiftCode(event->modifiers()), float(p.x()),
                   float(p.y()));
}

void RMCanvas::mouseReleaseEvent(QMouseEvent *event) {
    const QPointF p = event->position();
    emit MouseUp(ButtonCode(event->button()), ShiftCode(event->modifiers()), float(p.x()),
                 float(p.y()));
}

} // namespace hf
