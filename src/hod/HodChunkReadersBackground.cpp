// The background HOD's mesh form: background meshes of 20-byte vertices and star fields.
#include "base/Error.h"
#include "hod/HodInput.h"

namespace hf::hod {

namespace {

// Fills an entry that is already in the mesh list. The loops run on the numbers that the count
// checks return, while the counts from the file are kept beside them in the record.
void readBackgroundMesh(HodInput &in, BmshChunk &mesh, const FormHead &head)
{
    mesh.header = {"NRML", head.size};
    BmshBody &body = mesh.body;
    body.tag = "BMSH";
    body.version = in.be32();
    body.lod = in.i32();
    body.partCount = in.i32(); // stored; one part is read whatever it says
    body.parts.assign(1, BmshPart{});
    BmshPart &part = body.parts[0];
    part.material = in.i32();
    part.vertexMask = in.i32();
    part.vertexCount = in.i32();
    const std::size_t nv = in.blockCount(part.vertexCount, 20, "the background mesh vertices");
    part.backgroundVertices.reserve(nv);
    for (std::size_t v = 0; v < nv; ++v)
        part.backgroundVertices.push_back(in.block<20>());
    // The number of lists is a 16-bit value, unlike the 32-bit vertex and index counts around it.
    // The 8 bytes per list are its type and its index count, the least that an empty list takes.
    part.listCount = in.i16();
    const std::size_t nl = in.count(part.listCount, 8, "the background mesh index lists");
    part.listTypes.assign(nl, 0);
    part.lists.assign(nl, IndexList{});
    for (std::size_t j = 0; j < nl; ++j) {
        part.listTypes[j] = in.i32();
        IndexList &list = part.lists[j];
        list.count = in.i32();
        const std::size_t m = in.blockCount(list.count, 2, "the background mesh indices");
        list.items.reserve(m);
        for (std::size_t k = 0; k < m; ++k)
            list.items.push_back(in.i16());
    }
}

} // namespace

// Reads chunks until one does not belong to the form and returns the tag that ended it. That tag
// is already consumed, so the caller has to go on from the returned value.
std::string ReadBGMS(HodInput &in)
{
    std::vector<BmshChunk> &meshes = in.file.bgms.meshes;
    // Marks a run of star fields. The first one after a mesh, or at the start, drops those held
    // before: STRF, STRF, BMSH, STRF leaves one star field.
    bool afterStrf = false;
    for (;;) {
        const std::string tag = in.tag();
        if (tag != "NRML")
            return tag;
        const FormHead head = in.readHeader();
        if (head.type == "BMSH") {
            if (meshes.size() >= static_cast<std::size_t>(kMaxListEntries))
                throw Error("The HOD file holds more than 32767 background meshes");
            readBackgroundMesh(in, meshes.emplace_back(), head);
            afterStrf = false;
        } else if (head.type == "STRF") {
            in.seen.strf = true;
            std::vector<StrfChunk> &strf = in.file.strf;
            if (!afterStrf)
                strf.clear();
            if (strf.size() >= static_cast<std::size_t>(kMaxListEntries))
                throw Error("The HOD file holds more than 32767 star fields in a row");
            strf.emplace_back();
            strf.back() = ReadStrfBody(in, head);
            afterStrf = true;
        } else {
            // Another chunk ends the form; its header serves the walk's next dispatch.
            in.pending = head;
            // Here the header is consumed too, so the tag alone is not enough for the caller: it
            // must take the header from in.pending.
            return "NRML";
        }
    }
}

} // namespace hf::hod
