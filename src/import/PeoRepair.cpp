/*
 * Measures a PEO file's material count from its layout, lists its object records and writes
 * corrected counts back into the header. ReadPeoRepairInfo gathers the header values and the
 * implied count, and RepairMaterialCounts runs that same reading on the file's current bytes to
 * decide what to write. ReadPeoRepairObject needs no earlier call, only the bytes and a record
 * index. No state is kept between calls. Offsets are 0-based in the code, while the record lines
 * and the record error show 1-based positions.
 */
#include "import/PeoRepair.h"

#include "base/BinaryReader.h"
#include "base/Error.h"
#include "base/NumberRules.h"
#include "model/PeoReader.h"

#include <algorithm>
#include <cstring>

namespace hf {

namespace {

// Three 4-byte floats and four more bytes that normalsAt skips.
constexpr std::int64_t kNormalSize = 16;

std::string str(std::int64_t v)
{
    return std::to_string(v);
}

// Any version other than 1280 is measured with the 1026 record size, so an unknown version is read
// as the base format.
std::int32_t recordSizeOf(std::int32_t version)
{
    return version == kPeoVersion1280 ? kPeoRecordSize1280 : kPeoRecordSize1026;
}

// GetObject: one record at a 0-based offset; a base-format record has no vertex-normal list.
PeoFileObject recordAt(std::span<const std::uint8_t> bytes, std::int64_t offset,
                       std::int32_t version)
{
    if (offset < 0 || offset + recordSizeOf(version) > static_cast<std::int64_t>(bytes.size()))
        throw Error("The object record at position " + str(offset + 1) + " lies outside the file");
    BinaryReader reader(bytes);
    reader.seek(static_cast<std::size_t>(offset));
    return ReadObjectRecord(reader, version == kPeoVersion1280);
}

std::vector<Vec3> normalsAt(std::span<const std::uint8_t> bytes, std::int64_t offset,
                            std::int32_t count, const char *what)
{
    // The end is worked out in 64 bits, so a large count or offset cannot wrap round and pass the
    // check. The count must not be negative, since it sizes the vector below.
    if (offset < 0 || offset + kNormalSize * count > static_cast<std::int64_t>(bytes.size()))
        throw Error(std::string("The ") + what + " (offset " + str(offset) + ", " + str(count)
                    + " records) lies outside the file");
    BinaryReader reader(bytes);
    reader.seek(static_cast<std::size_t>(offset));
    std::vector<Vec3> normals(static_cast<std::size_t>(count));
    for (Vec3 &v : normals) {
        v.x = reader.f32();
        v.y = reader.f32();
        v.z = reader.f32();
        reader.skip(4);
    }
    return normals;
}

// Stores the value low byte first. The caller must make sure that four bytes exist at that place.
void put32(std::vector<std::uint8_t> &bytes, std::size_t at, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

} // namespace

PeoRepairInfo ReadPeoRepairInfo(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < static_cast<std::size_t>(kPeoHeaderSize))
        throw Error("The file is too short for a PEO header: " + str(bytes.size()) + " of "
                    + str(kPeoHeaderSize) + " bytes");
    BinaryReader reader(bytes);
    reader.seek(8);
    PeoRepairInfo info;
    info.version = reader.i32();
    reader.seek(24);
    // The five reads run on from byte 24 to byte 43, so their order is the header's layout.
    info.publicCount = reader.i32();
    info.localCount = reader.i32();
    info.publicListOffset = reader.i32();
    info.localListOffset = reader.i32();
    info.objectCount = reader.i32();
    info.headerMaterials = std::int64_t{info.publicCount} + info.localCount;
    info.firstRecordPosition = kPeoHeaderSize + 1;

    const std::int32_t recordSize = recordSizeOf(info.version);
    if (kPeoHeaderSize + recordSize > static_cast<std::int64_t>(bytes.size())) {
        info.failure = "The file ends before its first object record";
        return info;
    }
    const PeoFileObject first = recordAt(bytes, kPeoHeaderSize, info.version);
    // Measured from the list the reader uses, so a local-list file is measured from its own.
    const std::int32_t listOffset =
        info.publicCount > 0 ? info.publicListOffset : info.localListOffset;
    // Worked out in double, which keeps a fraction and cannot overflow. With the list at 1000, a
    // polygon list at 1160 gives 160 / 32 = 5, and one at 1144 gives 4.5.
    info.impliedMaterials = (static_cast<double>(first.polygonOffset) - listOffset) / 32.0;
    info.countsDiffer = static_cast<double>(info.headerMaterials) != *info.impliedMaterials;

    const std::int64_t room =
        (static_cast<std::int64_t>(bytes.size()) - kPeoHeaderSize) / recordSize;
    // A negative object count becomes 0 and a huge one is cut to the whole records that fit, so a
    // damaged header cannot make the list reserve more than the file could hold.
    const std::int64_t shown = std::min<std::int64_t>(std::max(info.objectCount, 0), room);
    info.objectLines.reserve(static_cast<std::size_t>(shown));
    for (std::int64_t i = 1; i <= shown; ++i)
        info.objectLines.push_back(str(i) + " @ "
                                   + str(info.firstRecordPosition + (i - 1) * recordSize));
    // The implied count is already set here, so this failure does not stop RepairMaterialCounts.
    if (shown < info.objectCount)
        info.failure = "The header names " + str(info.objectCount) + " objects, but the file holds "
                       + "room for " + str(room) + " object records only";
    return info;
}

std::string ImpliedMaterialsText(double count)
{
    return DoubleText(count);
}

PeoRepairObject ReadPeoRepairObject(std::span<const std::uint8_t> bytes, int index)
{
    if (bytes.size() < static_cast<std::size_t>(kPeoHeaderSize))
        throw Error("The file is too short for a PEO header");
    BinaryReader header(bytes);
    header.seek(8);
    const std::int32_t version = header.i32();
    PeoRepairObject shown;
    // Read outside the try block, so a record beyond the file throws to the caller. Later errors
    // only set failure and keep the record.
    shown.record =
        recordAt(bytes, kPeoHeaderSize + std::int64_t{index} * recordSizeOf(version), version);
    const PeoFileObject &r = shown.record;
    try {
        if (r.nameOffset < 0 || static_cast<std::size_t>(r.nameOffset) >= bytes.size())
            throw Error("The object's name (offset " + str(r.nameOffset)
                        + ") lies outside the file");
        // The repair tool shows a name that is too long cut at the longest a name may be.
        shown.record.name = ScanPeoName(bytes.subspan(static_cast<std::size_t>(r.nameOffset)))
                                .substr(0, kPeoMaxNameLength);

        const std::int32_t nv = r.nVertexNormals;
        if (nv < 1)
            return shown;
        if (r.nFaceNormals < 0)
            throw Error("The object's face-normal count is negative (" + str(r.nFaceNormals) + ")");
        const std::int64_t start =
            version == kPeoVersion1280 ? r.vertexNormalOffset : r.normalOffset;
        // With 10 face normals and 4 vertex normals, a base file's first column shows list records
        // 0 to 3 and the second shows records 10 to 13, starting 160 bytes in. Both parts are read
        // before any row is made, so a failure leaves no rows.
        const std::vector<Vec3> first = normalsAt(bytes, start, nv, "normal table");
        const std::vector<Vec3> second =
            normalsAt(bytes, std::int64_t{r.normalOffset} + kNormalSize * r.nFaceNormals, nv,
                      "vertex-normal part of the normal list");
        shown.normals.resize(static_cast<std::size_t>(nv));
        for (std::size_t i = 0; i < shown.normals.size(); ++i)
            shown.normals[i] = {first[i], second[i]};
    } catch (const Error &e) {
        shown.failure = e.what();
    }
    return shown;
}

bool RepairMaterialCounts(const fs::path &path)
{
    std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    const PeoRepairInfo info = ReadPeoRepairInfo(bytes);
    if (!info.impliedMaterials)
        throw Error(info.failure.value_or("The material count cannot be measured"));
    // Returning here leaves the file unwritten.
    if (!info.countsDiffer)
        return false;
    const std::int32_t count = ToInt32(*info.impliedMaterials);
    if (count < 0)
        throw Error("The first object's polygon list starts before the material list: the "
                    "file's layout gives no material count to write");
    // The same test as in ReadPeoRepairInfo, so the count goes to the list it was measured from.
    // With 3 public, 2 local and an implied 6, the header becomes 6 and 0.
    const bool publicList = info.publicCount > 0;
    put32(bytes, 24, publicList ? count : 0);
    put32(bytes, 28, publicList ? 0 : count);
    WriteFileAtomically(path, bytes);
    return true;
}

} // namespace hf
