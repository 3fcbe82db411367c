/*
 * Turns the export's records into the bytes of a HOD file, a sequence of tagged forms with nested
 * chunks. FinishHOD sets the top-level heads, whose HVMD and DTRM sizes are added up from chunk
 * sizes already in the records, and WriteHODfile then stores what HodFileBytes builds in memory.
 * The chunk functions share one HodBytes over one BinaryWriter, so the order of the calls is the
 * layout of the file. Sizes are never measured from the output: a change to what a chunk writes
 * needs the same change where its size is set.
 */
#include "hod/HodWriter.h"

#include "base/BinaryWriter.h"
#include "base/Error.h"

#include <limits>
#include <string>

namespace hf::hod {

namespace {

// The sums are 32-bit in the file; a total past that range cannot be written.
std::int32_t checkedSize(std::int64_t total, const char *form)
{
    // The sum has to arrive in 64 bits, since a 32-bit sum would have overflowed before this test.
    // The largest total that passes is 2147483647.
    if (total > std::numeric_limits<std::int32_t>::max())
        throw Error(std::string("The ") + form + " form of the HOD file would exceed 2 GB");
    return static_cast<std::int32_t>(total);
}

// A count field that bounds a loop of the writer: it must not run past its list, and the
// writer counts with 16 bits.
template <class List>
std::size_t loopBound(std::int64_t count, const List &list, const std::string &what)
{
    // A negative count means an empty loop. It has to be caught before the cast below, which would
    // turn -1 into a huge unsigned number.
    if (count < 0)
        return 0;
    if (count > kMaxListEntries)
        throw Error("The HOD file cannot hold " + std::to_string(count) + " entries in " + what
                    + " (at most 32767)");
    // A count below the list's length is allowed: with count 2 and three entries the loop covers
    // two and the third stays out of the file. Count 3 with two entries ends in the Error.
    if (static_cast<std::size_t>(count) > list.size())
        throw Error("The HOD records are inconsistent: " + what + " counts " + std::to_string(count)
                    + " entries but holds " + std::to_string(list.size()));
    return static_cast<std::size_t>(count);
}

// A list the writer walks to its last entry.
template <class List> std::size_t wholeList(const List &list, const std::string &what)
{
    // Count and length are equal here, so only the 32767 limit can still throw.
    return loopBound(static_cast<std::int64_t>(list.size()), list, what);
}

// Adds the HOD field shapes to a BinaryWriter that it refers to but does not own, so the writer
// must outlive it. Byte order differs by field: head sizes and chunk versions go out through
// i32be, while counts, text lengths and the file version in VERS use the little-endian i32.
class HodBytes {
public:
    explicit HodBytes(BinaryWriter &out)
        : out_(out)
    {}

    void tag(const std::string &t) { out_.fixedString(t, 4); }
    void header(const ChunkHeader &h)
    {
        tag(h.tag);
        out_.i32be(h.size);
    }
    // The length field and the characters come from separate values that are not compared here.
    // They must agree, or a reader would look for the next field at the wrong place.
    void text(std::int32_t length, const std::string &t)
    {
        out_.i32(length);
        chars(t);
    }
    void chars(const std::string &t)
    {
        // The byte count comes from the string's size, so embedded zeros are kept and no
        // terminator is added.
        out_.raw({reinterpret_cast<const std::uint8_t *>(t.data()), t.size()});
    }
    void vec(const Vec3 &v)
    {
        out_.f32(v.x);
        out_.f32(v.y);
        out_.f32(v.z);
    }
    void index(std::int16_t item) { out_.i16(item); }
    BinaryWriter &raw() { return out_; }

private:
    BinaryWriter &out_;
};

void writeStat(HodBytes &w, const StatChunk &stat)
{
    w.header(stat.header);
    w.tag(stat.tag);
    w.raw().i32be(stat.version);
    w.text(stat.nameLength, stat.name);
    w.text(stat.shaderLength, stat.shader);
    w.raw().i32(stat.paramCount);
    // The count field is already in the buffer when the bound is checked. That does no harm,
    // because an Error leaves HodFileBytes and the unfinished buffer is dropped with it.
    const std::size_t n = loopBound(stat.paramCount, stat.params, "STAT " + stat.name);
    for (std::size_t p = 0; p < n; ++p) {
        const StatParam &param = stat.params[p];
        w.raw().i32(param.code1);
        w.raw().i32(param.code2);
        w.raw().i32(param.textureTag);
        w.text(param.nameLength, param.name);
    }
}

void writeLmip(HodBytes &w, const LmipChunk &lmip)
{
    w.tag(lmip.head.tag);
    w.raw().i32be(lmip.head.size);
    w.text(lmip.head.length, lmip.head.text);
    w.tag(lmip.format);
    w.raw().i32(lmip.levelCount);
    w.raw().i32(lmip.width);
    w.raw().i32(lmip.height);
    // The data goes out in one piece and is not measured against the level count, width or height,
    // so its length must already fit the size in the head.
    w.raw().raw(lmip.data);
}

void writePart(HodBytes &w, const BmshPart &part, const std::string &where)
{
    w.raw().i32(part.material);
    w.raw().i32(part.vertexMask);
    w.raw().i32(part.vertexCount);
    const std::size_t nv = loopBound(part.vertexCount, part.vertices, where + " vertices");
    // A vertex takes ten floats, 40 bytes, whatever the vertex mask holds: 24 vertices fill 960
    // bytes.
    for (std::size_t v = 0; v < nv; ++v) {
        const BmshVertex &vertex = part.vertices[v];
        w.vec(vertex.position);
        w.raw().f32(vertex.positionW);
        w.vec(vertex.normal);
        w.raw().f32(vertex.normalW);
        w.raw().f32(vertex.u);
        w.raw().f32(vertex.v);
    }
    w.raw().i16(part.listCount);
    // Only the first index list of a part is in the file, whatever the list count says.
    if (part.listTypes.empty() || part.lists.empty())
        throw Error("The HOD records are inconsistent: " + where + " has no index list");
    // The type and the list are matched by position, so the front of one belongs to the front of
    // the other.
    const IndexList &list = part.lists.front();
    w.raw().i32(part.listTypes.front());
    w.raw().i32(list.count);
    const std::size_t ni = loopBound(list.count, list.items, where + " indices");
    for (std::size_t i = 0; i < ni; ++i)
        w.index(list.items[i]);
}

// The BMSH records lie inside the MULT chunk, each with a head of its own. The MULT head's size
// must therefore cover those heads and their parts as well as the two names.
void writeMult(HodBytes &w, const MultChunk &mult)
{
    w.header(mult.header);
    w.tag(mult.tag);
    w.raw().i32be(mult.version);
    w.text(mult.nameLength, mult.name);
    w.text(mult.parentLength, mult.parent);
    w.raw().i32(mult.lodCount);
    const std::size_t nl = loopBound(mult.lodCount, mult.lods, "MULT " + mult.name);
    for (std::size_t l = 0; l < nl; ++l) {
        const BmshChunk &bmsh = mult.lods[l];
        w.header(bmsh.header);
        w.tag(bmsh.body.tag);
        w.raw().i32be(bmsh.body.version);
        w.raw().i32(bmsh.body.lod);
        w.raw().i32(bmsh.body.partCount);
        // Used in Error texts only. Records are numbered from 0 here but parts from 1, so the
        // first part of the first record of a mesh named Hull reads "BMSH 0 of Hull part 1".
        const std::string where = "BMSH " + std::to_string(l) + " of " + mult.name;
        const std::size_t np = loopBound(bmsh.body.partCount, bmsh.body.parts, where);
        for (std::size_t p = 0; p < np; ++p)
            writePart(w, bmsh.body.parts[p], where + " part " + std::to_string(p + 1));
    }
}

void writeHier(HodBytes &w, const HierChunk &hier)
{
    w.tag(hier.tag);
    w.raw().i32be(hier.size);
    w.raw().i32(hier.jointCount);
    const std::size_t n = loopBound(hier.jointCount, hier.joints, "HIER");
    for (std::size_t j = 0; j < n; ++j) {
        const HodJoint &joint = hier.joints[j];
        w.text(joint.nameLength, joint.name);
        w.text(joint.parentLength, joint.parent);
        w.vec(joint.position);
        w.vec(joint.rotation);
        w.vec(joint.scale);
        w.vec(joint.axis);
        for (std::uint8_t f : joint.freedom)
            w.raw().u8(f);
    }
}

// The head the engine, burn and bounding-volume chunks share: tag, size (byte-reversed), then
// the chunk's name and its parent's.
template <class Chunk> void writeNamedHead(HodBytes &w, const Chunk &chunk)
{
    w.tag(chunk.tag);
    w.raw().i32be(chunk.size);
    w.text(chunk.nameLength, chunk.name);
    w.text(chunk.parentLength, chunk.parent);
}

// The chunk stores no number of shapes. Each shape begins with its own point count, and only the
// size in the chunk's head tells a reader where the last one ends.
void writeEtsh(HodBytes &w, const EtshChunk &etsh)
{
    writeNamedHead(w, etsh);
    const std::size_t ns = wholeList(etsh.shapes, "ETSH " + etsh.name);
    for (std::size_t s = 0; s < ns; ++s) {
        const EtshShape &shape = etsh.shapes[s];
        w.raw().i32(shape.count);
        const std::size_t np = loopBound(shape.count, shape.points, "ETSH " + etsh.name);
        for (std::size_t p = 0; p < np; ++p)
            w.vec(shape.points[p]);
    }
}

void writeBurn(HodBytes &w, const BurnChunk &burn)
{
    writeNamedHead(w, burn);
    // The flag stands between the point count and the points, so the count cannot be written
    // together with its list.
    w.raw().i32(burn.pointCount);
    w.raw().i32(burn.burnFlag);
    const std::size_t n = loopBound(burn.pointCount, burn.points, "BURN " + burn.name);
    for (std::size_t p = 0; p < n; ++p)
        w.vec(burn.points[p]);
}

// The layout is fixed and has no counts. The reserved integers follow the corner they belong to,
// and moving them would shift the second corner.
void writeBndv(HodBytes &w, const BndvChunk &bndv)
{
    writeNamedHead(w, bndv);
    w.raw().i32(bndv.boxCode);
    w.vec(bndv.cornerA);
    for (std::int32_t v : bndv.reservedA)
        w.raw().i32(v);
    w.vec(bndv.cornerB);
    for (std::int32_t v : bndv.reservedB)
        w.raw().i32(v);
}

void writeMeshList(HodBytes &w, const MeshListBody &list, const std::string &where)
{
    w.tag(list.tag);
    w.raw().i32be(list.version);
    w.raw().i32(list.vectorCount);
    const std::size_t nv = loopBound(list.vectorCount, list.vectors, where);
    for (std::size_t v = 0; v < nv; ++v)
        w.vec(list.vectors[v]);
    // The file counts corners, not faces: 12 faces are written as 36. The product is formed in 64
    // bits because the face count is checked only on the next line, and a huge one would overflow
    // a 32-bit product first.
    w.raw().i32(static_cast<std::int32_t>(3 * static_cast<std::int64_t>(list.faceCount)));
    const std::size_t nf = loopBound(list.faceCount, list.faces, where + " faces");
    for (std::size_t f = 0; f < nf; ++f)
        for (std::int16_t corner : list.faces[f].corner)
            w.index(corner);
}

// Writes one collision form as a run of inner chunks, each with its own head. The size in the
// outer head, which CalcDTRMsize adds up, has to cover all of them. TRIS and VNRM share one layout
// and so one function.
void writeBsrm(HodBytes &w, const BsrmForm &bsrm)
{
    w.header(bsrm.header);
    w.tag(bsrm.tag);
    w.header(bsrm.descHeader);
    w.tag(bsrm.desc.tag);
    w.raw().i32be(bsrm.desc.version);
    w.text(bsrm.desc.nameLength, bsrm.desc.name);
    w.text(bsrm.desc.parentLength, bsrm.desc.parent);
    w.raw().i32(bsrm.desc.descFlag);
    w.header(bsrm.bboxHeader);
    w.tag(bsrm.bbox.tag);
    w.raw().i32be(bsrm.bbox.version);
    w.vec(bsrm.bbox.minimum);
    w.vec(bsrm.bbox.extent);
    w.header(bsrm.bsphHeader);
    w.tag(bsrm.bsph.tag);
    w.raw().i32be(bsrm.bsph.version);
    w.vec(bsrm.bsph.centre);
    w.raw().f32(bsrm.bsph.radius);
    w.header(bsrm.trisHeader);
    writeMeshList(w, bsrm.tris, "TRIS of " + bsrm.desc.name);
    w.header(bsrm.vnrmHeader);
    writeMeshList(w, bsrm.vnrm, "VNRM of " + bsrm.desc.name);
    w.header(bsrm.ssubHeader);
    w.tag(bsrm.ssub.tag);
    w.raw().i32be(bsrm.ssub.version);
    for (std::int32_t flag : bsrm.ssub.flags)
        w.raw().i32(flag);
    // As in ETSH, the number of lists is not stored, only the count in front of each list.
    const std::size_t nl = wholeList(bsrm.ssub.lists, "SSUB of " + bsrm.desc.name);
    for (std::size_t l = 0; l < nl; ++l) {
        const IndexList &list = bsrm.ssub.lists[l];
        w.raw().i32(list.count);
        const std::size_t ni = loopBound(list.count, list.items, "SSUB of " + bsrm.desc.name);
        for (std::size_t i = 0; i < ni; ++i)
            w.index(list.items[i]);
    }
}

// Checks the object count against both per-object lists, so that one number can drive both loops
// of HodFileBytes. The first call is made only for its Error: 3 objects with 3 MULT entries but 2
// collision forms stop at the second call.
std::size_t exportedObjects(const HodExport &hod)
{
    loopBound(hod.hodObjectCount, hod.hodOut.hvmd.mult, "the MULT list");
    return loopBound(hod.hodObjectCount, hod.hodOut.dtrm.bsrm, "the collision list");
}

} // namespace

std::int32_t CalcHVMDsize(const HodExport &hod)
{
    const HvmdBody &hvmd = hod.hodOut.hvmd;
    // Starts with the 4 bytes of the form's type. With one STAT of size 100 and one MULT of size
    // 1000 the total is 4 + 108 + 1008 = 1120.
    std::int64_t total = 4;
    for (const StatChunk &stat : hvmd.stat)
        total += 8 + static_cast<std::int64_t>(stat.header.size);
    for (const LmipChunk &lmip : hvmd.lmip)
        total += 8 + static_cast<std::int64_t>(lmip.head.size);
    // Has to select the same MULT entries as HodFileBytes; entries past the object count are
    // neither counted nor written.
    const std::size_t n = loopBound(hod.hodObjectCount, hvmd.mult, "the MULT list");
    for (std::size_t i = 0; i < n; ++i)
        total += 8 + static_cast<std::int64_t>(hvmd.mult[i].header.size);
    return checkedSize(total, "HVMD");
}

// The order of the sums differs from the order in the file, which does not change the total. What
// matters is that the same chunks are counted here as HodFileBytes writes between the DTRM and
// INFO heads.
std::int32_t CalcDTRMsize(const HodExport &hod)
{
    const DtrmBody &dtrm = hod.hodOut.dtrm;
    std::int64_t total = 4;
    total += 8 + static_cast<std::int64_t>(dtrm.bndv.size);
    total += 8 + static_cast<std::int64_t>(dtrm.hier.size);
    const std::size_t n = loopBound(hod.hodObjectCount, dtrm.bsrm, "the collision list");
    for (std::size_t i = 0; i < n; ++i)
        total += 8 + static_cast<std::int64_t>(dtrm.bsrm[i].header.size);
    for (const BurnChunk &burn : dtrm.burn)
        total += 8 + static_cast<std::int64_t>(burn.size);
    for (const EtshChunk &etsh : dtrm.etsh)
        total += 8 + static_cast<std::int64_t>(etsh.size);
    return checkedSize(total, "DTRM");
}

std::vector<std::uint8_t> HodFileBytes(const HodExport &hod)
{
    const HodFile &f = hod.hodOut;
    // Taken before the first byte, so mismatched object lists fail at once.
    const std::size_t objects = exportedObjects(hod);
    BinaryWriter out;
    HodBytes w(out);

    w.header(f.versForm);
    w.tag(f.vers.tag);
    out.i32(f.vers.size); // the file version, little-endian
    w.header(f.nameForm);
    w.tag(f.name.tag);
    // This text has no length field; its end follows from the size in the form's head.
    w.chars(f.name.text);

    w.header(f.hvmdForm);
    w.tag(f.hvmd.tag);
    const std::size_t nStat = wholeList(f.hvmd.stat, "the STAT list");
    for (std::size_t s = 0; s < nStat; ++s)
        writeStat(w, f.hvmd.stat[s]);
    const std::size_t nLmip = wholeList(f.hvmd.lmip, "the LMIP list");
    for (std::size_t l = 0; l < nLmip; ++l)
        writeLmip(w, f.hvmd.lmip[l]);
    for (std::size_t i = 0; i < objects; ++i)
        writeMult(w, f.hvmd.mult[i]);

    w.header(f.dtrmForm);
    w.tag(f.dtrm.tag);
    writeHier(w, f.dtrm.hier);
    const std::size_t nEtsh = wholeList(f.dtrm.etsh, "the ETSH list");
    for (std::size_t e = 0; e < nEtsh; ++e)
        writeEtsh(w, f.dtrm.etsh[e]);
    const std::size_t nBurn = wholeList(f.dtrm.burn, "the BURN list");
    for (std::size_t b = 0; b < nBurn; ++b)
        writeBurn(w, f.dtrm.burn[b]);
    writeBndv(w, f.dtrm.bndv);
    for (std::size_t i = 0; i < objects; ++i)
        writeBsrm(w, f.dtrm.bsrm[i]);

    w.header(f.infoForm);
    w.tag(f.info.tag);
    w.tag(f.info.owner.tag);
    out.i32be(f.info.owner.size);
    w.text(f.info.owner.length, f.info.owner.text);
    // This closing byte is counted neither in the INFO form's size nor in the owner chunk's.
    out.u8(0);
    return out.take();
}

void WriteHODfile(const HodExport &hod, const fs::path &workFolder)
{
    // The bytes are built before the file function is entered, so an Error from the records leaves
    // an older file as it was.
    WriteFileAtomically(workFolder / kHodOutputName, HodFileBytes(hod));
}

// Call this last: the two Calc functions read the sizes of the finished chunks, and later changes
// to the records would leave the form sizes stale.
void FinishHOD(HodExport &hod, const fs::path &workFolder)
{
    HodFile &f = hod.hodOut;
    // The 8 bytes are the VERS tag and the 4-byte version, which the record keeps in its size
    // field.
    f.versForm = {"FORM", 8};
    f.vers = {"VERS", kFileVersion};
    // Of the 30 bytes 4 are the tag, which leaves 26 for the name; another name length needs
    // another number here.
    f.nameForm = {"FORM", 30};
    f.name = {"NAME", kFileName};
    f.hvmdForm = {"FORM", CalcHVMDsize(hod)};
    f.hvmd.tag = "HVMD";
    f.dtrmForm = {"FORM", CalcDTRMsize(hod)};
    f.dtrm.tag = "DTRM";
    // The 27 bytes are the INFO tag (4), the owner's tag and size (8), its text length (4) and 11
    // characters. The owner's own size, 15, covers just the last two.
    f.infoForm = {"FORM", 27};
    f.info.tag = "INFO";
    f.info.owner = {"OWNR", 15, 11, kOwnerText};
    WriteHODfile(hod, workFolder);
}

} // namespace hf::hod
