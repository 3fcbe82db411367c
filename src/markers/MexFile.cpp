/*
 * Turns the bytes of a MEX file into marker slots, tree nodes and display shapes, and turns the
 * markers in the tree back into such bytes. For a read, ReadMexInPlaceOfMarkers sets the present
 * markers aside, GetMexInfo fetches the bytes and GetMexInfoFromBytes parses them through
 * MexReading, which makes a marker's node and shape as soon as its chunk is read. Chunk i, slot i
 * and display record i belong together throughout. Parse errors are thrown and become a false
 * result in Guarded; of the three read functions, only ReadMexInPlaceOfMarkers puts the former
 * markers back. Writing starts from the tree's nodes and builds the whole file in memory before
 * the disk is touched. Reader and writer each spell out the chunk layout, so a change to one must
 * be made in the other.
 */
#include "markers/MexFile.h"

#include "markers/MarkerEditing.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/NumberRules.h"
#include "base/Paths.h"
#include "base/Preferences.h"
#include "preview/GunArcs.h"
#include "preview/MarkerShapes.h"

#include <cmath>
#include <functional>
#include <system_error>

namespace hf {

namespace {

constexpr const char *kModule = "modMex";
constexpr const char *kLineBreak = "\r\n";
// 4 bytes of type, 8 of name and 4 of body size.
constexpr std::size_t kChunkHeaderSize = 16;
constexpr std::size_t kNameField = 8;       // 7 characters and a zero byte
constexpr std::size_t kPointNameField = 20; // 19 characters and a zero byte
// Stands behind the zero byte of a chunk name; point names and the expansion tail are filled with
// kBodyFill instead. The reader strips the same two values, so they must agree on both sides.
constexpr std::uint8_t kNameFill = 0xAB;
constexpr std::uint8_t kBodyFill = 0xCD;
// What the 262 edition adds to the body of an "Eng" or "Nav" chunk. The reader skips these bytes
// without keeping them.
constexpr std::size_t kExpansionTail = 32;

std::string vec(const Vec3 &v)
{
    return FloatText(v.x) + "/" + FloatText(v.y) + "/" + FloatText(v.z);
}

// A text field without the bytes the writer pads it with.
std::string fieldText(std::span<const std::uint8_t> bytes, std::uint8_t fill)
{
    std::string text;
    // Zero and fill bytes are dropped wherever they stand; the text does not end at the first
    // zero. "Gun0", a zero and three fill bytes give "Gun0".
    for (std::uint8_t b : bytes)
        if (b != 0 && b != fill)
            text.push_back(static_cast<char>(b));
    return text;
}

Vec3 readVec(BinaryReader &r)
{
    // Three separate statements fix the order x, y, z. As arguments of one function call the reads
    // could run in any order.
    Vec3 v;
    v.x = r.f32();
    v.y = r.f32();
    v.z = r.f32();
    return v;
}

// What the body of each known type takes in the edition read.
std::size_t bodyLayoutSize(const std::string &type, bool expansion)
{
    // The sums behind the sizes: a level or a float takes 4 bytes and a vector 12, so "Col" is 4 +
    // 12 + 4 and "Rct" 4 + 12 + 12. The cone body is two vectors and two angles, 32; a point name
    // adds 20. "Nav" is a vector, 4 colour bytes and a name, 36, and the expansion tail makes it
    // 68. The size switch in MexFileBytes must give the same numbers.
    if (type == "Col")
        return 20;
    if (type == "Rct")
        return 28;
    if (type == "Gun" || type == "Dmg")
        return 32;
    if (type == "Eng")
        return expansion ? 64 : 32;
    if (type == "Dok" || type == "Sal")
        return 52;
    if (type == "Nav")
        return expansion ? 68 : 36;
    return 0;
}

// The comparison is exact, so a type in other letter case counts as unknown. The empty result is
// what makes readChunk skip the chunk.
std::string kindOfType(const std::string &type)
{
    static const std::pair<const char *, const char *> kinds[] = {
        {"Col", "c"}, {"Rct", "r"}, {"Gun", "g"}, {"Dmg", "d"},
        {"Eng", "e"}, {"Dok", "k"}, {"Sal", "s"}, {"Nav", "n"}};
    for (const auto &[t, k] : kinds)
        if (type == t)
            return k;
    return {};
}

// The reverse of kindOfType. Null marks a letter that has no chunk type; nodesToWrite turns it
// into an error before anything is written.
const char *typeOfKind(char kind)
{
    switch (kind) {
    case 'c':
        return "Col";
    case 'r':
        return "Rct";
    case 'g':
        return "Gun";
    case 'd':
        return "Dmg";
    case 'e':
        return "Eng";
    case 'k':
        return "Dok";
    case 's':
        return "Sal";
    case 'n':
        return "Nav";
    default:
        return nullptr;
    }
}

// The kind word and the point word of each cone warning.
struct ConeWarning {
    const char *cone;
    const char *point;
};

// Called for the four cone types only, so what is left at the end is "Sal".
ConeWarning coneWarningOf(const std::string &type)
{
    if (type == "Dmg")
        return {"a damage-cone", "this damage point"};
    if (type == "Eng")
        return {"an engine-cone", "this engine point"};
    if (type == "Dok")
        return {"a docking-cone", "this docking point"};
    return {"a salvaging-cone", "this salvaging point"};
}

// One pass over the bytes of one MEX file. step_ is set first, then run is called once; edition()
// means something only after that. The bytes are held as a span and must outlive the object. An
// error leaves the chunks read so far in the ship, for the caller to deal with.
class MexReading {
public:
    MexReading(MarkerContext &ctx, std::span<const std::uint8_t> bytes)
        : ctx_(ctx)
        , r_(bytes)
    {}

    void run()
    {
        // 8 bytes of signature, 2 of edition and 2 of chunk count.
        if (r_.size() < 12)
            throw Error("This is no MEX file: it is shorter than the 12 bytes of its header.");
        r_.skip(8); // the signature, which is not tested
        edition_ = r_.i16();
        const std::int16_t count = r_.i16();
        if (edition_ == kMexEdition258) {
            log(std::string(kLineBreak) + "Grenmarch MEX file");
        } else if (edition_ == kMexEdition262) {
            log(std::string(kLineBreak) + "Sundering MEX file");
            expansion_ = true;
        } else {
            // Reading goes on after the message, with the 258 layout, because expansion_ stays
            // false.
            ctx_.services.prompts.MsgBox(
                "Unknown MEX file version detected: " + std::to_string(edition_) + kLineBreak
                    + kLineBreak + " ( instead of '258' for Grenmarch / '262' for Sundering )..",
                MsgButtons::OK, MsgIcon::None, {});
        }
        // The count decides the size of the tables: it must be one the file can hold.
        if (count < 0)
            throw Error("The MEX file's chunk count (" + std::to_string(count)
                        + ") is negative: the file is damaged.");
        // Each chunk needs at least its header: a count of 10 asks for 160 bytes here. Bodies are
        // not covered by this, so readChunk tests again before each header and body.
        if (static_cast<std::size_t>(count) * kChunkHeaderSize > r_.remaining())
            throw Error("The MEX file is cut short: its header counts " + std::to_string(count)
                        + " chunks, but only " + std::to_string(r_.remaining())
                        + " bytes follow it.");
        Markers &m = ctx_.ship.markers;
        // Both tables get their full size before the first chunk is read. References to a slot
        // therefore stay valid through the loop, and slot and display record share an index from
        // the start.
        m.nMexChunks = count;
        m.mexChunks.assign(static_cast<std::size_t>(count), MexChunk{});
        ctx_.preview.mex3Dobjects.assign(static_cast<std::size_t>(count), Object3D{});
        log("Number of MEX chunks: " + std::to_string(count));
        for (int i = 0; i < count; ++i) {
            // Nodes are made inside readChunk, and the group's count is raised afterwards by one
            // per chunk. A skipped chunk comes through here with an empty kind.
            const std::string kind = readChunk(i);
            const int counted = GetCounter(ctx_.services, m.treeMex, kind);
            SetErrorContext(kModule, "GetMexInfo", step_);
            SetMexGroupCount(m.treeMex, counted + 1, kind);
        }
    }

    int edition() const { return edition_; }

private:
    void log(const std::string &text) { ctx_.services.log.LogLine(text); }

    MexChunk &slot(int i) { return ctx_.ship.markers.mexChunks[static_cast<std::size_t>(i)]; }

    // Reads chunk i; returns the kind it made ("" for a skipped chunk).
    std::string readChunk(int i)
    {
        SetErrorContext(kModule, "GetMexInfo", step_);
        if (r_.remaining() < kChunkHeaderSize)
            throw Error("The MEX file ends inside the header of chunk " + std::to_string(i) + ".");
        const std::string type = fieldText(r_.bytes(4), 0);
        const std::string name = fieldText(r_.bytes(kNameField), kNameFill);
        const std::int32_t size = r_.i32();
        log(type + "    " + name + " (" + std::to_string(size) + ")");

        const std::string kind = kindOfType(type);
        // The slot of an unknown chunk keeps its empty kind and gets no node, so later chunks
        // still land at the index of their place in the file.
        if (kind.empty()) {
            log("  Unknown chunk type: " + type + " ..!");
            // The stored size is the only guide over an unknown body. The sign is tested first,
            // since a negative size would turn into a huge one in the cast.
            if (size < 0 || static_cast<std::size_t>(size) > r_.remaining())
                throw Error("Chunk " + std::to_string(i) + " (" + type + ") gives a body size of "
                            + std::to_string(size) + " bytes, which the file does not hold.");
            r_.skip(static_cast<std::size_t>(size));
            return {};
        }
        // For a known type the stored size is only logged; the fixed layout decides how much is
        // read. This one test, expansion tail included, covers all reads of the body below.
        if (bodyLayoutSize(type, expansion_) > r_.remaining())
            throw Error("The MEX file ends inside chunk " + std::to_string(i) + " (" + type + " "
                        + name + ").");

        MexChunk &c = slot(i);
        c.name = name;
        c.kind = kind;
        if (type == "Col") {
            c.level = r_.i32();
            log("  Level: " + std::to_string(c.level));
            c.position = readVec(r_);
            log("  Center: " + vec(c.position));
            c.coneAngle = r_.f32();
            log("  Radius: " + FloatText(c.coneAngle));
        } else if (type == "Rct") {
            c.level = r_.i32();
            log("  Level: " + std::to_string(c.level));
            c.position = readVec(r_);
            log("  Corner: " + vec(c.position));
            c.direction = readVec(r_);
            log("  Dimensions: " + vec(c.direction));
        } else if (type == "Gun") {
            // Counted before makeMarker runs, because gunShape compares this count, the present
            // gun included, with the number of gun records. A "Gun" chunk named "BEAM0" is not
            // counted.
            if (LCase(Left(name, 3)) == "gun")
                ++ctx_.ship.markers.nMexGuns;
            readPointBody(c);
            log("  Position: " + vec(c.position));
            log("  Orientation: " + vec(c.direction));
            if (c.coneAngle != 0 || c.edgeAngle != 0) {
                log("  coneAngle: " + FloatText(c.coneAngle));
                log("  edgeAngle: " + FloatText(c.edgeAngle));
            } else {
                log(std::string("Hullforge will not be able to show") + kLineBreak
                    + " a gun targeting-cone for gun " + name + kLineBreak
                    + "  (set cone & edge angles for this gun)");
            }
        } else if (type == "Nav") {
            c.position = readVec(r_);
            log("  Position: " + vec(c.position));
            // The file stores red, blue, green, in that order, and MexFileBytes writes the same.
            // The three initialisers run from left to right, so their order here is the file's
            // order.
            const std::uint8_t red = r_.u8(), blue = r_.u8(), green = r_.u8();
            log("  Colours: " + std::to_string(red) + "/" + std::to_string(green) + "/"
                + std::to_string(blue));
            // The fourth byte of the colour group, which the writer fills with kBodyFill.
            r_.skip(1);
            c.pointName = fieldText(r_.bytes(kPointNameField), kBodyFill);
            log("  Name: " + c.pointName);
            c.red = red;
            c.green = green;
            c.blue = blue;
            // The file holds no radius for a light; it comes from the preferences and is not
            // written back.
            c.coneAngle = ctx_.services.prefs.NavLightSize;
            ++ctx_.ship.markers.nMexNavLights;
            pointNameCheck(type, i);
        } else {
            // "Dmg", "Eng", "Dok", "Sal": the cone body, and for dock and salvage points the
            // point name behind it.
            readPointBody(c);
            log("  Position: " + vec(c.position));
            log("  Orientation: " + vec(c.direction));
            log("  coneAngle: " + FloatText(c.coneAngle));
            if (c.coneAngle == 0 && c.edgeAngle == 0) {
                const ConeWarning w = coneWarningOf(type);
                log(std::string("Hullforge will not be able to show ") + w.cone + " for " + name
                    + kLineBreak + " Set cone & edge angles for " + w.point
                    + " so that the cone can be displayed.");
            }
            log("  edgeAngle: " + FloatText(c.edgeAngle));
            if (type == "Dok" || type == "Sal") {
                c.pointName = fieldText(r_.bytes(kPointNameField), kBodyFill);
                log("  Name: " + c.pointName);
                if (type == "Dok")
                    ++ctx_.ship.markers.nMexDockPoints;
                else
                    ++ctx_.ship.markers.nMexSalvagePoints;
                // Runs once the slot holds its point name and before the marker has a node or a
                // shape.
                pointNameCheck(type, i);
            }
        }
        // Needs the slot complete, since node and shape are built from it.
        makeMarker(i, type);
        // The tail's presence was already tested through bodyLayoutSize, which counts it for these
        // two types.
        if (expansion_ && (type == "Eng" || type == "Nav"))
            r_.skip(kExpansionTail);
        return kind;
    }

    // The 32 bytes that "Gun", "Dmg", "Eng", "Dok" and "Sal" share, the counterpart of
    // writeConeBody.
    void readPointBody(MexChunk &c)
    {
        c.position = readVec(r_);
        c.direction = readVec(r_);
        c.coneAngle = r_.f32();
        c.edgeAngle = r_.f32();
    }

    void pointNameCheck(const std::string &type, int i)
    {
        // With only a PEO loaded there is no ship data to hold the name against.
        if (!ctx_.ship.frame.peoOnly)
            ctx_.checks.PointNameRead(ctx_.ship, ctx_.services, type, i, edition_);
        // Names this read again as the place of any later error, after control has been with the
        // checks.
        SetErrorContext(kModule, "GetMexInfo", step_);
    }

    // Gives slot i its mesh, node, shape and colour, in that order. The blank mesh comes first
    // because the shape is built into it, and the colour comes last, when the shape exists.
    void makeMarker(int i, const std::string &type)
    {
        MexChunk &c = slot(i);
        CreateBlankMexMesh(ctx_, c.name, i);
        AddMarkerNode(ctx_, i);
        Object3D &view = MarkerRecord(ctx_.preview, i);
        if (type == "Col" || type == "Nav") {
            CreateSphere(ctx_.services, c, view);
        } else if (type == "Rct") {
            // CreateBox takes the mesh builder itself by reference, so it can be called only when
            // there is one.
            if (view.meshBuilder)
                CreateBox(ctx_.services, ctx_.preview.canvas().GetDirectX(), *view.meshBuilder,
                          c.position.x, c.position.y, c.position.z, c.direction.x, c.direction.y,
                          c.direction.z, 255, 255, 255);
        } else if (type == "Gun") {
            gunShape(i);
        } else {
            CreateCone(ctx_.services, c, view, ctx_.ship.frame.modelExtent);
        }
        SetChunkColour(ctx_, i);
        SetErrorContext(kModule, "GetMexInfo", step_);
    }

    void cone(int i)
    {
        CreateCone(ctx_.services, slot(i), MarkerRecord(ctx_.preview, i),
                   ctx_.ship.frame.modelExtent);
    }

    // Chooses the shape of a gun marker: a cone unless the ship has a data file and the gun a
    // record of type 2, and then a wedge or a spherical sector by the width of its limits. On the
    // way it may add records to the gun table, which during ReadMexInPlaceOfMarkers is the scratch
    // copy.
    void gunShape(int i)
    {
        MexChunk &c = slot(i);
        GunRecords &guns = ctx_.guns;
        int gun = 0;
        // "BEAM0" uses record 0 and is not parsed for a number.
        if (UCase(c.name) == "BEAM0") {
            // A beam without any GUN block gets records to show; GUN blocks that were read stay.
            if (guns.blocksRead() == 0)
                guns.replaceWithTwoBlank();
        } else {
            // The record's index is the number from the fourth character on: "Gun12" gives 12. The
            // range is tested before the cast, because converting a double that int cannot hold is
            // undefined; -1 leads to the cone further down.
            const double number = RoundHalfEven(Val(Mid(c.name, 4)));
            gun = number >= 0 && number <= 32767 ? static_cast<int>(number) : -1;
        }
        if (ctx_.ship.frame.modelFiles.shpFile.empty()) {
            cone(i);
            return;
        }
        const int nMexGuns = ctx_.ship.markers.nMexGuns;
        // Keeps at least as many records as guns read so far. Starting from none, the first gun
        // brings two blank ones, the second finds 2 and adds nothing, and the third finds 2
        // against 3 and appends one.
        if (guns.count() < nMexGuns) {
            if (nMexGuns == 1)
                guns.replaceWithTwoBlank();
            else
                guns.appendBlank();
        }
        ctx_.services.progress.SetStatus("Generating gun targeting window for " + c.name);
        ctx_.view.Yield();
        // Names need not run without gaps, so a gun's number can lie beyond the table even after
        // the filling above.
        if (gun < 0 || gun >= guns.count()) {
            log("  No gun record for gun " + c.name + " in the ship data: shown as a cone");
            cone(i);
            return;
        }
        const GunArcRecord record = guns.get(gun);
        if (record.type != 2) {
            cone(i);
            return;
        }
        // The spans of turn and declination in degrees, taken without sign so that swapped limits
        // give the same span. The double in front keeps the subtraction out of float.
        const double a = std::fabs(double{record.maxTurnAngle} - record.minTurnAngle);
        const double b = std::fabs(double{record.maxDeclination} - record.minDeclination);
        Object3D &view = MarkerRecord(ctx_.preview, i);
        // The wedge serves when both spans are at most 120, or when one of them is at most 30,
        // however wide the other. Turn 90 with declination 90 is a wedge, and so is 180 with 20;
        // 180 with 90 fails the first half and 100 with 150 the second, and both become the
        // sector.
        if ((a <= 120 || b <= 30) && (a <= 30 || b <= 120)) {
            // A name without "gun" in it, such as "BEAM0", gets a cone in place of the wedge; the
            // sector below makes no such difference.
            if (LCase(c.name).find("gun") != std::string::npos)
                CreatePieceOfCake(ctx_.ship, ctx_.services, ctx_.preview, guns, gun, c, view);
            else
                cone(i);
        } else {
            CreateSphereCutOut(ctx_.ship, ctx_.services, ctx_.preview, guns, gun, c, view);
        }
    }

public:
    // The detail passed along with each error context. GetMexInfo hands in the file's path as
    // text.
    std::string step_;

private:
    MarkerContext &ctx_;
    BinaryReader r_;
    int edition_ = 0;
    bool expansion_ = false;
};

// A name in its fixed field: its characters, one zero byte and the fill; a name too long for
// the field is cut to it, and the log says so.
void writeName(BinaryWriter &w, Services &services, const std::string &name, std::size_t field,
               std::uint8_t fill, const char *what)
{
    // One byte of the field is kept for the zero. In a field of 8, "Gun0" becomes 4 characters, a
    // zero and 3 fill bytes, while "Engine12" is cut to "Engine1" and leaves no room for fill. The
    // marker itself keeps its full name.
    std::string text = name;
    if (text.size() > field - 1) {
        text.resize(field - 1);
        services.log.LogLine(std::string("  ") + what + " " + name + " cut to " + text + " ("
                             + std::to_string(field - 1) + " characters fit in the MEX file)");
    }
    for (char ch : text)
        w.u8(static_cast<std::uint8_t>(ch));
    w.u8(0);
    for (std::size_t k = text.size() + 1; k < field; ++k)
        w.u8(fill);
}

void writeVec(BinaryWriter &w, const Vec3 &v)
{
    w.f32(v.x);
    w.f32(v.y);
    w.f32(v.z);
}

void writeConeBody(BinaryWriter &w, const MexChunk &c)
{
    writeVec(w, c.position);
    writeVec(w, c.direction);
    w.f32(c.coneAngle);
    w.f32(c.edgeAngle);
}

// A zero and 31 fill bytes, whatever the tail held when the file was read.
void writeTail(BinaryWriter &w)
{
    w.u8(0);
    for (std::size_t k = 1; k < kExpansionTail; ++k)
        w.u8(kBodyFill);
}

std::uint8_t colourByte(float value)
{
    const double v = RoundHalfEven(value);
    // Written as a negation so that NaN, for which every comparison is false, also ends as 0. With
    // the upper limit below, the cast sees only values a byte can hold: 126.5 becomes 126, 127.5
    // becomes 128 and 300 becomes 255.
    if (!(v > 0))
        return 0;
    return v >= 255 ? 255 : static_cast<std::uint8_t>(v);
}

// The marker nodes in the order they were added, each with its slot.
std::vector<std::pair<char, const MexChunk *>> nodesToWrite(const Ship &ship)
{
    // The tree decides what is written: a slot without a node is left out, and the chunks follow
    // the order of the nodes. The pointers lead into the marker table, which must not change its
    // size while the result is in use.
    std::vector<std::pair<char, const MexChunk *>> out;
    for (const MexTree::Node &n : ship.markers.treeMex.Nodes()) {
        if (MexTree::IsGroupOrRoot(n.key))
            continue;
        // A key is the kind's letter and the slot number, as in "r1". A negative slot turns into a
        // huge number in the cast and fails the same test as one past the end.
        const auto slot = MexTree::SlotOfKey(n.key);
        if (!slot || static_cast<std::size_t>(*slot) >= ship.markers.mexChunks.size())
            throw Error("The marker node " + n.key + " names no marker of this ship.");
        if (!typeOfKind(n.key[0]))
            throw Error("The marker node " + n.key + " is of no kind the MEX file holds.");
        out.emplace_back(n.key[0], &ship.markers.mexChunks[static_cast<std::size_t>(*slot)]);
    }
    return out;
}

// The gun records as a MEX read sees them, kept apart from the ship data's: the read works on
// a copy in a gun table of its own and notes each change, which the ship data takes over only
// once the read succeeded.
class ScratchGunRecords : public GunRecords {
public:
    explicit ScratchGunRecords(GunRecords &real)
        : real_(real)
    {
        for (int g = 0; g < real.count(); ++g)
            copy_.guns.push_back(real.get(g));
        // Carries over how many records did not come from GUN blocks, so that the copy answers
        // blocksRead like the original: 5 records with 3 blocks read leave 2 blank.
        copy_.blank = real.count() - real.blocksRead();
    }
    int count() const override { return copy_.count(); }
    int blocksRead() const override { return copy_.blocksRead(); }
    GunArcRecord get(int gun) const override { return copy_.get(gun); }
    void setLimits(int gun, float minTurn, float maxTurn, float minDeclination,
                   float maxDeclination) override
    {
        copy_.setLimits(gun, minTurn, maxTurn, minDeclination, maxDeclination);
        // The arguments are captured by value, because the change is made again long after this
        // call has returned.
        changes_.push_back([=](GunRecords &r) {
            r.setLimits(gun, minTurn, maxTurn, minDeclination, maxDeclination);
        });
    }
    void replaceWithTwoBlank() override
    {
        copy_.replaceWithTwoBlank();
        changes_.push_back([](GunRecords &r) { r.replaceWithTwoBlank(); });
    }
    void appendBlank() override
    {
        copy_.appendBlank();
        changes_.push_back([](GunRecords &r) { r.appendBlank(); });
    }
    // The ship data makes the changes the read made.
    void adopt()
    {
        // Replayed in the order they were made. Limits set on a record that replaceWithTwoBlank or
        // appendBlank created need that call to come first.
        for (const auto &change : changes_)
            change(real_);
        changes_.clear();
    }

private:
    GunRecords &real_;
    GunTable copy_;
    std::vector<std::function<void(GunRecords &)>> changes_;
};

// Takes a marker's mesh and frame out of the scene.
void removeFromScene(Object3D &view)
{
    // The mesh comes off its frame first, then the frame off its parent. A record without a mesh
    // or frame, as an interrupted read leaves behind, passes through with nothing to remove.
    if (view.visible && view.frame && view.meshBuilder)
        view.frame->DeleteVisual(view.meshBuilder);
    view.visible = false;
    if (view.frame)
        if (rm::FramePtr parent = view.frame->GetParent())
            parent->DeleteChild(view.frame);
}

} // namespace

bool ReadMexInPlaceOfMarkers(MarkerContext &ctx, const std::filesystem::path &file)
{
    Markers &markers = ctx.ship.markers;
    std::vector<Object3D> &views = ctx.preview.mex3Dobjects;
    // The old shapes stay in the scene for now; only their records move aside, so that either
    // outcome can be completed below.
    Markers kept = std::move(markers);
    std::vector<Object3D> keptViews = std::move(views);
    // Moving from the old markers leaves their plain counters as they were, so the whole struct is
    // set anew.
    markers = Markers{};
    views.clear();
    // The root and groups must exist before the read adds nodes beneath them.
    CreateMexTree(markers.treeMex);
    ctx.view.TreeRebuilt();
    ScratchGunRecords guns(ctx.guns);
    // The same context apart from the gun records, so the read's changes to guns stay in the
    // scratch copy until adopt.
    MarkerContext scratch{ctx.ship, ctx.services, ctx.preview, guns, ctx.checks, ctx.view};
    const bool read = GetMexInfo(scratch, file);
    if (!read) {
        // These are the shapes of the chunks read before the error. They leave the scene before
        // their records are overwritten by the old ones.
        for (Object3D &view : views)
            removeFromScene(view);
        markers = std::move(kept);
        views = std::move(keptViews);
        ctx.view.TreeRebuilt();
        return false;
    }
    // Reached only after a complete read. On failure the scratch table is simply dropped and the
    // ship's gun records stay as they were.
    guns.adopt();
    for (Object3D &view : keptViews)
        removeFromScene(view);
    return true;
}

bool GetMexInfo(MarkerContext &ctx, const std::filesystem::path &file)
{
    std::error_code ec;
    // A missing file gives false without an error report. The overload with ec is used so that a
    // failing query does not throw outside Guarded.
    if (!fs::is_regular_file(file, ec))
        return false;
    const std::string step = TextFromPath(file);
    std::vector<std::uint8_t> bytes;
    const bool read =
        Guarded(ctx.services, kModule, "GetMexInfo", step, [&] { bytes = ReadFileBytes(file); });
    return read && GetMexInfoFromBytes(ctx, bytes, step);
}

bool GetMexInfoFromBytes(MarkerContext &ctx, std::span<const std::uint8_t> bytes,
                         const std::string &step)
{
    MexReading reading(ctx, bytes);
    reading.step_ = step;
    const bool ok = Guarded(ctx.services, kModule, "GetMexInfo", step, [&] {
        // Without ship data there are no GUN blocks, so the read begins with two blank records.
        if (ctx.ship.frame.peoOnly)
            ctx.guns.replaceWithTwoBlank();
        Markers &m = ctx.ship.markers;
        // Cleared before each read because the reader only adds to them; otherwise a second file
        // would count on from the first.
        m.nMexGuns = m.nMexNavLights = m.nMexDockPoints = m.nMexSalvagePoints = m.nMexSalvageDocks =
            0;
        ctx.services.progress.SetStatusPanel(3, "MEX");
        reading.run();
    });
    // Runs only over a complete set of markers. Its own failure is handled by Guarded and does not
    // change the result, as the markers are loaded by then.
    if (ok)
        Guarded(ctx.services, kModule, "GetMexInfo", step,
                [&] { ctx.checks.EndOfRead(ctx.ship, ctx.services, reading.edition()); });
    // Told after a failure as well, since nodes may have been added before it.
    ctx.view.TreeRebuilt();
    return ok;
}

std::vector<std::uint8_t> MexFileBytes(Ship &ship, Services &services, bool isExpansion)
{
    const auto nodes = nodesToWrite(ship);
    // The header keeps the count in 16 signed bits, and this test keeps the cast below from
    // changing the number.
    if (nodes.size() > 32767)
        throw Error("A MEX file holds at most 32767 marker points; this ship has "
                    + std::to_string(nodes.size()) + ".");
    BinaryWriter w;
    for (char ch : std::string("Tovvane"))
        w.u8(static_cast<std::uint8_t>(ch));
    // Completes the 8 bytes that the reader skips as the signature.
    w.u8(0);
    w.i16(isExpansion ? kMexEdition262 : kMexEdition258);
    w.i16(static_cast<std::int16_t>(nodes.size()));
    services.log.LogLine(std::to_string(ship.markers.nMexChunks) + " total chunks found");
    services.log.LogLine(std::to_string(nodes.size()) + " active chunks found");
    for (const auto &[kind, chunk] : nodes) {
        const MexChunk &c = *chunk;
        // Cannot be null here, because nodesToWrite has refused kinds without a type. The letter
        // comes from the node's key, not from the slot's kind.
        const std::string type = typeOfKind(kind);
        for (char ch : type)
            w.u8(static_cast<std::uint8_t>(ch));
        w.u8(0);
        writeName(w, services, c.name, kNameField, kNameFill, "Chunk name");
        std::int32_t size = 0;
        switch (kind) {
        case 'c':
            size = 20;
            break;
        case 'r':
            size = 28;
            break;
        case 'g':
        case 'd':
            size = 32;
            break;
        case 'e':
            size = isExpansion ? 64 : 32;
            break;
        case 'k':
        case 's':
            size = 52;
            break;
        case 'n':
            size = isExpansion ? 68 : 36;
            break;
        }
        // Written ahead of the body, so it must equal what the second switch puts out; a reader
        // that does not know the type steps over the chunk by this number.
        w.i32(size);
        switch (kind) {
        case 'c':
            w.i32(c.level);
            writeVec(w, c.position);
            w.f32(c.coneAngle);
            break;
        case 'r':
            w.i32(c.level);
            writeVec(w, c.position);
            writeVec(w, c.direction);
            break;
        case 'g':
        case 'd':
            writeConeBody(w, c);
            break;
        case 'e':
            writeConeBody(w, c);
            if (isExpansion)
                writeTail(w);
            break;
        case 'k':
        case 's':
            writeConeBody(w, c);
            writeName(w, services, c.pointName, kPointNameField, kBodyFill, "Point name");
            break;
        case 'n':
            writeVec(w, c.position);
            w.u8(colourByte(c.red));
            // Blue goes before green, as readChunk expects.
            w.u8(colourByte(c.blue));
            w.u8(colourByte(c.green));
            w.u8(kBodyFill);
            writeName(w, services, c.pointName, kPointNameField, kBodyFill, "Point name");
            if (isExpansion)
                writeTail(w);
            break;
        }
    }
    return w.take();
}

bool ExportMEX(Ship &ship, Services &services, MarkerView &view, const std::filesystem::path &file,
               bool isExpansion)
{
    // With no slots nothing is written and the call counts as a success; a file already there is
    // left alone.
    if (ship.markers.nMexChunks == 0)
        return true;
    return Guarded(
        services, kModule, "ExportMEX", TextFromPath(file) + "|" + BoolText(isExpansion), [&] {
            view.ClearLogBox();
            // Nothing is deleted first: the old file stays until the new one is
            // complete.
            const std::vector<std::uint8_t> bytes = MexFileBytes(ship, services, isExpansion);
            WriteFileAtomically(file, bytes);
        });
}

// Gives a ship without marker data a collision sphere in slot 0 and a bounding box in slot 1, both
// measured on the model. The tree must already have its root, because the two nodes are hung
// directly under it.
void MakeDefaultMarkers(MarkerContext &ctx)
{
    Ship &ship = ctx.ship;
    Markers &m = ship.markers;
    m.nMexChunks = 2;
    m.mexChunks.assign(2, MexChunk{});
    ctx.preview.mex3Dobjects.assign(2, Object3D{});
    const auto &objects = ship.model.objects;
    const SphereMeasure measured = CollisionSphereRule(ship);
    const Vec3 centre = measured.centre;
    const float radius = measured.radius;
    MexChunk &sphere = m.mexChunks[0];
    sphere.name = "Col0";
    sphere.position = centre;
    sphere.level = 1;
    sphere.coneAngle = static_cast<float>(radius);
    sphere.kind = "c";
    CreateBlankMexMesh(ctx, "Col0", 0);
    CreateSphere(ctx.services, sphere, ctx.preview.mex3Dobjects[0]);
    // The number in the key is the slot, which the writer reads back from it; the box below is
    // "r1" for the same reason.
    m.treeMex.AddNode("c0", MexTree::kRootKey, "Collision Sphere");

    MexChunk &box = m.mexChunks[1];
    box.name = "Rct0";
    box.kind = "r";
    box.level = 0;
    CreateBlankMexMesh(ctx, "Rct0", 1);
    Object3D &boxView = ctx.preview.mex3Dobjects[1];
    for (const PeoObject &o : objects) {
        if (o.motherKey != 0)
            continue;
        if (boxView.meshBuilder)
            CreateBox(ctx.services, ctx.preview.canvas().GetDirectX(), *boxView.meshBuilder,
                      o.minCorner.x, o.minCorner.y, o.minCorner.z, o.extent.x, o.extent.y,
                      o.extent.z, 255, 255, 255);
        // Overwritten for each object without a mother, so the last one's corner and size remain
        // in the slot. With no such object both stay zero.
        box.position = o.minCorner;
        box.direction = o.extent;
    }
    m.treeMex.AddNode("r1", MexTree::kRootKey, "Bounding box");
    SetChunkColour(ctx, 0);
    SetChunkColour(ctx, 1);
    ctx.view.TreeRebuilt();
}

} // namespace hf
