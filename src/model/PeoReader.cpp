#include "model/PeoReader.h"

#include "base/BinaryReader.h"
#include "base/Error.h"
#include "base/NumberRules.h"
#include "base/Preferences.h"
#include "base/Services.h"
#include "base/TextRoutines.h"
#include "model/MaterialReader.h"
#include "model/TexturePort.h"
#include "ship/Ship.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hf {

namespace {

const std::string kCrLf = "\r\n";

std::string str(std::int64_t v)
{
    return std::to_string(v);
}

// Right-aligned in width characters (longer texts are kept whole).
std::string padLeft(const std::string &text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A 0-terminated text read from offset up to its 0 byte or the end of the file. The offset
// must lie inside the file, and the name may not be longer than kPeoMaxNameLength bytes: no
// name of the game comes near it, and a megabyte-long one would only stall the log box.
std::string readName(const BinaryReader &reader, std::int64_t offset, const std::string &what)
{
    if (offset < 0 || offset >= static_cast<std::int64_t>(reader.size()))
        throw Error(what + " offset " + str(offset) + " lies outside the file ("
                    + str(static_cast<std::int64_t>(reader.size())) + " bytes)");
    BinaryReader whole = reader;
    whole.seek(static_cast<std::size_t>(offset));
    const std::string name = ScanPeoName(whole.rest());
    if (name.size() > kPeoMaxNameLength)
        throw Error(what + " is longer than " + str(kPeoMaxNameLength) + " bytes (it starts \""
                    + ShownName(name) + "\")");
    return name;
}

// Fails unless count records of recordSize bytes lie within the file from the 0-based offset.
void checkList(const BinaryReader &reader, std::int64_t offset, std::int64_t count,
               std::int64_t recordSize, const std::string &what, std::int32_t objIndex)
{
    if (count < 0)
        throw Error("The " + what + " count of object " + str(objIndex) + " is negative ("
                    + str(count) + ")");
    if (count == 0)
        return;
    const std::int64_t size = static_cast<std::int64_t>(reader.size());
    if (offset < 0 || offset > size || count > (size - offset) / recordSize)
        throw Error("The " + what + " list of object " + str(objIndex) + " (" + str(count)
                    + " entries at offset " + str(offset) + ") lies outside the file (" + str(size)
                    + " bytes)");
}

PeoObject &objectAt(Ship &ship, std::int32_t objIndex)
{
    auto &objects = ship.model.objects;
    if (objIndex < 0 || static_cast<std::size_t>(objIndex) >= objects.size())
        throw Error("Subscript out of range");
    return objects[static_cast<std::size_t>(objIndex)];
}

std::string listStep(std::int32_t position, std::int32_t count, std::int32_t objIndex)
{
    return str(position) + "|" + str(count) + "|" + str(objIndex);
}

// Runs a list reader's body under its own error context and puts the read position back
// afterwards, whether or not it failed, so the following records stay aligned.
template <class Body>
bool listReader(Services &services, BinaryReader &reader, const char *procedure,
                std::int32_t position, std::int32_t count, std::int32_t objIndex, Body &&body)
{
    const std::size_t remembered = reader.pos();
    const bool ok = Guarded(services, "modPeo", procedure, listStep(position, count, objIndex),
                            std::forward<Body>(body));
    reader.seek(remembered);
    return ok;
}

// Little-endian fields of a record that checkList has found whole inside the file.
std::uint32_t load32(const std::uint8_t *p)
{
    std::uint32_t v;
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(&v, p, 4);
    else
        v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
            | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return v;
}
std::int32_t loadI32(const std::uint8_t *p)
{
    return static_cast<std::int32_t>(load32(p));
}
std::int16_t loadI16(const std::uint8_t *p)
{
    std::uint16_t v;
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(&v, p, 2);
    else
        v = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    return static_cast<std::int16_t>(v);
}
float loadF32(const std::uint8_t *p)
{
    return std::bit_cast<float>(load32(p));
}

// The three list records of the file.
struct VertexRecord {
    static constexpr std::size_t kSize = 16;
    static PeoVertex decode(const std::uint8_t *p)
    {
        PeoVertex v;
        v.x = loadF32(p);
        v.y = loadF32(p + 4);
        v.z = loadF32(p + 8);
        v.normal = loadI32(p + 12);
        return v;
    }
};
struct NormalRecord {
    static constexpr std::size_t kSize = 16;
    static Vec3 decode(const std::uint8_t *p)
    {
        return {loadF32(p), loadF32(p + 4), loadF32(p + 8)};
    }
};
struct PolygonRecord {
    static constexpr std::size_t kSize = 40;
    // Counts the polygons with a repeated corner while they are decoded: a second pass over
    // the list would read it all back from memory.
    std::int32_t *degenerate = nullptr;
    PeoPolygon decode(const std::uint8_t *p) const
    {
#if defined(__SSE2__)
        return decodeWide(p);
#else
        return decodeFieldwise(p);
#endif
    }

    // One prvalue in the order of the members (the fields lie elsewhere in the record), so
    // the entry is built where it lands: a polygon assembled in a temporary would have its
    // narrow stores read back wide by the copy, which stalls.
    PeoPolygon decodeFieldwise(const std::uint8_t *p) const
    {
        const std::int32_t v0 = loadI16(p + 4), v1 = loadI16(p + 6), v2 = loadI16(p + 8);
        *degenerate += (v0 == v1) | (v1 == v2) | (v0 == v2);
        return PeoPolygon{.vertex0 = v0,
                          .vertex1 = v1,
                          .vertex2 = v2,
                          .material = loadI16(p + 10),
                          .faceNormal = loadI32(p),
                          .flags = loadI16(p + 36),
                          .flags2 = loadI16(p + 38),
                          .s0 = loadF32(p + 12),
                          .t0 = loadF32(p + 16),
                          .s1 = loadF32(p + 20),
                          .t1 = loadF32(p + 24),
                          .s2 = loadF32(p + 28),
                          .t2 = loadF32(p + 32),
                          .work = 0};
    }

#if defined(__SSE2__)
    // The polygon as it lies in memory, in five pieces: the corners and material widened
    // together, the face normal with the flag words, the texture coordinates as they lie in
    // the record, and the work mark. Field by field the loop was bound by its instruction
    // count (about eight cycles a polygon, with the record and the entry both in cache), not
    // by memory. Cast whole into the entry, the pieces are stored straight into the list; a
    // named polygon filled piece by piece was built on the stack and copied, which stalls.
    struct [[gnu::packed]] PolygonImage {
        __m128i_u corners;
        std::uint64_t normalAndFlags;
        __m128i_u coordinates;         // s0 t0 s1 t1
        std::uint64_t lastCoordinates; // s2 t2
        std::uint32_t work;            // with the padding after it
    };

    PeoPolygon decodeWide(const std::uint8_t *p) const
    {
        static_assert(std::endian::native == std::endian::little);
        static_assert(sizeof(PolygonImage) == sizeof(PeoPolygon)
                      && offsetof(PeoPolygon, vertex1) == 4 && offsetof(PeoPolygon, vertex2) == 8
                      && offsetof(PeoPolygon, material) == 12
                      && offsetof(PeoPolygon, faceNormal) == 16 && offsetof(PeoPolygon, flags) == 20
                      && offsetof(PeoPolygon, flags2) == 22 && offsetof(PeoPolygon, s0) == 24
                      && offsetof(PeoPolygon, t2) == 44 && offsetof(PeoPolygon, work) == 48);
        // v0 v1 v2 material as 16-bit lanes; against v1 v2 v0 material, lanes 0..2 compare
        // every pair of corners.
        const __m128i corners = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 4));
        const __m128i turned = _mm_shufflelo_epi16(corners, _MM_SHUFFLE(3, 0, 2, 1));
        *degenerate += (_mm_movemask_epi8(_mm_cmpeq_epi16(corners, turned)) & 0x3F) != 0;
        PolygonImage image;
        // Each lane doubled into 32 bits, then shifted back down with its sign.
        image.corners = _mm_srai_epi32(_mm_unpacklo_epi16(corners, corners), 16);
        image.normalAndFlags = std::uint64_t{load32(p)} | std::uint64_t{load32(p + 36)} << 32;
        image.coordinates = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 12));
        std::memcpy(&image.lastCoordinates, p + 28, 8);
        image.work = 0;
        return std::bit_cast<PeoPolygon>(image);
    }
#endif
};

// The records of a list as a range of decoded entries, so a list is built in one piece:
// allocated once at its length and every entry constructed in place, without a fill first,
// a temporary per entry or a length kept up to date in memory. Only what vector's range
// functions use is here.
template <class Record> class RecordIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = decltype(std::declval<const Record &>().decode(nullptr));
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;

    explicit RecordIterator(const std::uint8_t *p, Record record = {})
        : p_(p)
        , record_(record)
    {}
    // vector's range functions take each entry once.
    value_type operator*() const { return record_.decode(p_); }
    RecordIterator &operator++()
    {
        p_ += Record::kSize;
        return *this;
    }
    RecordIterator operator++(int)
    {
        RecordIterator was = *this;
        ++*this;
        return was;
    }
    RecordIterator &operator--()
    {
        p_ -= Record::kSize;
        return *this;
    }
    RecordIterator &operator+=(difference_type n)
    {
        p_ += n * static_cast<difference_type>(Record::kSize);
        return *this;
    }
    difference_type operator-(const RecordIterator &other) const
    {
        return (p_ - other.p_) / static_cast<difference_type>(Record::kSize);
    }
    bool operator==(const RecordIterator &other) const { return p_ == other.p_; }

private:
    const std::uint8_t *p_;
    Record record_;
};

template <class Record>
std::pair<RecordIterator<Record>, RecordIterator<Record>>
recordsAt(const BinaryReader &reader, std::int32_t count, Record record = {})
{
    const std::uint8_t *first = reader.rest().data();
    return {
        RecordIterator<Record>(first, record),
        RecordIterator<Record>(first + Record::kSize * static_cast<std::size_t>(count), record)};
}

// The bounding box of a vertex list.
struct Box {
    Vec3 low;
    Vec3 high;
};

// UpdateBoundingBox over count vertices, on values rather than the object's fields, so the
// corners stay in registers through the loop. Each corner moves only on a strictly smaller
// (larger) value, so among equal values (+0 and -0) the first one stays and a NaN never moves
// it: minps and maxps return their second operand unless the first is strictly smaller
// (larger), so with the vertex first the packed form is the same box, one min and one max a
// vertex.
Box widenBox(const PeoVertex *vertices, std::size_t count, Box box)
{
#if defined(__SSE2__)
    static_assert(offsetof(PeoVertex, y) == 4 && offsetof(PeoVertex, z) == 8
                  && sizeof(PeoVertex) >= 16);
    __m128 low = _mm_setr_ps(box.low.x, box.low.y, box.low.z, 0);
    __m128 high = _mm_setr_ps(box.high.x, box.high.y, box.high.z, 0);
    for (std::size_t i = 0; i < count; ++i) {
        // x, y, z and the normal number, whose lane is never read.
        const __m128 v = _mm_loadu_ps(&vertices[i].x);
        low = _mm_min_ps(v, low);
        high = _mm_max_ps(v, high);
    }
    alignas(16) float l[4], h[4];
    _mm_store_ps(l, low);
    _mm_store_ps(h, high);
    return {{l[0], l[1], l[2]}, {h[0], h[1], h[2]}};
#else
    float lowX = box.low.x, lowY = box.low.y, lowZ = box.low.z;
    float highX = box.high.x, highY = box.high.y, highZ = box.high.z;
    for (std::size_t i = 0; i < count; ++i) {
        const PeoVertex &v = vertices[i];
        if (v.x < lowX)
            lowX = v.x;
        if (v.x > highX)
            highX = v.x;
        if (v.y < lowY)
            lowY = v.y;
        if (v.y > highY)
            highY = v.y;
        if (v.z < lowZ)
            lowZ = v.z;
        if (v.z > highZ)
            highZ = v.z;
    }
    return {{lowX, lowY, lowZ}, {highX, highY, highZ}};
#endif
}

// Reads count normal records into target, logging each at level 3 as "   " + label + index.
void readNormals(const BinaryReader &reader, Services &services, const char *label,
                 std::int32_t count, std::vector<Vec3> &target)
{
    const auto [first, last] = recordsAt<NormalRecord>(reader, count);
    target.assign(first, last);
    if (!services.log.admits(3))
        return;
    std::int32_t i = 0;
    try {
        for (; i < count; ++i) {
            const Vec3 &n = target[static_cast<std::size_t>(i)];
            services.log.WriteLog(std::string("   ") + label + " " + str(i) + ": " + FloatText(n.x)
                                      + " " + FloatText(n.y) + " " + FloatText(n.z),
                                  3);
        }
    } catch (...) {
        // As when each entry is read just before its line: the ones after are still empty.
        std::fill(target.begin() + i + 1, target.end(), Vec3{});
        throw;
    }
}

// Where an object's four lists lie in the file, as its record gives them.
struct ListSpans {
    std::int32_t vertexOffset, nVertices, normalOffset, nFaceNormals, nVertexNormals, polygonOffset,
        nPolygons;

    static ListSpans Of(const PeoFileObject &r)
    {
        return {r.vertexOffset,   r.nVertices,     r.normalOffset, r.nFaceNormals,
                r.nVertexNormals, r.polygonOffset, r.nPolygons};
    }
};

// The bytes of count records of recordSize at offset; nothing when they do not lie in the file.
std::optional<std::span<const std::uint8_t>> listBytes(std::span<const std::uint8_t> file,
                                                       std::int64_t offset, std::int64_t count,
                                                       std::int64_t recordSize)
{
    if (count < 0 || offset < 0)
        return std::nullopt;
    if (count == 0)
        return std::span<const std::uint8_t>();
    const auto size = static_cast<std::int64_t>(file.size());
    if (offset > size || count > (size - offset) / recordSize)
        return std::nullopt;
    return file.subspan(static_cast<std::size_t>(offset),
                        static_cast<std::size_t>(count * recordSize));
}

// The vertex, normal (face normals, then vertex normals) and polygon bytes of an object.
std::optional<std::array<std::span<const std::uint8_t>, 3>>
contentOf(const ListSpans &s, std::span<const std::uint8_t> file)
{
    const auto v = listBytes(file, s.vertexOffset, s.nVertices, 16);
    const auto n = listBytes(file, s.normalOffset,
                             std::int64_t{s.nFaceNormals} + std::max(s.nVertexNormals, 0), 16);
    const auto p = listBytes(file, s.polygonOffset, s.nPolygons, 40);
    if (!v || !n || !p || s.nFaceNormals < 0 || s.nVertexNormals < 0)
        return std::nullopt;
    return std::array{*v, *n, *p};
}

std::uint64_t contentHash(const ListSpans &s,
                          const std::array<std::span<const std::uint8_t>, 3> &content)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    const auto mix = [&h](std::uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    };
    for (std::int32_t count : {s.nVertices, s.nFaceNormals, s.nVertexNormals, s.nPolygons})
        mix(static_cast<std::uint32_t>(count));
    for (const auto &part : content)
        mix(std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char *>(part.data()), part.size())));
    return h;
}

// The first earlier object, before firstSameOffset, whose four lists hold exactly what object
// i's hold (-1 when there is none); registers object i for the objects after it.
std::int32_t identicalCandidate(const std::vector<ListSpans> &spans,
                                std::unordered_map<std::uint64_t, std::vector<std::int32_t>> &index,
                                std::span<const std::uint8_t> file, PeoListBudget &budget,
                                std::int32_t i, std::int32_t firstSameOffset)
{
    const ListSpans &mine = spans[static_cast<std::size_t>(i)];
    const auto content = contentOf(mine, file);
    if (!content)
        return -1;
    std::int64_t cost = 0;
    for (const auto &part : *content)
        cost += static_cast<std::int64_t>(part.size());
    if (!budget.takeBytes(cost))
        return -1;
    const auto same = [](std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    };
    std::vector<std::int32_t> &bucket = index[contentHash(mine, *content)];
    std::int32_t found = -1;
    for (const std::int32_t j : bucket) {
        if (j >= firstSameOffset)
            break;
        const ListSpans &theirs = spans[static_cast<std::size_t>(j)];
        if (theirs.nVertices != mine.nVertices || theirs.nFaceNormals != mine.nFaceNormals
            || theirs.nVertexNormals != mine.nVertexNormals || theirs.nPolygons != mine.nPolygons)
            continue;
        const auto other = contentOf(theirs, file);
        if (other && same((*other)[0], (*content)[0]) && same((*other)[1], (*content)[1])
            && same((*other)[2], (*content)[2])) {
            found = j;
            break;
        }
    }
    bucket.push_back(i);
    return found;
}

} // namespace

void PeoListBudget::fail(const std::string &list, const std::string &object) const
{
    throw Error("The " + list + " list of " + object
                + " is not read: the lists of this file add up to more than " + str(kTimesFileSize)
                + " times its size");
}

std::string ScanPeoName(std::span<const std::uint8_t> rest)
{
    const auto scanned = rest.first(std::min(rest.size(), kPeoMaxNameLength + 1));
    const auto end = std::find(scanned.begin(), scanned.end(), std::uint8_t{0});
    return std::string(reinterpret_cast<const char *>(scanned.data()),
                       static_cast<std::size_t>(end - scanned.begin()));
}

PeoFileObject ReadObjectRecord(BinaryReader &reader, bool expansion)
{
    PeoFileObject r;
    r.nameOffset = reader.i32();
    r.flags = reader.i32();
    r.nVertices = reader.i32();
    r.nFaceNormals = reader.i32();
    r.nVertexNormals = reader.i32();
    r.nPolygons = reader.i32();
    r.vertexOffset = reader.i32();
    if (expansion)
        r.vertexNormalOffset = reader.i32();
    r.normalOffset = reader.i32();
    r.polygonOffset = reader.i32();
    r.motherOffset = reader.i32();
    r.daughterOffset = reader.i32();
    r.sisterOffset = reader.i32();
    for (float &m : r.matrix)
        m = reader.f32();
    return r;
}

bool GetVertices(Ship &ship, Services &services, BinaryReader &reader, std::int32_t position,
                 std::int32_t count, std::int32_t objIndex)
{
    return listReader(services, reader, "GetVertices", position, count, objIndex, [&] {
        PeoObject &object = objectAt(ship, objIndex);
        services.progress.SetStatus2("Vertices");
        services.progress.SetProgress(kProgressList, 0, count);
        checkList(reader, std::int64_t{position} - 1, count, 16, "vertex", objIndex);
        if (count == 0)
            return;
        reader.seek(static_cast<std::size_t>(position - 1));
        const bool logEach = services.log.admits(3);
        const std::size_t before = object.vertices.size();
        const auto [first, last] = recordsAt<VertexRecord>(reader, count);
        object.vertices.insert(object.vertices.end(), first, last);
        const PeoVertex *added = object.vertices.data() + before;
        // UpdateBoundingBox, inline and on locals.
        const Vec3 firstCorner{added[0].x, added[0].y, added[0].z};
        Box box{firstCorner, firstCorner};
        if (!logEach) {
            box = widenBox(added, static_cast<std::size_t>(count), box);
        } else {
            const Vec3 oldLow = object.minCorner, oldHigh = object.maxCorner;
            std::int32_t i = 0;
            try {
                for (; i < count; ++i) {
                    const PeoVertex &v = added[i];
                    services.log.WriteLog(
                        "   " + padLeft("v" + str(i), 5) + ": " + padLeft(FloatText(v.x), 13) + " "
                            + padLeft(FloatText(v.y), 13) + " " + padLeft(FloatText(v.z), 13)
                            + "   norm: " + str(v.normal),
                        3);
                    box = widenBox(&v, 1, box);
                }
            } catch (...) {
                // As when each vertex is read just before its line: the list ends at the one
                // whose line failed, and the box covers the ones before it.
                object.vertices.resize(before + static_cast<std::size_t>(i) + 1);
                object.minCorner = i == 0 ? oldLow : box.low;
                object.maxCorner = i == 0 ? oldHigh : box.high;
                throw;
            }
        }
        object.minCorner = box.low;
        object.maxCorner = box.high;
        services.progress.SetProgress(kProgressList, count, count);
        object.extent = {object.maxCorner.x - object.minCorner.x,
                         object.maxCorner.y - object.minCorner.y,
                         object.maxCorner.z - object.minCorner.z};
    });
}

bool GetFaceNormals(Ship &ship, Services &services, BinaryReader &reader, std::int32_t position,
                    std::int32_t count, std::int32_t objIndex)
{
    return listReader(services, reader, "GetFaceNormals", position, count, objIndex, [&] {
        PeoObject &object = objectAt(ship, objIndex);
        services.progress.SetStatus2("Normals");
        checkList(reader, std::int64_t{position} - 1, count, 16, "face normal", objIndex);
        if (count == 0)
            return;
        services.progress.SetProgress(kProgressList, 0, count);
        reader.seek(static_cast<std::size_t>(position - 1));
        readNormals(reader, services, "fNormal", count, object.faceNormals);
        services.progress.SetProgress(kProgressList, count, count);
    });
}

bool GetVertNormals(Ship &ship, Services &services, BinaryReader &reader, std::int32_t position,
                    std::int32_t count, std::int32_t objIndex)
{
    return listReader(services, reader, "GetVertNormals", position, count, objIndex, [&] {
        PeoObject &object = objectAt(ship, objIndex);
        services.progress.SetStatus2("Vert Normals");
        if (count < 0)
            checkList(reader, 0, count, 16, "vertex normal", objIndex);
        if (count == 0)
            return;
        // The vertex normals follow the object's face normals in its normal list.
        if (object.nFaceNormals < 0)
            checkList(reader, 0, object.nFaceNormals, 16, "face normal", objIndex);
        const std::int64_t total = std::int64_t{object.nFaceNormals} + count;
        checkList(reader, std::int64_t{position} - 1, total, 16, "normal", objIndex);
        services.progress.SetProgress(kProgressList, 0, count);
        reader.seek(static_cast<std::size_t>(position - 1)
                    + 16 * static_cast<std::size_t>(object.nFaceNormals));
        readNormals(reader, services, "vNormal", count, object.vertexNormals);
        services.progress.SetProgress(kProgressList, count, count);
    });
}

bool GetFaces(Ship &ship, Services &services, BinaryReader &reader, std::int32_t position,
              std::int32_t count, std::int32_t objIndex)
{
    return listReader(services, reader, "GetFaces", position, count, objIndex, [&] {
        PeoObject &object = objectAt(ship, objIndex);
        services.log.WriteLog("-> Loading Polygons: " + str(position), 1);
        services.progress.SetStatus2("Polygons");
        services.progress.SetProgress(kProgressList, 0, count);
        checkList(reader, std::int64_t{position} - 1, count, 40, "polygon", objIndex);
        if (count == 0)
            return;
        reader.seek(static_cast<std::size_t>(position - 1));
        const bool logEach = services.log.admits(3);
        std::int32_t degenerate = 0;
        const auto [first, last] = recordsAt(reader, count, PolygonRecord{&degenerate});
        object.polygons.assign(first, last);
        std::int32_t i = logEach ? 0 : count;
        try {
            for (; i < count; ++i) {
                const PeoPolygon &p = object.polygons[static_cast<std::size_t>(i)];
                const std::string bits = Long2Bin(p.flags);
                std::string line =
                    "   " + padLeft(str(i), 4) + ": vert: " + padLeft(str(p.vertex0), 4) + "/"
                    + padLeft(str(p.vertex1), 4) + "/" + padLeft(str(p.vertex2), 4) + " mat: "
                    + padLeft(str(p.material), 3) + " normal: " + padLeft(str(p.faceNormal), 3)
                    + " flags: " + padLeft(str(p.flags), 4) + " ";
                for (int group = 0; group < 3; ++group) {
                    const std::string four = bits.substr(2 + 4 * group, 4);
                    line += four + " (" + str(Bin2Long(four)) + ")";
                    if (group < 2)
                        line += " ";
                }
                services.log.WriteLog(line, 3);
            }
        } catch (...) {
            // As when each polygon is read just before its line: the ones after are empty.
            std::fill(object.polygons.begin() + i + 1, object.polygons.end(), PeoPolygon{});
            throw;
        }
        services.progress.SetProgress(kProgressList, count, count);
        if (degenerate != 0)
            services.log.LogLine("Polygon loader found " + str(degenerate) + " corrupt polys in "
                                 + str(count) + " polys for object " + str(objIndex) + ".");
    });
}

bool importPEO(Ship &ship, Services &services, TexturePort &textures, const fs::path &path)
{
    FileBuffer bytes;
    if (!Guarded(services, "modPeo", "importPEO", TextFromPath(path),
                 [&] { bytes = ReadFileBuffer(path); }))
        return false;
    return importPEO(ship, services, textures, bytes.bytes(), path);
}

bool importPEO(Ship &ship, Services &services, TexturePort &textures,
               std::span<const std::uint8_t> bytes, const fs::path &path)
{
    const std::string pathText = TextFromPath(path);
    ShipModel &model = ship.model;
    model.damagedLists.clear();
    const bool ok = Guarded(services, "modPeo", "importPEO", pathText, [&] {
        Log &log = services.log;
        BinaryReader reader(bytes);
        log.LogLine("Opening " + pathText + "...");

        // Header, field by field.
        const std::string identifier = reader.fixedString(8);
        (void)identifier; // any identifier is accepted
        const std::int32_t version = reader.i32();
        reader.i32(); // name offset
        const std::int32_t fileSize = reader.i32();
        const std::int32_t localSize = reader.i32();
        const std::int32_t publicCount = reader.i32();
        const std::int32_t localCount = reader.i32();
        const std::int32_t publicOffset = reader.i32();
        const std::int32_t localOffset = reader.i32();
        const std::int32_t objectCount = reader.i32();
        reader.skip(24);

        if (version == kPeoVersion1026) {
            log.LogLine(kCrLf + "-> GRENMARCH peo file at hand,");
            model.peoVersion = kPeoVersion1026;
            services.progress.SetStatusPanel(2, "GM");
        } else if (version == kPeoVersion1280) {
            log.LogLine(kCrLf + "-> SUNDERING peo file at hand,");
            model.peoVersion = kPeoVersion1280;
            services.progress.SetStatusPanel(2, "GM:S");
        } else {
            // Files of other origin are read on with the layout of the last edition seen.
            services.prompts.MsgBox("Unknown PEO version detected: " + str(version) + kCrLf + kCrLf
                                        + " ( instead of '1026' for Grenmarch / '1280' for "
                                          "Sundering )..",
                                    MsgButtons::OK);
        }
        const bool expansion = model.peoVersion == kPeoVersion1280;
        const std::int64_t recordSize = expansion ? kPeoRecordSize1280 : kPeoRecordSize1026;

        // The model keeps these counts in 16 bits.
        auto check16 = [](std::int32_t value, const char *what) {
            if (value > 32767)
                throw Error(std::string("Overflow: the ") + what + " of the file header ("
                            + str(value) + ") is above 32767");
            if (value < 0)
                throw Error(std::string("The ") + what + " of the file header is negative ("
                            + str(value) + ")");
        };
        check16(objectCount, "object count");
        check16(publicCount, "public material count");
        check16(localCount, "local material count");
        if (objectCount > static_cast<std::int64_t>(reader.remaining()) / recordSize)
            throw Error("The file header names " + str(objectCount) + " objects of "
                        + str(recordSize) + " bytes, but the file is only "
                        + str(static_cast<std::int64_t>(bytes.size())) + " bytes long");
        model.nObjects = objectCount;
        model.nPublicMaterials = publicCount;
        model.nLocalMaterials = localCount;
        std::vector<std::int32_t> polygonOffsets;
        polygonOffsets.reserve(static_cast<std::size_t>(objectCount));

        log.LogLine("     ( file size " + str(fileSize) + " bytes, 'local size' is "
                    + str(localSize) + ",");
        log.LogLine(objectCount == 1 ? std::string("        containing ONE object only,")
                                     : "        containing " + str(objectCount) + " objects,");
        log.LogLine("          " + str(publicCount) + " public materials and " + str(localCount)
                    + " local ).");

        if (publicCount != 0)
            GetMaterials(ship, services, textures, reader, path.parent_path(), publicCount,
                         publicOffset);
        else
            GetMaterials(ship, services, textures, reader, path.parent_path(), localCount,
                         localOffset);
        SetErrorContext("modPeo", "importPEO", pathText);

        services.progress.SetProgress(kProgressLoad, 0, objectCount);
        const bool sharing = services.prefs.ObjectSharing;
        log.LogLine(kCrLf + "-> NOTE: object sharing is switched " + (sharing ? "ON" : "OFF")
                    + kCrLf);

        // Earlier objects by polygon list offset, and by the content of their four lists, in
        // index order, so the detection finds the first candidate without scanning every
        // earlier object.
        std::unordered_map<std::int32_t, std::int32_t> firstByOffset;
        std::unordered_map<std::uint64_t, std::vector<std::int32_t>> byContent;
        std::vector<ListSpans> spans;
        spans.reserve(static_cast<std::size_t>(objectCount));
        PeoListBudget budget(bytes.size());
        bool askAll = true;    // false after "No to All"
        bool shareAll = false; // true after "Yes to All"

        reader.seek(kPeoHeaderSize);
        for (std::int32_t i = 0; i < objectCount; ++i) {
            PeoFileObject record = ReadObjectRecord(reader, expansion);
            // A name offset outside the file costs the object its name, not the ship: it is
            // named by its record number, and the ship opens as damaged. A name longer than
            // any ship's is no damage but a hostile file, and ends the read.
            const std::string nameWhat = "The name of object " + str(i);
            if (record.nameOffset >= 0
                && record.nameOffset < static_cast<std::int64_t>(bytes.size())) {
                record.name = readName(reader, record.nameOffset, nameWhat);
            } else if (!Guarded(services, "modPeo", "importPEO", pathText, [&] {
                           record.name = readName(reader, record.nameOffset, nameWhat);
                       })) {
                record.name = "Object" + str(i + 1);
                model.damagedLists.push_back("The name of object " + str(i)
                                             + " could not be read; it is named " + record.name
                                             + ".");
            }

            services.progress.SetStatus("Getting object " + ShownName(record.name));
            model.objects.emplace_back();
            PeoObject &object = model.objects.back();
            object.name = record.name;
            object.flags = record.flags;
            object.animIndex = -1;
            object.sharedWith = -1;

            spans.push_back(ListSpans::Of(record));
            if (sharing) {
                const auto same = firstByOffset.find(record.polygonOffset);
                const std::int32_t sameOffset = same == firstByOffset.end() ? i : same->second;
                std::int32_t chosen = -1;
                // Only an object whose lists hold what an earlier one's hold can share them
                // (the writer writes a share for identical lists only), and the question is
                // asked once per object at most.
                const std::int32_t candidate =
                    identicalCandidate(spans, byContent, bytes, budget, i, sameOffset);
                if (candidate >= 0 && (askAll || shareAll)) {
                    const std::string &nameJ =
                        model.objects[static_cast<std::size_t>(candidate)].name;
                    MsgResult answer = MsgResult::Yes;
                    if (!shareAll)
                        answer = services.prompts.MsgBox(
                            "Hullforge thinks that " + record.name
                                + " can be made a 'shared copy' of " + nameJ + " ," + kCrLf
                                + " -> do you wish to share " + record.name + " as a clone of "
                                + nameJ + " ?" + kCrLf + kCrLf
                                + "(Objects that are in fact MIRRORED copies of each other should "
                                  "NOT be shared!).",
                            MsgButtons::YesNoToAll, MsgIcon::Question,
                            "Hullforge shared object detection");
                    if (answer == MsgResult::YesToAll)
                        shareAll = true;
                    else if (answer == MsgResult::NoToAll)
                        askAll = false;
                    if (answer == MsgResult::Yes || answer == MsgResult::YesToAll) {
                        chosen = candidate;
                        log.LogLine("-> ** Detected Shared Object with " + ShownName(nameJ) + "**");
                    }
                }
                if (chosen < 0 && sameOffset < i) {
                    chosen = sameOffset;
                    log.LogLine("-> ** Shared Object with "
                                + ShownName(model.objects[static_cast<std::size_t>(chosen)].name)
                                + "**");
                }
                object.sharedWith = chosen;
            }
            firstByOffset.emplace(record.polygonOffset, i);

            polygonOffsets.push_back(record.polygonOffset);
            object.nPolygons = record.nPolygons;
            object.nVertices = record.nVertices;
            object.nFaceNormals = record.nFaceNormals;
            object.nVertexNormals = record.nVertexNormals;

            if (log.admits(1)) {
                log.WriteLog("-- Stats:", 1);
                log.WriteLog("   nPolygons: " + str(record.nPolygons), 1);
                log.WriteLog("      offset: " + str(record.polygonOffset), 1);
                log.WriteLog("   nVertices: " + str(record.nVertices), 1);
                log.WriteLog("      offset: " + str(record.vertexOffset), 1);
                log.WriteLog("   nFaceNormals: " + str(record.nFaceNormals), 1);
                log.WriteLog("         offset: " + str(record.normalOffset), 1);
                log.WriteLog("   nVertNormals: " + str(record.nVertexNormals), 1);
                log.WriteLog("         offset: " + str(record.vertexNormalOffset), 1);
                log.WriteLog(
                    "  actual offset: "
                        + str(std::int64_t{record.nFaceNormals} * 16 + record.normalOffset),
                    1);
            }
            log.WriteLog("-> Flags: " + str(record.flags), 2);
            if (log.admits(3))
                log.WriteLog(std::string(10, ' ') + Long2Bin(record.flags), 3);

            const auto i32 = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
            const auto listStart = [&](std::int32_t offset) {
                return i32(std::int64_t{offset} + 1);
            };
            // A list that cannot be read stays empty and the read goes on with the next one:
            // a file with one damaged list still opens, to be mended. Each failure has been
            // shown by its reader; the model notes it so the ship opens as damaged.
            std::vector<const char *> failed;
            const auto readList = [&](const char *what, std::int32_t count, std::int64_t recordSize,
                                      auto &&reader) {
                // Past the budget the file is no damaged ship but a hostile one: the read
                // ends here.
                if (!budget.take(count, recordSize))
                    budget.fail(what, "object " + str(i));
                const bool ok = reader();
                if (!ok)
                    failed.push_back(what);
                return ok;
            };
            log.WriteLog("-> Vertices: " + str(record.nVertices) + " @ " + str(record.vertexOffset),
                         2);
            const bool verticesRead = readList("vertex", record.nVertices, 16, [&] {
                return GetVertices(ship, services, reader, listStart(record.vertexOffset),
                                   record.nVertices, i);
            });
            log.WriteLog("-> FaceNormals: " + str(record.nFaceNormals) + " @ "
                             + str(record.normalOffset),
                         2);
            readList("face normal", record.nFaceNormals, 16, [&] {
                return GetFaceNormals(ship, services, reader, listStart(record.normalOffset),
                                      record.nFaceNormals, i);
            });
            log.WriteLog("-> VertexNormals: " + str(record.nVertexNormals) + " @ "
                             + str(record.vertexNormalOffset),
                         2);
            readList("vertex normal", record.nVertexNormals, 16, [&] {
                return GetVertNormals(ship, services, reader, listStart(record.normalOffset),
                                      record.nVertexNormals, i);
            });
            log.WriteLog(
                "-> Polygons: " + str(record.nPolygons) + " @ " + str(record.polygonOffset), 2);
            // Polygons whose corners are gone would name vertices the object does not have:
            // without its vertices the object has no polygons either.
            if (verticesRead)
                readList("polygon", record.nPolygons, 40, [&] {
                    return GetFaces(ship, services, reader, listStart(record.polygonOffset),
                                    record.nPolygons, i);
                });
            if (!failed.empty()) {
                PeoObject &damaged = model.objects.back();
                for (const char *what : failed) {
                    const std::string_view list(what);
                    model.damagedLists.push_back(
                        "The " + std::string(what) + " list of object " + str(i) + " ("
                        + ShownName(damaged.name) + ") could not be read; it is left empty"
                        + (list == "vertex" ? ", and so is its polygon list." : "."));
                    // The counts follow the lists that were kept, so the rest of the editor
                    // never indexes past them.
                    if (list == "vertex") {
                        // What a failed vertex read kept of the list and its box goes too.
                        damaged.vertices.clear();
                        damaged.minCorner = damaged.maxCorner = damaged.extent = Vec3{};
                        damaged.nVertices = 0;
                        damaged.polygons.clear();
                        damaged.nPolygons = 0;
                    } else if (list == "face normal")
                        damaged.nFaceNormals = 0;
                    else if (list == "vertex normal")
                        damaged.nVertexNormals = 0;
                    else
                        damaged.nPolygons = 0;
                }
            }
            SetErrorContext("modPeo", "importPEO", pathText);

            PeoObject &done = model.objects.back();
            done.motherOffset = record.motherOffset;
            done.daughterOffset = record.daughterOffset;
            done.sisterOffset = record.sisterOffset;
            const auto key = [&](std::int32_t offset) {
                return ToInt32(RoundHalfEven(ConvertOffsetToKey(offset, expansion)));
            };
            done.motherKey = key(record.motherOffset);
            done.daughterKey = key(record.daughterOffset);
            done.sisterKey = key(record.sisterOffset);
            done.matrix = TransposeMatrix(record.matrix);
            services.progress.SetProgress(kProgressLoad, i + 1, objectCount);
        }
        services.progress.SetStatus2("");
    });
    return ok;
}

} // namespace hf
