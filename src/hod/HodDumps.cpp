// The OBJ and text files the HOD reader writes of the parts it meets. Every line ends with
// CR LF; numbers are written as the report writes them.
#include "base/NumberRules.h"
#include "hod/HodInput.h"

#include <cstring>

namespace hf::hod {

namespace {

// Collects the text of one dump. Nothing breaks a line except end(), so each line needs its own
// call, and an end() with nothing before it gives an empty line.
class Lines {
public:
    Lines &operator<<(const std::string &s)
    {
        text_ += s;
        return *this;
    }
    Lines &operator<<(const char *s)
    {
        text_ += s;
        return *this;
    }
    Lines &operator<<(std::int64_t n)
    {
        text_ += std::to_string(n);
        return *this;
    }
    // Without this overload a 32-bit number would be ambiguous between the 64-bit and the float
    // version.
    Lines &operator<<(std::int32_t n) { return *this << static_cast<std::int64_t>(n); }
    Lines &operator<<(float f)
    {
        text_ += FloatText(f);
        return *this;
    }
    Lines &operator<<(const Vec3 &v) { return *this << v.x << " " << v.y << " " << v.z; }
    void end() { text_ += "\r\n"; }
    // Moves the text out, so it has to be the last call on the object.
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

// Copies the bytes because a float at any offset may be unaligned. The caller keeps at + 4 within
// 64, and vecAt, which reads three in a row, needs at + 12 within 64.
float floatAt(const Bytes64 &bytes, std::size_t at)
{
    float f;
    std::memcpy(&f, bytes.data() + at, 4);
    return f;
}

Vec3 vecAt(const Bytes64 &bytes, std::size_t at)
{
    return {floatAt(bytes, at), floatAt(bytes, at + 4), floatAt(bytes, at + 8)};
}

// A triangle of a mesh dump, which has vertices and normals but no texture coordinates: each
// corner is "vertex//normal", the form OBJ readers take for that (a texture index naming no
// "vt" line makes them refuse the file).
void face(Lines &out, std::int64_t a, std::int64_t b, std::int64_t c)
{
    out << "f  " << a << "//" << a << " " << b << "//" << b << " " << c << "//" << c;
    out.end();
}

} // namespace

// Each light becomes a group of three loose points with no faces, set off by an empty line.
std::string LiteDumpText(const LiteChunk &lite)
{
    Lines out;
    for (const HodLight &light : lite.lights) {
        out.end();
        out << "g " << light.name;
        out.end();
        for (const Vec3 *v : {&light.vectorA, &light.vectorB, &light.vectorC}) {
            out << "v " << *v;
            out.end();
        }
    }
    return out.take();
}

// Writes positions and normals from the same vertices in the same order, so one number serves both
// sides of a "vertex//normal" corner. Faces come from the index lists, read according to their
// type; a list of another type writes none.
std::string BmshDumpText(const std::string &groupName, const BmshPart &part)
{
    Lines out;
    out.end();
    out << "g " << groupName;
    out.end();
    for (const Bytes64 &v : part.wideVertices) {
        out << "v " << vecAt(v, 0);
        out.end();
    }
    out << "# " << static_cast<std::int64_t>(part.wideVertices.size()) << " vertices";
    out.end();
    for (const Bytes64 &v : part.wideVertices) {
        // The normal starts at byte 16 of the vertex; the position takes bytes 0 to 11.
        out << "vn " << vecAt(v, 16);
        out.end();
    }
    out << "# " << static_cast<std::int64_t>(part.wideVertices.size()) << " vertex normals";
    out.end();
    // Stops at the shorter of the two lists, so a list without a type is not written.
    for (std::size_t j = 0; j < part.lists.size() && j < part.listTypes.size(); ++j) {
        const std::vector<std::int16_t> &items = part.lists[j].items;
        const std::int64_t m = static_cast<std::int64_t>(items.size());
        // Stored indices start at 0 and OBJ numbers at 1. The index is widened first, so adding 1
        // cannot overflow 16 bits.
        auto corner = [&](std::int64_t position) { return std::int64_t{items[position]} + 1; };
        if (part.listTypes[j] == kTriangleList) {
            // Steps by whole triangles; one or two indices left over at the end are ignored.
            for (std::int64_t t = 0; t + 2 < m; t += 3)
                face(out, corner(t), corner(t + 1), corner(t + 2));
        } else if (part.listTypes[j] == kTriangleStrip) {
            // In a strip each index after the second adds a triangle, and every other one is
            // turned round to keep the same facing. Items 0 1 2 3 give the faces 1 2 3 and 4 3 2.
            for (std::int64_t t = 0; t + 2 < m; ++t) {
                if (t % 2 == 0)
                    face(out, corner(t), corner(t + 1), corner(t + 2));
                else
                    face(out, corner(t + 2), corner(t + 1), corner(t));
            }
        }
    }
    out.end();
    return out.take();
}

// Draws each joint as a line from the origin to its position. The position is written as stored,
// not combined with that of the parent.
std::string HierObjText(const HierChunk &hier)
{
    Lines out;
    out.end();
    std::int64_t k = 0;
    for (const HodJoint &joint : hier.joints) {
        ++k;
        out << "g " << joint.name << "_" << joint.parent;
        out.end();
        out << "v 0 0 0";
        out.end();
        out << "v " << joint.position;
        out.end();
        out << "# 2 vertices";
        out.end();
        // Vertices are numbered through the whole file, two per joint, so the third joint uses 5
        // and 6. Repeating the last one makes a face out of a line: "f  5 6 6".
        out << "f  " << (2 * k - 1) << " " << (2 * k) << " " << (2 * k);
        out.end();
        out << "# 1 face";
        out.end();
        out.end();
    }
    return out.take();
}

// Writes four lines per joint and an empty one. The labels are padded to equal width so that the
// values line up, and the 'world' position comes from the joint's axis field.
std::string HierListText(const HierChunk &hier)
{
    Lines out;
    for (const HodJoint &joint : hier.joints) {
        out << "      object: " << joint.name << " parent: " << joint.parent;
        out.end();
        out << " orientation: " << joint.rotation;
        out.end();
        out << "       scale: " << joint.scale;
        out.end();
        out << "'world' pos.: " << joint.axis;
        out.end();
        out.end();
    }
    return out.take();
}

// Puts the points of every shape under one group. The number in the comment line is the shape's
// stored count, not the number of points written.
std::string EtshDumpText(const EtshChunk &etsh)
{
    Lines out;
    out << "g " << etsh.name;
    out.end();
    for (const EtshShape &shape : etsh.shapes) {
        for (const Vec3 &p : shape.points) {
            out << "v " << p;
            out.end();
        }
        out << "# " << shape.count << " vertices";
        out.end();
    }
    return out.take();
}

// Writes the points as one group without faces; the closing number is the stored pointCount.
std::string BurnDumpText(const BurnChunk &burn)
{
    Lines out;
    out << "g " << burn.name;
    out.end();
    for (const Vec3 &p : burn.points) {
        out << "v " << p;
        out.end();
    }
    out << "# " << burn.pointCount << " vertices";
    out.end();
    return out.take();
}

// Writes the box as eight corners and twelve edges. A and B may be any two opposite corners, since
// neither has to hold the smaller values.
std::string BndvDumpText(const BndvChunk &bndv)
{
    const Vec3 &a = bndv.cornerA;
    const Vec3 &b = bndv.cornerB;
    // Each corner of the box takes every coordinate from A or from B.
    static constexpr bool kFromB[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                          {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    // Each edge joins two corners that differ in one coordinate and repeats the second to make a
    // face. The numbers follow the row order of kFromB, so the two tables must change together:
    // row 6 is {1,0,1}, the corner (b.x, a.y, b.z).
    static constexpr const char *kEdges[12] = {"1 2 2", "1 3 3", "1 4 4", "2 5 5",
                                               "2 6 6", "4 6 6", "5 3 3", "7 3 3",
                                               "7 4 4", "8 5 5", "8 6 6", "8 7 7"};
    Lines out;
    out.end();
    out << "g BNDV";
    out.end();
    for (const auto &corner : kFromB) {
        out << "v " << Vec3{corner[0] ? b.x : a.x, corner[1] ? b.y : a.y, corner[2] ? b.z : a.z};
        out.end();
    }
    out << "# 8 vertices";
    out.end();
    for (const char *edge : kEdges) {
        out << "f  " << edge;
        out.end();
    }
    out << "# 12 faces";
    out.end();
    out.end();
    return out.take();
}

} // namespace hf::hod
