/*
 * Copies the hierarchy and matrices of the loaded ship into another PEO file by editing its bytes
 * in memory and writing the result once at the end. The model's keys are brought up to date first;
 * then the file's records are paired with objects by name, mother links and matrices are taken
 * over, and the daughter and sister links are derived from the mothers. Every check that can
 * reject the file comes before the write, so a skipped file keeps its bytes. Indices inside the
 * code count from 0, keys from 1, and kNoRecord stands for no partner in either direction.
 */
#include "model/MatrixPatch.h"

#include "base/BinaryReader.h"
#include "base/Error.h"
#include "base/Paths.h"
#include "base/Services.h"
#include "model/Hierarchy.h"
#include "preview/Math3D.h"
#include "ship/Ship.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace hf {

namespace {

constexpr std::size_t kHeaderSize = 68;
constexpr std::int32_t kBaseVersion = 1026;
constexpr std::int32_t kExpansionVersion = 1280;
constexpr int kNoRecord = -1;

// Where one record's links start (mother, daughter, sister, then the 16 matrix floats).
std::size_t linkOffset(bool expansion)
{
    // Both sizes end with the same 76 bytes: three links of 4 bytes and 16 floats. 36 + 76 = 112
    // and 40 + 76 = 116, so the matrix is the last thing in a record.
    return expansion ? 40 : 36;
}

std::size_t recordSize(bool expansion)
{
    return expansion ? 116 : 112;
}

// Byte position of a record's mother link, for example 68 + 2 * 112 + 36 = 328 for record 2 of the
// shorter format and 68 + 2 * 116 + 40 = 340 for the longer one.
std::size_t linkAt(std::size_t record, bool expansion)
{
    return kHeaderSize + record * recordSize(expansion) + linkOffset(expansion);
}

// Returns one name per record, in record order, so an index into the result is a record number.
// Throws when the records or a name offset do not fit the file.
std::vector<std::string> recordNames(BinaryReader &reader, std::int32_t count, bool expansion)
{
    std::vector<std::string> names;
    reader.seek(kHeaderSize);
    // Checks the whole record block at once. The later reads and writes through linkAt have no
    // bounds check of their own and rely on this one.
    reader.require(static_cast<std::size_t>(count), recordSize(expansion), "the object records");
    for (std::int32_t i = 0; i < count; ++i) {
        const std::size_t record =
            kHeaderSize + static_cast<std::size_t>(i) * recordSize(expansion);
        // Needed on each pass, because reading the previous name left the reader in another part
        // of the file.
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

// Writes the low byte first, whatever the byte order of the machine: 1026 becomes 2, 4, 0, 0. The
// caller must make sure that four bytes exist at the position.
void putU32(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::int32_t getI32(const std::vector<std::uint8_t> &bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t{bytes[at + i]} << (8 * i);
    return static_cast<std::int32_t>(value);
}

// The 0-based record a link names, or kNoRecord for none and for a link that names no record
// of this file exactly.
int recordOfLink(std::int32_t link, bool expansion, std::size_t count)
{
    // The key is a fraction when the link points between two record starts. With three records,
    // key 3 gives record 2, while 2.5 and 4 give kNoRecord. The range is tested before the cast to
    // int.
    const double key = ConvertOffsetToKey(link, expansion);
    if (key < 1 || key > static_cast<double>(count) || key != std::floor(key))
        return kNoRecord;
    return static_cast<int>(key) - 1;
}

// A record whose chain of mothers comes back to it, or kNoRecord. Each record is walked once.
int recordInALoop(const std::vector<int> &mother)
{
    // kOnPath marks the records of the current walk, kDone those of earlier walks that ended
    // without a loop. Meeting kOnPath means the walk has closed on itself; meeting kDone means it
    // joined a chain already known to end. With mothers {1, 2, 1} the walk 0, 1, 2 comes back to
    // 1, and 1 is returned.
    enum : char { kUnseen, kOnPath, kDone };
    std::vector<char> state(mother.size(), kUnseen);
    std::vector<int> path;
    for (std::size_t start = 0; start < mother.size(); ++start) {
        int at = static_cast<int>(start);
        while (at != kNoRecord && state[static_cast<std::size_t>(at)] == kUnseen) {
            state[static_cast<std::size_t>(at)] = kOnPath;
            path.push_back(at);
            at = mother[static_cast<std::size_t>(at)];
        }
        if (at != kNoRecord && state[static_cast<std::size_t>(at)] == kOnPath)
            return at;
        for (int done : path)
            state[static_cast<std::size_t>(done)] = kDone;
        path.clear();
    }
    return kNoRecord;
}

// The rank of every object in the tree's pre-order (mothers before daughters, siblings in
// order); objects without a node rank last.
std::vector<int> treeRanks(const Ship &ship)
{
    std::vector<int> rank(ship.model.objects.size(), std::numeric_limits<int>::max());
    const ObjectTree &tree = ship.objectTree;
    const auto root = tree.Root();
    if (!root)
        return rank;
    int next = 0;
    std::vector<int> pending{*root};
    while (!pending.empty()) {
        const int node = pending.back();
        pending.pop_back();
        if (node >= 0 && static_cast<std::size_t>(node) < rank.size())
            rank[static_cast<std::size_t>(node)] = next++;
        const std::vector<int> &children = tree.Children(node);
        // The stack hands out its last entry first, so the children go on in reverse to be ranked
        // in their own order. A root 0 with children 3 and 1 gives object 0 rank 0, object 3 rank
        // 1 and object 1 rank 2.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return rank;
}

} // namespace

MatrixPatchResult applyMatrixToFile(Ship &ship, Services &services, const std::string &file)
{
    MatrixPatchResult result;
    // Returns nothing, so "return skip(...)" leaves the guarded lambda with patched still false
    // and the reason set.
    const auto skip = [&](const std::string &reason) {
        services.log.LogLine("Skipped " + file + ": " + reason + ".");
        result.reason = reason;
    };
    const bool ran = Guarded(services, "modPeo", "applyMatrixToFile", file, [&] {
        // Must come before the mother keys and record numbers of the model are read below, since
        // those have to match the current object tree.
        if (!HierarchyRecalc(ship, services)) {
            result.reason = "the object tree could not be turned into links";
            return;
        }
        SetErrorContext("modPeo", "applyMatrixToFile", file);
        services.log.WriteLog("Applying matrix to: " + file, 1);
        const auto path = ResolveExisting({}, file);
        std::error_code ec;
        if (!path || !fs::is_regular_file(*path, ec))
            return skip("no such file");
        std::vector<std::uint8_t> bytes = ReadFileBytes(*path);
        BinaryReader reader(bytes);
        // The version at byte 8 and the count at byte 40 both lie in the header, so its full
        // length is checked before either is read.
        if (bytes.size() < kHeaderSize)
            return skip("not a PEO file");
        reader.seek(8);
        const std::int32_t version = reader.i32();
        if (version != kBaseVersion && version != kExpansionVersion)
            return skip("not a PEO file of version 1026 or 1280");
        const bool expansion = version == kExpansionVersion;
        reader.seek(40);
        const std::int32_t count = reader.i32();
        if (count < 0)
            return skip("its object count is negative");
        const std::vector<std::string> names = recordNames(reader, count, expansion);
        const std::size_t records = names.size();

        // Each object of the model takes the first record of its name still free.
        const std::vector<PeoObject> &objects = ship.model.objects;
        // recordOf and objectOf are inverses and are always set together. With objects A, A and
        // records A, B, A, object 0 takes record 0, object 1 takes record 2, and record 1 stays
        // without a partner.
        std::vector<int> recordOf(objects.size(), kNoRecord);
        std::vector<int> objectOf(records, kNoRecord);
        for (std::size_t j = 0; j < objects.size(); ++j) {
            if (objects[j].deleted())
                continue;
            for (std::size_t i = 0; i < records; ++i) {
                if (objectOf[i] == kNoRecord && names[i] == objects[j].name) {
                    objectOf[i] = static_cast<int>(j);
                    recordOf[j] = static_cast<int>(i);
                    break;
                }
            }
        }
        // Also true for a file with no records, which is therefore skipped here.
        if (std::all_of(objectOf.begin(), objectOf.end(), [](int j) { return j == kNoRecord; }))
            return skip("none of its objects is named like an object of this ship");
        // Record numbers of the model, to find each object's mother by its key.
        const std::vector<std::int32_t> modelRecord = RecordNumbers(ship.model);
        const auto objectOfKey = [&](std::int32_t key) {
            const auto found = std::find(modelRecord.begin(), modelRecord.end(), key);
            return key > 0 && found != modelRecord.end()
                       ? static_cast<int>(found - modelRecord.begin())
                       : kNoRecord;
        };

        // Mother of every record after the patch; a link the file held that names no record
        // of it stays as it is but makes the record nobody's daughter.
        std::vector<int> mother(records, kNoRecord);
        std::vector<std::int32_t> motherLink(records);
        for (std::size_t i = 0; i < records; ++i) {
            // Starts from the file's own link, which survives for a record without a partner and
            // for one whose object's mother has no record in this file.
            motherLink[i] = getI32(bytes, linkAt(i, expansion));
            services.log.WriteLog("-> Checking object " + names[i], 2);
            const int j = objectOf[i];
            if (j != kNoRecord) {
                services.log.WriteLog("  -> Applying matrix", 2);
                const std::int32_t motherKey = objects[static_cast<std::size_t>(j)].motherKey;
                if (motherKey == 0) {
                    motherLink[i] = 0;
                } else if (const int m = objectOfKey(motherKey);
                           m != kNoRecord && recordOf[static_cast<std::size_t>(m)] != kNoRecord) {
                    // The mother's key in the model may differ from her key in this file, so the
                    // link is built from her record here. The + 1 turns the index into a key:
                    // record 4 has key 5.
                    motherLink[i] =
                        ConvertKey(recordOf[static_cast<std::size_t>(m)] + 1, expansion);
                }
                // The file holds the matrix transposed relative to the model. It starts 12 bytes
                // after the mother link, behind the three links.
                const Matrix fileMatrix =
                    TransposeMatrix(objects[static_cast<std::size_t>(j)].matrix);
                std::size_t at = linkAt(i, expansion) + 12;
                for (float element : fileMatrix) {
                    putU32(bytes, at, std::bit_cast<std::uint32_t>(element));
                    at += 4;
                }
            }
            mother[i] = recordOfLink(motherLink[i], expansion, records);
        }

        // A link kept from the file can close a loop with one taken from the model (the file
        // held A under B, the model holds B under A and A's mother is not in the file); such a
        // file would not open again.
        if (const int looped = recordInALoop(mother); looped != kNoRecord)
            return skip("its hierarchy would become a loop under "
                        + names[static_cast<std::size_t>(looped)]);

        // Daughters and sisters from the mothers.
        const std::vector<int> rank = treeRanks(ship);
        const auto rankOf = [&](int record) {
            const int j = objectOf[static_cast<std::size_t>(record)];
            return j == kNoRecord ? std::numeric_limits<int>::max()
                                  : rank[static_cast<std::size_t>(j)];
        };
        std::vector<std::vector<int>> children(records);
        // Filled in record order, which the stable sort below keeps among children of equal rank,
        // namely those without a partner.
        for (std::size_t i = 0; i < records; ++i)
            if (mother[i] != kNoRecord)
                children[static_cast<std::size_t>(mother[i])].push_back(static_cast<int>(i));
        std::vector<std::int32_t> daughterLink(records, 0), sisterLink(records, 0);
        for (std::size_t i = 0; i < records; ++i) {
            std::vector<int> &c = children[i];
            std::stable_sort(c.begin(), c.end(),
                             [&](int a, int b) { return rankOf(a) < rankOf(b); });
            // Sorted children 4, 1, 6 of record 0 give record 0 the daughter key 5, record 4 the
            // sister key 2 and record 1 the sister key 7. Record 6 keeps 0, which ends the chain.
            if (!c.empty())
                daughterLink[i] = ConvertKey(c.front() + 1, expansion);
            for (std::size_t k = 0; k + 1 < c.size(); ++k)
                sisterLink[static_cast<std::size_t>(c[k])] = ConvertKey(c[k + 1] + 1, expansion);
        }
        // Covers records without a partner too, because their daughter or sister may have changed
        // even though their mother link did not.
        for (std::size_t i = 0; i < records; ++i) {
            const std::size_t at = linkAt(i, expansion);
            putU32(bytes, at, static_cast<std::uint32_t>(motherLink[i]));
            putU32(bytes, at + 4, static_cast<std::uint32_t>(daughterLink[i]));
            putU32(bytes, at + 8, static_cast<std::uint32_t>(sisterLink[i]));
        }
        WriteFileAtomically(*path, bytes);
        result.patched = true;
    });
    // Reached when an error ended the lambda early. A skip counts as a normal run and keeps its
    // own reason.
    if (!ran)
        result.reason = "it could not be read (see the error window)";
    return result;
}

} // namespace hf
