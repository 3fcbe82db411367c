/*
 * Builds the bytes of a PEO file in memory from a ship's model and then writes them to disk in one
 * go. SavePEO calls BuildPEO, where planPEO checks the model, rebuilds its normals and fixes the
 * offset of each section; the write functions then append header, records, materials, lists and
 * names in that order. Records name offsets of lists not yet written, so plan and writers must
 * agree on record sizes, section order and which objects share lists. Saving also changes the
 * model: its normals, the saved list offsets and, for a SHIP-file PEO, the material counts.
 */
#include "model/PeoWriter.h"

#include "base/BinaryWriter.h"
#include "base/Error.h"
#include "base/OptionSwitches.h"
#include "base/Services.h"
#include "base/TextRoutines.h"
#include "model/Normals.h"
#include "ship/Ship.h"

#include <bit>
#include <limits>
#include <string>

namespace hf {

namespace {

const std::string kCrLf = "\r\n";

// Takes 64 bits so that the 32-bit counts and the 64-bit offsets both print without narrowing.
std::string str(std::int64_t v)
{
    return std::to_string(v);
}

// Either placeholder name means "no texture": planPEO gives such an entry offset 0 and puts no
// name in the texture block, and writeMaterials logs that some faces are not textured.
bool isNoTexture(const std::string &name)
{
    return name == kNoTextureName || name == kNoTextureNameOld;
}

// A size or offset of the file: it must fit the file's 32-bit fields.
std::int32_t fileOffset(std::int64_t value, const char *what)
{
    // The value arrives in 64 bits, so a sum past 2147483647 is seen here instead of wrapping in
    // the cast below.
    if (value < 0 || value > std::numeric_limits<std::int32_t>::max())
        throw Error(std::string("Overflow: the ") + what
                    + " does not fit the PEO file's 32-bit offsets");
    return static_cast<std::int32_t>(value);
}

// One of the file's 16-bit polygon fields.
std::int16_t field16(std::int32_t value, const PeoObject &object, std::size_t polygon,
                     const char *what)
{
    // Throws instead of cutting the value: an index of 32768 would otherwise be stored as -32768
    // and point at nothing. The message names the object and polygon so the user can find it.
    if (value < -32768 || value > 32767)
        throw Error("Overflow: polygon " + str(static_cast<std::int64_t>(polygon)) + " of object "
                    + object.name + " has " + what + " " + str(value)
                    + ", outside the PEO file's 16-bit limit of -32768..32767");
    return static_cast<std::int16_t>(value);
}

// Names are stored zero-ended, so a zero byte inside one would end it early when read back. A name
// of exactly kPeoMaxNameLength bytes still passes.
void checkName(const std::string &name, const char *what)
{
    // c_str() makes the message stop at the zero byte, so it shows the part of the name before it.
    if (name.find('\0') != std::string::npos)
        throw Error(std::string("The ") + what + " name \"" + ShownName(name.c_str())
                    + "...\" holds a zero byte and cannot be written");
    // The reader refuses longer names: a file written with one could not be opened again.
    if (name.size() > kPeoMaxNameLength)
        throw Error(std::string("The ") + what + " name \"" + ShownName(name) + "\" is longer than "
                    + std::to_string(kPeoMaxNameLength) + " bytes and cannot be written");
}

bool sameFloat(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool sameVec(const Vec3 &a, const Vec3 &b)
{
    return sameFloat(a.x, b.x) && sameFloat(a.y, b.y) && sameFloat(a.z, b.z);
}

// True when both objects would write the same list bytes, so one may point at the other's.
bool sameLists(const PeoObject &a, const PeoObject &b)
{
    // Sizes and counts come first: they are cheap to compare, and the loops below index b with the
    // sizes of a.
    if (a.polygons.size() != b.polygons.size() || a.vertices.size() != b.vertices.size()
        || a.nFaceNormals != b.nFaceNormals || a.nVertexNormals != b.nVertexNormals
        || a.redoneFaceNormals.size() != b.redoneFaceNormals.size())
        return false;
    for (std::size_t i = 0; i < a.polygons.size(); ++i) {
        const PeoPolygon &p = a.polygons[i];
        const PeoPolygon &q = b.polygons[i];
        if (p.faceNormal != q.faceNormal || p.vertex0 != q.vertex0 || p.vertex1 != q.vertex1
            || p.vertex2 != q.vertex2 || p.material != q.material || p.flags != q.flags
            || p.flags2 != q.flags2 || !sameFloat(p.s0, q.s0) || !sameFloat(p.t0, q.t0)
            || !sameFloat(p.s1, q.s1) || !sameFloat(p.t1, q.t1) || !sameFloat(p.s2, q.s2)
            || !sameFloat(p.t2, q.t2))
            return false;
    }
    for (std::size_t i = 0; i < a.vertices.size(); ++i) {
        const PeoVertex &v = a.vertices[i];
        const PeoVertex &w = b.vertices[i];
        if (!sameFloat(v.x, w.x) || !sameFloat(v.y, w.y) || !sameFloat(v.z, w.z)
            || v.normal != w.normal)
            return false;
    }
    // These are the face normals writeLists puts in the file, so they are the ones that must
    // match.
    for (std::size_t i = 0; i < a.redoneFaceNormals.size(); ++i)
        if (!sameVec(a.redoneFaceNormals[i], b.redoneFaceNormals[i]))
            return false;
    // With a count of 0 no vertex normals are written, so whatever the vectors still hold must not
    // prevent sharing. The counts of a and b are already known to be equal here.
    if (a.nVertexNormals > 0) {
        if (a.vertexNormals.size() != b.vertexNormals.size())
            return false;
        for (std::size_t i = 0; i < a.vertexNormals.size(); ++i)
            if (!sameVec(a.vertexNormals[i], b.vertexNormals[i]))
                return false;
    }
    return true;
}

// Example: red 10, green 20, blue 30 is stored as 30 20 10 255 with an alpha of 255, but as 10 20
// 30 0 with an alpha of 0.
void writeColour(BinaryWriter &w, const PeoColour &c)
{
    // A colour whose fourth byte is not 0 reads back as blue, green, red: write it so.
    if (c.alpha != 0) {
        w.u8(c.blue);
        w.u8(c.green);
        w.u8(c.red);
        w.u8(c.alpha);
    } else {
        w.u8(c.red);
        w.u8(c.green);
        w.u8(c.blue);
        w.u8(0);
    }
}

} // namespace

// Adds a separate power of two for each property that is set, so the sum works as a bit mask:
// smoothing and twoSided give 2 + 8 = 10. Bit 0 is left clear.
std::uint16_t convertMatFlags(const PeoMaterial &material)
{
    SetErrorContext("modPeo", "convertMatFlags", "");
    std::uint16_t word = 0;
    if (material.smoothing)
        word += 2;
    if (material.flatShaded)
        word += 4;
    if (material.twoSided)
        word += 8;
    if (material.baseColor)
        word += 16;
    if (material.stripeColor)
        word += 32;
    if (material.selfIlluminated)
        word += 64;
    return word;
}

// n counts from 1, so n = 1 is the first stored element and n = 16 the last. A number outside that
// range yields 0 instead of reading past the matrix.
float GetMatrixElement(std::int32_t n, const Matrix &matrix)
{
    if (n < 1 || n > 16)
        return 0.0f;
    return matrix[static_cast<std::size_t>(n - 1)];
}

namespace {

// What the writer settles before the first byte: the records written, where every section
// and list starts, whose lists each object points at, and the two name blocks.
struct PeoPlan {
    bool isExpansion = false;
    std::string identifier;
    std::int32_t version = 0;
    std::int64_t recordSize = 0;
    // Deleted objects are left out, so a record's number and its table index can differ: with
    // object 1 of three deleted this holds 0 and 2, and record 2 is table object 2.
    std::vector<std::size_t> written; // table indices of the objects written, in order
    std::int64_t nWritten = 0;
    // Indexed by table index, like the objects. A source has a lower index than the object that
    // points at it and writes its own lists.
    std::vector<std::int32_t> source; // the object whose lists an object points at, or -1
    // The section starts are counted from 0 at the file's first byte and kept in 64 bits until the
    // file size has been checked.
    std::int64_t m0 = 0;              // materials
    std::int64_t p0 = 0;              // polygons
    std::int64_t v0 = 0;              // vertices
    // In the 1026 format the records do not store this offset; it is then kept for the log and the
    // objects' saved offsets.
    std::int64_t w0 = 0;              // vertex normals (1280)
    std::int64_t f0 = 0;              // face normals, then each object's vertex normals
    std::int64_t b0 = 0;              // names
    std::int64_t fileEnd = 0;
    // Zero-ended names in the order of written. writeObjectRecords steps through name offsets in
    // the same order, so the two must stay in step.
    std::string objectNames;
    std::string textureNames;
    // One entry per texture of the model; 0 stands for a texture without a name in the file.
    std::vector<std::int64_t> textureOffset;
};

// Normals are always rebuilt, before anything is written. A failure in a rebuild stops the
// save and is shown under the rebuild's own name; every other failure of the save keeps the
// context of the command that saves.
void rebuildNormals(ShipModel &model, Services &services, bool isExpansion)
{
    // Runs one rebuild; if it throws, sets the error context to that rebuild's name and passes the
    // same exception on.
    const auto rebuild = [](const char *procedure, auto &&body) {
        try {
            body();
        } catch (...) {
            SetErrorContext("modPeo", procedure, "");
            throw;
        }
    };
    services.progress.SetStatus("Recalculating face normals...");
    rebuild("RedoFaceNormals", [&] { RedoFaceNormals(model); });
    // The expansion format takes vertex normals whatever the switch says; the other format has
    // them only when chkVNs is on.
    if (isExpansion || services.switches.chkVNs) {
        services.progress.SetStatus("Calculating vertex normals...");
        rebuild("CalculateVertexNormals", [&] { CalculateVertexNormals(model); });
        services.progress.SetStatus("Done calculating vertex normals.");
    } else {
        // A count of 0 is enough to drop the vertex normals: totals, records, the sharing test and
        // the lists all go by the count, so the vectors need no clearing.
        for (PeoObject &object : model.objects)
            object.nVertexNormals = 0;
    }
}

// Both header counts name the one material list written: a count that is not 0 must be its
// length, and a list with materials needs a count, or the file reads back with materials that
// are not there (or without the ones that are). Checked before anything changes.
void checkMaterialCounts(std::int64_t publicCount, std::int64_t localCount, std::size_t table)
{
    // With five materials listed, the pairs 5/0, 0/5 and 5/5 pass. 3/2 is refused although it adds
    // up to five, since each count that is not 0 must equal the length of the whole list.
    const auto listed = static_cast<std::int64_t>(table);
    const auto refuse = [&](const std::string &named) {
        throw Error("The PEO header would name " + named + ", but the material list holds "
                    + str(listed)
                    + "; the file is not written (correct the counts on the Materials tab)");
    };
    if (publicCount != 0 && publicCount != listed)
        refuse(str(publicCount) + " public materials");
    if (localCount != 0 && localCount != listed)
        refuse(str(localCount) + " local materials");
    // Two zero counts are fine for an empty list, so a model without materials can be saved.
    if (publicCount == 0 && localCount == 0 && listed != 0)
        refuse("0 materials");
}

// Which objects point at another's lists: a share whose source is deleted passes to the first
// object that shared it, and a share is written only while both objects' lists still match
// byte for byte.
std::vector<std::int32_t> listSources(const std::vector<PeoObject> &objects,
                                      const std::vector<std::size_t> &written)
{
    // First pass: for each deleted source, the first written object that shared it takes over.
    // Example: object 0 is deleted and 1 and 2 share it, so heir[0] becomes 1.
    std::vector<std::int32_t> heir(objects.size(), -1);
    for (std::size_t i : written) {
        const std::int32_t s = objects[i].sharedWith;
        if (s >= 0 && static_cast<std::size_t>(s) < i
            && objects[static_cast<std::size_t>(s)].deleted()
            && heir[static_cast<std::size_t>(s)] < 0)
            heir[static_cast<std::size_t>(s)] = static_cast<std::int32_t>(i);
    }
    std::vector<std::int32_t> source(objects.size(), -1);
    for (std::size_t i : written) {
        std::int32_t s = objects[i].sharedWith;
        // A source must come earlier in the table, because its record has to be written, and its
        // offsets saved, before another record can copy them. Otherwise the object writes its own
        // lists.
        if (s < 0 || static_cast<std::size_t>(s) >= i)
            continue;
        if (objects[static_cast<std::size_t>(s)].deleted()) {
            s = heir[static_cast<std::size_t>(s)];
            // The heir finds itself here and keeps source -1, so it writes the lists that the
            // other sharers point at. In the example above, object 1 stops here and object 2 goes
            // on with s = 1.
            if (s < 0 || static_cast<std::size_t>(s) == i)
                continue;
        }
        // Follows a share of a share to the object that really writes the lists. One step is
        // enough, as entries already set point at such an object: if 1 uses 0 and 2 names 1, then
        // 2 is compared with 0.
        if (source[static_cast<std::size_t>(s)] >= 0)
            s = source[static_cast<std::size_t>(s)];
        // Objects edited apart since they were shared no longer match; source then stays -1 and
        // each gets its own lists.
        if (sameLists(objects[i], objects[static_cast<std::size_t>(s)]))
            source[i] = s;
    }
    return source;
}

// Settles everything the writers rely on, and throws on a model that does not fit the format. The
// model may already be changed when a later check throws: the counts and normals are updated along
// the way.
PeoPlan planPEO(ShipModel &model, Services &services, bool isExpansion)
{
    Log &log = services.log;
    auto &objects = model.objects;
    PeoPlan plan;
    plan.isExpansion = isExpansion;

    // Identifier and counters.
    plan.identifier = kNoTextureName;
    std::int64_t publicCount = model.nPublicMaterials;
    std::int64_t localCount = model.nLocalMaterials;
    if (services.switches.chkSHIPfilePEO) {
        plan.identifier = "Tamko's";
        // A SHIP-file PEO names all materials as public: 3 public and 2 local become 5 and 0.
        // Saving again adds 0, so the result stays the same.
        publicCount += localCount;
        localCount = 0;
        if (publicCount > 32767)
            throw Error("Overflow: " + str(publicCount)
                        + " materials exceed the limit of 32767 of a SHIP-file PEO");
    }
    // Runs before the merged counts go into the model, so a refusal here leaves the model's counts
    // as they were.
    checkMaterialCounts(publicCount, localCount, model.materials.size());
    if (services.switches.chkSHIPfilePEO) {
        model.nPublicMaterials = static_cast<std::int32_t>(publicCount);
        model.nLocalMaterials = 0;
    }
    plan.version = isExpansion ? kPeoVersion1280 : kPeoVersion1026;
    log.LogLine(isExpansion ? "Saving Grenmarch:Sundering format PEO,"
                            : "Saving Grenmarch format PEO,");

    plan.recordSize = isExpansion ? kPeoRecordSize1280 : kPeoRecordSize1026;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (!objects[i].deleted())
            plan.written.push_back(i);
    plan.nWritten = static_cast<std::int64_t>(plan.written.size());
    if (plan.nWritten > 32767)
        throw Error("Overflow: " + str(plan.nWritten)
                    + " objects exceed the PEO file's limit of 32767 objects");
    if (model.materials.size() > 32767)
        throw Error("Overflow: " + str(static_cast<std::int64_t>(model.materials.size()))
                    + " materials exceed the PEO file's limit of 32767 materials");
    log.LogLine(model.nObjects == 1 ? std::string("  containing ONE object")
                                    : "  containing " + str(model.nObjects) + " objects");
    log.LogLine(plan.nWritten == 1 ? std::string("   ( one active object found ),")
                                   : "   ( " + str(plan.nWritten) + " active objects found ),");
    // Materials follow the header and the object records directly, and sharing objects have a full
    // record too, so the number of written objects is enough to find the place.
    plan.m0 = kPeoHeaderSize + plan.nWritten * plan.recordSize;

    // Must come before listSources and the totals: the sharing test compares the rebuilt normals,
    // and the section sizes are computed from the new counts.
    rebuildNormals(model, services, isExpansion);
    plan.source = listSources(objects, plan.written);

    // Totals over the objects that write their own lists.
    std::int64_t totalPolygons = 0, totalVertices = 0, totalFaceNormals = 0, totalVertexNormals = 0;
    for (std::size_t i : plan.written) {
        const PeoObject &o = objects[i];
        checkName(o.name, "object");
        plan.objectNames += o.name;
        plan.objectNames.push_back('\0');
        // A sharing object still needs its own name, gathered above, but adds nothing to the list
        // sections.
        if (plan.source[i] >= 0)
            continue;
        totalPolygons += static_cast<std::int64_t>(o.polygons.size());
        totalVertices += static_cast<std::int64_t>(o.vertices.size());
        totalFaceNormals += o.nFaceNormals;
        totalVertexNormals += o.nVertexNormals;
    }
    log.LogLine("    and " + str(model.nMaterials) + " materials.");

    const std::int64_t nMaterials = static_cast<std::int64_t>(model.materials.size());
    // Example for the 1026 format with m0 = 200, one material, two polygons, four vertices and two
    // face normals: p0 = 232, v0 = 232 + 80 = 312, f0 = 312 + 64 = 376, and without vertex normals
    // b0 = 376 + 32 = 408.
    plan.p0 = plan.m0 + 32 * nMaterials;
    plan.v0 = plan.p0 + 40 * totalPolygons;
    // In the expansion format the vertex-normal block lies between the vertices and the face
    // normals, which moves f0 back by its size.
    plan.w0 = isExpansion ? plan.v0 + 16 * totalVertices
                          : plan.v0 + 16 * totalVertices + 16 * totalFaceNormals;
    plan.f0 = isExpansion ? plan.w0 + 16 * totalVertexNormals : plan.v0 + 16 * totalVertices;
    // Vertex normals are counted here for both formats. An expansion file thus has room for them
    // twice: the block at w0 and the place behind each object's face normals.
    plan.b0 = plan.f0 + 16 * (totalFaceNormals + totalVertexNormals);

    plan.textureOffset.assign(model.textures.size(), 0);
    for (std::size_t t = 0; t < model.textures.size(); ++t) {
        const std::string &name = model.textures[t].name;
        if (isNoTexture(name))
            continue;
        checkName(name, "texture");
        // Texture names follow all object names. With b0 = 5000, 20 bytes of object names and a
        // first texture name of 5 characters, the first texture lies at 5020 and the next at 5026.
        plan.textureOffset[t] = plan.b0 + static_cast<std::int64_t>(plan.objectNames.size())
                                + static_cast<std::int64_t>(plan.textureNames.size());
        plan.textureNames += name;
        plan.textureNames.push_back('\0');
    }
    plan.fileEnd = plan.b0 + static_cast<std::int64_t>(plan.objectNames.size())
                   + static_cast<std::int64_t>(plan.textureNames.size());
    // The call is made for its check alone. No section starts past the end of the file, so once
    // this passes the writers can cast their offsets to 32 bits.
    fileOffset(plan.fileEnd, "file size");

    if (log.admits(3)) {
        log.WriteLog("poly offset: " + str(plan.p0), 3);
        log.WriteLog("vertex offset: " + str(plan.v0), 3);
        log.WriteLog("vertNormal offset: " + str(plan.w0), 3);
        log.WriteLog("faceNormal offset: " + str(plan.f0), 3);
        log.WriteLog("baseObjName offset: " + str(plan.b0), 3);
    }
    return plan;
}

// The 1-based offset the next byte lands at, as the log shows it.
std::string position(const BinaryWriter &w)
{
    return str(static_cast<std::int64_t>(w.size()) + 1);
}

// Header; its file size is filled in at the end.
void writeHeader(BinaryWriter &w, const ShipModel &model, const PeoPlan &plan)
{
    // The order and widths are the file's layout: 8 bytes of identifier, nine 32-bit fields at
    // offsets 8 to 40 and, after them, 24 filler bytes up to offset 68. planPEO starts the records
    // at kPeoHeaderSize, so the two must agree.
    w.fixedString(plan.identifier, 8);
    w.i32(plan.version);
    w.i32(0);
    // This field, at offset 16, receives the file size in writeNames.
    w.i32(0);
    w.i32(0);
    w.i32(model.nPublicMaterials);
    w.i32(model.nLocalMaterials);
    w.i32(static_cast<std::int32_t>(plan.m0));
    w.i32(static_cast<std::int32_t>(plan.m0));
    w.i32(static_cast<std::int32_t>(plan.nWritten));
    for (int k = 0; k < 24; ++k)
        w.u8(0xAB);
}

// One record per object written, in table order; each object keeps the list offsets its
// record names.
void writeObjectRecords(BinaryWriter &w, std::vector<PeoObject> &objects, const PeoPlan &plan,
                        Log &log)
{
    log.LogLine(kCrLf + "Writing object list at offset " + position(w) + ",");
    const bool isExpansion = plan.isExpansion;
    const std::int64_t nWritten = plan.nWritten;

    // The object whose record number is key (the first of the table for key 0).
    const auto nameOfKey = [&](std::int32_t key) -> std::string {
        if (key >= 1 && key <= nWritten)
            return objects[plan.written[static_cast<std::size_t>(key - 1)]].name;
        return objects.empty() ? std::string() : objects.front().name;
    };

    // Running offsets of the next list of each kind. They must advance exactly as writeLists later
    // appends, or the records would point into other objects' lists.
    std::int64_t polys = plan.p0, verts = plan.v0, normals = plan.f0, vertNormals = plan.w0;
    std::int64_t nameAt = plan.b0;
    for (std::size_t i : plan.written) {
        PeoObject &o = objects[i];
        w.i32(static_cast<std::int32_t>(nameAt));
        // The extra byte is the zero that ends the name in plan.objectNames.
        nameAt += static_cast<std::int64_t>(o.name.size()) + 1;
        w.i32(o.flags);
        w.i32(static_cast<std::int32_t>(o.vertices.size()));
        w.i32(o.nFaceNormals);
        w.i32(o.nVertexNormals);
        w.i32(static_cast<std::int32_t>(o.polygons.size()));
        if (log.admits(2)) {
            log.WriteLog("  polysSoFar: " + str(polys), 2);
            log.WriteLog("  vertsSoFar: " + str(verts), 2);
            log.WriteLog("  faceNormalsSoFar: " + str(normals), 2);
            log.WriteLog("  vertNormalsSoFar: " + str(vertNormals), 2);
        }
        const std::int32_t s = plan.source[i];
        if (s < 0) {
            log.LogLine(" Object " + o.name + " is");
            log.LogLine("  not a shared object,");
        } else {
            log.LogLine(" Object " + o.name + " has");
            log.LogLine("  shared object " + str(s));
        }
        std::int32_t vertexOffset, normalOffset, vertexNormalOffset, polygonOffset;
        // The source has a lower table index, so its record is already written and its saved
        // offsets belong to this save, not to an earlier one.
        if (s >= 0) {
            const PeoObject &from = objects[static_cast<std::size_t>(s)];
            vertexOffset = from.savedVertexOffset;
            normalOffset = from.savedNormalOffset;
            vertexNormalOffset = from.savedVertexNormalOffset;
            polygonOffset = from.savedPolygonOffset;
        } else {
            vertexOffset = static_cast<std::int32_t>(verts);
            normalOffset = static_cast<std::int32_t>(normals);
            vertexNormalOffset = fileOffset(vertNormals, "vertex-normal list offset");
            polygonOffset = static_cast<std::int32_t>(polys);
        }
        log.LogLine("  Polygon offset at " + str(polygonOffset) + ",");
        if (isExpansion) {
            log.LogLine("  Vertex offset at " + str(vertexOffset) + ",");
            log.LogLine("  Vertex normal offset at " + str(vertexNormalOffset) + " / "
                        + str(o.nVertexNormals) + ", and");
            log.LogLine("  Face normal offset at " + str(normalOffset) + " / " + str(o.nFaceNormals)
                        + ".");
        } else {
            log.LogLine("  Vertex offset at " + str(vertexOffset) + ", and");
            log.LogLine("  Face normal offset at " + str(normalOffset) + " / " + str(o.nFaceNormals)
                        + " / " + str(o.nVertexNormals) + ".");
        }
        // Objects with a source leave the running offsets alone, as writeLists skips them.
        if (s < 0) {
            polys += 40 * static_cast<std::int64_t>(o.polygons.size());
            verts += 16 * static_cast<std::int64_t>(o.vertices.size());
            // An object's vertex normals sit right behind its face normals: 12 face and 8 vertex
            // normals move the offset on by 16 * 20 = 320 bytes.
            normals += 16 * (std::int64_t{o.nFaceNormals} + o.nVertexNormals);
            if (isExpansion)
                vertNormals += 16 * std::int64_t{o.nVertexNormals};
        }
        // Kept for later objects that share these lists; a sharing object stores the copied
        // offsets as its own.
        o.savedVertexOffset = vertexOffset;
        o.savedNormalOffset = normalOffset;
        o.savedVertexNormalOffset = vertexNormalOffset;
        o.savedPolygonOffset = polygonOffset;
        w.i32(vertexOffset);
        // This field exists in the expansion record alone and makes it 4 bytes longer, which
        // plan.recordSize must reflect.
        if (isExpansion)
            w.i32(vertexNormalOffset);
        w.i32(normalOffset);
        w.i32(polygonOffset);

        const std::int32_t keys[3] = {o.motherKey, o.daughterKey, o.sisterKey};
        const char *labels[3] = {"  Mother @ ", "  Daughter @ ", "  Sister @ "};
        for (int k = 0; k < 3; ++k) {
            // 0 and the numbers 1 to nWritten are accepted. Deleted objects have no record, so a
            // key left over from a longer table is caught here instead of linking to a record that
            // does not exist.
            if (keys[k] < 0 || keys[k] > nWritten)
                throw Error("Object " + o.name + " links to record " + str(keys[k]) + ", but only "
                            + str(nWritten) + " object records are written");
            const std::int32_t link = ConvertKey(keys[k], isExpansion);
            if (log.admits(2))
                log.WriteLog(
                    labels[k] + str(link) + " " + str(keys[k]) + " - " + nameOfKey(keys[k]), 2);
            w.i32(link);
        }
        // The file holds the transpose of the matrix kept in the model, written as elements 1 to
        // 16 in storage order.
        const Matrix fileMatrix = TransposeMatrix(o.matrix);
        for (std::int32_t n = 1; n <= 16; ++n)
            w.f32(GetMatrixElement(n, fileMatrix));
    }
}

// Each material takes 32 bytes: a zero word, three colours, kAlpha, the name offset and four
// 16-bit fields. planPEO reckons with 32 for p0, so a field added here must be added there.
void writeMaterials(BinaryWriter &w, const ShipModel &model, const PeoPlan &plan, Log &log)
{
    for (const PeoTexture &texture : model.textures)
        if (isNoTexture(texture.name))
            log.LogLine("Some faces are not textured.");

    log.LogLine(kCrLf + "Writing material list @ " + position(w));
    for (std::size_t m = 0; m < model.materials.size(); ++m) {
        const PeoMaterial &material = model.materials[m];
        // Checked before the index is used, as it picks both the texture's name and its offset in
        // the plan.
        if (material.textureIndex < 0
            || static_cast<std::size_t>(material.textureIndex) >= model.textures.size())
            throw Error("Material " + str(static_cast<std::int64_t>(m)) + " names texture "
                        + str(material.textureIndex) + ", but the ship has "
                        + str(static_cast<std::int64_t>(model.textures.size())) + " textures");
        const std::size_t t = static_cast<std::size_t>(material.textureIndex);
        log.LogLine("  material " + model.textures[t].name);
        w.i32(0);
        writeColour(w, material.ambient);
        writeColour(w, material.diffuse);
        writeColour(w, material.specular);
        w.f32(material.kAlpha);
        // 0 for a texture with a placeholder name, otherwise the file offset of its name.
        w.i32(static_cast<std::int32_t>(plan.textureOffset[t]));
        w.u16(convertMatFlags(material));
        w.i16(material.fullAmbient);
        w.u16(0xABAB);
        w.u16(0xABAB);
    }
}

// The list records, stored in place: each list takes its piece of the buffer at once.
void writePolygon(std::uint8_t *at, const PeoPolygon &p, const PeoObject &o, std::size_t j)
{
    const auto put16 = [&](std::size_t offset, std::int16_t v) {
        BinaryWriter::store16(at + offset, static_cast<std::uint16_t>(v));
    };
    const auto put32 = [&](std::size_t offset, std::uint32_t v) {
        BinaryWriter::store32(at + offset, v);
    };
    put32(0, static_cast<std::uint32_t>(p.faceNormal));
    put16(4, field16(p.vertex0, o, j, "vertex index"));
    put16(6, field16(p.vertex1, o, j, "vertex index"));
    put16(8, field16(p.vertex2, o, j, "vertex index"));
    put16(10, field16(p.material, o, j, "material index"));
    put32(12, std::bit_cast<std::uint32_t>(p.s0));
    put32(16, std::bit_cast<std::uint32_t>(p.t0));
    put32(20, std::bit_cast<std::uint32_t>(p.s1));
    put32(24, std::bit_cast<std::uint32_t>(p.t1));
    put32(28, std::bit_cast<std::uint32_t>(p.s2));
    put32(32, std::bit_cast<std::uint32_t>(p.t2));
    put16(36, p.flags);
    put16(38, p.flags2);
}

// Three floats and the normal index, 16 bytes in all.
void writeVertex(std::uint8_t *at, const PeoVertex &v)
{
    BinaryWriter::store32(at, std::bit_cast<std::uint32_t>(v.x));
    BinaryWriter::store32(at + 4, std::bit_cast<std::uint32_t>(v.y));
    BinaryWriter::store32(at + 8, std::bit_cast<std::uint32_t>(v.z));
    BinaryWriter::store32(at + 12, static_cast<std::uint32_t>(v.normal));
}

// Each normal takes 16 bytes like a vertex; the fourth word is constant filler and holds nothing
// of the normal.
void writeNormals(BinaryWriter &w, const std::vector<Vec3> &normals)
{
    std::uint8_t *at = w.append(16 * normals.size());
    for (const Vec3 &n : normals) {
        BinaryWriter::store32(at, std::bit_cast<std::uint32_t>(n.x));
        BinaryWriter::store32(at + 4, std::bit_cast<std::uint32_t>(n.y));
        BinaryWriter::store32(at + 8, std::bit_cast<std::uint32_t>(n.z));
        BinaryWriter::store32(at + 12, 0xABABABABu);
        at += 16;
    }
}

// The polygon, vertex and normal lists of the objects that write their own.
void writeLists(BinaryWriter &w, const std::vector<PeoObject> &objects, const PeoPlan &plan,
                Log &log)
{
    // Each section runs over all written objects before the next begins, so the lists of one
    // object are spread over the file. The order of the sections must be that of p0, v0, w0 and f0
    // in the plan.
    log.LogLine(kCrLf + "Writing poly list: " + position(w));
    for (std::size_t i : plan.written) {
        if (plan.source[i] >= 0)
            continue;
        const PeoObject &o = objects[i];
        log.LogLine("  " + o.name + " has " + str(static_cast<std::int64_t>(o.polygons.size()))
                    + " polys");
        // The piece is filled before the next append, so the pointer is not kept while the buffer
        // may grow.
        std::uint8_t *at = w.append(40 * o.polygons.size());
        for (std::size_t j = 0; j < o.polygons.size(); ++j, at += 40)
            writePolygon(at, o.polygons[j], o, j);
    }

    log.LogLine(kCrLf + "Writing vertex list @ " + position(w));
    for (std::size_t i : plan.written) {
        if (plan.source[i] >= 0)
            continue;
        const PeoObject &o = objects[i];
        log.LogLine("  " + o.name + " has " + str(static_cast<std::int64_t>(o.vertices.size()))
                    + " vertices");
        std::uint8_t *at = w.append(16 * o.vertices.size());
        for (const PeoVertex &v : o.vertices) {
            writeVertex(at, v);
            at += 16;
        }
    }

    if (plan.isExpansion) {
        log.LogLine(kCrLf + "Writing vertex normals list @ " + position(w));
        for (std::size_t i : plan.written) {
            const PeoObject &o = objects[i];
            if (plan.source[i] >= 0 || o.nVertexNormals <= 0)
                continue;
            log.LogLine("  " + o.name + " has "
                        + str(static_cast<std::int64_t>(o.vertexNormals.size())) + " vert normals");
            // The block at w0 is filled with zeros. The real vertex normals go behind the face
            // normals below, where GetVertNormals looks for them by skipping the object's
            // nFaceNormals entries.
            w.zeros(16 * o.vertexNormals.size());
        }
    }

    log.LogLine(kCrLf + "Writing normals list: ");
    for (std::size_t i : plan.written) {
        if (plan.source[i] >= 0)
            continue;
        const PeoObject &o = objects[i];
        log.LogLine("  " + o.name + ": "
                    + str(static_cast<std::int64_t>(o.redoneFaceNormals.size())) + " faceNs @ "
                    + position(w));
        // Face normals first, then vertex normals, object by object: the record holds one offset
        // for both, and a reader finds the second part from the number of face normals.
        writeNormals(w, o.redoneFaceNormals);
        if (o.nVertexNormals > 0) {
            log.LogLine("  " + o.name + ": "
                        + str(static_cast<std::int64_t>(o.vertexNormals.size())) + " vertexNs @ "
                        + position(w));
            writeNormals(w, o.vertexNormals);
        }
    }
}

// The name blocks, then the file size into the header.
void writeNames(BinaryWriter &w, const PeoPlan &plan, Log &log)
{
    log.LogLine(kCrLf + "Writing names block @ " + position(w) + kCrLf + " Block sizes are: ");
    log.LogLine(plan.objectNames.empty()
                    ? std::string("  - zero (no object names present).")
                    : "  - for objects: "
                          + str(static_cast<std::int64_t>(plan.objectNames.size())));
    log.LogLine(plan.textureNames.empty()
                    ? std::string("  - zero (no textures names present).")
                    : "  - for textures: "
                          + str(static_cast<std::int64_t>(plan.textureNames.size())));
    // The plan used the counts nFaceNormals and nVertexNormals, while the lists were written by
    // the sizes of the vectors. If the total differs, the name offsets already stored in records
    // and materials would be wrong, so the save stops here.
    if (static_cast<std::int64_t>(w.size()) != plan.b0)
        throw Error("The PEO lists came out at " + str(static_cast<std::int64_t>(w.size()))
                    + " bytes instead of " + str(plan.b0)
                    + ": the model's normal counts do not "
                      "match its normal lists");
    // Object names must come before texture names, since the texture offsets were computed with
    // the object block in front.
    w.raw(std::span(reinterpret_cast<const std::uint8_t *>(plan.objectNames.data()),
                    plan.objectNames.size()));
    w.raw(std::span(reinterpret_cast<const std::uint8_t *>(plan.textureNames.data()),
                    plan.textureNames.size()));

    // The stored size leaves out the header: with a header of 68 bytes, a buffer of 1068 bytes is
    // recorded as 1000.
    const std::int64_t fileSize = static_cast<std::int64_t>(w.size()) - kPeoHeaderSize;
    w.patchI32(16, static_cast<std::int32_t>(fileSize));
    log.LogLine(kCrLf + "Writing header: ");
    log.LogLine("  file size is " + str(fileSize) + " bytes");
    log.LogLine("   ( 'local size' is 0 ).");
    log.LogLine(std::string(30, '-'));
}

} // namespace

// Plans first and then appends the sections in file order; the calls cannot be swapped, because
// each one relies on the buffer standing where the plan says. An exception from any step drops the
// buffer, but changes already made to the model stay.
std::vector<std::uint8_t> BuildPEO(Ship &ship, Services &services, bool isExpansion)
{
    ShipModel &model = ship.model;
    Log &log = services.log;
    const PeoPlan plan = planPEO(model, services, isExpansion);
    BinaryWriter w;
    // The plan knows the size of the lists; the buffer grows once.
    w.reserve(static_cast<std::size_t>(plan.fileEnd));
    writeHeader(w, model, plan);
    writeObjectRecords(w, model.objects, plan, log);
    writeMaterials(w, model, plan, log);
    writeLists(w, model.objects, plan, log);
    writeNames(w, plan, log);
    return w.take();
}

void SavePEO(Ship &ship, Services &services, const fs::path &path, bool isExpansion)
{
    // The whole file is built before path is touched, so a model that cannot be written leaves an
    // existing file as it was.
    const std::vector<std::uint8_t> bytes = BuildPEO(ship, services, isExpansion);
    WriteFileAtomically(path, bytes);
}

} // namespace hf
