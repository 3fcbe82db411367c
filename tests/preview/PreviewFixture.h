#pragma once

// A preview on a scene without drawing, with a window that records what the preview sets,
// and ship builders for objects the tests can look at and click on.

#include "model/Hierarchy.h"
#include "preview/ScenePreview.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hf::test {

class RecordingPreviewView : public PreviewView {
public:
    void SetRenderModeTicks(bool textured) override { texturedTicked = textured; }
    bool RenderFlatTicked() const override { return texturedTicked; }
    void SetObjectNodeChecked(int objIndex, bool checked) override
    {
        ticks.push_back({objIndex, checked});
    }
    void SelectObjectNode(int objIndex) override { selectedNode = objIndex; }
    void SetKeyCaption(const std::string &text) override { keyCaption = text; }
    void SetSelectionCaption(const std::string &text) override { selectionCaption = text; }
    void SetObjectButtonsEnabled(bool enabled) override { buttonsEnabled = enabled; }
    int CurrentTab(TabSet set) const override { return tabs.at(int(set)); }
    void SelectTab(TabSet set, int index) override { tabs[int(set)] = index; }
    void ShowPreviewPopup(float x, float y) override
    {
        popups.push_back({x, y});
        if (onPopup)
            onPopup();
    }
    void SetSpinCaption(const std::string &text) override { spinCaption = text; }
    void LoadTextureViewer() override { ++textureViewerLoads; }

    bool texturedTicked = true;
    std::vector<std::pair<int, bool>> ticks;
    int selectedNode = -1;
    std::string keyCaption, selectionCaption, spinCaption = "Spin Object";
    bool buttonsEnabled = false;
    std::map<int, int> tabs{{0, 0}, {1, 0}, {2, 0}};
    std::vector<std::pair<float, float>> popups;
    std::function<void()> onPopup;
    int textureViewerLoads = 0;
};

// A box of 12 outward triangles (front faces outside) from min to max.
inline PeoObject boxObject(const std::string &name, Vec3 lo, Vec3 hi, std::int32_t material = 0)
{
    PeoObject o;
    o.name = name;
    o.matrix = identityMatrix();
    for (int k = 0; k < 8; ++k)
        o.vertices.push_back(
            {(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z, 0, 0});
    // Corners of each side, counter-clockwise seen from outside: (v1 - v0) x (v2 - v0) points
    // out of the box.
    const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &f : sides) {
        PeoPolygon a;
        a.vertex0 = f[0];
        a.vertex1 = f[1];
        a.vertex2 = f[2];
        a.material = material;
        a.s0 = 0, a.t0 = 0, a.s1 = 1, a.t1 = 0, a.s2 = 1, a.t2 = 1;
        PeoPolygon b = a;
        b.vertex1 = f[2];
        b.vertex2 = f[3];
        b.s1 = 1, b.t1 = 1, b.s2 = 0, b.t2 = 1;
        o.polygons.push_back(a);
        o.polygons.push_back(b);
    }
    o.nPolygons = 12;
    o.nVertices = 8;
    o.minCorner = lo;
    o.maxCorner = hi;
    return o;
}

inline Matrix translated(float x, float y, float z)
{
    Matrix m = identityMatrix();
    m[3] = x;
    m[7] = y;
    m[11] = z;
    return m;
}

// A preview set up as start-up leaves it, with room for a ship.
struct PreviewFixture {
    TestServices t;
    Ship ship;
    SceneOnlyCanvas canvas{640, 480};
    RecordingPreviewView view;
    std::unique_ptr<ScenePreview> preview;
    std::vector<int> picked;

    PreviewFixture()
    {
        preview = std::make_unique<ScenePreview>(ship, t.services);
        preview->Attach(&canvas, &view);
        preview->onObjectPicked = [this](int k) { picked.push_back(k); };
        preview->Initialise3Dview();
    }

    // Builds every object (in index order, so mothers must come first), the world axes, the
    // light, and resets the view as a load does.
    void load()
    {
        finishTables(ship);
        ship.frame.modelExtent = 0;
        preview->SizeObjectViews(ship.model.nObjects);
        const RecordScope records(ship.model); // as the load pipeline builds the objects
        for (int i = 0; i < ship.model.nObjects; ++i)
            preview->Add3Dobject(i);
        preview->PlaceCamera(0, 0, 2 * ship.frame.modelExtent);
        preview->showAxes();
        const double e = ship.frame.modelExtent;
        preview->AddPointLight(200, 200, 200, -e, -e, 0);
        ship.frame.selectedObject = -1;
        preview->mnuRenderReset_Click();
        preview->view3d_Click(0);
    }

    Object3D &rec(int i) { return preview->peo3Dobjects.at(std::size_t(i)); }
};

} // namespace hf::test
