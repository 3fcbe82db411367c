/*
 * Reads a HOD file held in memory and returns a summary of its structure. check() steps over the
 * top-level forms and hands each body to form(), which sends HVMD and DTRM children on to their
 * own readers; these fill the shared HodFraming result. Chunk sizes and version numbers are read
 * high byte first, while the values inside the bodies are read low byte first. The body readers
 * move a position forward as they consume fields, and the end they reach is compared with the end
 * given by the size field. The result collects in a member, so a checker serves for one call of
 * check().
 */
#pragma once

// An independent reading of a HOD file's framing, written from the file layout without the
// writer's code: it walks the chunks, checks that every form's children tile its body
// exactly and that every chunk's size equals its content, and collects what the tests
// compare. Any fault throws std::runtime_error naming the place.

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace hf::test {

// One part of a BMSH as stored. The vertices are counted and skipped except for the first, while
// the indices are kept in full, after each has been checked against vertexCount.
struct HodPartInfo {
    std::int32_t material = 0;
    std::int32_t mask = 0;
    std::int32_t vertexCount = 0;
    std::int16_t listCount = 0;
    std::int32_t listType = 0;
    std::int32_t indexCount = 0;
    // Stays empty when the part has no vertices. Otherwise it holds the first forty bytes of the
    // vertex block, whichever vertex size the part uses.
    std::vector<float> firstVertex; // ten floats
    std::vector<std::int16_t> indices;
};

// The lod value is the number written in the file. It is not compared with the position this entry
// takes in HodMultInfo::lods.
struct HodBmshInfo {
    std::int32_t lod = 0;
    std::vector<HodPartInfo> parts;
};

// The lods stand in file order, and their number has been checked against the count the MULT
// declares.
struct HodMultInfo {
    std::string mesh;
    std::string joint;
    std::vector<HodBmshInfo> lods;
};

struct HodStatInfo {
    std::string name;
    std::string shader;
    // Runs parallel to paramNames: entry i of both comes from the same parameter.
    std::vector<std::int32_t> textureTags;
    std::vector<std::string> paramNames;
};

struct HodLmipInfo {
    std::string name;
    std::string format;
    std::int32_t levels = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Counts what is left of the chunk after the height field, including any bytes stored between
    // levels. It is not checked against the levels, width and height.
    std::size_t dataBytes = 0;
};

struct HodFraming {
    std::vector<std::string> topForms;
    std::vector<HodStatInfo> stats;
    std::vector<HodLmipInfo> lmips;
    std::vector<HodMultInfo> mults;
    // Chunk tags in file order. A collision form appears here as "FORM", since its BSRM type is
    // not part of the tag.
    std::vector<std::string> dtrmChildren;
    std::int32_t joints = 0;
    std::size_t collisionForms = 0;
};

class HodFramingChecker {
public:
    // The bytes are held by reference and not copied, so the vector must outlive the checker and
    // stay unchanged while it reads.
    explicit HodFramingChecker(const std::vector<std::uint8_t> &bytes)
        : b_(bytes)
    {}

    HodFraming check()
    {
        std::size_t at = 0;
        while (at < b_.size()) {
            const std::string tag = tagAt(at);
            const std::size_t size = sizeAt(at + 4);
            if (tag != "FORM")
                fail("top-level chunk " + tag + " is not a form", at);
            // The size counts from the type tag onwards. A VERS form of size 8 at byte 0 has its
            // type at 8, its body at 12 and its end at 16.
            const std::size_t end = within(at + 8, size, b_.size(), "top-level form");
            const std::string type = tagAt(at + 8);
            out_.topForms.push_back(type);
            form(type, at + 12, end);
            // form() takes its position by value, so the walk goes on from the end the size field
            // gives, not from where a reader stopped.
            at = end;
        }
        // The whole list is compared, so a missing, repeated or swapped form fails, and so does an
        // empty file.
        const std::vector<std::string> order = {"VERS", "NAME", "HVMD", "DTRM", "INFO"};
        if (out_.topForms != order)
            fail("the top-level forms are not VERS, NAME, HVMD, DTRM, INFO", 0);
        // The running tag is declared outside the inner loop and carries over from one STAT to the
        // next: if the first STAT has tags 0 and 1, the second must begin at 2.
        for (std::size_t i = 0, tag = 0; i < out_.stats.size(); ++i)
            for (std::int32_t t : out_.stats[i].textureTags)
                if (t != static_cast<std::int32_t>(tag++))
                    fail("STAT texture tags do not run 0, 1, 2, ... without gaps", 0);
        return out_;
    }

private:
    // Declared noreturn because control does not come back, so callers need no return value after
    // it.
    [[noreturn]] void fail(const std::string &what, std::size_t at) const
    {
        throw std::runtime_error(what + " (at byte " + std::to_string(at) + ")");
    }
    void need(std::size_t at, std::size_t count) const
    {
        if (at + count > b_.size())
            fail("read past the end", at);
    }
    // Takes the position by value and does not move it; callers add the four bytes themselves.
    std::string tagAt(std::size_t at) const
    {
        need(at, 4);
        return std::string(reinterpret_cast<const char *>(&b_[at]), 4);
    }
    // High byte first: 00 00 02 00 gives 512. Like tagAt() it leaves the caller's position alone.
    std::size_t sizeAt(std::size_t at) const
    {
        need(at, 4);
        return (std::size_t{b_[at]} << 24) | (std::size_t{b_[at + 1]} << 16)
               | (std::size_t{b_[at + 2]} << 8) | b_[at + 3];
    }
    // Low byte first, and the caller's position moves on by four: 00 02 00 00 gives 512. Because
    // of this side effect, the order of calls must follow the order of the fields.
    std::int32_t le32(std::size_t &at) const
    {
        need(at, 4);
        // The top byte is made unsigned before the shift, so a set high bit does not land in the
        // sign bit of an int.
        std::uint32_t v = b_[at] | (b_[at + 1] << 8) | (b_[at + 2] << 16)
                          | (static_cast<std::uint32_t>(b_[at + 3]) << 24);
        at += 4;
        return static_cast<std::int32_t>(v);
    }
    // Goes through an unsigned 16-bit value, so FF FF comes out as -1. That lets bmsh() refuse
    // indices with the high bit set by testing for negative ones.
    std::int16_t le16(std::size_t &at) const
    {
        need(at, 2);
        const auto v = static_cast<std::uint16_t>(b_[at] | (b_[at + 1] << 8));
        at += 2;
        return static_cast<std::int16_t>(v);
    }
    float f32(std::size_t &at) const
    {
        const std::int32_t bits = le32(at);
        float f;
        // Copies the bit pattern unchanged, which a cast from the integer would not do.
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // Reads a 32-bit length and then that many characters with no terminator, so "Root" takes
    // eight bytes. The position ends up just behind the text.
    std::string counted(std::size_t &at) const
    {
        const std::int32_t length = le32(at);
        // Must come before the casts below, which would turn a negative length into a huge
        // unsigned one.
        if (length < 0)
            fail("negative text length", at);
        need(at, static_cast<std::size_t>(length));
        std::string text(reinterpret_cast<const char *>(&b_[at]), static_cast<std::size_t>(length));
        at += static_cast<std::size_t>(length);
        return text;
    }
    // Returns the end of a chunk whose content starts at start. The limit is the end of the
    // parent, so a child cannot reach into its parent's next sibling even where the file has bytes
    // there.
    std::size_t within(std::size_t start, std::size_t size, std::size_t limit,
                       const std::string &what) const
    {
        if (start + size > limit)
            fail(what + " runs past its parent", start);
        return start + size;
    }
    // Here end comes from a size field and at from the reading, so content that is too short and
    // content that is too long both fail.
    void exact(std::size_t at, std::size_t end, const std::string &what) const
    {
        if (at != end)
            fail(what + ": the size field says " + std::to_string(end) + " but the content ends at "
                     + std::to_string(at),
                 at);
    }
    // Version numbers are stored high byte first, unlike the fields after them, so they are read
    // with sizeAt() and not le32().
    void version(std::size_t at, std::size_t expected, const std::string &what) const
    {
        if (sizeAt(at) != expected)
            fail(what + " has version " + std::to_string(sizeAt(at)), at);
    }

    // Calls child(tag, type-or-empty, bodyStart, end) for each chunk tiling [at, end).
    template <class Child> void children(std::size_t at, std::size_t end, Child child)
    {
        while (at < end) {
            const std::string tag = tagAt(at);
            const std::size_t size = sizeAt(at + 4);
            const std::size_t chunkEnd = within(at + 8, size, end, "chunk " + tag);
            // The callback gets the tag, the first byte after the eight-byte header, and the end.
            // If the chunk has a type, that is still the first four bytes of the body, and the
            // callback reads it.
            child(tag, at + 8, chunkEnd);
            // The next chunk starts right at this end; no padding byte is skipped after an odd
            // size.
            at = chunkEnd;
        }
        // within() keeps each chunk end at or below end, so this fails only when the caller's
        // start already lay beyond it.
        exact(at, end, "form children");
    }

    // The position given is the first byte after the form's type tag.
    void form(const std::string &type, std::size_t at, std::size_t end)
    {
        if (type == "VERS") {
            exact(at + 4, end, "VERS");
            std::size_t p = at;
            if (le32(p) != 512)
                fail("VERS is not 512", at);
        } else if (type == "NAME") {
            exact(at + 26, end, "NAME");
        } else if (type == "HVMD") {
            children(at, end, [&](const std::string &tag, std::size_t body, std::size_t e) {
                hvmdChild(tag, body, e);
            });
        } else if (type == "DTRM") {
            children(at, end, [&](const std::string &tag, std::size_t body, std::size_t e) {
                dtrmChild(tag, body, e);
            });
        } else if (type == "INFO") {
            // Eight bytes of chunk header and fifteen of content. This check comes first, so the
            // fixed offsets read below are known to lie inside the file.
            exact(at + 8 + 15, end, "INFO");
            if (tagAt(at) != "OWNR" || sizeAt(at + 4) != 15)
                fail("INFO holds no OWNR of 15 bytes", at);
            std::size_t p = at + 8;
            // The fifteen bytes are a four-byte length of 11 and eleven characters. le32() moves p
            // to the first character before the other two tests run, so p + 10 is the last
            // character, which must be zero.
            if (le32(p) != 11 || tagAt(p) != "tobr" || b_[p + 10] != 0)
                fail("OWNR text", p);
        } else {
            fail("unknown form " + type, at);
        }
    }

    // An LMIP has its fields directly after the chunk header, while a NRML chunk first has a type
    // and a version, eight bytes in all.
    void hvmdChild(const std::string &tag, std::size_t at, std::size_t end)
    {
        if (tag == "LMIP") {
            HodLmipInfo info;
            info.name = counted(at);
            info.format = tagAt(at);
            at += 4;
            info.levels = le32(at);
            info.width = le32(at);
            info.height = le32(at);
            info.dataBytes = end - at;
            out_.lmips.push_back(info);
            return;
        }
        if (tag != "NRML")
            fail("HVMD child " + tag, at);
        const std::string type = tagAt(at);
        if (type == "STAT") {
            version(at + 4, 1001, "STAT");
            at += 8;
            HodStatInfo stat;
            stat.name = counted(at);
            stat.shader = counted(at);
            const std::int32_t params = le32(at);
            for (std::int32_t p = 0; p < params; ++p) {
                // Two values of each parameter are read just to step over them; the third is the
                // texture tag.
                le32(at);
                le32(at);
                stat.textureTags.push_back(le32(at));
                stat.paramNames.push_back(counted(at));
            }
            exact(at, end, "STAT " + stat.name);
            out_.stats.push_back(stat);
        } else if (type == "MULT") {
            version(at + 4, 1400, "MULT");
            at += 8;
            HodMultInfo mult;
            mult.mesh = counted(at);
            mult.joint = counted(at);
            const std::int32_t lods = le32(at);
            children(at, end, [&](const std::string &t, std::size_t body, std::size_t e) {
                if (t != "NRML" || tagAt(body) != "BMSH")
                    fail("MULT child is not a BMSH", body);
                mult.lods.push_back(bmsh(body, e));
            });
            // Compared after the children have been walked, so a declared count that is too high
            // or too low fails.
            if (static_cast<std::int32_t>(mult.lods.size()) != lods)
                fail("MULT " + mult.mesh + " LOD count", at);
            out_.mults.push_back(mult);
        } else {
            fail("HVMD normal chunk " + type, at);
        }
    }

    // The position is that of the BMSH type tag, which the caller has already compared; the
    // version and the fields follow it.
    HodBmshInfo bmsh(std::size_t at, std::size_t end)
    {
        version(at + 4, 1400, "BMSH");
        at += 8;
        HodBmshInfo info;
        info.lod = le32(at);
        const std::int32_t parts = le32(at);
        for (std::int32_t p = 0; p < parts; ++p) {
            HodPartInfo part;
            part.material = le32(at);
            part.mask = le32(at);
            part.vertexCount = le32(at);
            // Bytes per vertex, chosen by the mask. The ten floats read below take 40 bytes, so
            // they fit in one vertex of either size.
            const std::size_t vertexBytes = part.mask == 24603 ? 64 : 40;
            for (int f = 0; f < 10 && part.vertexCount > 0; ++f) {
                // A copy is advanced here, so that at still marks the start of the vertex block
                // when the whole block is skipped.
                std::size_t q = at + 4 * static_cast<std::size_t>(f);
                part.firstVertex.push_back(f32(q));
            }
            need(at, vertexBytes * static_cast<std::size_t>(part.vertexCount));
            at += vertexBytes * static_cast<std::size_t>(part.vertexCount);
            part.listCount = le16(at);
            part.listType = le32(at);
            part.indexCount = le32(at);
            for (std::int32_t i = 0; i < part.indexCount; ++i) {
                const std::int16_t index = le16(at);
                // Indices count from the start of their own part, not of the mesh: a part with 4
                // vertices allows 0 to 3.
                if (index < 0 || index >= part.vertexCount)
                    fail("BMSH index outside its part", at);
                part.indices.push_back(index);
            }
            info.parts.push_back(part);
        }
        exact(at, end, "BMSH");
        return info;
    }

    void dtrmChild(const std::string &tag, std::size_t at, std::size_t end)
    {
        out_.dtrmChildren.push_back(tag);
        if (tag == "HIER") {
            const std::int32_t joints = le32(at);
            for (std::int32_t j = 0; j < joints; ++j) {
                counted(at);
                counted(at);
                // Each joint has 51 bytes of fixed data after its name and parent. With the two
                // text lengths that makes 59 bytes plus the characters.
                need(at, 51);
                at += 51;
            }
            out_.joints = joints;
            exact(at, end, "HIER");
        } else if (tag == "ETSH") {
            counted(at);
            counted(at);
            // No shape count is stored, so shapes are read until the chunk ends: a point count,
            // then twelve bytes for each point. A shape of 3 points takes 40 bytes.
            while (at < end) {
                const std::int32_t points = le32(at);
                at += 12 * static_cast<std::size_t>(points);
            }
            exact(at, end, "ETSH");
        } else if (tag == "BURN") {
            counted(at);
            counted(at);
            const std::int32_t points = le32(at);
            le32(at);
            at += 12 * static_cast<std::size_t>(points);
            exact(at, end, "BURN");
        } else if (tag == "BNDV") {
            exact(at + 121, end, "BNDV");
        } else if (tag == "FORM" && tagAt(at) == "BSRM") {
            std::vector<std::string> types;
            // Skips the BSRM type. Each NRML child then has a type, a version and its content,
            // which is why the content starts at body + 8.
            children(at + 4, end, [&](const std::string &t, std::size_t body, std::size_t e) {
                if (t != "NRML")
                    fail("BSRM child " + t, body);
                types.push_back(tagAt(body));
                version(body + 4, 1000, types.back());
                collisionChild(types.back(), body + 8, e);
            });
            // Needs exactly these six, once each and in this order.
            if (types != std::vector<std::string>{"DESC", "BBOX", "BSPH", "TRIS", "VNRM", "SSUB"})
                fail("BSRM children out of order", at);
            ++out_.collisionForms;
        } else {
            fail("DTRM child " + tag, at);
        }
    }

    // The position is behind the type and the version. Each branch moves it over the content, and
    // the one comparison at the bottom serves them all.
    void collisionChild(const std::string &type, std::size_t at, std::size_t end)
    {
        if (type == "DESC") {
            counted(at);
            counted(at);
            le32(at);
        } else if (type == "BBOX") {
            at += 24;
        } else if (type == "BSPH") {
            at += 16;
        } else if (type == "TRIS" || type == "VNRM") {
            const std::int32_t vectors = le32(at);
            at += 12 * static_cast<std::size_t>(vectors);
            const std::int32_t indices = le32(at);
            if (indices % 3 != 0)
                fail(type + " index count is not a multiple of 3", at);
            // Two bytes for each index: 6 indices, or two triples, take 12 bytes.
            at += 2 * static_cast<std::size_t>(indices);
        } else if (type == "SSUB") {
            at += 12;
            // The index lists come without a number of lists, so they are read until the chunk
            // ends.
            while (at < end) {
                const std::int32_t count = le32(at);
                at += 2 * static_cast<std::size_t>(count);
            }
        }
        // A type that matches no branch leaves the position unmoved and passes here only if it is
        // empty; the list of types in dtrmChild() then refuses it.
        exact(at, end, type);
    }

    const std::vector<std::uint8_t> &b_;
    HodFraming out_;
};

} // namespace hf::test
