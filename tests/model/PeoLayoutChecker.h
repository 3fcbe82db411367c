/*
 * Checks a whole PEO file held in memory and collects what is wrong as lines of text instead of
 * stopping at the first fault. The check function makes a checker for one byte buffer and hands
 * back its result. It decodes the header and the records first, adds up the list sizes to learn
 * where the blocks must start, and then compares the stored offsets with those positions. Names,
 * materials and the links between records come after that. A short header or records that run past
 * the end stop the check early, since later steps depend on them.
 */
#pragma once

// An independent reading of the PEO layout, used to check every file our writer produces. It
// shares no code with the writer or the reader: it decodes the bytes with its own helpers and
// checks the header, the order and contiguity of the sections, the running list offsets, the
// sharing records, the name offsets, the links (one tree), the material words, the polygon
// indices, the normal fill bytes and the zero block of the expansion edition.

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace hf::test {

// One record as stored in the file. Offsets count from the start of the file, and mother, daughter
// and sister are offsets of other records, with 0 for no link.
struct CheckedRecord {
    std::string name;
    std::int32_t nameOffset = 0, flags = 0, nVertices = 0, nFaceNormals = 0, nVertexNormals = 0,
                 nPolygons = 0, vertexOffset = 0, vertexNormalOffset = 0, normalOffset = 0,
                 polygonOffset = 0, mother = 0, daughter = 0, sister = 0;
    float matrix[16] = {};
    // Is -1 while the record has lists of its own. Otherwise it names the first matching record
    // with its own lists, not another sharing one.
    int sharesWith = -1; // earlier record whose lists this one points at
};

struct CheckedPeo {
    std::int32_t version = 0;
    std::string identifier;
    std::vector<CheckedRecord> records;
    std::vector<std::string> textureNames; // in the names block, in order
    // One line for each fault found, in the order of the checks; empty means that none was found.
    std::vector<std::string> problems;
    bool ok() const { return problems.empty(); }
    std::string report() const
    {
        std::string text;
        for (const auto &p : problems)
            text += p + "\n";
        return text;
    }
};

// Use goes through check alone: the constructor is private, and one object serves one buffer.
class PeoLayoutChecker {
public:
    // materials: the number of material records the file should hold.
    static CheckedPeo check(const std::vector<std::uint8_t> &b, std::int32_t materials)
    {
        PeoLayoutChecker c(b);
        c.run(materials);
        return c.out_;
    }

private:
    explicit PeoLayoutChecker(const std::vector<std::uint8_t> &b)
        : b_(b)
    {}

    void fail(const std::string &what) { out_.problems.push_back(what); }
    // True if n bytes starting at the offset lie within the file. The sum is made in 64 bits, so
    // two large 32-bit fields cannot wrap round to a small value.
    bool has(std::int64_t at, std::int64_t n) const
    {
        return at >= 0 && n >= 0 && at + n <= static_cast<std::int64_t>(b_.size());
    }
    // Reads four bytes, lowest first, and gives 0 when they are not all in the file, so a bad
    // offset does not read outside the buffer. The top byte is made unsigned before the shift,
    // because a value of 128 or more shifted by 24 does not fit an int.
    std::uint32_t u32(std::int64_t at) const
    {
        if (!has(at, 4))
            return 0;
        const auto *p = b_.data() + at;
        return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
    }
    std::int32_t i32(std::int64_t at) const { return static_cast<std::int32_t>(u32(at)); }
    std::int16_t i16(std::int64_t at) const
    {
        return has(at, 2) ? static_cast<std::int16_t>(b_[at] | (b_[at + 1] << 8)) : 0;
    }
    // Goes through the signed reader and back, which keeps the 16 bits unchanged: 0xABAB is
    // negative in between and 0xABAB again here.
    std::uint16_t u16(std::int64_t at) const { return static_cast<std::uint16_t>(i16(at)); }
    float f32(std::int64_t at) const
    {
        const std::uint32_t v = u32(at);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    // Ends at a zero byte or at the end of the file, and is empty for an offset outside it. The
    // result does not tell whether a zero byte was found, so a caller that cares must check for
    // it.
    std::string text(std::int64_t at) const
    {
        std::string s;
        while (has(at, 1) && b_[at] != 0)
            s.push_back(static_cast<char>(b_[at++]));
        return s;
    }

    void run(std::int32_t materials)
    {
        const std::int64_t size = static_cast<std::int64_t>(b_.size());
        // The header is 68 bytes long. The direct indexing of byte 7 and of bytes 44 to 67 below
        // relies on this test.
        if (size < 68) {
            fail("shorter than a header");
            return;
        }
        out_.identifier = text(0);
        if (out_.identifier != "RMF99ba" && out_.identifier != "Tamko's")
            fail("identifier " + out_.identifier);
        // Both accepted identifiers have seven characters, so the zero byte that ends them stands
        // at byte 7.
        if (b_[7] != 0)
            fail("identifier not ended by a zero byte");
        out_.version = i32(8);
        const bool x = out_.version == 1280;
        if (!x && out_.version != 1026)
            fail("version " + std::to_string(out_.version));
        // A record of version 1280 has four bytes more, for the offset of its vertex-normal list.
        const std::int64_t R = x ? 116 : 112;
        if (i32(12) != 0)
            fail("header name offset not 0");
        // The size field leaves out the header: a file of 1000 bytes must store 932.
        if (i32(16) != size - 68)
            fail("file size field " + std::to_string(i32(16)) + " for " + std::to_string(size));
        if (i32(20) != 0)
            fail("local size not 0");
        for (int k = 44; k < 68; ++k)
            if (b_[k] != 0xAB)
                fail("reserved byte " + std::to_string(k) + " not 0xAB");
        const std::int64_t n = i32(40);
        // The material list follows the last record directly. Three records of version 1280 put it
        // at 68 + 3 * 116 = 416, and both header fields must say so.
        const std::int64_t m0 = 68 + n * R;
        if (i32(32) != m0 || i32(36) != m0)
            fail("material list offsets " + std::to_string(i32(32)) + "/" + std::to_string(i32(36))
                 + ", expected " + std::to_string(m0));
        // A negative record count is refused here too, since has takes no negative length.
        if (!has(68, n * R)) {
            fail("records beyond the file");
            return;
        }
        // Records.
        for (std::int64_t k = 0; k < n; ++k) {
            const std::int64_t at = 68 + k * R;
            CheckedRecord r;
            r.nameOffset = i32(at);
            r.flags = i32(at + 4);
            r.nVertices = i32(at + 8);
            r.nFaceNormals = i32(at + 12);
            r.nVertexNormals = i32(at + 16);
            r.nPolygons = i32(at + 20);
            r.vertexOffset = i32(at + 24);
            // The extra offset sits at byte 28 of a record, so later fields move by four bytes in
            // version 1280. The matrix then starts at 52 instead of 48 and its 64 bytes end at
            // 116, the record size.
            const std::int64_t d = x ? 4 : 0;
            if (x)
                r.vertexNormalOffset = i32(at + 28);
            r.normalOffset = i32(at + 28 + d);
            r.polygonOffset = i32(at + 32 + d);
            r.mother = i32(at + 36 + d);
            r.daughter = i32(at + 40 + d);
            r.sister = i32(at + 44 + d);
            for (int e = 0; e < 16; ++e)
                r.matrix[e] = f32(at + 48 + d + 4 * e);
            out_.records.push_back(r);
        }
        // Sharing records and running offsets.
        const std::int64_t p0 = m0 + 32 * std::int64_t{materials};
        // This pass only finds sharing and adds up counts. Offsets must wait for a second pass,
        // because where a block starts depends on the totals over all records.
        std::int64_t polys = 0, verts = 0, fns = 0, vns = 0;
        for (auto &r : out_.records) {
            // A sharing record repeats all four list offsets and the counts of an earlier
            // record that has lists of its own (an empty object can stand at the same
            // polygon offset as the next one without sharing anything).
            for (std::size_t e = 0; &out_.records[e] != &r; ++e) {
                const auto &s = out_.records[e];
                // Only records with lists of their own are candidates. If records 0, 1 and 2 are
                // alike, both 1 and 2 point at 0, and no chain forms.
                if (s.sharesWith < 0 && s.polygonOffset == r.polygonOffset
                    && s.vertexOffset == r.vertexOffset && s.normalOffset == r.normalOffset
                    && s.vertexNormalOffset == r.vertexNormalOffset && s.nPolygons == r.nPolygons
                    && s.nVertices == r.nVertices && s.nFaceNormals == r.nFaceNormals
                    && s.nVertexNormals == r.nVertexNormals && r.nPolygons > 0) {
                    r.sharesWith = static_cast<int>(e);
                    break;
                }
            }
            // Shared lists are in the file once, so a sharing record adds nothing to the totals.
            if (r.sharesWith >= 0)
                continue;
            polys += r.nPolygons;
            verts += r.nVertices;
            fns += r.nFaceNormals;
            vns += r.nVertexNormals;
        }
        // The blocks follow one another: polygons, vertices, the vertex-normal block of version
        // 1280, normals, names. With version 1280, one material and one triangle that has 3
        // vertices, 1 face normal and 3 vertex normals, the materials start at 184, polygons at
        // 216, vertices at 256, the vertex-normal block at 304, normals at 352 and names at 416.
        const std::int64_t v0 = p0 + 40 * polys;
        const std::int64_t w0 = v0 + 16 * verts;
        const std::int64_t f0 = x ? w0 + 16 * vns : v0 + 16 * verts;
        const std::int64_t b0 = f0 + 16 * (fns + vns);
        // These hold the place where the next record's list or name must start, and move on as
        // records are passed.
        std::int64_t rp = p0, rv = v0, rw = w0, rf = f0, names = b0;
        for (std::size_t k = 0; k < out_.records.size(); ++k) {
            auto &r = out_.records[k];
            // The name is checked before sharing is looked at, because a sharing record still has
            // a name of its own. A name of four letters moves the expected place by five, for its
            // zero byte.
            if (r.nameOffset != names)
                fail("name offset of record " + std::to_string(k) + " is "
                     + std::to_string(r.nameOffset) + ", expected " + std::to_string(names));
            r.name = text(r.nameOffset);
            names += static_cast<std::int64_t>(r.name.size()) + 1;
            if (r.sharesWith >= 0)
                continue;
            // A record with empty lists is not exempt: its offsets must still equal the running
            // positions.
            if (r.polygonOffset != rp || r.vertexOffset != rv || r.normalOffset != rf
                || (x && r.vertexNormalOffset != rw))
                fail("list offsets of record " + std::to_string(k) + " out of order");
            if (!x && r.vertexNormalOffset != 0)
                fail("1026 record with a vertex-normal list offset");
            if (x && r.nVertexNormals != r.nVertices)
                fail("1280 record without one vertex normal per vertex");
            checkLists(r, static_cast<std::int32_t>(materials));
            rp += 40 * std::int64_t{r.nPolygons};
            rv += 16 * std::int64_t{r.nVertices};
            // The normal list of a record holds its face normals and its vertex normals together,
            // so both counts move the place on.
            rf += 16 * (std::int64_t{r.nFaceNormals} + r.nVertexNormals);
            rw += 16 * std::int64_t{r.nVertexNormals};
        }
        // The block runs from w0 up to f0, 16 bytes for each vertex normal. One report is enough,
        // so the loop ends at the first byte that is not zero.
        if (x)
            for (std::int64_t at = w0; at < f0; ++at)
                if (!has(at, 1) || b_[at] != 0) {
                    fail("vertex-normal block byte " + std::to_string(at) + " not zero");
                    break;
                }
        // Texture names follow the object names up to the end of the file.
        std::set<std::int64_t> textureStarts;
        // Starts where the object names ended. An empty name fails, as does a last name that
        // reaches the end of the file without its zero byte.
        for (std::int64_t at = names; at < size;) {
            const std::string t = text(at);
            if (t.empty() || !has(at + static_cast<std::int64_t>(t.size()), 1)) {
                fail("names block not made of zero-ended names");
                break;
            }
            textureStarts.insert(at);
            out_.textureNames.push_back(t);
            at += static_cast<std::int64_t>(t.size()) + 1;
        }
        // Materials.
        for (std::int32_t m = 0; m < materials; ++m) {
            const std::int64_t at = m0 + 32 * std::int64_t{m};
            if (!has(at, 32)) {
                fail("material beyond the file");
                break;
            }
            if (i32(at) != 0)
                fail("material name offset not 0");
            // An offset of 0 means no texture. Others must match the first byte of a texture name;
            // one that points into the middle of a name is a fault.
            const std::int32_t tex = i32(at + 20);
            if (tex != 0 && textureStarts.count(tex) == 0)
                fail("material " + std::to_string(m) + " texture offset " + std::to_string(tex)
                     + " names no texture name");
            const std::uint16_t flags = u16(at + 24);
            // The allowed bits 2, 4, 8, 16, 32 and 64 add up to 0x7E, so a word such as 0x82 fails
            // because of its bit 128.
            if ((flags & ~0x7Eu) != 0)
                fail("material flag word with bits outside 2..64");
            if (u16(at + 28) != 0xABAB || u16(at + 30) != 0xABAB)
                fail("material fill words");
        }
        checkTree();
    }

    // Checks the contents of the lists of one record. It is called only for records that own their
    // lists, so shared ones are looked at once.
    void checkLists(const CheckedRecord &r, std::int32_t materials)
    {
        // The function stops after this fault, because reads outside the file give 0 and the tests
        // below would judge values that are not there.
        if (!has(r.polygonOffset, 40 * std::int64_t{r.nPolygons})
            || !has(r.vertexOffset, 16 * std::int64_t{r.nVertices})
            || !has(r.normalOffset, 16 * (std::int64_t{r.nFaceNormals} + r.nVertexNormals))) {
            fail("lists beyond the file");
            return;
        }
        for (std::int32_t p = 0; p < r.nPolygons; ++p) {
            const std::int64_t at = r.polygonOffset + 40 * std::int64_t{p};
            const std::int32_t fn = i32(at);
            if (fn < 0 || fn >= r.nFaceNormals)
                fail("polygon face normal out of range");
            for (int c = 0; c < 3; ++c) {
                // Indices are signed 16-bit numbers, so a stored 40000 reads as -25536 and fails
                // the test for negative values.
                const std::int16_t v = i16(at + 4 + 2 * c);
                if (v < 0 || v >= r.nVertices)
                    fail("polygon vertex out of range");
            }
            const std::int16_t mat = i16(at + 10);
            if (mat < 0 || mat >= materials)
                fail("polygon material out of range");
        }
        // Without vertex normals the index in the last four bytes of a vertex is not checked.
        if (r.nVertexNormals > 0)
            for (std::int32_t v = 0; v < r.nVertices; ++v) {
                const std::int32_t normal = i32(r.vertexOffset + 16 * std::int64_t{v} + 12);
                // The index may point anywhere in the joint list of face and vertex normals, while
                // a polygon above must stay within the face normals.
                if (normal < 0 || normal >= r.nFaceNormals + r.nVertexNormals)
                    fail("vertex normal index out of range");
            }
        for (std::int64_t k = 0; k < std::int64_t{r.nFaceNormals} + r.nVertexNormals; ++k)
            if (u32(r.normalOffset + 16 * k + 12) != 0xABABABABu) {
                fail("normal record fill bytes not 0xAB");
                break;
            }
    }

    // The links form one tree rooted at record 0; every record is reached once.
    void checkTree()
    {
        const auto &rs = out_.records;
        if (rs.empty())
            return;
        const std::int64_t R = out_.version == 1280 ? 116 : 112;
        // Turns a link into a record number: -1 for no link, -2 for an offset that is not the
        // start of a record. With 112-byte records 180 gives record 1, while 200 lies inside that
        // record and gives -2.
        const auto index = [&](std::int32_t offset) -> int {
            if (offset == 0)
                return -1;
            const std::int64_t rel = std::int64_t{offset} - 68;
            if (rel < 0 || rel % R != 0 || rel / R >= static_cast<std::int64_t>(rs.size()))
                return -2;
            return static_cast<int>(rel / R);
        };
        if (rs[0].mother != 0 || rs[0].sister != 0)
            fail("record 0 is not the root");
        // A record is marked when a link reaches it and is pushed once, so the walk ends even if
        // sister or daughter links run in a circle.
        std::vector<int> seen(rs.size(), 0);
        std::vector<int> stack{0};
        seen[0] = 1;
        while (!stack.empty()) {
            const int parent = stack.back();
            stack.pop_back();
            for (int child = index(rs[parent].daughter); child != -1;
                 child = index(rs[child].sister)) {
                if (child < 0) {
                    fail("link to no record");
                    return;
                }
                // The old count is tested before it is raised, so the first visit passes and a
                // second one ends the walk.
                if (seen[child]++) {
                    fail("record " + std::to_string(child) + " reached twice");
                    return;
                }
                // A child of the root must store 68, the offset of record 0, as its mother; 0
                // would mean no mother. The walk goes on after this fault, since it follows
                // daughter and sister links only.
                if (index(rs[child].mother) != parent)
                    fail("record " + std::to_string(child) + " has a wrong mother");
                stack.push_back(child);
            }
        }
        // Finds records that no link from the root leads to, including a group that links only
        // among itself.
        for (std::size_t k = 0; k < rs.size(); ++k)
            if (!seen[k])
                fail("record " + std::to_string(k) + " not in the tree");
    }

    // Refers to the caller's buffer without copying it; the checker lives only as long as the call
    // to check.
    const std::vector<std::uint8_t> &b_;
    CheckedPeo out_;
};

} // namespace hf::test
