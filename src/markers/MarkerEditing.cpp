/*
 * Lets the user pick a ship's markers in a tree, edit them in a panel of text boxes and see the
 * outcome in the 3D preview. A marker's node key is a kind letter followed by a slot number, and
 * that number indexes both the marker table and the parallel table of preview objects.
 * SetMexInputVisible carries a record into the panel; cmdMexEditApply_Click carries the panel back
 * into the record and rebuilds the mesh, so code that goes through Apply must first select the
 * node and fill the boxes. Deleted markers keep their slots, which leaves the numbers in other
 * keys valid. The page remembers the key last clicked, for zooming and for refreshing the panel
 * after scaling.
 */
#include "markers/MarkerEditing.h"

#include "base/NumberRules.h"
#include "base/Paths.h"
#include "base/Preferences.h"
#include "base/TextRoutines.h"
#include "markers/MexFile.h"
#include "model/Normals.h"
#include "preview/GunArcs.h"
#include "preview/MarkerShapes.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <random>

namespace hf {

namespace {

// These two are handed to Guarded and SetErrorContext as the place a failure is reported under.
constexpr const char *kFrame = "frmHullforge";
constexpr const char *kModule = "modMex";

// A slot counts as present when the marker table and the preview table both reach it. The sign is
// tested before the cast, because a negative index turned into size_t would become a huge number.
bool hasSlot(const MarkerContext &ctx, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < ctx.ship.markers.mexChunks.size()
           && static_cast<std::size_t>(index) < ctx.preview.mex3Dobjects.size();
}

// The whole part of text read as a number, 0 when it holds none or none that fits.
int wholeNumber(std::string_view text)
{
    const double v = std::trunc(Val(text));
    // Written as a negated range test so that NaN, which fails both comparisons, also ends in 0.
    // The test has to precede the cast: converting a double outside the int range is undefined
    // behaviour.
    if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(v);
}

// The number after a key's first character; the root and the groups give 0.
int numberAfterFirst(const std::string &key)
{
    // Mid counts from 1, so "d12" gives 12. Since 0 is also the number of the first slot, a caller
    // has to tell a group from that marker with IsGroupOrRoot.
    return wholeNumber(Mid(key, 2));
}

// The kind is the key's first letter, so "gRoot" and "g4" both give "g"; an empty key gives an
// empty kind, which SetMexInputVisible takes as the order to clear the panel.
std::string kindOfKey(const std::string &key)
{
    return key.empty() ? std::string() : key.substr(0, 1);
}

// The gun number a gun marker's chunk name gives: "BEAM0" is gun 0, any other name the number
// from its fourth character on (rounded); -1 for a number no gun table reaches.
int gunNumberOfName(const std::string &name)
{
    if (UCase(name) == "BEAM0")
        return 0;
    // "Gun12" gives 12 from its fourth character on. The upper limit is the largest 16-bit signed
    // number, and the check keeps the cast within int.
    const double n = RoundHalfEven(Val(Mid(name, 4)));
    return n >= 0 && n <= 32767 ? static_cast<int>(n) : -1;
}

// Takes the -1 of gunNumberOfName as it comes: a number outside the gun table gives an empty
// result, so callers test the record and not the number.
std::optional<GunArcRecord> gunRecord(MarkerContext &ctx, int gun)
{
    if (gun < 0 || gun >= ctx.guns.count())
        return std::nullopt;
    return ctx.guns.get(gun);
}

// Reads a panel input that Apply has checked.
float inputValue(const PanelField &f)
{
    return static_cast<float>(StrictNumber(f.text).value_or(0));
}

// Rounds first and clamps afterwards to a byte: "126.5" becomes 126 because halves go to the even
// neighbour, "300" becomes 255, and "-4" becomes 0. The negated comparison sends NaN to 0 as well.
int colourComponent(const std::string &text)
{
    const double v = RoundHalfEven(Val(text));
    if (!(v > 0))
        return 0;
    return v >= 255 ? 255 : static_cast<int>(v);
}

// For a nav light the three orientation boxes hold red, green and blue, so the swatch colour is
// read from them.
void showSwatchFromInputs(MexPanel &p)
{
    for (int k = 0; k < 3; ++k)
        p.navColour[static_cast<std::size_t>(k)] =
            colourComponent(p.txtMexOrt[static_cast<std::size_t>(k)].text);
}

// A new empty mesh for the marker's record, in the render quality given.
void newMesh(MarkerContext &ctx, Object3D &view, int quality)
{
    // The record lets go of its former mesh here. A mesh still shown must be taken off the frame
    // beforehand, because detach can remove nothing but the mesh the record holds at that moment.
    view.meshBuilder = ctx.preview.canvas().GetD3DRM().CreateMeshBuilder();
    view.meshBuilder->SetQuality(quality);
}

// Puts the record's mesh into the scene and keeps the visible flag in step with it. A missing
// frame or mesh is an error here, while detach accepts it.
void attach(Object3D &view)
{
    if (!view.frame || !view.meshBuilder)
        throw Error("Object variable or With block variable not set");
    view.frame->AddVisual(view.meshBuilder);
    view.visible = true;
}

// Clears the flag even when there was nothing to remove, so a second call does no harm and attach
// can follow with a new mesh.
void detach(Object3D &view)
{
    if (view.visible && view.frame && view.meshBuilder)
        view.frame->DeleteVisual(view.meshBuilder);
    view.visible = false;
}

// Draws from the stored record, so position, direction and angles must be written before the call.
// The model's extent is passed along with them.
void buildCone(MarkerContext &ctx, int index)
{
    CreateCone(ctx.services, MexChunkAt(ctx.ship, index), MarkerRecord(ctx.preview, index),
               ctx.ship.frame.modelExtent);
}

// For a box the record's position is a corner and its direction field is the size along the three
// axes, not a normal. The mesh builder is dereferenced in the call below, hence the check for one.
void buildBox(MarkerContext &ctx, int index)
{
    const MexChunk &c = MexChunkAt(ctx.ship, index);
    Object3D &view = MarkerRecord(ctx.preview, index);
    if (!view.meshBuilder)
        throw Error("Object variable or With block variable not set");
    CreateBox(ctx.services, ctx.preview.canvas().GetDirectX(), *view.meshBuilder, c.position.x,
              c.position.y, c.position.z, c.direction.x, c.direction.y, c.direction.z, 255, 255,
              255);
}

// The group node a new marker or a copy of the selected marker goes under.
struct AddTarget {
    std::string kind;
    std::string groupKey;
    std::optional<int> source; // the marker copied; nothing for a new one
};

// With "g4" selected under "gRoot" the result is kind g, group "gRoot" and source 4; with "gRoot"
// itself selected the kind and group are the same but there is no source, which makes addMarker
// create a blank marker.
AddTarget addTarget(const MexTree &tree, const std::string &selected)
{
    AddTarget t;
    t.kind = kindOfKey(selected);
    if (MexTree::IsGroupOrRoot(selected)) {
        t.groupKey = selected;
    } else {
        t.groupKey = tree.NodeOf(selected).parentKey;
        t.source = numberAfterFirst(selected);
    }
    return t;
}

// Shared by "Add/Clone" and "Mirror": appends one marker slot from the selected node and
// returns it.
int addMarker(MarkerEditing &e, bool mirror)
{
    MarkerContext &ctx = e.ctx;
    Markers &m = ctx.ship.markers;
    const std::string selected = m.treeMex.SelectedKey();
    const AddTarget t = addTarget(m.treeMex, selected);
    // Checked before either table grows, so a node without a slot leaves the ship unchanged.
    if (t.source && !hasSlot(ctx, *t.source))
        throw Error("Subscript out of range: the node " + selected
                    + " names no marker of this ship");

    // The new slot is the old count. The count and both tables grow together before anything is
    // built, because the calls below reach the new marker by this index in both.
    const int slot = m.nMexChunks;
    m.nMexChunks = slot + 1;
    m.mexChunks.resize(static_cast<std::size_t>(slot) + 1);
    ctx.preview.mex3Dobjects.resize(static_cast<std::size_t>(slot) + 1);
    // Fetches the record by index at each use, so no reference into the table is held across the
    // calls in between.
    const auto current = [&]() -> MexChunk & { return MexChunkAt(ctx.ship, slot); };

    // These three kinds show their point name in the tree, and their chunk name is a fixed word
    // from nextName; the other kinds show the chunk name itself and number it.
    const bool byPointName = t.kind == "k" || t.kind == "s" || t.kind == "n";
    std::string nodeText;
    bool gunRecordWanted = false;
    if (!t.source) {
        // The names are asked for while the new marker has no tree node yet, so the count and the
        // highest number in GetNextChunkId and GetNextChunkText cover the older markers alone.
        CreateBlankMexMesh(ctx, t.kind + "NewChunk", slot);
        current().name = GetNextChunkId(ctx, t.kind);
        if (byPointName) {
            current().pointName = GetNextChunkText(ctx, t.kind);
            nodeText = current().pointName;
        } else {
            nodeText = current().name;
        }
        // A new damage point starts with the same two angles that RandomizeDamagePoints gives its
        // points.
        if (t.kind == "d" && !mirror) {
            current().coneAngle = 15;
            current().edgeAngle = 5;
        }
        gunRecordWanted = t.kind == "g";
    } else {
        CreateBlankMexMesh(ctx, t.kind + std::to_string(slot), slot);
        // Copies the whole record, angles and colours included. The table has already grown, so
        // source and target lie in the same storage and the copy cannot be cut short by a
        // reallocation. The name is replaced just below to keep it distinct in the tree.
        current() = MexChunkAt(ctx.ship, *t.source);
        if (byPointName) {
            current().pointName = CheckMexName(ctx, selected);
            nodeText = current().pointName;
        } else {
            current().name = CheckMexName(ctx, selected);
            nodeText = current().name;
            gunRecordWanted = t.kind == "g";
        }
        // Mirroring negates the position and the direction on each ticked axis, so with X ticked a
        // marker at (12, 3, -5) facing (1, 0, 0) goes to (-12, 3, -5) facing (-1, 0, 0). With a
        // group selected there is no source to reflect, and Mirror then adds a blank marker.
        if (mirror) {
            MexChunk &c = current();
            if (e.page.mirrorX) {
                c.position.x = -c.position.x;
                c.direction.x = -c.direction.x;
            }
            if (e.page.mirrorY) {
                c.position.y = -c.position.y;
                c.direction.y = -c.direction.y;
            }
            if (e.page.mirrorZ) {
                c.position.z = -c.position.z;
                c.direction.z = -c.direction.z;
            }
        }
    }
    // Mirror adds no gun record: its copies stand for guns the ship data already has a
    // mirrored twin for as often as not, and the user adds the GUN block by hand.
    if (gunRecordWanted && !mirror && !ctx.ship.frame.peoOnly) {
        if (ctx.guns.count() == 0)
            ctx.guns.replaceWithTwoBlank();
        else
            ctx.guns.appendBlank();
    }

    // This key is what ties the tree node to the slot: numberAfterFirst reads the slot number back
    // out of it.
    const std::string key = t.kind + std::to_string(slot);
    m.treeMex.AddNode(key, t.groupKey, nodeText);
    m.treeMex.SetChecked(key, true);
    Object3D &view = MarkerRecord(ctx.preview, slot);
    // Attached before Apply runs, so Apply finds the view visible, takes this mesh off the frame
    // and puts the finished one in its place.
    attach(view);
    current().kind = t.kind;
    // The order matters from here to Apply. Apply works on the selected node and reads its values
    // from the panel, so the node is selected and the panel filled from the new record first;
    // otherwise the values of another marker would be written into this slot.
    m.treeMex.Select(key);
    SetMexInputVisible(e, t.kind, current());
    // The group's count is read and set one higher; cmdMexDel_Click takes one off in the same way.
    SetMexGroupCount(m.treeMex, GetCounter(ctx.services, m.treeMex, t.kind) + 1, t.kind);
    cmdMexEditApply_Click(e);
    // Apply leaves the mesh white, so the marker's colour has to be set after it.
    SetChunkColour(ctx, slot);
    return slot;
}

// The digit run of a name and what the naming rules read off it.
struct NameTerms {
    int before = 0;
    int length = 0;
    int after = 1;
    std::string stem;
    long long number = 0;
    int zeros = 0;
};

// Works on the last run of digits in the name. "Eng2b07" gives before 5, length 2, after 8, stem
// "Eng2b", number 7 and one leading zero; the earlier 2 stays part of the stem.
NameTerms termsOf(const std::string &t)
{
    NameTerms n;
    int first = 0, last = 0;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] >= '0' && t[i] <= '9') {
            // A digit that follows a non-digit starts a new run and overrides the earlier start,
            // while the end moves on with each digit, so the last run wins.
            if (first == 0 || (i > 0 && !(t[i - 1] >= '0' && t[i - 1] <= '9')))
                first = static_cast<int>(i) + 1;
            last = static_cast<int>(i) + 1;
        }
    if (first == 0) {
        n.stem = t;
        return n;
    }
    n.before = first - 1;
    n.length = last - first + 1;
    n.after = last + 1;
    // The stem is the name with the run cut out, text behind the run included, so "Gun3L" and
    // "Gun14L" share the stem "GunL" and are numbered together.
    n.stem =
        t.substr(0, static_cast<std::size_t>(n.before)) + t.substr(static_cast<std::size_t>(last));
    const std::string run =
        t.substr(static_cast<std::size_t>(n.before), static_cast<std::size_t>(n.length));
    // A run too long for any counter counts as the largest one.
    n.number = run.size() > 15 ? 999999999999999LL : std::stoll(run);
    while (n.zeros < n.length && run[static_cast<std::size_t>(n.zeros)] == '0')
        ++n.zeros;
    return n;
}

// Works out how many zeros to put before the next number so that padded names keep their width.
// "Gun007" has two zeros; with 12 as the highest number in use one zero remains, and the next name
// is "Gun013". A lone "0", as in "Gun0", is the number itself and not padding, so it gives none.
std::string leadZeros(long long highest, const NameTerms &t)
{
    int count = 0;
    if (highest >= 0 && highest <= 9) {
        if (t.zeros >= 1 && t.length >= 2)
            count = t.zeros;
    } else if (highest >= 10 && highest <= 99) {
        if (t.zeros >= 2)
            count = t.zeros - 1;
    } else if (highest >= 100 && highest <= 999) {
        if (t.zeros >= 3)
            count = t.zeros - 2;
    }
    return std::string(static_cast<std::size_t>(count), '0');
}

// Returns the node's key, because CheckMexName looks a node up by key and reads the text itself.
// An empty result means the group has no children.
std::optional<std::string> firstChildText(const MexTree &tree, const std::string &groupKey)
{
    for (const MexTree::Node &n : tree.Nodes())
        if (n.parentKey == groupKey)
            return n.key;
    return std::nullopt;
}

// A deleted damage point keeps its kind and is marked by its name alone, so both have to be
// tested.
bool isDamagePoint(const MexChunk &c)
{
    return c.kind == "d" && c.name != kDeletedChunkName;
}

} // namespace

// Shows one marker in the panel, or clears the panel when kind is empty. The same boxes mean
// different things for different kinds, and updateMexValues reads them back by the same layout, so
// a change to one of the two needs the matching change in the other.
void SetMexInputVisible(MarkerEditing &e, const std::string &kind, const MexChunk &chunk)
{
    Guarded(e.ctx.services, kModule, "SetMexInputVisible", kind, [&] {
        MexPanel &p = e.page.panel;
        // Apply checks all eight boxes as numbers, hidden ones included, so those the chosen kind
        // does not fill must still hold a valid one.
        for (auto *f : {&p.txtAngle[0], &p.txtAngle[1], &p.txtMexPos[0], &p.txtMexPos[1],
                        &p.txtMexPos[2], &p.txtMexOrt[0], &p.txtMexOrt[1], &p.txtMexOrt[2]})
            f->text = "0";

        // Turns labels on but not off. Moving from one kind to another therefore relies on a call
        // with an empty kind in between, as treeMex_NodeClick makes, to hide what the previous
        // kind showed.
        const auto show = [&](std::initializer_list<int> labels) {
            for (int i : labels)
                p.mexLabel[static_cast<std::size_t>(i)].visible = true;
        };
        // A null entry leaves that label's text as it was. The array covers the first eight
        // labels; the ninth, for the point name, is set where it is needed.
        const auto captions = [&](std::array<const char *, 8> texts) {
            for (std::size_t i = 0; i < texts.size(); ++i)
                if (texts[i])
                    p.mexLabel[i].text = texts[i];
        };
        const auto rows = [&](bool pos, bool ort, bool angles) {
            for (auto &f : p.txtMexPos)
                f.visible = pos;
            for (auto &f : p.txtMexOrt)
                f.visible = ort;
            for (auto &f : p.txtAngle)
                f.visible = angles;
        };
        const auto common = [&] {
            p.lblChunkIDVisible = true;
            p.txtChunkId.visible = true;
            p.txtChunkId.text = chunk.name;
            p.applyEnabled = true;
        };
        const auto fill = [&](std::array<PanelField, 3> &row, const Vec3 &v) {
            row[0].text = FloatText(v.x);
            row[1].text = FloatText(v.y);
            row[2].text = FloatText(v.z);
        };

        // The chunk is not read in this branch, so an empty record will do. It also lifts the
        // read-only state that the named kinds put on the chunk name.
        if (kind.empty()) {
            rows(false, false, false);
            p.txtMexName.visible = false;
            p.chunkIdReadOnly = false;
            for (auto &l : p.mexLabel)
                l.visible = false;
            p.lblChunkIDVisible = false;
            p.txtChunkId.visible = false;
            p.normaliseVisible = false;
            p.autoCalcVisible = false;
            p.navColourVisible = false;
            p.applyEnabled = false;
        } else if (kind == "c") {
            // A sphere has its level in the first position box, its radius in the third and its
            // centre in the orientation row. The record keeps the radius in coneAngle, so the
            // value in that field is a length here.
            p.txtMexPos[0].visible = true;
            p.txtMexPos[2].visible = true;
            for (auto &f : p.txtMexOrt)
                f.visible = true;
            captions(
                {"Level", nullptr, "Radius", "Center X", "Center Y", "Center Z", nullptr, nullptr});
            p.txtMexPos[0].text = std::to_string(chunk.level);
            p.txtMexPos[2].text = FloatText(chunk.coneAngle);
            fill(p.txtMexOrt, chunk.position);
            show({0, 2, 3, 4, 5});
            p.autoCalcVisible = true;
            common();
        } else if (kind == "r") {
            // A box uses the orientation row for its size and the second angle box for its level;
            // the first angle box stays hidden.
            for (auto &f : p.txtMexPos)
                f.visible = true;
            for (auto &f : p.txtMexOrt)
                f.visible = true;
            p.txtAngle[1].visible = true;
            captions({"Corner X", "Corner Y", "Corner Z", "Size X", "Size Y", "Size Z", nullptr,
                      "Level"});
            fill(p.txtMexPos, chunk.position);
            fill(p.txtMexOrt, chunk.direction);
            p.txtAngle[1].text = std::to_string(chunk.level);
            show({0, 1, 2, 3, 4, 5, 7});
            p.autoCalcVisible = true;
            common();
        } else if (kind == "g" || kind == "e" || kind == "d" || kind == "k" || kind == "s") {
            rows(true, true, true);
            captions({"Pos X", "Pos Y", "Pos Z", "Normal X", "Normal Y", "Normal Z", "coneAngle",
                      "edgeAngle"});
            fill(p.txtMexPos, chunk.position);
            fill(p.txtMexOrt, chunk.direction);
            p.txtAngle[0].text = FloatText(chunk.coneAngle);
            p.txtAngle[1].text = FloatText(chunk.edgeAngle);
            p.normaliseVisible = true;
            if (kind == "k" || kind == "s") {
                // The name the user edits for these kinds is the point name; the chunk name is a
                // fixed word and is shown read-only.
                p.txtMexName.visible = true;
                p.txtMexName.text = chunk.pointName;
                p.mexLabel[8].text = "Chunk Name:";
                p.chunkIdReadOnly = true;
                show({0, 1, 2, 3, 4, 5, 6, 7, 8});
            } else {
                show({0, 1, 2, 3, 4, 5, 6, 7});
            }
            common();
        } else if (kind == "n") {
            // A nav light has no direction, so the orientation row carries its colour. Its size is
            // not offered, because Apply takes it from the preferences.
            for (auto &f : p.txtMexPos)
                f.visible = true;
            for (auto &f : p.txtMexOrt)
                f.visible = true;
            captions({"Position X", "Position Y", "Position Z", "Colour R", "Colour G", "Colour B",
                      nullptr, nullptr});
            fill(p.txtMexPos, chunk.position);
            p.txtMexOrt[0].text = FloatText(chunk.red);
            p.txtMexOrt[1].text = FloatText(chunk.green);
            p.txtMexOrt[2].text = FloatText(chunk.blue);
            p.txtMexName.visible = true;
            p.txtMexName.text = chunk.pointName;
            p.mexLabel[8].text = "Chunk Name:";
            p.chunkIdReadOnly = true;
            show({0, 1, 2, 3, 4, 5, 8});
            p.navColourVisible = true;
            // Has to follow the filling of the three colour boxes, which it reads.
            showSwatchFromInputs(p);
            common();
        }
    });
}

// Clears the panel, sets which buttons apply to the node, paints a visible marker white and fills
// the panel from its record. It stores nothing in the marker, so values typed but not applied are
// lost on the next click.
void treeMex_NodeClick(MarkerEditing &e, const std::string &key)
{
    MarkerContext &ctx = e.ctx;
    Guarded(ctx.services, kFrame, "treeMex_NodeClick", key, [&] {
        const int i = numberAfterFirst(key);
        const bool group = MexTree::IsGroupOrRoot(key);
        if (ctx.ship.markers.nMexChunks > 0) {
            // Static because it is bound to a reference for the call; as an empty kind reads no
            // field, its content has no effect.
            static const MexChunk kNone;
            SetMexInputVisible(e, "", hasSlot(ctx, i) ? MexChunkAt(ctx.ship, i) : kNone);
            SetErrorContext(kFrame, "treeMex_NodeClick", key);
        }
        if (!key.empty() && !group) {
            if (!hasSlot(ctx, i))
                throw Error("Subscript out of range: the node " + key
                            + " names no marker of this ship");
            const MexChunk &c = MexChunkAt(ctx.ship, i);
            if (Object3D &view = MarkerRecord(ctx.preview, i); view.meshBuilder)
                view.meshBuilder->SetColorRGB(c.red, c.green, c.blue);
        }
        const char first = key.empty() ? '\0' : key[0];
        // Keys that begin with these letters, the root, boxes and spheres, can be neither added to
        // nor deleted here. The other groups accept new markers but cannot be deleted, which the
        // group test below sees to.
        const bool fixed = first == 'R' || first == 'r' || first == 'c';
        e.page.addEnabled = !fixed;
        e.page.deleteEnabled = !fixed;
        e.page.gunPageEnabled = false;
        if (group) {
            e.page.deleteEnabled = false;
        } else {
            Object3D &view = MarkerRecord(ctx.preview, i);
            if (view.visible && view.meshBuilder)
                view.meshBuilder->SetColorRGB(255, 255, 255);
            const MexChunk &c = MexChunkAt(ctx.ship, i);
            SetMexInputVisible(e, kindOfKey(key), c);
            SetErrorContext(kFrame, "treeMex_NodeClick", key);
            if (kindOfKey(key) == "g") {
                // The gun page opens for a record of type 2 whose marker name starts with "gun".
                // "BEAM0" also resolves to gun 0, so the name has to be tested apart from the
                // number, or a beam would open that gun's page.
                const auto record = gunRecord(ctx, gunNumberOfName(c.name));
                if (!ctx.ship.frame.peoOnly && ctx.guns.blocksRead() > 0
                    && LCase(Left(c.name, 3)) == "gun" && record && record->type == 2) {
                    // The number comes from the node text, "Gun3" giving 3, and
                    // cmdApplyShpInfo_Click decodes the same text, so the record shown is the
                    // record written.
                    const std::string &text = ctx.ship.markers.treeMex.NodeOf(key).text;
                    const int gun = wholeNumber(Mid(text, 4));
                    if (const auto shown =
                            displayShpGunInfo(ctx.ship.shipData, ctx.services, gun)) {
                        e.page.gunPageEnabled = true;
                        e.page.gunPage = *shown;
                    }
                    // Set again after the nested call, so a later failure is reported under this
                    // handler.
                    SetErrorContext(kFrame, "treeMex_NodeClick", key);
                }
            }
        }
        // Written last, so a click that failed earlier does not replace the remembered key.
        e.page.mexKey = key;
        ctx.preview.canvas().Render();
    });
}

// Chooses the shape of a gun marker. The fallback is a cone: without ship data, without a record
// for the gun, and for record types other than 2. Type 2 is drawn as a slice or a cut-out sphere
// according to the width of its arcs.
void BuildGunShape(MarkerContext &ctx, int index)
{
    MexChunk &c = MexChunkAt(ctx.ship, index);
    if (ctx.ship.frame.peoOnly) {
        buildCone(ctx, index);
        return;
    }
    const int gun = gunNumberOfName(c.name);
    const auto record = gunRecord(ctx, gun);
    if (!record) {
        ctx.services.log.WriteLog(
            "No gun record for gun " + c.name + " in the ship data: shown as a cone", 2);
        buildCone(ctx, index);
        return;
    }
    if (record->type != 2) {
        buildCone(ctx, index);
        return;
    }
    // The spans of the two arcs in absolute terms, so swapped limits give the same width; -60 to
    // 60 gives 120. The values are widened to double before the subtraction.
    const double a = std::fabs(double{record->maxTurnAngle} - record->minTurnAngle);
    const double b = std::fabs(double{record->maxDeclination} - record->minDeclination);
    Object3D &view = MarkerRecord(ctx.preview, index);
    // The test comes down to this: a slice when either span is at most 30 or both are at most 120.
    // A turn of 270 with a declination span of 20 is a slice; 270 with 60 is a cut-out sphere.
    if ((a <= 120 || b <= 30) && (a <= 30 || b <= 120)) {
        // In the slice range a name without "gun" in it, such as "BEAM0", is drawn as a cone
        // instead.
        if (LCase(c.name).find("gun") != std::string::npos)
            CreatePieceOfCake(ctx.ship, ctx.services, ctx.preview, ctx.guns, gun, c, view);
        else
            buildCone(ctx, index);
    } else {
        CreateSphereCutOut(ctx.ship, ctx.services, ctx.preview, ctx.guns, gun, c, view);
    }
}

namespace {

// The reverse of SetMexInputVisible: stores the panel's boxes in the record, then builds the
// shape. Fields go first because the shape routines are handed the record and not the panel. The
// caller must have checked the inputs and supplied a new mesh.
void updateMexValues(MarkerEditing &e, const std::string &kind, int index)
{
    MarkerContext &ctx = e.ctx;
    Guarded(ctx.services, kFrame, "updateMexValues", kind + "|" + std::to_string(index), [&] {
        const MexPanel &p = e.page.panel;
        MexChunk &c = MexChunkAt(ctx.ship, index);
        const auto vec = [](const std::array<PanelField, 3> &row) {
            return Vec3{inputValue(row[0]), inputValue(row[1]), inputValue(row[2])};
        };
        // Levels are whole numbers, and halves go to the even neighbour: "2.5" is stored as 2 and
        // "3.5" as 4.
        const auto level = [](const PanelField &f) {
            return ToInt32(RoundHalfEven(inputValue(f)));
        };
        MexTree &tree = ctx.ship.markers.treeMex;
        const std::string selected = tree.SelectedKey();
        c.name = p.txtChunkId.text;
        if (kind == "c") {
            c.position = vec(p.txtMexOrt);
            c.coneAngle = inputValue(p.txtMexPos[2]);
            c.level = level(p.txtMexPos[0]);
            CreateSphere(ctx.services, c, MarkerRecord(ctx.preview, index));
        } else if (kind == "r") {
            c.position = vec(p.txtMexPos);
            c.direction = vec(p.txtMexOrt);
            c.level = level(p.txtAngle[1]);
            buildBox(ctx, index);
        } else if (kind == "e" || kind == "d" || kind == "g" || kind == "k" || kind == "s") {
            if (kind == "k" || kind == "s")
                c.pointName = p.txtMexName.text;
            c.position = vec(p.txtMexPos);
            c.direction = vec(p.txtMexOrt);
            c.coneAngle = inputValue(p.txtAngle[0]);
            c.edgeAngle = inputValue(p.txtAngle[1]);
            if (kind == "g")
                BuildGunShape(ctx, index);
            else
                buildCone(ctx, index);
            // Keeps the node text in step with the name it stands for. CheckMexName numbers new
            // markers from these texts, so a stale one would distort the next name.
            tree.SetText(selected, kind == "k" || kind == "s" ? c.pointName : c.name);
        } else if (kind == "n") {
            c.pointName = p.txtMexName.text;
            c.position = vec(p.txtMexPos);
            // The light's size comes from the preferences at each Apply, whatever the record held
            // before.
            c.coneAngle = ctx.services.prefs.NavLightSize;
            c.red = inputValue(p.txtMexOrt[0]);
            c.green = inputValue(p.txtMexOrt[1]);
            c.blue = inputValue(p.txtMexOrt[2]);
            CreateSphere(ctx.services, c, MarkerRecord(ctx.preview, index));
            tree.SetText(selected, c.pointName);
        }
        SetChunkColour(ctx, index);
    });
}

} // namespace

// Writes the panel into the selected marker and redraws it. Adding, auto-calculating and storing
// gun data go through here too, so it depends on the tree selection and the panel text and not on
// arguments.
void cmdMexEditApply_Click(MarkerEditing &e)
{
    MarkerContext &ctx = e.ctx;
    Guarded(ctx.services, kFrame, "cmdMexEditApply_Click", "", [&] {
        const std::string key = ctx.ship.markers.treeMex.SelectedKey();
        if (key.empty())
            throw Error("Object variable or With block variable not set: no marker is selected");
        const int index = numberAfterFirst(key);
        const std::string kind = kindOfKey(key);
        const MexPanel &p = e.page.panel;
        // Runs before anything is touched, so one bad entry leaves the record, the node text and
        // the mesh as they were.
        for (const PanelField *f :
             {&p.txtAngle[0], &p.txtAngle[1], &p.txtMexPos[0], &p.txtMexPos[1], &p.txtMexPos[2],
              &p.txtMexOrt[0], &p.txtMexOrt[1], &p.txtMexOrt[2]})
            if (!StrictNumber(f->text)) {
                ctx.services.prompts.MsgBox("Invalid numeric input, please check and re-enter.",
                                            MsgButtons::OK);
                return;
            }
        if (MexTree::IsGroupOrRoot(key) || !hasSlot(ctx, index))
            throw Error("Subscript out of range: the node " + key + " names no marker");
        Object3D &view = MarkerRecord(ctx.preview, index);
        // The old mesh must leave the frame before newMesh replaces it in the record; afterwards
        // there would be no handle left to remove it by, and the old shape would stay in the
        // scene.
        if (view.visible) {
            detach(view);
            ctx.preview.canvas().Refresh();
        }
        newMesh(ctx, view, kind == "n" ? rm::kQualitySolid : rm::kQualityWireframe);
        updateMexValues(e, kind, index);
        SetErrorContext(kFrame, "cmdMexEditApply_Click", "");
        // updateMexValues has just set the marker's colour; white goes over it because this is the
        // selected marker, matching what a click on the node does.
        view.meshBuilder->SetColor(rm::PackColor(1, 1, 1, 1));
        attach(view);
    });
}

// Stores the gun page in the ship's gun record, then redraws the marker through Apply. The gun
// number comes from the selected node's text, so "Gun3" writes record 3, and a number outside the
// table is refused before a record is changed.
void cmdApplyShpInfo_Click(MarkerEditing &e)
{
    MarkerContext &ctx = e.ctx;
    const bool stored = Guarded(ctx.services, kFrame, "cmdApplyShpInfo_Click", "", [&] {
        const std::string key = ctx.ship.markers.treeMex.SelectedKey();
        if (key.empty())
            throw Error("No gun marker is selected.");
        const int gun = wholeNumber(Mid(ctx.ship.markers.treeMex.NodeOf(key).text, 4));
        ShpGunDisplay &g = e.page.gunPage;
        if (g.recoilLength.empty())
            g.recoilLength = "0";
        if (g.barrelLength.empty())
            g.barrelLength = "0";
        auto &guns = ctx.ship.shipData.shpGuns;
        if (gun < 0 || static_cast<std::size_t>(gun) >= guns.size())
            throw Error("GUN" + std::to_string(gun) + " has no gun record in the ship data.");
        ShpGun &r = guns[static_cast<std::size_t>(gun)];
        // Lengths are stored without sign, so "-2.5" becomes 2.5. The angles keep theirs; the four
        // boxes run minimum turn, maximum turn, minimum declination, maximum declination.
        r.recoilLength = static_cast<float>(std::fabs(Val(g.recoilLength)));
        r.barrelLength = static_cast<float>(std::fabs(Val(g.barrelLength)));
        r.minTurnAngle = static_cast<float>(Val(g.angles[0]));
        r.maxTurnAngle = static_cast<float>(Val(g.angles[1]));
        r.minDeclination = static_cast<float>(Val(g.angles[2]));
        r.maxDeclination = static_cast<float>(Val(g.angles[3]));
        r.azimuthObject = g.azimuthObject;
        r.declinationObject = g.declinationObject;
    });
    // The redraw is left out when storing failed, since Apply would also write the marker panel
    // into the record.
    if (stored)
        cmdMexEditApply_Click(e);
}

// Proposes a free name based on the node's text: it finds the highest number among the nodes with
// the same stem and takes the next one. With "Gun0", "Gun1" and "Gun4" in the tree the result is
// "Gun5"; the gap is not filled. A failure leaves the result empty.
std::string CheckMexName(MarkerContext &ctx, const std::string &key)
{
    std::string result;
    Guarded(ctx.services, kFrame, "CheckMexName", key, [&] {
        const MexTree &tree = ctx.ship.markers.treeMex;
        const std::string t = tree.NodeOf(key).text;
        ctx.services.log.WriteLog("Checking: " + t, 2);
        const NameTerms terms = termsOf(t);
        long long highest = -1;
        // The node itself is among those scanned, so the highest number is at least its own. A
        // text without digits counts as 0, which makes the first copy of "Bridge" "Bridge1". Stems
        // are compared exactly, letter case included.
        for (const MexTree::Node &n : tree.Nodes()) {
            const NameTerms other = termsOf(n.text);
            if (other.stem == terms.stem && other.number > highest)
                highest = other.number;
        }
        // The padding depends on the highest number in use, while the zeros are counted in the
        // name being copied.
        const std::string zeros = leadZeros(highest, terms);
        ctx.services.log.WriteLog(
            "numOfZeros: " + std::to_string(terms.zeros) + " leadZero: " + zeros, 3);
        // A name without digits takes the number at its end.
        if (terms.length == 0)
            result = t + std::to_string(highest + 1);
        else
            result = t.substr(0, static_cast<std::size_t>(terms.before)) + zeros
                     + std::to_string(highest + 1)
                     + t.substr(static_cast<std::size_t>(terms.after - 1));
        ctx.services.log.WriteLog("-> " + result, 2);
    });
    return result;
}

namespace {

// Supplies the name for a new marker of a kind, from the table below. The first marker of a kind
// gets its fixed starting name. Later ones either repeat a constant chunk name or continue the
// numbering of the group's first marker through CheckMexName.
std::string nextName(MarkerContext &ctx, const std::string &kind, bool pointName)
{
    std::string result;
    Guarded(ctx.services, kModule, pointName ? "GetNextChunkText" : "GetNextChunkId", kind, [&] {
        struct Names {
            const char *kind, *firstId, *id, *firstText;
        };
        static const Names kNames[] = {
            {"g", "Gun0", nullptr, nullptr},         {"d", "Dmg0", nullptr, nullptr},
            {"e", "Eng0", nullptr, nullptr},         {"k", "DOCK", "DOCK", "Dock0"},
            {"s", "SALVAGE", "SALVAGE", "Salvage0"}, {"n", "NAV", "NAV", "NavLight0"},
        };
        const Names *names = nullptr;
        for (const Names &n : kNames)
            if (kind == n.kind)
                names = &n;
        // A kind without a row, or a point name asked of a kind that has none, gives an empty name
        // and no error.
        if (!names || (pointName && !names->firstText))
            return;
        const MexTree &tree = ctx.ship.markers.treeMex;
        const std::string groupKey = kind + "Root";
        int count = 0;
        // Counts the nodes whose key starts with the kind letter, leaving out the group node,
        // which starts with it as well.
        for (const MexTree::Node &n : tree.Nodes())
            if (n.key.rfind(kind, 0) == 0 && n.key != groupKey)
                ++count;
        // Kinds with a constant chunk name stop here, so their markers share that name and are
        // told apart by the point name.
        if (!pointName && names->id) {
            result = count == 0 ? names->firstId : names->id;
            return;
        }
        if (count == 0) {
            result = pointName ? names->firstText : names->firstId;
            return;
        }
        // Which child is used decides the stem and the padding, not the number, since CheckMexName
        // searches the whole tree for the highest.
        const auto first = firstChildText(tree, groupKey);
        if (!first)
            throw Error("Element not found: the first marker of " + groupKey);
        result = CheckMexName(ctx, *first);
    });
    return result;
}

} // namespace

std::string GetNextChunkId(MarkerContext &ctx, const std::string &kind)
{
    return nextName(ctx, kind, false);
}

std::string GetNextChunkText(MarkerContext &ctx, const std::string &kind)
{
    return nextName(ctx, kind, true);
}

void cmdMexAdd_Click(MarkerEditing &e)
{
    MarkerContext &ctx = e.ctx;
    const std::string selected = ctx.ship.markers.treeMex.SelectedKey();
    // Without a selection there is nothing to add from; refused as the root is.
    if (selected.empty() || selected == MexTree::kRootKey) {
        ctx.services.prompts.MsgBox("Can't add from root!", MsgButtons::OK);
        return;
    }
    Guarded(ctx.services, kFrame, "cmdMexAdd_Click", selected, [&] {
        // Switched off before Yield hands control to the view, so the button is not on offer while
        // the marker is being added.
        e.page.addEnabled = false;
        ctx.view.Yield();
        addMarker(e, false);
    });
    // Stands outside the guarded body so that the button comes back after a failed add too.
    e.page.addEnabled = true;
}

// Mirrors the selected marker into a new slot and leaves the source as it is. The axes come from
// the page's three mirror switches; with none set the result is a plain copy.
void cmdMexMirror_Click(MarkerEditing &e)
{
    MarkerContext &ctx = e.ctx;
    const std::string selected = ctx.ship.markers.treeMex.SelectedKey();
    if (selected.empty() || selected == MexTree::kRootKey) {
        ctx.services.prompts.MsgBox("Can't add from root!", MsgButtons::OK);
        return;
    }
    Guarded(ctx.services, kFrame, "cmdMexMirror_Click", "", [&] {
        addMarker(e, true);
        ctx.preview.canvas().Refresh();
    });
}

// Deletes by marking: the slot stays in both tables under the deleted name, and the node and the
// mesh go. Erasing the slot would shift the later ones and make the numbers in their node keys
// point at the wrong markers.
void cmdMexDel_Click(MarkerEditing &e)
{
    MarkerContext &ctx = e.ctx;
    Guarded(ctx.services, kFrame, "cmdMexDel_Click", "", [&] {
        MexTree &tree = ctx.ship.markers.treeMex;
        const std::string key = tree.SelectedKey();
        if (key.empty())
            throw Error("Object variable or With block variable not set: no node is selected");
        if (MexTree::IsGroupOrRoot(key))
            throw Error("The root and the groups cannot be deleted.");
        ctx.services.log.WriteLog("Deleting Mex chunk: " + tree.NodeOf(key).text, 2);
        const int i = numberAfterFirst(key);
        if (!hasSlot(ctx, i))
            throw Error("Subscript out of range: the node " + key + " names no marker");
        MexChunk &c = MexChunkAt(ctx.ship, i);
        // The record keeps its kind, position and angles; code that must pass over deleted markers
        // goes by this name, as isDamagePoint does.
        c.name = kDeletedChunkName;
        Object3D &view = MarkerRecord(ctx.preview, i);
        view.name = kDeletedChunkName;
        ctx.services.log.WriteLog("  -> Key: " + std::to_string(i) + " Name: " + c.name, 2);
        detach(view);
        // The key was copied out of the tree at the start, so it can still be used for the group
        // count after the node is gone.
        tree.RemoveNode(key);
        SetMexInputVisible(e, "", c);
        const std::string kind = kindOfKey(key);
        SetMexGroupCount(tree, GetCounter(ctx.services, tree, kind) - 1, kind);
        e.page.gunPageEnabled = false;
    });
}

// Selects the gun group if the tree has one; otherwise it returns false and leaves the selection
// alone.
bool SelectGunsNode(MarkerContext &ctx)
{
    MexTree &tree = ctx.ship.markers.treeMex;
    if (!tree.Contains("gRoot"))
        return false;
    tree.Select("gRoot");
    return true;
}

void mexZoom_Click(MarkerEditing &e)
{
    MarkerContext &ctx = e.ctx;
    // Nothing happens until a node has been clicked, and attaching a file clears the remembered
    // key. The marker zoomed to is then the one selected in the tree.
    if (e.page.mexKey.empty())
        return;
    // No error context of its own; a failure is still shown rather than lost.
    Guarded(ctx.services, kFrame, "mexZoom_Click", "", [&] {
        const int i = numberAfterFirst(ctx.ship.markers.treeMex.SelectedKey());
        const Vec3 p = MexChunkAt(ctx.ship, i).position;
        ScenePreview &preview = ctx.preview;
        if (!preview.cameraFrame || !preview.rotationFrame)
            throw Error("The 3D view has not been set up.");
        // The coordinates are taken relative to the rotation frame, so the camera finds the marker
        // however the model is turned. It is placed 50 units from the marker along z.
        preview.cameraFrame->SetPosition(preview.rotationFrame, p.x, p.y, p.z + 50);
    });
}

// Scales the direction in the panel to length 1, so 0, 3, 4 becomes 0, 0.6, 0.8. The boxes alone
// change; the marker takes the new direction at the next Apply.
void cmdMexNormalise_Click(MarkerEditing &e)
{
    MarkerContext &ctx = e.ctx;
    Guarded(ctx.services, kFrame, "cmdMexNormalise_Click", "", [&] {
        auto &row = e.page.panel.txtMexOrt;
        Vec3 v;
        float *parts[] = {&v.x, &v.y, &v.z};
        // The three boxes are read in full before one is rewritten, so an invalid entry leaves the
        // row as typed.
        for (std::size_t k = 0; k < 3; ++k) {
            const auto n = StrictNumber(row[k].text);
            if (!n) {
                ctx.services.prompts.MsgBox("Invalid numeric input, please check and re-enter.",
                                            MsgButtons::OK);
                return;
            }
            *parts[k] = static_cast<float>(*n);
        }
        // A zero vector has no direction, and scaling it to length 1 would mean dividing by zero.
        if (v.x == 0 && v.y == 0 && v.z == 0) {
            ctx.services.prompts.MsgBox(
                "The direction is 0, 0, 0 and has no length: it cannot be normalised.",
                MsgButtons::OK);
            return;
        }
        const Vec3 u = ctx.preview.canvas().GetDirectX().VectorNormalize(v);
        row[0].text = FloatText(u.x);
        row[1].text = FloatText(u.y);
        row[2].text = FloatText(u.z);
    });
}

// Lets the user pick a nav light's colour, starting from the three boxes, and puts the choice into
// the swatch and the boxes. The marker changes at the next Apply. A box that is not a number, or
// lies outside the 16-bit range, ends the click without a dialog.
void picNavColour_Click(MarkerEditing &e)
{
    MexPanel &p = e.page.panel;
    int rgb[3];
    for (std::size_t k = 0; k < 3; ++k) {
        const auto n = StrictNumber(p.txtMexOrt[k].text);
        if (!n)
            return;
        const double v = RoundHalfEven(*n);
        if (!(v >= -32768 && v <= 32767))
            return;
        rgb[k] = static_cast<int>(v);
    }
    // A component outside a byte opens the dialog at the nearest one.
    const auto clampByte = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    // Packs red into the lowest byte, then green, then blue: 255, 128, 0 gives 255 + 256 * 128 =
    // 33023.
    const int initial = clampByte(rgb[0]) + 256 * clampByte(rgb[1]) + 65536 * clampByte(rgb[2]);
    // A cancelled dialog counts as choosing the initial colour, so the boxes are rewritten either
    // way and then show the clamped, rounded components.
    const int colour = e.ctx.view.ChooseColour(initial).value_or(initial);
    p.navColour = {GetRed(colour), GetGreen(colour), GetBlue(colour)};
    p.txtMexOrt[0].text = std::to_string(GetRed(colour));
    p.txtMexOrt[1].text = std::to_string(GetGreen(colour));
    p.txtMexOrt[2].text = std::to_string(GetBlue(colour));
}

// Replaces the ship's markers with those of a chosen file. The choice has its own guarded step, so
// a cancelled or failed dialog ends the command before the backup offer and before the ship is
// touched.
void cmdAttachMexFile_Click(MarkerEditing &e)
{
    MarkerContext &ctx = e.ctx;
    std::optional<std::string> file;
    const bool asked = Guarded(ctx.services, kFrame, "cmdAttachMexFile_Click", "", [&] {
        FileChoice choice;
        choice.filter = "Grenmarch MEX Files (*.mex)|*.mex";
        choice.filterIndex = 1;
        file = ctx.services.prompts.OpenFileName(choice);
    });
    if (!asked || !file || file->empty())
        return;
    // Every failure from here on is shown: the marker tree may already be rebuilt, and a
    // silent end would leave the user guessing what the ship now holds.
    Guarded(ctx.services, kFrame, "cmdAttachMexFile_Click", "", [&] {
        // The backup is offered when the preference asks for it, and it comes before the reader
        // replaces the markers.
        const bool backedUp = ctx.services.prefs.AlwaysShowBackup && e.edit.OfferBackup(*file);
        e.edit.SetBackupCommands(backedUp);
        ctx.view.ClearLogBox();
        // Read now because the reader changes the count.
        const bool hadMarkers = ctx.ship.markers.nMexChunks > 0;
        if (!ReadMexInPlaceOfMarkers(ctx, PathFromText(*file)))
            return; // the reader has said why; the ship keeps its markers
        SetErrorContext(kFrame, "cmdAttachMexFile_Click", "");
        if (hadMarkers) {
            static const MexChunk kNone;
            SetMexInputVisible(e, "", kNone);
        }
        // The key of the last click named a marker of the old table.
        e.page.mexKey.clear();
        ctx.preview.canvas().Render();
        Markers &m = ctx.ship.markers;
        for (const Object3D &view : ctx.preview.mex3Dobjects)
            ctx.services.log.WriteLog("  chunk: " + view.name, 2);
        m.treeMex.Select(MexTree::kRootKey);
        e.page.deleteEnabled = false;
        ctx.view.SetDeleteEnabled(false);
        // Walks over a copy of the node list, so changing the tree inside the loop cannot disturb
        // the iteration.
        for (const MexTree::Node &n : std::vector<MexTree::Node>(m.treeMex.Nodes()))
            m.treeMex.SetChecked(n.key, true);
        ctx.services.progress.SetStatusPanel(3, "MEX");
        ctx.view.TreeRebuilt();
    });
}

// Moves and resizes the markers along with the model and rebuilds their meshes. With a factor of
// 2, a sphere at (1, 0, 0) with radius 4 goes to (2, 0, 0) with radius 8. Slots of deleted markers
// are scaled too but stay out of the scene.
void ScaleMexChunks(MarkerEditing &e, float factor)
{
    MarkerContext &ctx = e.ctx;
    Guarded(ctx.services, kModule, "ScaleMexChunks", FloatText(factor), [&] {
        Markers &m = ctx.ship.markers;
        for (int i = 0; i < m.nMexChunks; ++i) {
            if (!hasSlot(ctx, i))
                throw Error("Subscript out of range: marker " + std::to_string(i));
            MexChunk &c = MexChunkAt(ctx.ship, i);
            Object3D &view = MarkerRecord(ctx.preview, i);
            // Taken before the rebuild and given to the new mesh at the end, so the colour
            // survives the change of mesh.
            const float colour[3] = {c.red, c.green, c.blue};
            const bool shown = view.visible;
            // The visual is removed without clearing the visible flag, and the flag read above
            // decides whether the new mesh goes back in. A hidden marker is rebuilt but stays
            // hidden.
            if (shown) {
                if (view.frame && view.meshBuilder)
                    view.frame->DeleteVisual(view.meshBuilder);
                ctx.preview.canvas().Refresh();
            }
            newMesh(ctx, view, rm::kQualityWireframe);
            c.position = {c.position.x * factor, c.position.y * factor, c.position.z * factor};
            // Lengths scale and directions do not: a sphere's radius and a box's size are
            // multiplied, while cones and guns keep their normal and angles. A nav light keeps its
            // size, which comes from the preferences.
            if (c.kind == "c") {
                c.coneAngle *= factor;
                CreateSphere(ctx.services, c, view);
            } else if (c.kind == "r") {
                c.direction = {c.direction.x * factor, c.direction.y * factor,
                               c.direction.z * factor};
                buildBox(ctx, i);
            } else if (c.kind == "e" || c.kind == "d" || c.kind == "k" || c.kind == "s") {
                buildCone(ctx, i);
            } else if (c.kind == "n") {
                // newMesh made a wireframe mesh for this slot, and nav lights are shown solid, as
                // in Apply.
                view.meshBuilder->SetQuality(rm::kQualitySolid);
                CreateSphere(ctx.services, c, view);
            } else if (c.kind == "g") {
                BuildGunShape(ctx, i);
            }
            SetErrorContext(kModule, "ScaleMexChunks", FloatText(factor));
            if (!c.kind.empty())
                SetChunkColour(ctx, i);
            view.meshBuilder->SetColorRGB(colour[0], colour[1], colour[2]);
            if (shown && view.frame)
                view.frame->AddVisual(view.meshBuilder);
        }
        // The panel still shows the values from before scaling; applying them would undo the
        // change for that marker, so it is filled again from the record.
        const std::string &key = e.page.mexKey;
        if (!key.empty() && !MexTree::IsGroupOrRoot(key)) {
            // A key whose slot is gone (the table was made anew) leaves the panel alone.
            const int i = numberAfterFirst(key);
            if (hasSlot(ctx, i))
                SetMexInputVisible(e, kindOfKey(key), MexChunkAt(ctx.ship, i));
        }
    });
}

// Measures a sphere around the model: the centre is the middle of an object's bounding corners and
// the radius the distance to the farthest vertex. Corners at x -2 and 4 give a centre x of 1, and
// a vertex at (4, 0, 0) on that axis a radius of 3. A ship without objects gives radius 0.
SphereMeasure CollisionSphereRule(const Ship &ship)
{
    SphereMeasure s;
    double radius = 0;
    const auto &objects = ship.model.objects;
    const auto measure = [&](const PeoObject &o) {
        // Widened to double before adding, so the sum of two large corners is not rounded to
        // float.
        const double cx = (double{o.minCorner.x} + o.maxCorner.x) / 2;
        const double cy = (double{o.minCorner.y} + o.maxCorner.y) / 2;
        const double cz = (double{o.minCorner.z} + o.maxCorner.z) / 2;
        s.centre = {static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(cz)};
        for (const PeoVertex &v : o.vertices) {
            const double dx = v.x - double{s.centre.x}, dy = v.y - double{s.centre.y},
                         dz = v.z - double{s.centre.z};
            radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
    };
    // With one or two objects the first alone is measured; from three on, those whose motherKey is
    // 0.
    if (objects.size() < 3) {
        if (!objects.empty())
            measure(objects[0]);
    } else {
        for (const PeoObject &o : objects)
            if (o.motherKey == 0)
                measure(o);
    }
    s.radius = static_cast<float>(radius);
    return s;
}

// Fits the selected collision sphere or bounding box to the model. Measured values reach the
// marker by way of the panel and Apply, so the boxes filled must be those updateMexValues reads
// for that kind. For other kinds the button is hidden.
void cmdBBAutoCalc_Click(MarkerEditing &e)
{
    MarkerContext &ctx = e.ctx;
    Guarded(ctx.services, kFrame, "cmdBBAutoCalc_Click", "", [&] {
        const std::string letter = kindOfKey(ctx.ship.markers.treeMex.SelectedKey());
        Markers &m = ctx.ship.markers;
        MexPanel &p = e.page.panel;
        if (letter == "c") {
            ctx.services.log.WriteLog("Auto-calculating collision sphere", 2);
            const SphereMeasure s = CollisionSphereRule(ctx.ship);
            for (int i = 0; i < m.nMexChunks; ++i) {
                MexChunk &c = MexChunkAt(ctx.ship, i);
                if (c.kind != "c")
                    continue;
                c.name = "Col0";
                c.position = s.centre;
                c.level = 1;
                c.coneAngle = s.radius;
                // Apply overwrites centre and radius from the panel, so the measured values have
                // to stand in these boxes; the third position box is the radius.
                p.txtMexOrt[0].text = FloatText(s.centre.x);
                p.txtMexOrt[1].text = FloatText(s.centre.y);
                p.txtMexOrt[2].text = FloatText(s.centre.z);
                p.txtMexPos[2].text = FloatText(s.radius);
                cmdMexEditApply_Click(e);
            }
        } else if (letter == "r") {
            ctx.services.log.WriteLog("Auto-calculating bounding box", 2);
            if (ctx.ship.model.objects.empty())
                throw Error("The ship has no model object to measure.");
            // The box follows the first object alone: its minimum corner becomes the position and
            // its extent the size.
            const PeoObject &o = ctx.ship.model.objects[0];
            for (int i = 0; i < m.nMexChunks; ++i) {
                if (MexChunkAt(ctx.ship, i).kind != "r")
                    continue;
                p.txtMexPos[0].text = FloatText(o.minCorner.x);
                p.txtMexPos[1].text = FloatText(o.minCorner.y);
                p.txtMexPos[2].text = FloatText(o.minCorner.z);
                p.txtMexOrt[0].text = FloatText(o.extent.x);
                p.txtMexOrt[1].text = FloatText(o.extent.y);
                p.txtMexOrt[2].text = FloatText(o.extent.z);
                cmdMexEditApply_Click(e);
            }
        } else {
            p.autoCalcVisible = false;
        }
    });
}

// Asks how many damage points to scatter over the selected object and checks the conditions before
// RandomizeDamagePoints does the work. A negative object number means that none is selected.
void cmdRDP_Click(MarkerEditing &e)
{
    MarkerContext &ctx = e.ctx;
    Guarded(ctx.services, kFrame, "cmdRDP_Click", "", [&] {
        const int object = ctx.ship.frame.selectedObject;
        if (object < 0) {
            ctx.services.prompts.MsgBox("Please select an object first", MsgButtons::OK);
            return;
        }
        std::optional<double> answer;
        // Asks up to ten times until the answer is a number, then gives up without a change, so
        // the prompt cannot repeat without end.
        for (int asked = 0; asked < 10 && !answer; ++asked) {
            if (asked > 0)
                ctx.services.prompts.MsgBox("Please enter an (integer) number", MsgButtons::OK);
            answer = StrictNumber(ctx.services.prompts.InputBox(
                "Type the number of damage points you wish to have for this object. Be sure "
                "that no damage points exist before continuing. (Type an integer number. Damage "
                "points will be positioned ON object vertices, which are 'outside').",
                "Number of damage points", "10"));
        }
        if (!answer)
            return;
        const double count = RoundHalfEven(*answer);
        // New points are named from "Dmg0" upward, so existing ones would end up with the same
        // names. Deleted points do not count.
        for (const MexChunk &c : ctx.ship.markers.mexChunks)
            if (isDamagePoint(c)) {
                ctx.services.prompts.MsgBox(
                    "Please delete all existing damage points before proceeding", MsgButtons::OK);
                return;
            }
        // The table grows by at least one point and by no more than the 16-bit count.
        if (count < 1 || count > 32767) {
            ctx.services.prompts.MsgBox("Please enter a number from 1 to 32767", MsgButtons::OK);
            return;
        }
        RandomizeDamagePoints(e, object, static_cast<int>(count));
    });
}

// Places damage points on distinct vertices that face outward and appends them to both tables and
// the tree. A caller may pass its own source of numbers from 0 to 1, which makes the choice
// repeatable; with an empty one a generator seeded from the clock is used.
void RandomizeDamagePoints(MarkerEditing &e, int object, int count, std::function<double()> random)
{
    MarkerContext &ctx = e.ctx;
    Guarded(ctx.services, kModule, "RandomizeDamagePoints", "", [&] {
        auto &objects = ctx.ship.model.objects;
        if (object < 0 || static_cast<std::size_t>(object) >= objects.size())
            throw Error("Subscript out of range: object " + std::to_string(object));
        if (!ctx.ship.markers.treeMex.Contains("dRoot"))
            throw Error("No marker data is loaded for this ship: there is no damage-point group "
                        "to add to.");
        Markers &m = ctx.ship.markers;
        const int old = m.nMexChunks;
        ctx.services.prompts.MsgBox("... randomizing " + std::to_string(count)
                                        + " damage points on object "
                                        + objects[static_cast<std::size_t>(object)].name + " ...",
                                    MsgButtons::OK);
        // The vertices are chosen by their normals and the points take those normals as direction,
        // so the normals are worked out afresh first, faces before vertices.
        RedoFaceNormals(ctx.ship, ctx.services);
        CalculateVertexNormals(ctx.ship, ctx.services);
        SetErrorContext(kModule, "RandomizeDamagePoints", "");
        const PeoObject &o = objects[static_cast<std::size_t>(object)];
        const Vec3 c{(o.minCorner.x + o.maxCorner.x) / 2, (o.minCorner.y + o.maxCorner.y) / 2,
                     (o.minCorner.z + o.maxCorner.z) / 2};
        std::vector<int> candidates;
        // Bounded by both lists, so a vertex without a normal is passed over.
        for (std::size_t v = 0; v < o.vertices.size() && v < o.vertexNormals.size(); ++v) {
            const PeoVertex &p = o.vertices[v];
            const Vec3 &n = o.vertexNormals[v];
            const float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
            // A vertex counts as outside when its normal points away from the centre on all three
            // axes. At an offset of (5, 2, -1) the normal (0.8, 0.1, -0.5) qualifies; (0.8, -0.1,
            // -0.5) does not, because y points back inward.
            const bool okX = dx >= 0 ? n.x >= 0 : n.x < 0;
            const bool okY = dy >= 0 ? n.y >= 0 : n.y <= 0;
            const bool okZ = dz >= 0 ? n.z >= 0 : n.z <= 0;
            if (okX && okY && okZ)
                candidates.push_back(static_cast<int>(v));
        }
        if (candidates.empty()) {
            ctx.services.prompts.MsgBox(
                "No positions were identified for suitable automatic damage point generation",
                MsgButtons::OK);
            return;
        }
        const int available = static_cast<int>(candidates.size());
        int n = count;
        if (available < count) {
            ctx.services.prompts.MsgBox(
                "Not enough positions identified for new damage points, adding only "
                    + std::to_string(available),
                MsgButtons::OK);
            n = available;
        }
        std::vector<int> chosen;
        // When each candidate is needed they are taken in vertex order and no number is drawn.
        if (n == available) {
            chosen = candidates;
        } else {
            std::mt19937 engine(
                static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
            std::uniform_real_distribution<double> uniform(0.0, 1.0);
            const auto draw = random ? random : [&] { return uniform(engine); };
            std::vector<bool> taken(candidates.size(), false);
            // Draws again whenever a candidate is already taken. In this branch fewer are wanted
            // than there are, so a free one remains until the loop ends.
            while (static_cast<int>(chosen.size()) < n) {
                // With 8 candidates a draw of 0.3 gives 2.4 + 1, cut to 3, less 1: index 2. A
                // source that returns exactly 1 would give index 8, which the clamp brings back to
                // 7.
                int k = static_cast<int>(available * draw() + 1) - 1;
                k = std::clamp(k, 0, available - 1);
                if (taken[static_cast<std::size_t>(k)])
                    continue;
                taken[static_cast<std::size_t>(k)] = true;
                chosen.push_back(candidates[static_cast<std::size_t>(k)]);
            }
        }
        // Count and both tables reach their final size before the loop, so the references taken
        // inside it stay valid.
        m.mexChunks.resize(static_cast<std::size_t>(old + n));
        m.nMexChunks = old + n;
        ctx.preview.mex3Dobjects.resize(static_cast<std::size_t>(old + n));
        for (int j = old; j < old + n; ++j) {
            const int k = j - old;
            const int v = chosen[static_cast<std::size_t>(k)];
            MexChunk &d = MexChunkAt(ctx.ship, j);
            // Names count from 0 within this batch, while keys use the slot: with 5 markers
            // already there, the first point is "Dmg0" under the key "d5".
            d.name = "Dmg" + std::to_string(k);
            d.pointName = d.name;
            d.kind = "d";
            const PeoVertex &p = o.vertices[static_cast<std::size_t>(v)];
            d.position = {p.x, p.y, p.z};
            // The vertex normal is the direction, so the cone faces away from the hull.
            d.direction = o.vertexNormals[static_cast<std::size_t>(v)];
            d.coneAngle = 15;
            d.edgeAngle = 5;
            d.red = 0;
            d.green = 255;
            d.blue = 255;
            d.level = 0;
            const std::string key = "d" + std::to_string(j);
            // The blank mesh comes first, since the cone is built in the slot's preview record and
            // attach below needs a frame and a mesh there.
            CreateBlankMexMesh(ctx, key, j);
            // The points show as their cones at once, as the reader shows damage points.
            buildCone(ctx, j);
            SetChunkColour(ctx, j);
            SetErrorContext(kModule, "RandomizeDamagePoints", "");
            m.treeMex.AddNode(key, "dRoot", d.name);
            attach(MarkerRecord(ctx.preview, j));
        }
        // The group count rises once by the whole batch, after the nodes are in place.
        SetMexGroupCount(m.treeMex, GetCounter(ctx.services, m.treeMex, "d") + n, "d");
        ctx.view.TreeRebuilt();
    });
}

} // namespace hf
