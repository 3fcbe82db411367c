#pragma once

#include "base/Paths.h"

#include <cstdint>
#include <span>
#include <string>

namespace hf {

struct Ship;
struct Services;
struct PeoFileObject;
class BinaryReader;
class TexturePort;

// Progress bars the PEO reader drives: the objects of the file and the entries of one list.
inline constexpr int kProgressLoad = 0; // prgLoadTextures
inline constexpr int kProgressList = 1; // prgStatus2

// How many bytes of lists one read of a PEO file may turn into tables: lists may overlap, so
// thousands of records could each name the same megabyte. Real ships read each list once or a
// few times. A list that cannot lie in the file costs nothing: its reader refuses it.
class PeoListBudget {
public:
    static constexpr std::int64_t kTimesFileSize = 8;
    static constexpr std::int64_t kExtra = 32 << 20;

    explicit PeoListBudget(std::size_t fileSize)
        : fileSize_(static_cast<std::int64_t>(fileSize))
        , left_(kTimesFileSize * fileSize_ + kExtra)
    {}
    // Takes a list's bytes from the budget; false when they exceed what is left.
    bool take(std::int64_t count, std::int64_t recordSize)
    {
        if (count <= 0 || count > fileSize_ / recordSize)
            return true;
        return takeBytes(count * recordSize);
    }
    bool takeBytes(std::int64_t bytes)
    {
        if (bytes > left_)
            return false;
        left_ -= bytes;
        return true;
    }
    // Throws the refusal of a list past the budget: "The vertex list of object 3 is not
    // read: ...".
    [[noreturn]] void fail(const std::string &list, const std::string &object) const;

private:
    std::int64_t fileSize_;
    std::int64_t left_;
};

// Reads the PEO file at path into ship.model, which the caller has emptied. Textures are
// looked for in the file's own folder. Failures are shown through the error window and the
// result is false: a failed read is not a load, and the tables then hold what was read up to
// the failure. A list that cannot be read (the materials among them) is reported and noted in
// the model's damaged lists, but does not fail the read.
bool importPEO(Ship &ship, Services &services, TexturePort &textures, const fs::path &path);

// The same on the file's bytes held in memory; path names the file in messages and its folder
// is the texture folder.
bool importPEO(Ship &ship, Services &services, TexturePort &textures,
               std::span<const std::uint8_t> bytes, const fs::path &path);

// The zero-ended name at the start of rest (the file's bytes from the name's offset on): at
// most kPeoMaxNameLength + 1 bytes of it, so a name that is too long shows by its length.
std::string ScanPeoName(std::span<const std::uint8_t> rest);

// One object record from the reader's position on: every field but the name, which lies
// elsewhere in the file. The vertex-normal list offset is read only from an expansion record.
// The caller has checked that the record lies inside the file.
PeoFileObject ReadObjectRecord(BinaryReader &reader, bool expansion);

// The four list readers. position is the 1-based read position of the list (file offset + 1),
// count its number of entries, objIndex the object that receives it. Each keeps the reader's
// position as it found it. Counts and offsets are checked against the file before anything is
// read; a failure is shown through the error window and the result is false.
//
// GetVertices appends to the object's vertices and widens its box; GetFaceNormals and
// GetVertNormals replace faceNormals and vertexNormals (GetVertNormals is given the position
// of the object's normal list and skips its nFaceNormals face normals first); GetFaces
// replaces polygons and reports degenerate ones.
bool GetVertices(Ship &ship, Services &services, BinaryReader &reader, std::int32_t position,
                 std::int32_t count, std::int32_t objIndex);
bool GetFaceNormals(Ship &ship, Services &services, BinaryReader &reader, std::int32_t position,
                    std::int32_t count, std::int32_t objIndex);
bool GetVertNormals(Ship &ship, Services &services, BinaryReader &reader, std::int32_t position,
                    std::int32_t count, std::int32_t objIndex);
bool GetFaces(Ship &ship, Services &services, BinaryReader &reader, std::int32_t position,
              std::int32_t count, std::int32_t objIndex);

} // namespace hf
