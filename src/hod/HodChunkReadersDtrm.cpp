// The readers of the DTRM form's joint, engine, volume and collision chunks.
#include "base/Error.h"
#include "base/NumberRules.h"
#include "hod/HodInput.h"

namespace hf::hod {

// Joints are read by count; the chunk size is stored but does not steer the loop. Both dumps are
// made from the finished record, after the last joint.
void ReadHIER(HodInput &in)
{
    HierChunk &hier = in.file.dtrm.hier;
    hier.tag = "HIER";
    hier.size = in.be32();
    hier.jointCount = in.i32();
    hier.joints.clear();
    // The dump numbers two vertices per joint with 16 bits.
    if (hier.jointCount > 16383)
        throw Error("The HOD file counts " + std::to_string(hier.jointCount)
                    + " joints (at most 16383)");
    // 59 bytes is a joint with two empty names: two 4-byte lengths, four vectors of 12 bytes and
    // the 3 bytes of freedom. The limit of 16383 joints above gives at most 32766 vertices, which
    // still fits a signed 16-bit number.
    const std::size_t n = in.count(hier.jointCount, 59, "the HIER joints");
    hier.joints.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        HodJoint joint;
        in.lengthAndText(joint.nameLength, joint.name);
        in.lengthAndText(joint.parentLength, joint.parent);
        joint.position = in.vec();
        joint.rotation = in.vec();
        joint.scale = in.vec();
        joint.axis = in.vec();
        joint.freedom = in.block<3>();
        hier.joints.push_back(std::move(joint));
    }
    in.dump("HIER1.obj", HierObjText(hier));
    in.dump("HIER2.txt", HierListText(hier));
}

// The chunk has no count of its point lists, so the chunk size decides how many are read.
void ReadETSH(HodInput &in, EtshChunk &etsh)
{
    etsh.tag = "ETSH";
    etsh.size = in.be32();
    in.lengthAndText(etsh.nameLength, etsh.name);
    in.lengthAndText(etsh.parentLength, etsh.parent);
    // What remains for point lists after the two names and their 4-byte lengths. Size 52 with
    // names of 12 and 4 characters leaves 28, which one list of two points uses up (4 + 24). The
    // signed 64-bit type lets a size smaller than the names go negative, and then no list is read.
    std::int64_t left = static_cast<std::int64_t>(etsh.size)
                        - (static_cast<std::int64_t>(etsh.nameLength) + 8 + etsh.parentLength);
    etsh.shapes.clear();
    // Each list takes at least its 4-byte count from the file, so the loop ends with the file.
    while (left >= 1) {
        if (etsh.shapes.size() >= static_cast<std::size_t>(kMaxListEntries))
            throw Error("The ETSH chunk " + etsh.name + " holds more than 32767 point lists");
        EtshShape shape;
        shape.count = in.i32();
        const std::size_t n = in.blockCount(shape.count, 12, "the ETSH points of " + etsh.name);
        shape.points.reserve(n);
        for (std::size_t p = 0; p < n; ++p)
            shape.points.push_back(in.vec());
        left -= 12 * static_cast<std::int64_t>(n) + 4;
        etsh.shapes.push_back(std::move(shape));
    }
    // A short name or a chunk without point lists is kept; only its dump is left out.
    if (etsh.name.size() < 11 || etsh.shapes.empty())
        return;
    // The first 11 characters of the name are replaced by "ETSH"; the length test above keeps
    // substr within the text. The rest comes from the file, so IsDumpName decides whether it may
    // serve as a file name.
    const std::string name = "ETSH" + etsh.name.substr(11) + ".obj";
    if (IsDumpName(name))
        in.dump(name, EtshDumpText(etsh));
}

// Unlike the ETSH lists, the points are read by a stored count, and the chunk size is kept without
// being used here.
void GetBURNchunk(HodInput &in, BurnChunk &burn)
{
    burn.tag = "BURN";
    burn.size = in.be32();
    in.lengthAndText(burn.nameLength, burn.name);
    in.lengthAndText(burn.parentLength, burn.parent);
    burn.pointCount = in.i32();
    burn.burnFlag = in.i32();
    const std::size_t n = in.count(burn.pointCount, 12, "the BURN points of " + burn.name);
    burn.points.clear();
    burn.points.reserve(n);
    for (std::size_t p = 0; p < n; ++p)
        burn.points.push_back(in.vec());
    if (burn.name.size() < 10 || burn.points.empty())
        return;
    // Same scheme as the ETSH dump, but 10 characters are cut, so the length test above must stay
    // at 10 as well.
    const std::string name = "BURN" + burn.name.substr(10) + ".obj";
    if (IsDumpName(name))
        in.dump(name, BurnDumpText(burn));
}

// Apart from the two names the layout is fixed. The reserved values are kept in the record, and
// the lengths of their arrays set how many are read, so resizing an array shifts all that follows.
void GetBNDVchunk(HodInput &in)
{
    BndvChunk &bndv = in.file.dtrm.bndv;
    bndv.tag = "BNDV";
    bndv.size = in.be32();
    in.lengthAndText(bndv.nameLength, bndv.name);
    in.lengthAndText(bndv.parentLength, bndv.parent);
    bndv.boxCode = in.i32();
    bndv.cornerA = in.vec();
    for (std::int32_t &v : bndv.reservedA)
        v = in.i32();
    bndv.cornerB = in.vec();
    for (std::int32_t &v : bndv.reservedB)
        v = in.i32();
    in.dump("BNDVpoints.obj", BndvDumpText(bndv));
}

namespace {

// Takes the tag as it stands in the file, without comparing it to an expected one.
ChunkHeader subHeader(HodInput &in)
{
    ChunkHeader h;
    h.tag = in.chars4();
    h.size = in.be32();
    return h;
}

} // namespace

// The vectors, then an index count that the record holds as faces.
void ReadMeshList(HodInput &in, MeshListBody &list, const std::string &what)
{
    list.tag = in.chars4();
    list.version = in.be32();
    list.vectorCount = in.i32();
    const std::size_t nv = in.blockCount(list.vectorCount, 12, what);
    list.vectors.clear();
    list.vectors.reserve(nv);
    for (std::size_t v = 0; v < nv; ++v)
        list.vectors.push_back(in.vec());
    const std::int32_t indexCount = in.i32();
    // Refused before the division: -1 / 3 would round to 0 and pass as an empty face list.
    if (indexCount < 0)
        throw Error("The HOD file gives a negative index count for " + what);
    // Three indices make a face of 6 bytes, so 36 indices give 12 faces. A count that is no
    // multiple of three goes to the nearest whole face: 11 gives 4.
    list.faceCount = static_cast<std::int32_t>(RoundHalfEven(indexCount / 3.0));
    const std::size_t nf = in.blockCount(list.faceCount, 6, what + " faces");
    list.faces.clear();
    list.faces.reserve(nf);
    for (std::size_t f = 0; f < nf; ++f) {
        TriangleIndices t;
        for (std::int16_t &corner : t.corner)
            corner = in.i16();
        list.faces.push_back(t);
    }
}

// The sub-chunks are read in one fixed order, whatever their tags say. The description comes
// first, and its name then serves the error texts of the later parts. Of the sub-chunk sizes only
// that of SSUB steers the reading.
void GetBSRMchunk(HodInput &in, BsrmForm &bsrm)
{
    bsrm.descHeader = subHeader(in);
    DescBody &desc = bsrm.desc;
    desc.tag = in.chars4();
    desc.version = in.be32();
    in.lengthAndText(desc.nameLength, desc.name);
    in.lengthAndText(desc.parentLength, desc.parent);
    desc.descFlag = in.i32();

    bsrm.bboxHeader = subHeader(in);
    bsrm.bbox.tag = in.chars4();
    bsrm.bbox.version = in.be32();
    bsrm.bbox.minimum = in.vec();
    bsrm.bbox.extent = in.vec();
    bsrm.bsphHeader = subHeader(in);
    bsrm.bsph.tag = in.chars4();
    bsrm.bsph.version = in.be32();
    bsrm.bsph.centre = in.vec();
    bsrm.bsph.radius = in.f32();

    bsrm.trisHeader = subHeader(in);
    ReadMeshList(in, bsrm.tris, "the TRIS vertices of " + desc.name);
    bsrm.vnrmHeader = subHeader(in);
    ReadMeshList(in, bsrm.vnrm, "the VNRM normals of " + desc.name);

    bsrm.ssubHeader = subHeader(in);
    SsubBody &ssub = bsrm.ssub;
    ssub.tag = in.chars4();
    ssub.version = in.be32();
    for (std::int32_t &flag : ssub.flags)
        flag = in.i32();
    // The space for face lists in 16-bit units, with 20 bytes taken off the chunk size. Size 36
    // gives 8 units, enough for one list of six indices: two units for its count and six for the
    // items. Working in double lets a size below 20 go negative, so that the loop is skipped.
    const double units = RoundHalfEven((static_cast<double>(bsrm.ssubHeader.size) - 20) / 2);
    if (units > 32767)
        throw Error("The SSUB chunk of " + desc.name + " is too long ("
                    + std::to_string(bsrm.ssubHeader.size) + " bytes)");
    std::int64_t u = static_cast<std::int64_t>(units);
    // One empty list is always present, even when the chunk holds none; the first list with items
    // takes its place.
    ssub.lists.assign(1, IndexList{});
    std::size_t j = 0;
    // Every count takes 4 bytes of the file and two units, so the loop is bounded both ways.
    while (u >= 1) {
        const std::int32_t n = in.i32();
        // Taken off before the empty-list test, so that a run of zero counts still uses up the
        // chunk and ends the loop.
        u -= 2;
        if (n < 1)
            continue;
        u -= n;
        // A list may overrun the chunk by up to 32768 units and is still read; with 3 units left,
        // a count of 6 brings u to -5 and the loop ends after that list.
        if (u < -32768)
            throw Error("An SSUB face list of " + desc.name + " runs far past its chunk");
        const std::size_t m = in.blockCount(n, 2, "the SSUB faces of " + desc.name);
        IndexList list;
        list.count = n;
        list.items.reserve(m);
        for (std::size_t k = 0; k < m; ++k)
            list.items.push_back(in.i16());
        if (j == 0)
            ssub.lists[0] = std::move(list);
        else
            ssub.lists.push_back(std::move(list));
        ++j;
    }
}

} // namespace hf::hod
