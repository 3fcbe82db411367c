/*
 * Builds the export's joint list, the engine shapes and burn points, and the text listing of the
 * joints. BuildHierarchy restarts the list with the root, lets AddEngineChunks add nozzles and
 * read the engine files, then appends the object joints. AddGunJoints belongs after it, as it
 * looks for gun joints already in the list, and WriteHierarchyList after both, as it takes the
 * size from the finished list. Joints refer to their parents by name and carry the lengths of both
 * names; the chunk size is summed from those lengths, so a name and its length must change
 * together.
 */
#include "hod/HodHierarchy.h"

#include "base/Error.h"
#include "base/NumberRules.h"
#include "base/TextRoutines.h"
#include "hod/HodMeshes.h"
#include "preview/Math3D.h"

#include <bit>
#include <limits>
#include <string>
#include <vector>

namespace hf::hod {

namespace {

// Must stay above kGunQuestion, which is built from it: these strings are initialised in the order
// in which they are written.
const std::string kCrLf = "\r\n";
const std::string kGunQuestion = "Please enter a name for this wicked gun." + kCrLf
                                 + "(You don't need to add 'Weapon', though you might add a "
                                   "number if you're using the same name more than once).";

HodJoint makeJoint(const std::string &name, const std::string &parent, const Vec3 &position)
{
    HodJoint joint;
    joint.name = name;
    joint.nameLength = static_cast<std::int32_t>(name.size());
    joint.parent = parent;
    joint.parentLength = static_cast<std::int32_t>(parent.size());
    joint.position = position;
    InitJointTransform(joint);
    return joint;
}

// Adding a joint can move the whole vector, so a pointer obtained from findJoint must not be used
// afterwards. The count field is brought in line with the vector's length here.
void appendJoint(HierChunk &hier, HodJoint joint)
{
    if (hier.joints.size() >= static_cast<std::size_t>(kMaxListEntries))
        throw Error("The joint hierarchy would hold more than 32767 joints");
    hier.joints.push_back(std::move(joint));
    hier.jointCount = static_cast<std::int32_t>(hier.joints.size());
}

// Calls line(text) for every line of the text that is not empty, without its line break.
template <class Line> void eachLine(std::string_view text, Line line)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view l = text.substr(at, end - at);
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        if (!l.empty())
            line(std::string(l));
        at = end + 1;
    }
}

Vec3 pointOf(const std::string &line)
{
    return {static_cast<float>(Val(GetWord(line, 2))), static_cast<float>(Val(GetWord(line, 3))),
            static_cast<float>(Val(GetWord(line, 4)))};
}

std::string engineFileText(const fs::path &workFolder, const std::string &name)
{
    const std::optional<fs::path> file = ResolveExisting(workFolder, name);
    if (!file)
        throw Error("The engine file " + name + " could not be found in "
                    + TextFromPath(workFolder));
    try {
        const std::vector<std::uint8_t> bytes = ReadFileBytes(*file);
        return {bytes.begin(), bytes.end()};
    } catch (const std::exception &e) {
        throw Error("The engine file " + name + " could not be read: " + e.what());
    }
}

// An empty answer brings the question back, so the callers can build joint names from the result
// without checking it.
std::string askGunName(Prompts &prompts)
{
    for (;;) {
        std::string name = prompts.InputBox(kGunQuestion, "Name gun", "Gun");
        if (!name.empty())
            return name;
        prompts.MsgBox("Please enter at least one character", MsgButtons::OK);
    }
}

// The joint of that name, first to last; nothing when there is none.
HodJoint *findJoint(HierChunk &hier, const std::string &name)
{
    for (HodJoint &joint : hier.joints)
        if (joint.name == name)
            return &joint;
    return nullptr;
}

} // namespace

void InitJointTransform(HodJoint &joint)
{
    joint.rotation = {0, 0, 0};
    joint.scale = {1, 1, 1};
    joint.axis = {0, 0, 0};
    joint.freedom = {1, 1, 1};
}

// The root alone, with a name of 4 characters and no parent, gives 4 + 59 + 4 + 0 = 67. The
// lengths are taken from the joint's fields, not from its strings.
std::int32_t CalcHIERsize(const HierChunk &hier)
{
    std::int64_t size = 4;
    for (const HodJoint &joint : hier.joints)
        size += 59 + static_cast<std::int64_t>(joint.nameLength) + joint.parentLength;
    return static_cast<std::int32_t>(size);
}

EtshChunk ReadEngineShapes(std::string_view text, int engine, const std::string &name)
{
    EtshChunk etsh;
    etsh.tag = "ETSH";
    etsh.name = "EngineShape" + std::to_string(engine);
    etsh.nameLength = static_cast<std::int32_t>(etsh.name.size());
    etsh.parent = "EngineNozzle" + std::to_string(engine);
    etsh.parentLength = static_cast<std::int32_t>(etsh.parent.size());
    bool open = false;
    eachLine(text, [&](const std::string &line) {
        const std::string word = GetWord(line, 1);
        if (word == "v") {
            // A shape is opened by its first point, not by the "#" line, so two "#" lines in a row
            // or one at the end of the file leave no empty shape behind.
            if (!open) {
                if (etsh.shapes.size() >= static_cast<std::size_t>(kMaxListEntries))
                    throw Error("The engine file " + name + " holds more than 32767 shapes");
                etsh.shapes.emplace_back();
                open = true;
            }
            EtshShape &shape = etsh.shapes.back();
            if (shape.points.size() >= static_cast<std::size_t>(kMaxListEntries))
                throw Error("A shape of the engine file " + name + " holds more than 32767 points");
            shape.points.push_back(HodPosition(pointOf(line)));
            shape.count = static_cast<std::int32_t>(shape.points.size());
        } else if (word == "#") {
            open = false; // closes the open shape; a "#" with none open closes nothing
        }
    });
    // For engine 1 the two names take 12 and 13 bytes, so a single shape of 4 points gives 8 + 25
    // + 4 + 48 = 85. Many full shapes together can pass 2 GB, hence the 64-bit sum.
    std::int64_t size = 8 + static_cast<std::int64_t>(etsh.nameLength) + etsh.parentLength;
    for (const EtshShape &shape : etsh.shapes)
        size += 4 + 12 * static_cast<std::int64_t>(shape.count);
    if (size > std::numeric_limits<std::int32_t>::max())
        throw Error("The engine file " + name + " holds more points than a HOD file can");
    etsh.size = static_cast<std::int32_t>(size);
    return etsh;
}

BurnChunk ReadEngineBurn(std::string_view text, int engine, const std::string &name)
{
    BurnChunk burn;
    burn.tag = "BURN";
    burn.name = "EngineBurn" + std::to_string(engine);
    burn.nameLength = static_cast<std::int32_t>(burn.name.size());
    burn.parent = "EngineNozzle" + std::to_string(engine);
    burn.parentLength = static_cast<std::int32_t>(burn.parent.size());
    burn.burnFlag = 1;
    eachLine(text, [&](const std::string &line) {
        if (GetWord(line, 1) != "v")
            return;
        if (burn.points.size() >= static_cast<std::size_t>(kMaxListEntries))
            throw Error("The engine file " + name + " holds more than 32767 burn points");
        burn.points.push_back(pointOf(line));
    });
    burn.pointCount = static_cast<std::int32_t>(burn.points.size());
    // Three points for engine 1 give 16 + 11 + 13 + 36 = 76. The limit of 32767 points keeps the
    // product far below the 32-bit range.
    burn.size = 16 + burn.nameLength + burn.parentLength + 12 * burn.pointCount;
    return burn;
}

void AddEngineChunks(HodExport &hod, const Markers &markers, const fs::path &workFolder,
                     Prompts &prompts)
{
    const std::size_t slots = std::min<std::size_t>(
        markers.mexChunks.size(), static_cast<std::size_t>(std::max(markers.nMexChunks, 0)));
    // The two default markers of a ship without a MEX file are no engines.
    if (slots < 3) {
        prompts.MsgBox("Make sure a MEX file is loaded!", MsgButtons::OK);
        return;
    }
    DtrmBody &dtrm = hod.hodOut.dtrm;
    int engines = 0;
    for (std::size_t s = 0; s < slots; ++s) {
        const MexChunk &marker = markers.mexChunks[s];
        if (marker.kind != "e")
            continue;
        // Counts engine markers only, so the numbers have no gaps: markers e, g, e give nozzles 1
        // and 2, and "ETSH2.obj" belongs to the third marker.
        ++engines;
        HodJoint nozzle = makeJoint("EngineNozzle" + std::to_string(engines), "Root",
                                    HodPosition(marker.position));
        // Set after makeJoint, because InitJointTransform zeroes the rotation in there.
        nozzle.rotation = {0, kPi32, 0};
        appendJoint(dtrm.hier, std::move(nozzle));
    }
    // Both lists are gathered aside and moved in once all the files have been read, so a file that
    // fails leaves the previous shapes and burn points in place. The nozzle joints appended above
    // are not taken back here.
    std::vector<EtshChunk> shapes;
    std::vector<BurnChunk> burns;
    for (int n = 1; n <= engines; ++n) {
        const std::string name = "ETSH" + std::to_string(n) + ".obj";
        shapes.push_back(ReadEngineShapes(engineFileText(workFolder, name), n, name));
    }
    for (int n = 1; n <= engines; ++n) {
        const std::string name = "BURN" + std::to_string(n) + ".obj";
        burns.push_back(ReadEngineBurn(engineFileText(workFolder, name), n, name));
    }
    dtrm.etsh = std::move(shapes);
    dtrm.burn = std::move(burns);
}

void BuildHierarchy(HodExport &hod, const ShipModel &model, const Markers &markers,
                    const fs::path &workFolder, Prompts &prompts)
{
    HierChunk &hier = hod.hodOut.dtrm.hier;
    hier = HierChunk{};
    hier.tag = "HIER";
    appendJoint(hier, makeJoint("Root", "", {0, 0, 0}));
    AddEngineChunks(hod, markers, workFolder, prompts);
    const int objects = hod.hodObjectCount;
    // The loop below indexes both tables with j - 1, so the count is held against each of them
    // first. A negative count passes as zero and adds no object joints.
    if (static_cast<std::size_t>(std::max(objects, 0)) > model.objects.size()
        || static_cast<std::size_t>(std::max(objects, 0)) > hod.hodOut.hvmd.mult.size())
        throw Error("The export counts " + std::to_string(objects)
                    + " objects, more than the ship or its meshes hold");
    for (int j = 2; j <= objects; ++j) {
        const PeoObject &object = model.objects[static_cast<std::size_t>(j - 1)];
        // Children of the first object hang under the root, whose mesh it is; a mother key
        // outside the table (a ship not linked up) hangs the joint there as well.
        std::string parent = "Root";
        if (object.motherKey > 1
            && static_cast<std::size_t>(object.motherKey) <= model.objects.size())
            parent = model.objects[static_cast<std::size_t>(object.motherKey - 1)].name;
        // The joint gets its name from the MULT record's parent field, while a child names its
        // parent from the ship's object table, so the two must be spelled alike for the link to
        // hold. Elements 3, 7 and 11 of the matrix are its translation.
        const Matrix &m = object.matrix;
        HodJoint joint = makeJoint(hod.hodOut.hvmd.mult[static_cast<std::size_t>(j - 1)].parent,
                                   parent, HodPosition({m[3], m[7], m[11]}));
        const Vec3 euler = GetEulersFromMatrix(m);
        // The angles change places to suit the target axes: (0.1, 0.2, 0.3) becomes (-0.2, 0.1,
        // 0.3).
        joint.rotation = {-euler.y, euler.x, euler.z};
        appendJoint(hier, std::move(joint));
    }
}

// With the name "Gun" and no matching joint yet, the marker's place goes to Weapon_Gun_Position
// and the other three joints hang under it. If that joint exists already, its own place stands and
// the marker's is not used; a Weapon_Gun_Latitude joint, if there is one, then carries the muzzle,
// while rest and direction stay under the position joint.
void AddGunJoints(HodExport &hod, const Markers &markers, Prompts &prompts)
{
    HierChunk &hier = hod.hodOut.dtrm.hier;
    const std::size_t slots = std::min<std::size_t>(
        markers.mexChunks.size(), static_cast<std::size_t>(std::max(markers.nMexChunks, 0)));
    for (std::size_t s = 0; s < slots; ++s) {
        const MexChunk &marker = markers.mexChunks[s];
        if (marker.kind != "g")
            continue;
        const std::string g = askGunName(prompts);
        const std::string weapon = "Weapon_" + g;
        const std::string positionName = weapon + "_Position";
        std::string anchor = positionName;
        if (!findJoint(hier, positionName)) {
            appendJoint(hier, makeJoint(positionName, "Root", HodPosition(marker.position)));
        } else if (HodJoint *latitude = findJoint(hier, weapon + "_Latitude")) {
            // Copied as text, because the appends below can move the joints and leave latitude
            // pointing at freed memory.
            anchor = latitude->name;
            if (latitude->parent != positionName) {
                prompts.MsgBox("A 'Latitude' object was found in the hierarchy, but its" + kCrLf
                                   + " parent object is " + latitude->parent + ", not "
                                   + positionName + " !",
                               MsgButtons::OK);
                latitude->parent = positionName;
                latitude->parentLength = static_cast<std::int32_t>(positionName.size());
            }
        }
        appendJoint(hier, makeJoint(weapon + "_Muzzle", anchor, {0, 0, 0.2f}));
        appendJoint(hier, makeJoint(weapon + "_Rest", positionName, {0, 0, 4.8f}));
        appendJoint(hier, makeJoint(weapon + "_Direction", positionName,
                                    {0, std::bit_cast<float>(0x406B7EBBu),
                                     std::bit_cast<float>(0x3DBB8412u)}));
    }
}

std::string HierarchyListing(const HierChunk &hier)
{
    std::string out;
    auto vec = [](const Vec3 &v) {
        return FloatText(v.x) + " " + FloatText(v.y) + " " + FloatText(v.z);
    };
    // Each joint takes four lines: a heading, the position, the rotation and a blank line that
    // sets it apart from the next.
    for (const HodJoint &joint : hier.joints) {
        out += "Hierarchy listing for " + joint.name + " (parent = " + joint.parent + ")." + kCrLf;
        out += vec(joint.position) + kCrLf;
        out += vec(joint.rotation) + kCrLf;
        out += kCrLf;
    }
    return out;
}

void WriteHierarchyList(HodExport &hod, const fs::path &workFolder)
{
    HierChunk &hier = hod.hodOut.dtrm.hier;
    hier.size = CalcHIERsize(hier);
    const fs::path file = workFolder / kHierarchyListName;
    std::string text;
    std::error_code ec;
    // The write below replaces the file as a whole, so the earlier text is read first and kept in
    // front. Each call thus adds one more full listing after the previous ones.
    if (fs::exists(file, ec)) {
        const std::vector<std::uint8_t> old = ReadFileBytes(file);
        text.assign(old.begin(), old.end());
    }
    text += HierarchyListing(hier);
    WriteFileAtomically(file, text);
}

} // namespace hf::hod
