/*
 * Reads MAD files into the ship's animation tables and builds them again from those tables.
 * Reading checks the header, then takes the animation records, the object records and the tracks
 * they point to, and links model objects to MAD objects by name. Writing works out the whole
 * layout first, because the header and records carry offsets to data that follows them, and then
 * emits the sections in the same order. The axis and sign changes in readObject and BuildMad
 * mirror each other and have to be changed together. GetMadInfo reads into the ship directly,
 * while ReadMadInPlaceOfAnimations changes it after a complete read.
 */
#include "animation/MadFile.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Error.h"
#include "base/ErrorContext.h"
#include "base/NumberRules.h"
#include "base/OptionSwitches.h"
#include "base/Paths.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <unordered_map>

namespace hf {

namespace {

constexpr const char *kModule = "modMad";
// The number of track offsets in an object record: time, TCB, X, Y, Z, H, P and B. The reader and
// the caption and start tables in BuildMad all depend on this order.
constexpr int kTracks = 8;

// A name of the string block: the text from the offset up to the next zero byte (or the end of
// the block). An offset outside the block fails the read.
std::string blockName(std::span<const std::uint8_t> block, std::int32_t offset, const char *what)
{
    if (offset < 0 || static_cast<std::size_t>(offset) >= block.size())
        throw Error(std::string("The name offset of ") + what + " (" + std::to_string(offset)
                    + ") does not point into the string block");
    // The scan stops at the block's end, so a last name without a zero byte is still read. In a
    // block holding ab, zero, cd, zero, offset 3 gives cd and offset 1 gives b: an offset need not
    // fall on the start of an entry.
    std::size_t end = static_cast<std::size_t>(offset);
    while (end < block.size() && block[end] != 0)
        ++end;
    return std::string(reinterpret_cast<const char *>(block.data()) + offset,
                       end - static_cast<std::size_t>(offset));
}

float readRotation(BinaryReader &reader)
{
    const float value = reader.f32();
    // A zero keeps its sign, so that a save of the tables as read writes the bytes it read.
    return std::fabs(value) < kMadRotationFloor ? std::copysign(0.0f, value) : value;
}

// The file offset of a track of `values` floats, checked against the file before it is used.
void seekTrack(BinaryReader &reader, std::int32_t offset, std::size_t values, const char *track,
               const std::string &object)
{
    // Worked out in 64 bits so that a large key count cannot overflow. A negative offset would
    // turn into a huge number in the cast, hence its separate test below.
    const std::uint64_t end = static_cast<std::uint64_t>(offset) + 4ull * values;
    if (offset < 0 || end > reader.size())
        throw Error(std::string("The ") + track + " track of " + object + " lies outside the file");
    reader.seek(static_cast<std::size_t>(offset));
}

// The model objects of each name, so that linking stays linear in the number of objects.
using ObjectsByName = std::unordered_map<std::string, std::vector<std::size_t>>;

// What a read makes: the tables, and the link of each model object (its animIndex).
struct MadRead {
    // A reference, so the caller decides whether the read fills the ship's own tables or a scratch
    // copy.
    Animations &tables;
    // One element per model object, in the order of ship.model.objects. setLinks copies them to
    // the ship afterwards.
    std::vector<std::int32_t> &links;
};

// Reads one object record and then its tracks. The two readers are separate because records must
// stay at the start of the next object record while tracks jumps about the file. keysSoFar runs on
// across the calls for one file.
void readObject(MadRead &read, Services &services, BinaryReader &records, BinaryReader &tracks,
                std::span<const std::uint8_t> block, const ObjectsByName &byName, std::int32_t j,
                std::uint64_t &keysSoFar)
{
    MadObject &object = read.tables.madObjects[static_cast<std::size_t>(j)];
    const std::int32_t nameOffset = records.i32();
    records.i32(); // reserved
    const std::uint32_t mask = records.u32();
    const std::int32_t n = records.i32();
    std::int32_t offsets[kTracks];
    for (std::int32_t &offset : offsets)
        offset = records.i32();

    // The name is resolved before the other checks so that their messages can say which object is
    // at fault.
    const std::string name = blockName(block, nameOffset, ("object " + std::to_string(j)).c_str());
    if (n < 1)
        throw Error("Object " + name + " has no keyframes");
    // The tracks of all objects together cannot be larger than the file that holds them; this
    // also bounds what a hostile file can make us allocate.
    keysSoFar += static_cast<std::uint64_t>(n);
    if (keysSoFar * static_cast<std::uint64_t>(kMadBytesPerKey) > tracks.size())
        throw Error("The keyframes of object " + name + " do not fit in the file");
    object.name = name;
    object.animBits = mask;
    object.keys.assign(static_cast<std::size_t>(n), Keyframe{});
    services.log.LogLine("Adding object: " + name + "  Keyframes: " + std::to_string(n));
    // Every model object of this name gets the link, and names without a model object are simply
    // not linked. When two MAD objects share a name, the later one wins. The link is set before
    // the tracks are read, so it stands even if one of them fails.
    if (const auto linked = byName.find(name); linked != byName.end())
        for (std::size_t i : linked->second)
            read.links[i] = j;

    const std::size_t count = static_cast<std::size_t>(n);
    std::vector<Keyframe> &keys = object.keys;
    // A track holds one field for the whole list, so the list is filled field by field, with a
    // seek before each track because the offsets may come in any order.
    seekTrack(tracks, offsets[0], count, "time", name);
    for (Keyframe &k : keys)
        k.time = RepairMadTime(tracks.f32());
    seekTrack(tracks, offsets[1], 3 * count, "TCB", name);
    for (Keyframe &k : keys) {
        k.tension = tracks.f32();
        k.continuity = tracks.f32();
        k.bias = tracks.f32();
    }
    // The file's axes differ from the program's: X is -posZ, Y is posX and Z is posY. File values
    // X = -3, Y = 1, Z = 2 become the position (1, 2, 3).
    seekTrack(tracks, offsets[2], count, "X", name);
    for (Keyframe &k : keys)
        k.posZ = -tracks.f32();
    seekTrack(tracks, offsets[3], count, "Y", name);
    for (Keyframe &k : keys)
        k.posX = tracks.f32();
    seekTrack(tracks, offsets[4], count, "Z", name);
    for (Keyframe &k : keys)
        k.posY = tracks.f32();
    // H is taken as it stands, while P and B change sign. BuildMad negates the same two again on
    // the way out.
    seekTrack(tracks, offsets[5], count, "H", name);
    for (Keyframe &k : keys)
        k.rotX = readRotation(tracks);
    seekTrack(tracks, offsets[6], count, "P", name);
    for (Keyframe &k : keys)
        k.rotY = -readRotation(tracks);
    seekTrack(tracks, offsets[7], count, "B", name);
    for (Keyframe &k : keys)
        k.rotZ = -readRotation(tracks);
}

// Links into a table that has since been replaced point nowhere: they are cleared.
void dropStaleLinks(Ship &ship)
{
    // Just the range is tested here. With 3 MAD objects left, a link of 5 becomes -1 and a link of
    // 2 stays.
    const std::int32_t count = ship.animation.nMadObjects();
    for (PeoObject &object : ship.model.objects)
        if (object.animIndex >= count || object.animIndex < -1)
            object.animIndex = -1;
}

std::int32_t checkedI32(std::uint64_t value, const char *what)
{
    // Compared while still unsigned 64-bit, so the cast below cannot change the value.
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        throw Error(std::string("The animations are too large for a MAD file (") + what + ")");
    return static_cast<std::int32_t>(value);
}

const MadObject &objectAt(const Animations &tables, std::int32_t madIndex)
{
    if (madIndex < 0 || madIndex >= tables.nMadObjects())
        throw Error("Subscript out of range: MAD object " + std::to_string(madIndex) + " of "
                    + std::to_string(tables.nMadObjects()));
    return tables.madObjects[static_cast<std::size_t>(madIndex)];
}

// The string block as the writer builds it, with the first entry of every name.
class StringBlock {
public:
    // Appends an entry even when the name is already there, but try_emplace keeps the first
    // offset. Adding run twice stores it at 0 and 4, and offsetOf gives 0 both times. The offset
    // is taken before the bytes are appended.
    void add(const std::string &name)
    {
        firstEntry_.try_emplace(name, static_cast<std::int32_t>(bytes_.size()));
        bytes_.insert(bytes_.end(), name.begin(), name.end());
        bytes_.push_back(0);
    }
    // The offset of the name's first entry, adding an entry when it has none.
    std::int32_t offsetOf(const std::string &name)
    {
        // May lengthen the block, so new names have to be looked up before the block's length is
        // used in the layout.
        auto it = firstEntry_.find(name);
        if (it == firstEntry_.end()) {
            add(name);
            it = firstEntry_.find(name);
        }
        return it->second;
    }
    const std::vector<std::uint8_t> &bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::unordered_map<std::string, std::int32_t> firstEntry_;
};

} // namespace

// Collapses a time whose text is in exponent form to its first nonzero digit times a negative
// power of ten; other times come back unchanged. The sign of the time and its remaining digits are
// dropped in that case.
float RepairMadTime(float time)
{
    const float magnitude = std::fabs(time);
    // Only near the two limits of the fixed form can the 7-digit text be in exponent form.
    if (time == 0 || (magnitude >= 1.0001e-4f && magnitude < 9.99e6f) || !std::isfinite(time))
        return time;
    const std::string text = FloatText(time);
    // A value such as 9999999 gets past the quick test above, and is still returned unchanged if
    // its text has no E.
    const std::size_t e = text.find('E');
    if (e == std::string::npos)
        return time;
    const std::size_t digit = text.find_first_of("123456789");
    // Gives 0 when no nonzero digit stands before the E; a digit of the exponent must not be taken
    // for one.
    const int d = digit < e ? text[digit] - '0' : 0;
    // The 2 skips the E and the sign after it, so just the size of the exponent counts. The text
    // 2.5E-05 gives d = 2 and exponent 5, which makes 0.00002.
    const int exponent = std::abs(std::atoi(text.c_str() + e + 2));
    return static_cast<float>(d * std::pow(10.0, -exponent));
}

namespace {

void readMad(MadRead &read, const std::vector<PeoObject> &objects, Services &services,
             std::span<const std::uint8_t> bytes)
{
    BinaryReader header(bytes);
    // Has to come before the record check below, which subtracts the header size from the unsigned
    // bytes.size() and would wrap on a shorter file.
    header.require(1, kMadHeaderSize, "the MAD header");
    // Skips the 8-byte tag and the 4-byte version that BuildMad puts first; neither is compared
    // with anything here.
    header.seek(12);
    const std::int32_t blockLength = header.i32();
    const std::int32_t blockOffset = header.i32();
    // Used for the log alone; the ranges come from the animation records.
    const float totalLength = header.f32();
    header.f32(); // frame rate
    const std::int32_t objectCount = header.i32();
    header.i32(); // object records offset: the records follow the animation records
    const std::int32_t animationCount = header.i32();

    if (animationCount < 1)
        throw Error("The MAD file declares no animation");
    if (objectCount < 1)
        throw Error("The MAD file declares no animated object");
    // The 64-bit products cannot overflow for 32-bit counts. The check also limits the two assign
    // calls below to counts the file has room for.
    const std::uint64_t records =
        static_cast<std::uint64_t>(animationCount) * kMadAnimationRecordSize
        + static_cast<std::uint64_t>(objectCount) * kMadObjectRecordSize;
    if (records > bytes.size() - kMadHeaderSize)
        throw Error("The MAD file declares " + std::to_string(animationCount) + " animations and "
                    + std::to_string(objectCount) + " objects, more than it holds");
    if (blockOffset < 0 || blockLength < 0
        || static_cast<std::uint64_t>(blockOffset) + static_cast<std::uint64_t>(blockLength)
               > bytes.size())
        throw Error("The string block of the MAD file lies outside the file");

    Animations &tables = read.tables;
    // The old tables are lost from here on. Errors thrown above leave them untouched; errors below
    // leave a partly filled table, with defaults in the records not yet reached.
    tables.animations.assign(static_cast<std::size_t>(animationCount), MadAnimation{});
    services.log.LogLine("\r\n\r\nNo of animations: " + std::to_string(animationCount));
    tables.madObjects.assign(static_cast<std::size_t>(objectCount), MadObject{});
    services.log.LogLine("No of objects: " + std::to_string(objectCount));
    services.log.LogLine("Total length: " + FloatText(totalLength));

    const std::span<const std::uint8_t> block =
        bytes.subspan(static_cast<std::size_t>(blockOffset), static_cast<std::size_t>(blockLength));

    BinaryReader reader(bytes);
    reader.seek(kMadHeaderSize);
    for (std::int32_t i = 0; i < animationCount; ++i) {
        const std::int32_t nameOffset = reader.i32();
        MadAnimation &animation = tables.animations[static_cast<std::size_t>(i)];
        const float start = reader.f32();
        const float end = reader.f32();
        const std::int32_t loop = reader.i32();
        // The name is stored first so that the loop flag message can use it. Names in messages and
        // log count animations from 1, while the table counts from 0.
        animation.name =
            blockName(block, nameOffset, ("animation " + std::to_string(i + 1)).c_str());
        // The file has 32 bits for the flag and the table 8. Without this check the cast would cut
        // 256 down to 0 and turn a looping animation into one that plays once.
        if (loop < 0 || loop > 255)
            throw Error("The loop flag of animation " + animation.name + " is "
                        + std::to_string(loop) + ", not 0 to 255");
        animation.startTime = start;
        animation.endTime = end;
        animation.loop = static_cast<std::uint8_t>(loop);
        services.log.LogLine("\r\nAnimation " + std::to_string(i + 1) + " " + animation.name);
        services.log.LogLine("  " + FloatText(start) + " - " + FloatText(end)
                             + " (loopflag: " + std::to_string(loop) + ")");
    }

    ObjectsByName byName;
    // One pass collects the indices of equal names together, so that readObject can link them in a
    // single lookup.
    for (std::size_t i = 0; i < objects.size(); ++i)
        byName[objects[i].name].push_back(i);
    // After the loop above, reader stands at the first object record and must go on from there, so
    // the tracks get a reader of their own.
    BinaryReader tracks(bytes);
    std::uint64_t keys = 0;
    for (std::int32_t j = 0; j < objectCount; ++j)
        readObject(read, services, reader, tracks, block, byName, j, keys);
}

std::vector<std::int32_t> linksOf(const Ship &ship)
{
    std::vector<std::int32_t> links;
    links.reserve(ship.model.objects.size());
    for (const PeoObject &object : ship.model.objects)
        links.push_back(object.animIndex);
    return links;
}

void setLinks(Ship &ship, const std::vector<std::int32_t> &links)
{
    // Stops at the shorter of the two lists, so neither is read past its end.
    for (std::size_t i = 0; i < ship.model.objects.size() && i < links.size(); ++i)
        ship.model.objects[i].animIndex = links[i];
}

} // namespace

void ReadMadBytes(Ship &ship, Services &services, std::span<const std::uint8_t> bytes)
{
    // Straight into the ship's tables: a failed read keeps what was read up to the failure.
    std::vector<std::int32_t> links = linksOf(ship);
    // The links start from the ones the ship has now. A model object whose name does not occur in
    // the file therefore keeps its former index.
    MadRead read{ship.animation, links};
    try {
        readMad(read, ship.model.objects, services, bytes);
    } catch (...) {
        // The tables may already hold new objects when the read fails, so the links gathered so
        // far are applied before the error goes on to the caller.
        setLinks(ship, links);
        throw;
    }
    setLinks(ship, links);
}

MadReadResult GetMadInfo(Ship &ship, Services &services, const std::string &file)
{
    // A missing file, or a path that is not a regular file, is an ordinary result and not an
    // error: nothing is reported and the ship stays as it is. The error_code overload keeps the
    // test from throwing.
    const std::optional<fs::path> path = ResolveExisting({}, file);
    std::error_code ec;
    if (!path || !fs::is_regular_file(*path, ec))
        return MadReadResult::NoFile;
    bool ok = Guarded(services, kModule, "GetMadInfo", file, [&] {
        services.progress.SetStatusPanel(4, "MAD");
        const std::vector<std::uint8_t> bytes = ReadFileBytes(*path);
        ReadMadBytes(ship, services, bytes);
    });
    // Runs after a failure too, because the read may have shrunk the table before it stopped.
    dropStaleLinks(ship);
    return ok ? MadReadResult::Read : MadReadResult::Failed;
}

MadReadResult ReadMadInPlaceOfAnimations(Ship &ship, Services &services, const std::string &file)
{
    const std::optional<fs::path> path = ResolveExisting({}, file);
    std::error_code ec;
    if (!path || !fs::is_regular_file(*path, ec))
        return MadReadResult::NoFile;
    // Collects the new tables apart from the ship, so that a failure at any point leaves the
    // ship's animations and links as they were.
    Animations scratch;
    // The links of the ship's objects are into the table the file replaces: none survives.
    std::vector<std::int32_t> links(ship.model.objects.size(), -1);
    const bool ok = Guarded(services, kModule, "GetMadInfo", file, [&] {
        services.progress.SetStatusPanel(4, "MAD");
        const std::vector<std::uint8_t> bytes = ReadFileBytes(*path);
        MadRead read{scratch, links};
        readMad(read, ship.model.objects, services, bytes);
    });
    if (!ok)
        return MadReadResult::Failed;
    // Tables and links are replaced together, after the read has succeeded. Model objects the file
    // does not name end up with -1.
    ship.animation = std::move(scratch);
    setLinks(ship, links);
    return MadReadResult::Read;
}

// Sets bit i when a key other than the last lies in animation i's range, both ends included. With
// ranges 0 to 1 and 2 to 3 and keys at -1, 0.5, 2.5 and 3.5, bits 0 and 1 are set and the mask is
// 3. A key on a boundary that two ranges share sets both bits.
std::uint32_t CalcAnimBits(const Animations &tables, std::int32_t madIndex)
{
    SetErrorContext(kModule, "CalcAnimBits", std::to_string(madIndex));
    const MadObject &object = objectAt(tables, madIndex);
    // Without this, size() - 1 below would wrap round on an empty list.
    if (object.keyCount() < 1)
        return 0;
    std::uint32_t mask = 0;
    // Animations from index 32 on get no bit; shifting a 32-bit value that far would be undefined.
    const std::size_t anims = std::min<std::size_t>(tables.animations.size(), kMaxMaskedAnimations);
    const std::size_t lastKey = object.keys.size() - 1;
    for (std::size_t i = 0; i < anims; ++i) {
        const MadAnimation &a = tables.animations[i];
        // Stops before the end pad but includes key 0, so the leading pad counts if its time falls
        // in a range.
        for (std::size_t k = 0; k < lastKey; ++k) {
            const float t = object.keys[k].time;
            if (a.startTime <= t && t <= a.endTime) {
                mask |= std::uint32_t{1} << i;
                break;
            }
        }
    }
    return mask;
}

// Rewrites the first and last elements as copies of their neighbours, with times just outside the
// real keys. Times 0, 0, 2.5, 0 become -1, 0, 2.5, 3.5. Whatever the two elements held before is
// lost, so real keys must lie between them.
void CalcDuplicates(Animations &tables, std::int32_t madIndex)
{
    SetErrorContext(kModule, "CalcDuplicates", std::to_string(madIndex));
    // Called for its range check; the list itself is fetched below because it has to be writable.
    objectAt(tables, madIndex);
    std::vector<Keyframe> &keys = tables.madObjects[static_cast<std::size_t>(madIndex)].keys;
    if (keys.size() < 2)
        throw Error("MAD object " + std::to_string(madIndex) + " has no room for its pad keys");
    const std::size_t last = keys.size() - 1;
    keys[0] = keys[1];
    keys[0].time = -1.0f;
    keys[last] = keys[last - 1];
    keys[last].time = keys[last - 1].time + 1.0f;
}

// Lays out and writes the whole file in memory, in the order header, animation records, object
// records, tracks, string block. An empty result means there was nothing to save. The ship is not
// const because CalcDuplicates refreshes the pads in its own tables. Sizes that do not fit 32 bits
// throw before the first byte is written.
std::vector<std::uint8_t> BuildMad(Ship &ship, Services &services, const std::string &file)
{
    SetErrorContext(kModule, "ExportMad", file);
    Animations &tables = ship.animation;
    Log &log = services.log;

    // The names of the linked model objects, and how many keys their MAD objects hold.
    std::vector<const std::string *> linkedNames;
    // An entry shared by two model objects is added twice, which does not matter because the total
    // is just compared with zero.
    std::uint64_t keyTotal = 0;
    for (const PeoObject &object : ship.model.objects) {
        if (object.animIndex < 0 || object.animIndex >= tables.nMadObjects())
            continue;
        linkedNames.push_back(&object.name);
        keyTotal += static_cast<std::uint64_t>(
            tables.madObjects[static_cast<std::size_t>(object.animIndex)].keyCount());
    }
    // Indices into madObjects, since the file numbers its objects without the slots left out here.
    // Objects with fewer than two keys are skipped because CalcDuplicates would throw on them.
    // Live objects without a model object are kept.
    std::vector<std::int32_t> written;
    for (std::int32_t j = 0; j < tables.nMadObjects(); ++j) {
        const MadObject &object = tables.madObjects[static_cast<std::size_t>(j)];
        if (!object.dropped() && object.keyCount() >= 2)
            written.push_back(j);
    }
    if (linkedNames.empty() || keyTotal == 0 || written.empty())
        return {};

    // Animation names go in first, then the names of the linked model objects. A repeated name
    // takes up bytes again, but the records point to its first entry.
    StringBlock block;
    for (const MadAnimation &animation : tables.animations)
        block.add(animation.name);
    for (const std::string *name : linkedNames)
        block.add(*name);
    // A live object without a linked model object gets its own entry, so that its record
    // points at a name.
    std::vector<std::int32_t> objectNameOffsets;
    // Resolved now and not while the records are written, because offsetOf may still append names
    // and the block's length is fixed below. The list runs parallel to written.
    objectNameOffsets.reserve(written.size());
    for (std::int32_t j : written)
        objectNameOffsets.push_back(
            block.offsetOf(tables.madObjects[static_cast<std::size_t>(j)].name));

    const std::uint64_t a = tables.animations.size();
    const std::uint64_t o = written.size();
    std::uint64_t trackBytes = 0;
    for (std::int32_t j : written)
        trackBytes +=
            static_cast<std::uint64_t>(kMadBytesPerKey)
            * static_cast<std::uint64_t>(tables.madObjects[static_cast<std::size_t>(j)].keyCount());
    // Each section starts where the one before it ends, so these sums must match the bytes written
    // below exactly. An extra field in a record means changing its size constant as well.
    const std::int32_t objectsOffset =
        checkedI32(kMadHeaderSize + kMadAnimationRecordSize * a, "animation records");
    const std::int32_t tracksOffset = checkedI32(
        static_cast<std::uint64_t>(objectsOffset) + kMadObjectRecordSize * o, "object records");
    const std::int32_t blockOffset =
        checkedI32(static_cast<std::uint64_t>(tracksOffset) + trackBytes, "keyframes");
    const std::int32_t blockLength = checkedI32(block.bytes().size(), "string block");
    // Checks the file's total size, the largest position there is, so the plain casts of track
    // offsets further down cannot overflow.
    checkedI32(static_cast<std::uint64_t>(blockOffset) + block.bytes().size(), "file size");

    // The latest end time of the animations, not the sum of their lengths; 0 when none ends later
    // than that.
    float totalLength = 0;
    for (const MadAnimation &animation : tables.animations)
        if (animation.endTime > totalLength)
            totalLength = animation.endTime;

    log.LogLine("Saving MAD anim: " + file);
    log.LogLine("Length of string block: " + std::to_string(blockLength));
    log.LogLine("String block offset is: " + std::to_string(blockOffset));
    log.LogLine("Animation length: " + FloatText(totalLength));
    log.LogLine("Objects: " + std::to_string(o));
    log.LogLine("Animations: " + std::to_string(a));
    log.LogLine("ObjPath offset: " + std::to_string(objectsOffset));

    BinaryWriter out;
    // The fields from here to the animation count must stay in the order in which readMad takes
    // them from the header.
    out.fixedString("Quarvex", 8);
    out.f32(kMadVersion);
    out.i32(blockLength);
    out.i32(blockOffset);
    out.f32(totalLength);
    out.f32(kMadFrameRate);
    out.i32(static_cast<std::int32_t>(o));
    out.i32(objectsOffset);
    out.i32(static_cast<std::int32_t>(a));

    for (const MadAnimation &animation : tables.animations) {
        log.LogLine("Saving animation: " + animation.name);
        // The name was added above, so this lookup does not lengthen the block after its size has
        // gone into the header.
        out.i32(block.offsetOf(animation.name));
        out.f32(animation.startTime);
        out.f32(animation.endTime);
        out.i32(animation.loop);
    }

    // The value logged is the offset of the first track, just past the object records.
    log.LogLine("What the hell is this: " + std::to_string(tracksOffset));
    static const char *const kTrackCaptions[kTracks] = {
        "  Times array is at: ", "  TCB array is at: ", "  X array is at: ", "  Y array is at: ",
        "  Z array is at: ",     "  H array is at: ",   "  P array is at: ", "  B array is at: "};
    // Bytes per key that come before each track: 4 for the time, 12 for the three TCB values, then
    // 4 for each later track. With n = 3 and tracks starting at 1000, TCB is at 1012, X at 1048
    // and B at 1108, and B ends at 1120.
    static const int kTrackStart[kTracks] = {0, 4, 16, 20, 24, 28, 32, 36};
    std::int64_t track = tracksOffset;
    for (std::size_t w = 0; w < written.size(); ++w) {
        const std::int32_t j = written[w];
        const MadObject &object = tables.madObjects[static_cast<std::size_t>(j)];
        const std::int64_t n = object.keyCount();
        // Positions in the log count from 1, hence the + 1, while the offsets stored in the file
        // count from 0.
        log.LogLine("Saving object " + std::to_string(j) + ": " + object.name + " @ "
                    + std::to_string(out.size() + 1));
        out.i32(objectNameOffsets[w]);
        out.i32(0);
        // Computed afresh from the present keys; the animBits stored at the last read is not used.
        out.u32(CalcAnimBits(tables, j));
        out.i32(static_cast<std::int32_t>(n));
        log.LogLine("  " + std::to_string(n) + " keyframes");
        log.LogLine("  Length: " + std::to_string(kMadBytesPerKey * n));
        for (int t = 0; t < kTracks; ++t) {
            const std::int64_t offset = track + kTrackStart[t] * n;
            log.LogLine(kTrackCaptions[t] + std::to_string(offset));
            out.i32(static_cast<std::int32_t>(offset));
        }
        track += kMadBytesPerKey * n;
    }

    // Affects the H track alone. readObject has no matching step, so a file saved with this switch
    // on reads back with rotX reversed.
    const bool invertX = services.switches.chkSaveKeyframesXrotInvert;
    for (std::int32_t j : written) {
        // The pads are refreshed just before the object's tracks go out. The key count stays the
        // same, so the offsets already written remain right.
        CalcDuplicates(tables, j);
        // CalcDuplicates has put its own name in the error context, so this one is set again for
        // the rest of the loop.
        SetErrorContext(kModule, "ExportMad", file);
        const MadObject &object = tables.madObjects[static_cast<std::size_t>(j)];
        log.LogLine("Object " + std::to_string(j) + ": " + object.name
                    + " arrays at: " + std::to_string(out.size() + 1));
        const std::vector<Keyframe> &keys = object.keys;
        for (const Keyframe &k : keys)
            out.f32(k.time);
        for (const Keyframe &k : keys) {
            out.f32(k.tension);
            out.f32(k.continuity);
            out.f32(k.bias);
        }
        // From here the axis changes of readObject are undone: the position (1, 2, 3) is written
        // as X = -3, Y = 1, Z = 2.
        for (const Keyframe &k : keys)
            out.f32(-k.posZ);
        for (const Keyframe &k : keys)
            out.f32(k.posX);
        for (const Keyframe &k : keys)
            out.f32(k.posY);
        for (const Keyframe &k : keys)
            out.f32(invertX ? -k.rotX : k.rotX);
        for (const Keyframe &k : keys)
            out.f32(-k.rotY);
        for (const Keyframe &k : keys)
            out.f32(-k.rotZ);
    }

    log.LogLine("Saving strings at " + std::to_string(out.size() + 1));
    // Has to come last, directly after the tracks, because blockOffset was worked out as their
    // end.
    out.raw(block.bytes());
    return out.take();
}

MadWriteResult ExportMad(Ship &ship, Services &services, const std::string &file)
{
    std::vector<std::uint8_t> bytes;
    const bool ok = Guarded(services, kModule, "ExportMad", file, [&] {
        // The file is complete in memory before the disk is touched, so an error while building
        // leaves an existing file alone. The pads refreshed in the ship stay refreshed even if the
        // write then fails.
        bytes = BuildMad(ship, services, file);
        if (bytes.empty()) {
            services.log.LogLine("No MAD file written: no model object is linked to an animated "
                                 "object with keyframes. "
                                 + file + " is unchanged.");
            // Leaves the guarded block normally, so ok is true and the empty bytes alone tell
            // NothingToWrite from Written below.
            return;
        }
        WriteFileAtomically(PathFromText(file), bytes);
    });
    if (!ok)
        return MadWriteResult::Failed;
    return bytes.empty() ? MadWriteResult::NothingToWrite : MadWriteResult::Written;
}

} // namespace hf
