/*
 * Gives each marker its mesh, frame, colour and tree node, and shows or hides it as the tree's
 * ticks demand. One slot index ties together a marker's chunk in the ship, its display record in
 * the preview and the number in its node key, so the tables have to stay in step. A marker's mesh
 * is created hidden, and the tick handler later attaches it to its frame or takes it off. Markers
 * without a mesh pass through these steps as plain table records.
 */
#include "markers/MarkerDisplay.h"

#include "base/NumberRules.h"

#include <algorithm>

namespace hf {

namespace {

constexpr const char *kModule = "modMex";

// A colour component as the mesh takes it packed: whole, within a byte.
std::uint32_t colourByte(float value)
{
    const double v = RoundHalfEven(value);
    // Written as a negated test so that a NaN also gives 0, since converting it to an unsigned
    // integer would be undefined. Values outside the byte are clamped: -3 becomes 0 and 300
    // becomes 255.
    if (!(v > 0))
        return 0;
    return v >= 255 ? 255u : static_cast<std::uint32_t>(v);
}

// Puts the colour already stored in the chunk back on the mesh. Unlike SetChunkColour it neither
// chooses a colour by kind nor touches the render quality.
void colourMarker(Ship &ship, ScenePreview &preview, int index)
{
    const MexChunk &c = MexChunkAt(ship, index);
    Object3D &r = MarkerRecord(preview, index);
    if (r.meshBuilder)
        r.meshBuilder->SetColorRGB(c.red, c.green, c.blue);
}

} // namespace

// The result refers to the table's own entry, so writing through it changes the ship. Don't keep
// it across a change of the table's size.
MexChunk &MexChunkAt(Ship &ship, int index)
{
    auto &table = ship.markers.mexChunks;
    if (index < 0 || static_cast<std::size_t>(index) >= table.size())
        throw Error("Subscript out of range: marker " + std::to_string(index));
    return table[static_cast<std::size_t>(index)];
}

Object3D &MarkerRecord(ScenePreview &preview, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= preview.mex3Dobjects.size())
        throw Error("Subscript out of range: marker " + std::to_string(index));
    return preview.mex3Dobjects[static_cast<std::size_t>(index)];
}

void CreateBlankMexMesh(MarkerContext &ctx, const std::string &name, int index)
{
    Guarded(ctx.services, kModule, "CreateBlankMexMesh", name + "|" + std::to_string(index), [&] {
        Object3D &r = MarkerRecord(ctx.preview, index);
        rm::Direct3DRM &rm = ctx.preview.canvas().GetD3DRM();
        // This test must stay ahead of the code below, which uses the frame of model object 0 as
        // the parent.
        if (!ctx.preview.HasShipToDraw()) {
            // Nothing to hang the marker on and nothing to show it beside: it stays a record
            // of the table, without mesh or frame.
            r = {};
            r.name = name;
            return;
        }
        r.meshBuilder = rm.CreateMeshBuilder();
        r.name = name;
        // The name decides, not the kind: a navigation light is named "Nav...".
        const bool solid = !name.empty() && (name[0] == 'n' || name[0] == 'N');
        r.meshBuilder->SetQuality(solid ? rm::kQualitySolid : rm::kQualityWireframe);
        r.frame = rm.CreateFrame(nullptr);
        r.frame->SetName("mex_" + name);
        // The new frame has no visual yet, so the flag must say so even if the slot was shown
        // before. Left true, it would make ShowMarker return without attaching the new mesh.
        r.visible = false;
        ctx.preview.peo3Dobjects[0].frame->AddChild(r.frame);
    });
}

void SetChunkColour(MarkerContext &ctx, int index)
{
    Guarded(ctx.services, kModule, "SetChunkColour", std::to_string(index), [&] {
        MexChunk &c = MexChunkAt(ctx.ship, index);
        Object3D &r = MarkerRecord(ctx.preview, index);
        // A marker that is not drawn still gets its colour: the panel and the saves show it.
        if (r.meshBuilder)
            r.meshBuilder->SetQuality(rm::kQualityWireframe);
        const auto set = [&](float red, float green, float blue) {
            c.red = red;
            c.green = green;
            c.blue = blue;
        };
        // Upper case makes the name tests below ignore case, so "Gun0" counts as "GUN0".
        const std::string upper = UCase(c.name);
        if (c.kind == "c" || c.kind == "r") {
            set(255, 255, 255);
        } else if (c.kind == "g") {
            // GUN0 is green only when the ship is more than a bare PEO, no GUN block was read and
            // it is the sole gun marker. With nMexGuns at 2 it turns red like the other guns,
            // whereas BEAM0 and REP0 are green regardless.
            const bool green = upper == "BEAM0" || upper == "REP0"
                               || (upper == "GUN0" && !ctx.ship.frame.peoOnly
                                   && ctx.guns.blocksRead() == 0 && ctx.ship.markers.nMexGuns == 1);
            if (green)
                set(0, 255, 0);
            else
                set(255, 0, 0);
        } else if (c.kind == "d") {
            set(0, 255, 255);
        } else if (c.kind == "e") {
            set(255, 255, 0);
        } else if (c.kind == "s") {
            set(0, 0, 255);
        } else if (c.kind == "k") {
            // A dock point the ship data marked as a possible salvage point keeps its blue.
            if (c.red == 0 && c.green == 0 && c.blue == 0)
                set(200, 0, 255);
        } else if (c.kind == "n") {
            // This kind keeps the colour fields it already has and only replaces the wireframe
            // quality set at the top.
            if (r.meshBuilder)
                r.meshBuilder->SetQuality(rm::kQualityLitSolid);
        }
        // Packs red into the lowest byte, then green, then blue: 200, 0, 255 gives 200 + 0 + 65536
        // * 255 = 16711880.
        if (r.meshBuilder)
            r.meshBuilder->SetColor(colourByte(c.red) + 256u * colourByte(c.green)
                                    + 65536u * colourByte(c.blue));
    });
}

void AddMarkerNode(MarkerContext &ctx, int slot)
{
    const MexChunk &c = MexChunkAt(ctx.ship, slot);
    // Kind and slot form the key, such as "g3" for a gun in slot 3. treeMex_NodeCheck relies on
    // both parts: the first letter finds the group and the number finds the slot.
    const std::string key = c.kind + std::to_string(slot);
    MexTree &tree = ctx.ship.markers.treeMex;
    if (c.kind == "c") {
        tree.AddNode(key, MexTree::kRootKey, "Collision Sphere");
    } else if (c.kind == "r") {
        tree.AddNode(key, MexTree::kRootKey, "Bounding box");
    } else if (const auto group = GroupKeyOf(c.kind)) {
        const bool byPointName = c.kind == "k" || c.kind == "s" || c.kind == "n";
        tree.AddNode(key, *group, byPointName ? c.pointName : c.name);
    } else {
        // There is no Guarded here, so the error goes to the caller and no node is added.
        throw Error("Unknown marker kind: " + c.kind);
    }
}

// The visible flag keeps the mesh from being attached twice. It is set only after a real
// attachment, so a marker without mesh or frame stays marked as hidden.
void ShowMarker(ScenePreview &preview, int index)
{
    Object3D &r = MarkerRecord(preview, index);
    if (r.visible || !r.frame || !r.meshBuilder)
        return;
    r.frame->AddVisual(r.meshBuilder);
    r.visible = true;
}

// The flag is cleared even if the mesh or frame is gone, so that a later ShowMarker can attach a
// new one.
void HideMarker(ScenePreview &preview, int index)
{
    Object3D &r = MarkerRecord(preview, index);
    if (!r.visible)
        return;
    if (r.frame && r.meshBuilder)
        r.frame->DeleteVisual(r.meshBuilder);
    r.visible = false;
}

// Works in three steps: collect and check the markers concerned, set the ticks, then colour and
// show or hide each marker. Only the first step tests the slots, so a bad one stops the command
// with the ticks and the preview unchanged.
void treeMex_NodeCheck(MarkerContext &ctx, const std::string &key, bool checked)
{
    Guarded(ctx.services, "frmHullforge", "treeMex_NodeCheck", key, [&] {
        MexTree &tree = ctx.ship.markers.treeMex;
        ScenePreview &preview = ctx.preview;
        tree.NodeOf(key);
        const bool isRoot = key == MexTree::kRootKey;
        // IsGroupOrRoot is true for the root as well, so the root has to be ruled out first.
        const bool isGroup = !isRoot && MexTree::IsGroupOrRoot(key);

        // The marker nodes this tick reaches, each with its slot, all checked against the
        // tables before anything changes.
        std::vector<std::pair<std::string, int>> reached;
        const auto take = [&](const std::string &nodeKey) {
            const auto slot = MexTree::SlotOfKey(nodeKey);
            if (!slot || *slot >= ctx.ship.markers.nMexChunks
                || static_cast<std::size_t>(*slot) >= ctx.ship.markers.mexChunks.size()
                || static_cast<std::size_t>(*slot) >= preview.mex3Dobjects.size())
                throw Error("Subscript out of range: the node " + nodeKey
                            + " names no marker of this ship");
            reached.emplace_back(nodeKey, *slot);
        };
        if (isRoot || isGroup) {
            // A marker belongs to the group whose key starts with the same letter: a group key
            // beginning with "g" reaches "g0" and "g12" but not "d1". The root takes all marker
            // nodes, including the collision sphere and the bounding box.
            for (const MexTree::Node &n : tree.Nodes())
                if (!MexTree::IsGroupOrRoot(n.key)
                    && (isRoot || (!n.key.empty() && n.key[0] == key[0])))
                    take(n.key);
        } else {
            take(key);
        }

        if (isRoot) {
            for (const MexTree::Node &n : tree.Nodes())
                tree.SetChecked(n.key, checked);
        } else {
            tree.SetChecked(key, checked);
        }
        for (const auto &[nodeKey, slot] : reached) {
            if (checked) {
                // The root recolours only what was hidden; a group and a node always take
                // the marker's own colour back (it may show the selection's white).
                if (!isRoot || !MarkerRecord(preview, slot).visible)
                    colourMarker(ctx.ship, preview, slot);
                ShowMarker(preview, slot);
            } else {
                HideMarker(preview, slot);
            }
            // The root and a single node were ticked above. For a group only its own node was, so
            // its markers follow here.
            if (isGroup)
                tree.SetChecked(nodeKey, checked);
        }
        // One redraw after the loop covers all the markers changed.
        preview.canvas().Render();
    });
}

} // namespace hf
