// The VARY chunk: an indexed mesh whose index ranges the report notes, dumped as OBJ.
#include "base/Error.h"
#include "base/NumberRules.h"
#include "hod/HodInput.h"

#include <algorithm>
#include <cstring>

namespace hf::hod {

namespace {

// The asset whose Nuv records carry one value more.
constexpr const char *kEchoProbe = "nul_echoprobe";

// Copies the bytes instead of casting the pointer, which avoids alignment and aliasing trouble.
// The value is taken in the machine's byte order, and the caller must keep at + 4 within N.
template <std::size_t N> std::int32_t intAt(const std::array<std::uint8_t, N> &b, std::size_t at)
{
    std::int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

template <std::size_t N> float floatAt(const std::array<std::uint8_t, N> &b, std::size_t at)
{
    float v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Joins count consecutive floats with single spaces and no trailing one: at = 16 and count = 2
// read bytes 16 to 23.
template <std::size_t N>
std::string vectorText(const std::array<std::uint8_t, N> &b, std::size_t at, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        out += FloatText(floatAt(b, at + 4 * static_cast<std::size_t>(i)));
    }
    return out;
}

} // namespace

// Reads the four lists in file order, then derives the report note and the OBJ text from them. All
// counts stand ahead of the data, so they must be read before the first list.
void ReadVARY(HodInput &in)
{
    VaryChunk &vary = in.file.hvmd.vary;
    vary.tag = "VARY";
    vary.size = in.be32();
    // Taken right after the size field, because the size counts from here; the length of the face
    // lists is worked out from it later.
    const std::int64_t start = static_cast<std::int64_t>(in.pos());
    in.lengthAndText(vary.nameLength, vary.name);
    in.lengthAndText(vary.text2Length, vary.text2);
    vary.count1 = in.i32();
    vary.count2 = in.i32();
    vary.count3 = in.i32();
    vary.count4 = in.i32();
    vary.value5 = in.i32();
    const bool probe = in.baseName == kEchoProbe;
    // The record size depends on the asset's base name. The wrong one would shift every read after
    // the first Nuv record.
    const std::size_t nuvBytes = probe ? 28 : 24;
    const std::size_t nv = in.count(vary.count1, 12, "the VARY vertices");
    vary.list1.clear();
    vary.list1.reserve(nv);
    for (std::size_t i = 0; i < nv; ++i)
        vary.list1.push_back(in.block<12>());
    const std::size_t nu = in.count(vary.count2, nuvBytes, "the VARY Nuv records");
    vary.list2.clear();
    vary.list2.reserve(nu);
    for (std::size_t i = 0; i < nu; ++i) {
        // Both record sizes land in one 28-byte form, zero-filled first, so the last four bytes
        // are 0 for a 24-byte record. The offsets used below (0, 4 and 16) are the same for both.
        Bytes28 nuv{};
        const Bytes24 head = in.block<24>();
        std::copy(head.begin(), head.end(), nuv.begin());
        if (probe) {
            const auto extra = in.block<4>();
            std::copy(extra.begin(), extra.end(), nuv.begin() + 24);
        }
        vary.list2.push_back(nuv);
    }
    const std::size_t nf = in.count(vary.count3, 28, "the VARY faces");
    vary.list3.clear();
    vary.list3.reserve(nf);
    for (std::size_t i = 0; i < nf; ++i)
        vary.list3.push_back(in.block<28>());
    const std::size_t nl = in.count(vary.count4, 0, "the VARY face lists");
    // All lists are made up front; those the data does not reach stay empty with their default
    // value.
    vary.list4.assign(nl, VaryList{});

    // The face lists run to the chunk's end, each closed by 4096 or 8192.
    std::int64_t left = start + vary.size - static_cast<std::int64_t>(in.pos());
    // The starting values lie at the opposite ends of the range, so without any index the note
    // shows maximum 0 and minimum count2.
    std::int64_t listMax = 0;
    std::int64_t listMin = vary.count2;
    for (VaryList &list : vary.list4) {
        while (left > 0) {
            const std::int16_t w = in.i16();
            left -= 2;
            // The closing word goes to value and not into items. The words 0 1 2 -1 2 1 3 8192
            // give seven items and the value 8192.
            if (w == 4096 || w == 8192) {
                list.value = w;
                break;
            }
            list.items.push_back(w);
            // A -1 stays in the items but is kept out of the range, or the minimum would drop to
            // -1. In the example above the range is 0 to 3.
            if (w != -1) {
                listMax = std::max<std::int64_t>(listMax, w);
                listMin = std::min<std::int64_t>(listMin, w);
            }
        }
    }
    const std::string lists = "VARY4: face lists\\par\r\nmaximum index = " + std::to_string(listMax)
                              + "\\par\r\nminimum index = " + std::to_string(listMin)
                              + "\\par\r\n( # Nuv's = " + std::to_string(vary.count2)
                              + " , # faces = " + std::to_string(vary.count3) + " ).\\par\r\n";
    // Stored already here, so that a face that throws below still leaves the list ranges in the
    // report.
    in.state.hodReportNote = lists;

    // The dump, and the corner statistics, which the note carries whether or not it is written.
    std::string obj = "\r\ng " + vary.name + "\r\n";
    for (const Bytes12 &v : vary.list1)
        obj += "v " + vectorText(v, 0, 3) + "\r\n";
    obj += "# " + std::to_string(vary.count1) + " vertices\r\n\r\n";
    // A Nuv record holds a vertex index at byte 0, the normal at byte 4 and the texture
    // coordinates at byte 16.
    for (const Bytes28 &nuv : vary.list2)
        obj += "vn " + vectorText(nuv, 4, 3) + "\r\n";
    obj += "# " + std::to_string(vary.count2) + " vertex normals\r\n\r\n";
    for (const Bytes28 &nuv : vary.list2)
        obj += "vt " + vectorText(nuv, 16, 2) + "\r\n";
    obj += "# " + std::to_string(vary.count2) + " texture coordinates\r\n\r\n";
    std::int64_t cornerMax = 0;
    std::int64_t cornerMin = vary.count1;
    for (const Bytes28 &face : vary.list3) {
        obj += "f  ";
        for (int c = 0; c < 3; ++c) {
            // The three corners of a face are Nuv indices at bytes 4, 8 and 12. The check that
            // follows guards the list2 access.
            const std::int64_t corner = intAt(face, 4 + 4 * static_cast<std::size_t>(c));
            if (corner < 0 || corner >= static_cast<std::int64_t>(vary.list2.size()))
                throw Error("A VARY face names Nuv record " + std::to_string(corner + 1) + " of "
                            + std::to_string(vary.list2.size()));
            // A corner reaches its position through its Nuv record, and OBJ counts from 1: corner
            // 5 whose record names vertex 2 is written as 3/6/6. Widening before the addition
            // avoids overflow.
            const std::int64_t vertex =
                std::int64_t{intAt(vary.list2[static_cast<std::size_t>(corner)], 0)} + 1;
            if (c)
                obj += ' ';
            obj += std::to_string(vertex) + "/" + std::to_string(corner + 1) + "/"
                   + std::to_string(corner + 1);
        }
        obj += "\r\n";
        for (int c = 0; c < 3; ++c) {
            const std::int64_t corner = intAt(face, 4 + 4 * static_cast<std::size_t>(c));
            cornerMax = std::max(cornerMax, corner);
            cornerMin = std::min(cornerMin, corner);
        }
    }
    obj += "# " + std::to_string(vary.count3) + " faces\r\n";
    // Replaces the note set earlier, with the face list ranges now placed after the corner ranges.
    in.state.hodReportNote =
        "VARY2: vertex normal indices\\par\r\nmaximum index = " + std::to_string(cornerMax)
        + "\r\n\\par\r\nminimum index = " + std::to_string(cornerMin) + "\r\n\\par\r\n( # Nuv's = "
        + std::to_string(vary.count2) + " ).\\par\r\n\\par\r\n" + lists;
    const std::string name = "VARY_" + vary.name + ".obj";
    // The name holds text from the file, so it must pass IsDumpName before a file is made of it. A
    // refused name skips only the dump; the note is already set.
    if (IsDumpName(name))
        in.dump(name, obj);
}

} // namespace hf::hod
