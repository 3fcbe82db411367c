#include "model/MatrixPatch.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Error.h"
#include "base/Paths.h"
#include "base/Services.h"
#include "model/Hierarchy.h"
#include "preview/Math3D.h"
#include "ship/Ship.h"

#include <bit>
#include <vector>

namespace hf {

namespace {

constexpr std::size_t kHeaderSize = 68;
constexpr std::int32_t kBaseVersion = 1026;
constexpr std::int32_t kExpansionVersion = 1280;

// Where one record's links start (mother, daughter, sister, then the 16 matrix floats).
std::size_t linkOffset(bool expansion)
{
    return expansion ? 40 : 36;
}

std::size_t recordSize(bool expansion)
{
    return expansion ? 116 : 112;
}

// The objects a save would write, in the order it writes them.
std::vector<const PeoObject *> writtenObjects(const ShipModel &model)
{
    std::vector<const PeoObject *> written;
    for (const PeoObject &object : model.objects)
        if (!object.deleted())
            written.push_back(&object);
    return written;
}

std::vector<std::string> recordNames(BinaryReader &reader, std::int32_t count, bool expansion)
{
    std::vector<std::string> names;
    reader.seek(kHeaderSize);
    reader.require(static_cast<std::size_t>(count), recordSize(expansion), "the object records");
    for (std::int32_t i = 0; i < count; ++i) {
        const std::size_t record =
            kHeaderSize + static_cast<std::size_t>(i) * recordSize(expansion);
        reader.seek(record);
        const std::int32_t nameOffset = reader.i32();
        if (nameOffset < 0 || static_cast<std::size_t>(nameOffset) >= reader.size())
            throw Error("The name of object record " + std::to_string(i)
                        + " lies outside the file");
        reader.seek(static_cast<std::size_t>(nameOffset));
        names.push_back(reader.zeroTerminated());
    }
    return names;
}

void putU32(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

bool applyMatrixToFile(Ship &ship, Services &services, const std::string &file)
{
    bool patched = false;
    Guarded(services, "modPeo", "applyMatrixToFile", file, [&] {
        if (!HierarchyRecalc(ship, services))
            return;
        services.log.WriteLog("Applying matrix to: " + file, 1);
        const auto path = ResolveExisting({}, file);
        std::error_code ec;
        if (!path || !fs::is_regular_file(*path, ec)) {
            services.log.LogLine("Skipped " + file + ": no such file.");
            return;
        }
        std::vector<std::uint8_t> bytes = ReadFileBytes(*path);
        BinaryReader reader(bytes);
        if (bytes.size() < kHeaderSize) {
            services.log.LogLine("Skipped " + file + ": not a PEO file.");
            return;
        }
        reader.seek(8);
        const std::int32_t version = reader.i32();
        if (version != kBaseVersion && version != kExpansionVersion) {
            services.log.LogLine("Skipped " + file + ": not a PEO file of version 1026 or 1280.");
            return;
        }
        const bool expansion = version == kExpansionVersion;
        reader.seek(40);
        const std::int32_t count = reader.i32();
        const auto objects = writtenObjects(ship.model);
        if (count < 0 || static_cast<std::size_t>(count) != objects.size()) {
            services.log.LogLine("Skipped " + file + ": it holds " + std::to_string(count)
                                 + " objects, the model " + std::to_string(objects.size()) + ".");
            return;
        }
        const auto names = recordNames(reader, count, expansion);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            services.log.WriteLog("-> Checking object " + names[i], 2);
            if (names[i] != objects[i]->name) {
                services.log.LogLine("Skipped " + file + ": its object " + std::to_string(i)
                                     + " is " + names[i] + ", not " + objects[i]->name + ".");
                return;
            }
        }
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const PeoObject &object = *objects[i];
            std::size_t at = kHeaderSize + i * recordSize(expansion) + linkOffset(expansion);
            services.log.WriteLog("  -> Applying matrix", 2);
            for (std::int32_t key : {object.motherKey, object.daughterKey, object.sisterKey}) {
                putU32(bytes, at, static_cast<std::uint32_t>(ConvertKey(key, expansion)));
                at += 4;
            }
            const Matrix fileMatrix = TransposeMatrix(object.matrix);
            for (float element : fileMatrix) {
                putU32(bytes, at, std::bit_cast<std::uint32_t>(element));
                at += 4;
            }
        }
        WriteFileAtomically(*path, bytes);
        patched = true;
    });
    return patched;
}

} // namespace hf
