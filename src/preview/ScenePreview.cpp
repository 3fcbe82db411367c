/*
 * Keeps the 3D scene in step with the ship: it builds a mesh and a frame per model object, hangs
 * the frames in the mother and daughter tree, and handles selection, mouse navigation, spin and
 * clean-up. Initialise3Dview must come first, since objects hang under modelFrame and the camera
 * under rotationFrame and dollyFrame. Add3Dobject then fills peo3Dobjects, whose indexes match
 * ship_.model.objects, and ShowMeshDimensions widens the shared modelExtent that sizes camera
 * distance, clip planes, axes and drag steps. Picking writes ship_.frame.selectedObject, which the
 * highlighting and the local axes follow.
 */
#include "preview/ScenePreview.h"

#include "base/NumberRules.h"
#include "base/Preferences.h"
#include "model/Hierarchy.h"
#include "base/TextRoutines.h"
#include "preview/MarkerShapes.h"
#include "preview/SceneBackground.h"
#include "preview/ObjectMath.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <unordered_map>

namespace hf {

namespace {

constexpr const char *kFrameModule = "frmHullforge";
constexpr const char *kLineBreak = "\r\n";
// The clip planes of a ship up to 1,000 units across, the size of a flat object's default
// extent; a larger ship moves both out in proportion, so that it shows from the camera's
// distance of twice its extent, zoomed out as far again, with the same depth resolution.
constexpr double kBackClip = 25000;
constexpr double kFrontClip = 1;
constexpr double kBackClipPerExtent = kBackClip / 1000;
// Progress and message-loop yields while a mesh is built: often enough for a live window,
// rare enough that the largest objects build in well under a second.
constexpr std::size_t kYieldEvery = 512;

// Local time of day in seconds with its fraction. It falls back to 0 at midnight, so a difference
// between two readings can be negative; Timer1_Timer corrects for that.
double secondsSinceMidnight()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const double fraction =
        std::chrono::duration<double>(now.time_since_epoch()).count() - static_cast<double>(t);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

// Red goes in the lowest byte: (127, 127, 127) gives 127 + 32512 + 8323072 = 8355711. Nothing is
// clamped, so a component outside 0..255 would spill into its neighbour.
rm::Color packedRgb(int r, int g, int b)
{
    return static_cast<rm::Color>(r) + 256u * static_cast<rm::Color>(g)
           + 65536u * static_cast<rm::Color>(b);
}

} // namespace

// The three ports point at the object's own defaults from the start, so the code below uses them
// without null checks.
ScenePreview::ScenePreview(Ship &ship, Services &services)
    : clock(secondsSinceMidnight)
    , ship_(ship)
    , services_(&services)
    , canvas_(&ownCanvas_)
    , view_(&ownView_)
    , markers_(&ownMarkers_)
{}

// A null argument puts the matching default back. The pointers are not owned, so whatever is
// attached has to stay alive until it is replaced.
void ScenePreview::Attach(PreviewCanvas *canvas, PreviewView *view, PreviewMarkerPort *markers)
{
    canvas_ = canvas ? canvas : &ownCanvas_;
    view_ = view ? view : &ownView_;
    markers_ = markers ? markers : &ownMarkers_;
}

// The reference points into peo3Dobjects and is invalidated when that vector is resized; take it
// after any growth, as Add3Dobject does.
Object3D &ScenePreview::record(int objIndex)
{
    if (objIndex < 0 || static_cast<std::size_t>(objIndex) >= peo3Dobjects.size())
        throw Error("Subscript out of range");
    return peo3Dobjects[static_cast<std::size_t>(objIndex)];
}

// Expects a key other than 0: motherFrame deals with 0, the key of an object without a mother,
// before it calls this.
int ScenePreview::motherIndex(std::int32_t motherKey) const
{
    // Keys are record numbers: once an object is deleted they no longer match table indexes.
    const int found = ObjectOfRecord(ship_.model, motherKey);
    if (found < 0)
        throw Error("The mother record " + std::to_string(motherKey) + " names no object");
    return found;
}

const PeoObject &ScenePreview::object(int objIndex) const
{
    if (objIndex < 0 || static_cast<std::size_t>(objIndex) >= ship_.model.objects.size())
        throw Error("Subscript out of range");
    return ship_.model.objects[static_cast<std::size_t>(objIndex)];
}

// ---- Scene set-up ------------------------------------------------------------------------

void ScenePreview::Initialise3Dview()
{
    PreviewCanvas &canvas = *canvas_;
    bool failed = false;
    std::string failure;
    try {
        // Kept for later: PrepareSurfaces creates textures through this engine and falls back to
        // the canvas's own when it is null.
        rmEngine = canvas.GetDirectX().Direct3DRMCreate();
        // The scene is built even when the canvas cannot draw: every later step then works on
        // frames that simply are not shown, instead of failing object by object.
        if (!canvas.Initialise()) {
            failed = true;
            failure = canvas.ErrorText();
        }
        canvas.GetDevice().SetTextureQuality(3);
        canvas.GetDevice().SetShades(32);
        rmEngine->SetDefaultTextureColors(64);
        rmEngine->SetDefaultTextureShades(32);

        const rm::FramePtr scene = canvas.GetScene();
        if (const auto rgb = BackgroundFor(services().prefs.RenderBackground))
            scene->SetSceneBackground(packedRgb(static_cast<int>(rgb->red),
                                                static_cast<int>(rgb->green),
                                                static_cast<int>(rgb->blue)));
        canvas.GetViewport().SetBack(static_cast<float>(kBackClip));

        rm::Direct3DRM &rm = canvas.GetD3DRM();
        // The camera side and the model side are separate branches under viewRootFrame. Turning or
        // zooming moves rotationFrame or dollyFrame, and the camera with them, while the object
        // frames under modelFrame keep the placements stored in the ship.
        viewRootFrame = rm.CreateFrame(scene);
        cameraFrame = canvas.GetViewport().GetCamera();
        modelFrame = rm.CreateFrame(viewRootFrame);
        rotationFrame = rm.CreateFrame(viewRootFrame);
        dollyFrame = rm.CreateFrame(rotationFrame);
        dollyFrame->AddChild(cameraFrame);
        // Hung under the camera, so the light keeps its place relative to the viewer as the view
        // turns.
        lightFrame = rm.CreateFrame(cameraFrame);

        view_->LoadTextureViewer();
        canvas.Render();
    } catch (const std::exception &e) {
        // The canvas's own explanation is preferred over the exception text. Both ways of failing
        // meet in one message below, so the user sees a single box.
        failed = true;
        failure = canvas.ErrorText().empty() ? e.what() : canvas.ErrorText();
    }
    if (failed)
        ShowDrawError(failure);
}

void ScenePreview::ShowDrawError(const std::string &text)
{
    services().prompts.MsgBox(std::string("3D display initialisation failed: no 3D view will be "
                                          "available..")
                              + kLineBreak + kLineBreak + "(the error was " + text + ").");
}

// Must run whenever modelExtent may have changed. An extent of 4000 gives a back plane of 100000
// and a front plane of 4, while extents up to 1000 keep 25000 and 1.
void ScenePreview::ClipPlanesFollowExtent()
{
    const double wanted = std::max(kBackClip, kBackClipPerExtent * ship_.frame.modelExtent);
    // Capped because converting a double beyond the float range to float is undefined.
    const double back = std::min<double>(wanted, std::numeric_limits<float>::max());
    rm::Viewport &viewport = canvas_->GetViewport();
    // Compared as floats, the form in which the plane is set, so an unchanged extent leaves the
    // viewport alone.
    if (viewport.GetBack() != static_cast<float>(back)) {
        viewport.SetBack(static_cast<float>(back));
        viewport.SetFront(static_cast<float>(kFrontClip * back / kBackClip));
    }
}

// Brings the two surface caches level with the model's tables, index for index. Add3Dobject calls
// it for every build, so entries that still match are kept and meshes share their surfaces. It has
// to run before pointers into the caches are taken, because the resize can move the entries.
void ScenePreview::PrepareSurfaces()
{
    const ShipModel &model = ship_.model;
    rm::Direct3DRM &rm = canvas_->GetD3DRM();
    materialSurfaces_.resize(model.materials.size());
    for (std::size_t i = 0; i < model.materials.size(); ++i) {
        const PeoMaterial &m = model.materials[i];
        MaterialSurface &s = materialSurfaces_[i];
        // The null test covers an entry that has just been added, whose default colours might
        // happen to equal the model's.
        if (s.material && s.ambient == m.rmAmbient && s.specular == m.rmSpecular
            && s.emissive == m.rmEmissive)
            continue;
        s.ambient = m.rmAmbient;
        s.specular = m.rmSpecular;
        s.emissive = m.rmEmissive;
        // Power 0, the colour bytes as the file stored them (beyond full scale they
        // saturate), white emission for self-illuminated materials.
        s.material = rm.CreateMaterial(0);
        s.material->SetAmbient(m.rmAmbient.red, m.rmAmbient.green, m.rmAmbient.blue);
        s.material->SetSpecular(m.rmSpecular.red, m.rmSpecular.green, m.rmSpecular.blue);
        if (m.rmEmissive)
            s.material->SetEmissive(255, 255, 255);
    }
    textureSurfaces_.resize(model.textures.size());
    for (std::size_t i = 0; i < model.textures.size(); ++i) {
        const PeoTexture &t = model.textures[i];
        TextureSurface &s = textureSurfaces_[i];
        // A texture without a usable image keeps an empty entry, and faces that use it are added
        // with a null texture.
        const bool usable = t.lifFound && t.image && !t.image->empty();
        if (!usable) {
            s = {};
            continue;
        }
        // This compares the image pointers, not the pixels: a different image object gets a new
        // texture, but a change made inside the same object is not noticed here.
        if (s.texture && s.image == t.image)
            continue;
        s.image = t.image;
        s.texture = (rmEngine ? *rmEngine : rm).CreateTexture(t.image);
    }
}

// Works out the object's size from its corners. If it is flat along one axis or more, all three
// components become 1000: a 40 by 0 by 10 plate counts as 1000 by 1000 by 1000. An index outside
// the table throws.
void ScenePreview::ShowMeshDimensions(int objIndex)
{
    PeoObject &o = ship_.model.objects.at(static_cast<std::size_t>(objIndex));
    Vec3 extent{1000, 1000, 1000};
    if (o.maxCorner.x != o.minCorner.x && o.maxCorner.y != o.minCorner.y
        && o.maxCorner.z != o.minCorner.z)
        extent = {o.maxCorner.x - o.minCorner.x, o.maxCorner.y - o.minCorner.y,
                  o.maxCorner.z - o.minCorner.z};
    o.extent = extent;
    double &modelExtent = ship_.frame.modelExtent;
    // modelExtent only grows here, so it ends as the largest component of the objects measured
    // since it was last set. The absolute value allows for a maximum corner lying below the
    // minimum one.
    for (float component : {extent.x, extent.y, extent.z}) {
        const float magnitude = std::fabs(component);
        if (magnitude > static_cast<float>(modelExtent))
            modelExtent = magnitude;
    }
    ClipPlanesFollowExtent();
    Log &log = services().log;
    log.LogLine(std::string(kLineBreak) + "       mesh dimensions are:");
    log.LogLine("        > x      " + FloatText(extent.x));
    log.LogLine("        > y      " + FloatText(extent.y));
    log.LogLine("        > z      " + FloatText(extent.z) + kLineBreak);
}

void ScenePreview::Add3Dobject(int objIndex)
{
    // A deleted object is left out before the error context changes. An index out of range passes
    // this test on purpose and fails inside Guarded, where it is reported.
    if (objIndex >= 0 && static_cast<std::size_t>(objIndex) < ship_.model.objects.size()
        && ship_.model.objects[static_cast<std::size_t>(objIndex)].deleted())
        return;
    Guarded(services(), "modPeo", "Add3Dobject", std::to_string(objIndex), [&] {
        const PeoObject &o = object(objIndex);
        // An object appended by a clone or an import gets its record here.
        if (peo3Dobjects.size() < ship_.model.objects.size())
            peo3Dobjects.resize(ship_.model.objects.size());
        Object3D &r = record(objIndex);
        if (!modelFrame)
            throw Error("The 3D view has not been set up.");
        if (o.polygons.empty()) {
            // Nothing to draw, but still a place in the scene: its daughters, the world axes
            // and the markers hang on its frame.
            AddEmptyObject(objIndex, r);
            return;
        }

        const int polygonCount = static_cast<int>(o.polygons.size());
        view_->SetBuildProgress(0, polygonCount);
        view_->SetStatus("Creating 3D view for object " + ShownName(o.name));

        // A rebuild keeps the frame with its daughters, markers and axes; only its mesh is
        // replaced.
        if (r.visible && r.frame && r.meshBuilder)
            r.frame->DeleteVisual(r.meshBuilder);
        // Stays false until the new mesh is attached, so a build that throws halfway doesn't leave
        // a record claiming to be shown.
        r.visible = false;

        Log &log = services().log;
        log.LogLine(std::string(kLineBreak) + " Statistics for object " + std::to_string(objIndex)
                    + " :");
        log.LogLine("  - name = ' " + ShownName(o.name) + " '");
        log.LogLine("  - " + std::to_string(o.nVertices) + " vertices");
        log.LogLine("  - " + std::to_string(o.nPolygons) + " polygons");
        log.LogLine("  - " + std::to_string(o.nFaceNormals) + " face normals");
        log.LogLine("  - " + std::to_string(o.nVertexNormals) + " vertex normals");
        if (objIndex == 0 && o.motherKey == 0)
            log.LogLine("   ( object is it's own parent )");
        else
            log.LogLine("  - parent object is object " + std::to_string(o.motherKey - 1));

        // Has to precede the face loop, which points straight into the two caches.
        PrepareSurfaces();
        rm::Direct3DRM &rm = canvas_->GetD3DRM();
        auto mesh = rm.CreateMeshBuilder();
        r.meshBuilder = mesh;
        const ShipModel &model = ship_.model;
        const auto vertex = [&](std::int32_t index) -> const PeoVertex & {
            if (index < 0 || static_cast<std::size_t>(index) >= o.vertices.size())
                throw Error("Subscript out of range");
            return o.vertices[static_cast<std::size_t>(index)];
        };
        // Checks both the declared count and the real table. A polygon that fails is still drawn,
        // as a plain white one-sided face without texture or material.
        const auto validMaterial = [&](const PeoPolygon &p) {
            return model.nMaterials > 0 && p.material >= 0 && p.material < model.nMaterials
                   && static_cast<std::size_t>(p.material) < model.materials.size();
        };
        // Room for every face at once: one per polygon, two for a two-sided one.
        int faceCount = 0;
        for (const PeoPolygon &p : o.polygons) {
            const bool twoSided =
                validMaterial(p) && model.materials[static_cast<std::size_t>(p.material)].twoSided;
            faceCount += twoSided ? 2 : 1;
        }
        // Ten polygons of which three are two-sided make 13 faces and 39 vertices.
        mesh->Reserve(faceCount, 3 * faceCount);
        for (std::size_t i = 0; i < o.polygons.size(); ++i) {
            const PeoPolygon &p = o.polygons[i];
            const PeoVertex *corners[3] = {&vertex(p.vertex0), &vertex(p.vertex1),
                                           &vertex(p.vertex2)};
            const float uv[3][2] = {{p.s0, p.t0}, {p.s1, p.t1}, {p.s2, p.t2}};
            // The surfaces stay where they are while the mesh is built: no copy per face.
            static const std::shared_ptr<rm::Texture> noTexture;
            static const std::shared_ptr<rm::Material> noMaterial;
            const std::shared_ptr<rm::Texture> *texture = &noTexture;
            const std::shared_ptr<rm::Material> *material = &noMaterial;
            bool twoSided = false;
            if (validMaterial(p)) {
                const PeoMaterial &m = model.materials[static_cast<std::size_t>(p.material)];
                // Stricter than the material test: a valid material whose texture index is outside
                // the table aborts the whole build.
                if (m.textureIndex < 0
                    || static_cast<std::size_t>(m.textureIndex) >= model.textures.size())
                    throw Error("Subscript out of range");
                texture = &textureSurfaces_[static_cast<std::size_t>(m.textureIndex)].texture;
                material = &materialSurfaces_[static_cast<std::size_t>(p.material)].material;
                twoSided = m.twoSided;
            }
            // The order array picks position and texture coordinates together, so each corner
            // keeps its own coordinates when the winding is reversed.
            const auto addFace = [&](const int(&order)[3]) {
                Vec3 at[3];
                std::array<float, 2> st[3];
                for (int k = 0; k < 3; ++k) {
                    const PeoVertex &v = *corners[order[k]];
                    at[k] = {v.x, v.y, v.z};
                    st[k] = {uv[order[k]][0], uv[order[k]][1]};
                }
                mesh->AddFace(at, st, *texture, *material, packedRgb(255, 255, 255));
            };
            addFace({0, 1, 2});
            // The same triangle with its last two corners swapped faces the other way, which makes
            // the polygon visible from behind.
            if (twoSided)
                addFace({0, 2, 1});
            // The first report comes at i = 511, after 512 polygons.
            if ((i + 1) % kYieldEvery == 0) {
                view_->SetBuildProgress(static_cast<int>(i), polygonCount);
                view_->Yield();
            }
        }
        view_->SetBuildProgress(polygonCount - 1, polygonCount);
        view_->Yield();

        // The table size stands in for a missing count. It is at least 1 here because the object
        // was found in it, so the division below can't be by zero.
        const int count =
            model.nObjects > 0 ? model.nObjects : static_cast<int>(model.objects.size());
        // Gives each object its own shade between blue and yellow: object 0 is pure blue, and
        // object 2 of 8 gets (0.25, 0.25, 0.75). It is kept in the record so that
        // ResetPreviousObject can restore it after a selection.
        const float c = static_cast<float>(static_cast<double>(objIndex) / count);
        r.colour[0] = c;
        r.colour[1] = c;
        r.colour[2] = 1 - c;
        mesh->SetQuality(rm::kQualityLitSolid);
        mesh->SetPerspective(true);
        mesh->SetColor(canvas_->GetDirectX().CreateColorRGBA(c, c, 1 - c, 1));

        r.name = o.name;
        // Created without a parent; HangAndPlace gives it one below.
        if (!r.frame)
            r.frame = rm.CreateFrame(nullptr);
        r.frame->AddVisual(mesh);
        r.visible = true;
        r.frame->SetName("peo_" + o.name);

        // Computes o.extent, so it must run before the copy into the record, and the copy before
        // ShowLocalAxes, which takes its line lengths from it.
        ShowMeshDimensions(objIndex);
        r.extent = o.extent;

        HangAndPlace(objIndex, r);
        // A rebuilt selection gets its axes drawn again, since its size may have changed.
        if (localAxesCarrier() == r.frame)
            ShowLocalAxes(r);
    });
}

// Works in two passes: the first takes frames with a new mother away from their old parents,
// grouped by parent, and the second hangs and places them. Frames that already have the right
// mother skip the first pass but are still placed anew.
void ScenePreview::HangFrames(const std::vector<int> &objIndices)
{
    const auto built = [&](int objIndex) {
        return objIndex >= 0 && static_cast<std::size_t>(objIndex) < peo3Dobjects.size()
               && peo3Dobjects[static_cast<std::size_t>(objIndex)].frame;
    };
    // Checks no lower bound, so it may only be called after built() has accepted the index.
    const auto deleted = [&](int objIndex) {
        return static_cast<std::size_t>(objIndex) < ship_.model.objects.size()
               && ship_.model.objects[static_cast<std::size_t>(objIndex)].deleted();
    };
    // The frames that move leave their present parents first, one pass over each parent's
    // children: one at a time, each would search and close up the whole list of the root
    // that holds every copy, as many times as there are copies.
    std::map<rm::Frame *, std::vector<rm::FramePtr>> leaving;
    for (int objIndex : objIndices) {
        if (!built(objIndex) || deleted(objIndex))
            continue;
        const rm::FramePtr &frame = record(objIndex).frame;
        const rm::FramePtr parent = frame->GetParent();
        rm::FramePtr mother;
        try {
            mother = motherFrame(objIndex);
        } catch (const std::exception &) {
            continue; // reported when the frame is hung below
        }
        // With no old parent there is nothing to leave, and with no mother frame the object stays
        // put until the second pass reports the problem.
        if (parent && mother && parent != mother)
            leaving[parent.get()].push_back(frame);
    }
    // These frames now have no parent. HangAndPlace sees the difference and adds them to their
    // mothers.
    for (auto &[parent, frames] : leaving)
        parent->DeleteChildren(frames);
    for (int objIndex : objIndices) {
        if (!built(objIndex)) {
            // A build that failed before it made the frame (it reported why) gets its second
            // try.
            Add3Dobject(objIndex);
            continue;
        }
        if (deleted(objIndex))
            continue;
        Guarded(services(), "modPeo", "HangFrame", std::to_string(objIndex),
                [&] { HangAndPlace(objIndex, record(objIndex)); });
    }
}

// Key 0 marks a top-level object, which hangs directly under modelFrame. The result can be null
// when the mother hasn't been built yet, so callers test it.
rm::FramePtr ScenePreview::motherFrame(int objIndex)
{
    const PeoObject &o = object(objIndex);
    return o.motherKey == 0 ? modelFrame : record(motherIndex(o.motherKey)).frame;
}

void ScenePreview::AddEmptyObject(int objIndex, Object3D &r)
{
    const PeoObject &o = object(objIndex);
    // A rebuild of an object that lost its polygons takes its old mesh, and the axes that
    // marked it as the selection, out of the scene.
    if (r.frame && localAxesCarrier() == r.frame)
        RemoveLocalAxes();
    if (r.visible && r.frame && r.meshBuilder)
        r.frame->DeleteVisual(r.meshBuilder);
    r.visible = false;
    r.meshBuilder.reset();

    r.name = o.name;
    // An existing frame is reused so that the daughters and markers hanging on it stay in the
    // scene.
    if (!r.frame)
        r.frame = canvas_->GetD3DRM().CreateFrame(nullptr);
    r.frame->SetName("peo_" + o.name);
    // Its bounding box says nothing about the ship's size: the camera distance and the
    // marker shapes follow the objects that are drawn.
    r.extent = o.extent;
    HangAndPlace(objIndex, r);
}

// Expects r.frame to exist. A null parent means the mother has no frame yet, and the error ends
// the caller's guarded step.
void ScenePreview::HangAndPlace(int objIndex, Object3D &r)
{
    const PeoObject &o = object(objIndex);
    const rm::FramePtr parent = motherFrame(objIndex);
    if (!parent)
        throw Error("Object variable or With block variable not set");
    // Skipped when the parent is already right, so repeated calls only refresh the placement.
    if (r.frame->GetParent() != parent)
        parent->AddChild(r.frame);

    // Comes after the hanging because position and rotation are set relative to the frame's
    // current parent.
    TransposeAndRotate(r, objIndex, o.matrix);
}

// Puts the frame back to the placement stored in the model, for instance after an animation moved
// it. Mesh, parent and visibility stay as they are.
void ScenePreview::ResetPeoObject(int objIndex)
{
    Guarded(services(), "modPeo", "ResetPeoObject", std::to_string(objIndex), [&] {
        Object3D &r = record(objIndex);
        TransposeAndRotate(r, objIndex, object(objIndex).matrix);
    });
}

void ScenePreview::showObject(int objIndex)
{
    Guarded(services(), "modPeo", "showObject", std::to_string(objIndex), [&] {
        Object3D &r = record(objIndex);
        // An object without polygons has nothing to show.
        if (!r.visible && r.frame && r.meshBuilder) {
            r.visible = true;
            r.frame->AddVisual(r.meshBuilder);
            if (localAxesCarrier() == r.frame)
                ShowLocalAxes(r);
        }
        // The tree node is ticked even when there was no mesh to attach or it was already shown.
        view_->SetObjectNodeChecked(objIndex, true);
    });
}

void ScenePreview::HideObject(int objIndex)
{
    Guarded(services(), "modPeo", "HideObject", std::to_string(objIndex), [&] {
        Object3D &r = record(objIndex);
        if (r.visible) {
            r.visible = false;
            if (r.frame && r.meshBuilder)
                r.frame->DeleteVisual(r.meshBuilder);
            // The axes go with the mesh; they come back when the object is shown again.
            if (r.frame && localAxesCarrier() == r.frame) {
                // The axes are detached here without calling RemoveLocalAxes, so the carrier stays
                // recorded. That record is how showObject knows to bring them back.
                if (localAxesObject.meshBuilder)
                    r.frame->DeleteVisual(localAxesObject.meshBuilder);
                if (localAxesObject.frame)
                    r.frame->DeleteChild(localAxesObject.frame);
            }
        }
        view_->SetObjectNodeChecked(objIndex, false);
    });
}

// Does nothing to the scene when no item carries axes, so it can be called before any step that
// drops or replaces object frames.
void ScenePreview::RemoveLocalAxes()
{
    if (const rm::FramePtr carrier = localAxesCarrier()) {
        if (localAxesObject.meshBuilder)
            carrier->DeleteVisual(localAxesObject.meshBuilder);
        if (localAxesObject.frame)
            carrier->DeleteChild(localAxesObject.frame);
    }
    // Forgetting the carrier matters: otherwise showObject or a rebuild would take the old item
    // for the selection and draw its axes again.
    localAxesCarrier_.reset();
}

void ScenePreview::ShowLocalAxes(Object3D &view)
{
    Guarded(services(), "modD3D", "ShowLocalAxes", view.name, [&] {
        if (!view.frame)
            throw Error("Object variable or With block variable not set");
        // Only the selection carries axes: those drawn last go first.
        RemoveLocalAxes();
        rm::DirectX7 &directX = canvas_->GetDirectX();
        auto mesh = canvas_->GetD3DRM().CreateMeshBuilder();
        localAxesObject.meshBuilder = mesh;
        const float ex = 2 * view.extent.x, ey = 2 * view.extent.y, ez = 2 * view.extent.z;
        const struct {
            Vec3 end;
            // X is blue, Y green and Z red, the same assignment as in showAxes.
            float r, g, b;
        } axes[3] = {{{ex, 0, 0}, 0, 0, 255}, {{0, ey, 0}, 0, 255, 0}, {{0, 0, ez}, 255, 0, 0}};
        for (const auto &axis : axes) {
            const Vec3 o{};
            // Each triangle has two corners at the same point, so it has no area and shows as a
            // single line in wireframe. The second one runs through the points in the opposite
            // order.
            const Vec3 corners[2][3] = {{o, axis.end, o}, {axis.end, o, axis.end}};
            for (const auto &triangle : corners) {
                auto face = directX.Direct3DRMCreate()->CreateFace();
                for (const Vec3 &v : triangle)
                    face->AddVertex(v.x, v.y, v.z);
                face->SetColorRGB(axis.r, axis.g, axis.b);
                mesh->AddFace(face);
            }
        }
        mesh->SetQuality(rm::kQualityWireframe);

        // This child frame holds a placement of its own; the lines themselves are attached to the
        // item's frame further down.
        localAxesObject.frame = canvas_->GetD3DRM().CreateFrame(view.frame);
        localAxesObject.name = view.name;
        localAxesCarrier_ = view.frame;
        // The position comes from the item's own matrix, the angles from the object currently
        // selected; a selection of -1 gives no turn.
        TransposeAndRotate(localAxesObject, ship_.frame.selectedObject, placementOf(view));
        // The lines hang on the item's frame itself: they start at its origin and turn with it.
        view.frame->AddVisual(mesh);
        // TransposeAndRotate has set its own error context, so this one is put back.
        SetErrorContext("modD3D", "ShowLocalAxes", view.name);
    });
}

// The position is relative to the current parent, so the frame has to be hung before it is placed.
void ScenePreview::SetFramePosition(Object3D &view, const Vec3 &pos)
{
    if (!view.frame)
        throw Error("Object variable or With block variable not set");
    view.frame->SetPosition(view.frame->GetParent(), pos.x, pos.y, pos.z);
}

void ScenePreview::SetFrameEulers(Object3D &view, const Vec3 &angles)
{
    if (!view.frame)
        throw Error("Object variable or With block variable not set");
    view.frame->SetQuaternion(view.frame->GetParent(), EulerToQuaternion(angles));
}

// Builds the conjugate of the usual Z-Y-X half-angle quaternion, which is the inverse rotation.
// For angles (pi/2, 0, 0) the result is s = 0.707 and x = -0.707 with y and z at 0.
// TransposeAndRotate relies on this sense of rotation for the angles taken from stored matrices.
void ScenePreview::SetFrameEulersAlt(Object3D &view, const Vec3 &angles)
{
    if (!view.frame)
        throw Error("Object variable or With block variable not set");
    const double sx = std::sin(double{angles.x} / 2), cx = std::cos(double{angles.x} / 2);
    const double sy = std::sin(double{angles.y} / 2), cy = std::cos(double{angles.y} / 2);
    const double sz = std::sin(double{angles.z} / 2), cz = std::cos(double{angles.z} / 2);
    Quaternion q;
    q.s = static_cast<float>(cx * cy * cz + sx * sy * sz);
    q.x = static_cast<float>(sy * cx * sz - cy * sx * cz);
    q.y = static_cast<float>(-cx * sy * cz - cy * sx * sz);
    q.z = static_cast<float>(-cx * cy * sz + sy * sx * cz);
    view.frame->SetQuaternion(view.frame->GetParent(), q);
}

// Finds the record's index from its address: the third record of peo3Dobjects gives 2 and so the
// matrix of object 2. This works only for a reference into that vector; a copy, or a record kept
// elsewhere, gets a default matrix.
Matrix ScenePreview::placementOf(const Object3D &view) const
{
    if (peo3Dobjects.empty() || &view < peo3Dobjects.data()
        || &view >= peo3Dobjects.data() + peo3Dobjects.size())
        return {};
    const auto objIndex = static_cast<std::size_t>(&view - peo3Dobjects.data());
    return objIndex < ship_.model.objects.size() ? ship_.model.objects[objIndex].matrix : Matrix{};
}

// Only the translation is taken from the matrix argument. The angles are read again from the model
// through objIndex, so the two arguments should describe the same object if the placement is to be
// consistent.
void ScenePreview::TransposeAndRotate(Object3D &view, int objIndex, const Matrix &matrix)
{
    Guarded(services(), "modD3D", "TransposeAndRotate", "", [&] {
        SetFramePosition(view, {matrix[3], matrix[7], matrix[11]});
        const Vec3 angles = GetEulersFromMx(ship_, services(), objIndex);
        // GetEulersFromMx records its own error context for any index but -1, so the context of
        // this method is restored before the next step can fail.
        SetErrorContext("modD3D", "TransposeAndRotate", "");
        SetFrameEulersAlt(view, angles);
    });
}

// Applies the quality to the object meshes alone; markers and axes keep theirs. The tick set at
// the end is the record of the mode that later selections go by.
void ScenePreview::setRenderMode(bool textured)
{
    const int quality = textured ? rm::kQualityLitSolid : rm::kQualityWireframe;
    const std::size_t n = std::min<std::size_t>(peo3Dobjects.size(), ship_.model.objects.size());
    for (std::size_t i = 0; i < n; ++i)
        if (peo3Dobjects[i].meshBuilder)
            peo3Dobjects[i].meshBuilder->SetQuality(quality);
    view_->SetRenderModeTicks(textured);
}

void ScenePreview::mnuRenderWireframe_Click()
{
    setRenderMode(false);
}

void ScenePreview::mnuRenderFlat_Click()
{
    setRenderMode(true);
}

// Object 0 needs a frame because the world axes hang on it, and at least one record needs a mesh.
// Object 0 itself may be without polygons.
bool ScenePreview::HasShipToDraw() const
{
    if (peo3Dobjects.empty() || !peo3Dobjects[0].frame)
        return false;
    return std::any_of(peo3Dobjects.begin(), peo3Dobjects.end(),
                       [](const Object3D &r) { return r.meshBuilder != nullptr; });
}

void ScenePreview::showAxes()
{
    if (!HasShipToDraw()) {
        // With nothing to draw, the records let go of the axes they held.
        for (Object3D &axis : worldAxes)
            axis = {};
        return;
    }
    Guarded(services(), "modD3D", "showAxes", "", [&] {
        MexChunk axes[3];
        axes[0].direction = {1, 0, 0};
        axes[0].blue = 255;
        axes[1].direction = {0, 1, 0};
        axes[1].green = 255;
        axes[2].direction = {0, 0, 1};
        axes[2].red = 255;
        rm::Direct3DRM &rm = canvas_->GetD3DRM();
        for (int i = 0; i < 3; ++i) {
            Object3D &axis = worldAxes[i];
            axis = {};
            axis.frame = rm.CreateFrame(nullptr);
            const rm::FramePtr &root = record(0).frame;
            if (!root)
                throw Error("Object variable or With block variable not set");
            root->AddChild(axis.frame);
            axis.meshBuilder = rm.CreateMeshBuilder();
            axis.meshBuilder->SetQuality(rm::kQualityWireframe);
            CreateCone(services(), axes[i], axis, ship_.frame.modelExtent);
            // CreateCone may have changed the error context, so it is set again before the
            // remaining steps.
            SetErrorContext("modD3D", "showAxes", "");
            axis.meshBuilder->SetColorRGB(axes[i].red, axes[i].green, axes[i].blue);
            axis.frame->AddVisual(axis.meshBuilder);
            axis.visible = true;
        }
        // Asks for a repaint later instead of drawing at once.
        canvas_->Refresh();
    });
}

// A hidden object or one without a mesh is left alone and gets no axes. The lookup is not guarded,
// so a bad index throws to the caller.
void ScenePreview::ShowSelection(int objIndex, bool keepColour)
{
    Object3D &r = record(objIndex);
    if (!r.visible || !r.meshBuilder)
        return;
    // The selection is drawn without lighting, which sets it apart from the lit quality that
    // ResetPreviousObject restores.
    r.meshBuilder->SetQuality(renderTextured() ? rm::kQualitySolid : rm::kQualityWireframe);
    if (!keepColour) {
        const RgbColour &c = services().prefs.selectionColour;
        r.meshBuilder->SetColorRGB(c.red / 255, c.green / 255, c.blue / 255);
    }
    ShowLocalAxes(r);
}

// ---- Navigation ----------------------------------------------------------------------------

void ScenePreview::RMCanvas1_MouseDown(int /*button*/, int /*shift*/, float x, float y)
{
    // Without a dolly frame no drag starts. RMCanvas1_MouseMove then returns early, which is why
    // it can use rotationFrame and dollyFrame without testing them.
    if (!dollyFrame)
        return;
    BeginDrag(navigation, x, y, dollyFrame->GetPosition(dollyFrame->GetParent()));
}

void ScenePreview::RMCanvas1_MouseMove(int button, int shift, float x, float y)
{
    if (!navigation.dragging)
        return;
    // Built only during a drag, so ordinary mouse movement costs no text formatting.
    const std::string step = std::to_string(button) + "|" + std::to_string(shift) + "|"
                             + FloatText(x) + "|" + FloatText(y);
    Guarded(services(), kFrameModule, "RMCanvas1_MouseMove", step, [&] {
        const DragStep s = DragMove(navigation, services().prefs.MouseControl, button, shift, x, y,
                                    ship_.frame.modelExtent);
        switch (s.action) {
        case DragAction::None:
            break;
        case DragAction::Turn:
            // Only the frame is changed here; the picture follows at the next Render, from
            // Timer1_Timer or from the release of the button.
            rotationFrame->SetQuaternion(rotationFrame->GetParent(), s.rotation);
            break;
        case DragAction::Zoom:
        case DragAction::Pan:
            dollyFrame->SetPosition(dollyFrame->GetParent(), s.dollyPosition.x, s.dollyPosition.y,
                                    s.dollyPosition.z);
            break;
        }
    });
}

void ScenePreview::RMCanvas1_MouseUp(int button, int shift, float x, float y)
{
    const std::string step = std::to_string(button) + "|" + std::to_string(shift) + "|"
                             + FloatText(x) + "|" + FloatText(y);
    Guarded(services(), kFrameModule, "RMCanvas1_MouseUp", step, [&] {
        // Ends the drag before the hit test or the popup runs, so the turn is already saved when a
        // command chosen there is carried out.
        const bool click = EndDrag(navigation, x, y);
        if (button == 1 && click)
            HitTest(x, y);
        if (button == 2 && click && ship_.frame.selectedObject >= 0)
            view_->ShowPreviewPopup(x, y);
        // Drawn last, so the picture includes a changed selection and whatever a popup command
        // did.
        canvas_->Render();
    });
}

void ScenePreview::HitTest(float x, float y)
{
    Guarded(services(), kFrameModule, "HitTest", "", [&] {
        // Halves go to the even pixel: 10.5 becomes 10 and 11.5 becomes 12.
        const auto picks = canvas_->GetViewport().Pick(static_cast<float>(RoundHalfEven(x)),
                                                       static_cast<float>(RoundHalfEven(y)));
        int &selected = ship_.frame.selectedObject;
        if (picks.empty()) {
            // The old selection is restored first, while its index is still known.
            if (selected >= 0)
                ResetPreviousObject(selected);
            view_->SetKeyCaption("");
            selected = -1;
            view_->SetSelectionCaption("Nothing selected");
            view_->SetObjectButtonsEnabled(false);
            view_->SelectObjectNode(-1);
            return;
        }
        // The deepest model-object frame over all picks: a daughter beats the mother it hangs
        // under; at equal depth the nearer pick keeps it. Frames are matched to their objects
        // by identity, since object names can repeat.
        std::unordered_map<const rm::Frame *, int> objectOfFrame;
        // Runs from the last record to the first, so if two records shared a frame the lower index
        // would win.
        for (std::size_t k = peo3Dobjects.size(); k-- > 0;)
            if (peo3Dobjects[k].frame)
                objectOfFrame[peo3Dobjects[k].frame.get()] = static_cast<int>(k);
        const auto objectOf = [&](const rm::FramePtr &frame) {
            const auto found = objectOfFrame.find(frame.get());
            return found == objectOfFrame.end() ? -1 : found->second;
        };
        // Up from the picked frame, the first object frame is the pick's deepest; the walk
        // ends there, or where it could no longer beat the best so far (the root never does).
        std::size_t best = 0;
        int k = -1;
        for (const auto &pick : picks) {
            // If the first pick finds a mother at depth 3, a later pick with a daughter at depth 4
            // replaces it, and a third object at depth 4 doesn't, since 4 > 4 is false. Starting
            // best at 0 rules out the root.
            for (const rm::PickPath *at = pick.path.get(); at && at->depth > best;
                 at = at->parent.get()) {
                const int index = objectOf(at->frame);
                if (index >= 0) {
                    best = at->depth;
                    k = index;
                    break;
                }
            }
        }
        view_->SetObjectButtonsEnabled(true);
        // Something was hit that leads to no object frame; the earlier selection stays as it was.
        if (k < 0)
            return;
        const Object3D &r = peo3Dobjects[static_cast<std::size_t>(k)];
        const Matrix &m = object(k).matrix;
        view_->SetSelectionCaption("Selected object: " + ShownName(r.name)
                                   + " (X: " + FloatText(m[3]) + " Y: " + FloatText(m[7])
                                   + " Z: " + FloatText(m[11]) + ")");
        // Needs the old index, so it comes before selected is overwritten. Clicking the selected
        // object again also passes through here and loses its highlight until it is applied anew.
        if (selected >= 0)
            ResetPreviousObject(selected);
        view_->SetKeyCaption("o" + std::to_string(k));
        selected = k;
        // Called after selected is set, so the receiver already sees the new selection.
        if (onObjectPicked)
            onObjectPicked(k);
        const int main = view_->CurrentTab(TabSet::SSTab1);
        // Brings up the matrix page, unless the keyframe page (index 2 of SSTab2) is current or
        // the main tab lies outside 0..4; in those cases the user's page stays.
        if (view_->CurrentTab(TabSet::SSTab2) != 2 && main >= 0 && main <= 4) {
            view_->SelectTab(TabSet::SSTab1, 2);
            view_->SelectTab(TabSet::SSTab2, 1);
        }
        view_->SelectObjectNode(k);
    });
}

// Undoes ShowSelection: the lit quality for the current render mode, the object's own colour from
// its record, and no axes. The frame is tested for null before the comparison because a missing
// carrier would otherwise equal a missing frame.
void ScenePreview::ResetPreviousObject(int objIndex)
{
    Guarded(services(), kFrameModule, "ResetPreviousObject", std::to_string(objIndex), [&] {
        Object3D &r = record(objIndex);
        if (r.meshBuilder) {
            r.meshBuilder->SetQuality(renderTextured() ? rm::kQualityLitSolid
                                                       : rm::kQualityLitWireframe);
            r.meshBuilder->SetColorRGB(r.colour[0], r.colour[1], r.colour[2]);
        }
        // The axes belong to the selection.
        if (r.frame && localAxesCarrier() == r.frame)
            RemoveLocalAxes();
    });
}

void ScenePreview::view3d_Click(int index)
{
    // The preset is stored even when there is no frame yet, so the navigation state follows the
    // chosen view either way.
    const Quaternion q = PresetView(navigation, index);
    if (rotationFrame)
        rotationFrame->SetQuaternion(rotationFrame->GetParent(), q);
}

void ScenePreview::mnuRenderReset_Click()
{
    Guarded(services(), kFrameModule, "mnuRenderReset_Click", "", [&] {
        if (!rotationFrame)
            throw Error("The 3D view has not been set up.");
        rotationFrame->SetQuaternion(nullptr, {0, 0, 0, 0});
        dollyFrame->SetPosition(nullptr, 0, 0, 0);
        // The camera looks along -Z with +X upwards, which is why a vertical pan in DragMove
        // changes x and a horizontal one changes y.
        cameraFrame->SetOrientation(nullptr, 0, 0, -1, 1, 0, 0);
        // Twice the largest extent away from the centre: a ship 1000 units across is seen from z =
        // 2000.
        cameraFrame->SetPosition(nullptr, 0, 0, static_cast<float>(2 * ship_.frame.modelExtent));
        ClipPlanesFollowExtent();
        // The saved values are cleared too; otherwise the next drag would start from the turn held
        // before the reset.
        navigation.viewTurnH = navigation.viewTurnV = 0;
        navigation.savedTurnH = navigation.savedTurnV = 0;

        const std::string mexKey = markers_->MexKeyCaption();
        if (!mexKey.empty() && mexKey.find("Root") == std::string::npos) {
            // A key whose slot is gone (the markers were made anew since the click) names no
            // marker to recolour; the reset goes on without it.
            const double value = RoundHalfEven(Val(Mid(mexKey, 2)));
            // The range is tested as a double because casting a value too large for int would be
            // undefined.
            const bool inTable = value >= 0 && value < static_cast<double>(mex3Dobjects.size());
            float rgb[3];
            if (inTable) {
                const int i = static_cast<int>(value);
                Object3D &marker = mex3Dobjects[static_cast<std::size_t>(i)];
                if (marker.meshBuilder && markers_->MarkerColour(ship_, i, rgb))
                    marker.meshBuilder->SetColorRGB(rgb[0], rgb[1], rgb[2]);
            }
        }

        // Selecting object 0 only makes sense when there is one.
        int &selected = ship_.frame.selectedObject;
        // Falls back to object 0, so after a reset something is selected whenever the ship has
        // objects.
        if (selected == -1 && !peo3Dobjects.empty() && !ship_.model.objects.empty())
            selected = 0;
        if (selected >= 0) {
            Object3D &r = record(selected);
            if (r.meshBuilder) {
                // The selected object returns to its own colour and lit solid quality, while the
                // selection itself is kept.
                r.meshBuilder->SetQuality(rm::kQualityLitSolid);
                r.meshBuilder->SetColorRGB(r.colour[0], r.colour[1], r.colour[2]);
            }
        }
        canvas_->Render();
    });
}

// The three page commands share main tab 2 and differ only in the page of SSTab2: 0 here, then 1
// for the matrix and 2 for the keyframes.
void ScenePreview::mnu3dPreviewHeirachy_Click()
{
    view_->SelectTab(TabSet::SSTab1, 2);
    view_->SelectTab(TabSet::SSTab2, 0);
}

void ScenePreview::mnu3dPreviewMatrix_Click()
{
    view_->SelectTab(TabSet::SSTab1, 2);
    view_->SelectTab(TabSet::SSTab2, 1);
}

void ScenePreview::mnu3dPreviewKeyframes_Click()
{
    view_->SelectTab(TabSet::SSTab1, 2);
    view_->SelectTab(TabSet::SSTab2, 2);
}

void ScenePreview::mnu3dPreviewSpin_Click()
{
    Guarded(services(), kFrameModule, "mnu3dPreviewSpin_Click", "", [&] {
        // A second call stops the spin. The frame keeps the orientation it had reached;
        // ResetPeoObject can put it back.
        if (spinRunning_) {
            spinRunning_ = false;
            view_->SetSpinCaption("Spin Object");
            playback.playing = 0;
            return;
        }
        // It is object 0 that turns, whatever is selected, and everything hung under its frame
        // turns with it.
        const rm::FramePtr frame = record(0).frame;
        if (!frame)
            throw Error("Object variable or With block variable not set");
        spinInterpolator = canvas_->GetD3DRM().CreateInterpolator();
        spinInterpolator->SetIndex(0);
        const Quaternion A{0, 1, 0, 0}, I{1, 0, 0, 0}, B{0, -1, 0, 0};
        // The keys alternate between half turns about X and no turn. The ninth equals the first,
        // so the closed interpolation repeats without a jump.
        const Quaternion keys[9] = {A, I, B, I, A, I, B, I, A};
        for (int i = 0; i < 9; ++i) {
            // Keys sit one unit apart and Timer1_Timer feeds in seconds, so a full cycle takes 8
            // seconds.
            spinInterpolator->SetIndex(static_cast<float>(i));
            spinInterpolator->SetQuaternion(frame->GetParent(), keys[i]);
        }
        spinInterpolator->SetIndex(0);
        spinInterpolator->AttachObject(frame);
        playback.playing = 1;
        playback.playStart = clock();
        // The -2 marks a spin: Timer1_Timer advances spinInterpolator only when playMode has this
        // value.
        playback.playAnimation = -2;
        playback.playMode = -2;
        spinRunning_ = true;
        view_->SetSpinCaption("Stop Spin");
    });
}

void ScenePreview::Timer1_Timer(bool shipLoaded)
{
    if (playback.playing == 1 && playback.playMode == -2 && spinInterpolator) {
        double elapsed = clock() - playback.playStart;
        if (elapsed < 0)
            elapsed += 86400; // past midnight
        spinInterpolator->Interpolate(static_cast<float>(elapsed), nullptr,
                                      rm::kInterpolationClosed | rm::kInterpolationLinear);
        // A running spin is drawn on every tick regardless of shipLoaded, and the return avoids
        // drawing twice.
        canvas_->Render();
        return;
    }
    if (shipLoaded)
        canvas_->Render();
}

// ---- Load pipeline -------------------------------------------------------------------------

void ScenePreview::SizeObjectViews(int count)
{
    // Done while the records still exist, so the axes leave their carrier's frame before the
    // record goes.
    RemoveLocalAxes();
    // Replaces all records with empty ones, and a negative count gives none. Frames still hanging
    // under a parent stay in the scene, so DetachObjectFrames belongs before this.
    peo3Dobjects.assign(static_cast<std::size_t>(std::max(count, 0)), Object3D{});
    objectInterpolators_.clear();
}

void ScenePreview::GrowObjectViews(int count)
{
    // Only ever grows, keeping existing records; growing can move them, so references taken
    // earlier must not be used afterwards.
    if (count > static_cast<int>(peo3Dobjects.size()))
        peo3Dobjects.resize(static_cast<std::size_t>(count));
}

bool ScenePreview::ModelFrameHasChildren() const
{
    return modelFrame && !modelFrame->GetChildren().empty();
}

void ScenePreview::RemoveMarkerMeshes()
{
    // Takes the meshes out of the picture but keeps the marker records and frames;
    // EraseMarkerViews drops the records.
    for (Object3D &m : mex3Dobjects) {
        if (m.frame && m.meshBuilder)
            m.frame->DeleteVisual(m.meshBuilder);
        m.visible = false;
    }
}

void ScenePreview::DetachObjectFrames(int objectCount)
{
    RemoveLocalAxes();
    // Limited to the records that exist, with a negative count treated as 0.
    const std::size_t n = std::min<std::size_t>(peo3Dobjects.size(),
                                                static_cast<std::size_t>(std::max(objectCount, 0)));
    for (std::size_t i = 0; i < n; ++i) {
        const rm::FramePtr &frame = peo3Dobjects[i].frame;
        if (!frame)
            continue;
        // Each frame is taken from its own parent, so daughters are separated from their mothers
        // as well as top-level objects from modelFrame.
        if (const rm::FramePtr parent = frame->GetParent())
            parent->DeleteChild(frame);
    }
}

void ScenePreview::RemoveLight()
{
    if (lightFrame && sceneLight)
        lightFrame->DeleteLight(sceneLight);
    lightAdded = false;
}

void ScenePreview::EraseObjectViews()
{
    // The axes go first, while their carrier is still held by its record. The interpolators are
    // cleared along with the objects they belong to.
    RemoveLocalAxes();
    peo3Dobjects.clear();
    objectInterpolators_.clear();
}

void ScenePreview::EraseMarkerViews()
{
    mex3Dobjects.clear();
}

void ScenePreview::AddPointLight(int red, int green, int blue, double x, double y, double z)
{
    if (!lightFrame)
        return;
    // Overwrites the one light that RemoveLight can take away, so an earlier light has to be
    // removed before another is added.
    sceneLight = canvas_->GetD3DRM().CreateLight(rm::LightType::Point, packedRgb(red, green, blue));
    // The position is relative to the camera, not to the ship.
    lightFrame->SetPosition(cameraFrame, static_cast<float>(x), static_cast<float>(y),
                            static_cast<float>(z));
    lightFrame->AddLight(sceneLight);
    lightAdded = true;
}

void ScenePreview::PlaceCamera(double x, double y, double z)
{
    if (!dollyFrame)
        return;
    // Moves dollyFrame and not the camera itself. Zoom and pan start from this same position,
    // since RMCanvas1_MouseDown reads it at the press.
    dollyFrame->SetPosition(dollyFrame->GetParent(), static_cast<float>(x), static_cast<float>(y),
                            static_cast<float>(z));
}

} // namespace hf
