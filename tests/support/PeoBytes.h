#pragma once

// PEO files laid out field by field from the format, without our writer, so tests can make
// the files a writer never would: names and lists that overlap, counts that do not fit, names
// of any length.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hf::test {

struct PeoRecordFields {
    std::int32_t nameOffset = 0, flags = 0, nVertices = 0, nFaceNormals = 0, nVertexNormals = 0,
                 nPolygons = 0, vertexOffset = 0, vertexNormalOffset = 0, normalOffset = 0,
                 polygonOffset = 0, mother = 0, daughter = 0, sister = 0;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct PeoMaterialFields {
    std::int32_t textureNameOffset = 0;
    std::uint8_t ambient[4] = {10, 20, 30, 0};
};

class PeoBytes {
public:
    static constexpr std::size_t kHeaderSize = 68;

    explicit PeoBytes(std::int32_t version = 1026)
        : version_(version)
        , bytes_(kHeaderSize, 0)
    {
        std::memcpy(bytes_.data(), "RMF99ba", 8);
        put(8, version);
    }

    std::size_t recordSize() const { return version_ == 1280 ? 116 : 112; }
    std::size_t size() const { return bytes_.size(); }

    // Appends raw bytes and returns their offset.
    std::size_t append(const void *data, std::size_t n)
    {
        const std::size_t at = bytes_.size();
        const auto *p = static_cast<const std::uint8_t *>(data);
        bytes_.insert(bytes_.end(), p, p + n);
        return at;
    }
    std::size_t appendText(const std::string &text)
    {
        const std::size_t at = append(text.data(), text.size());
        bytes_.push_back(0);
        return at;
    }
    std::size_t appendZeros(std::size_t n)
    {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + n, 0);
        return at;
    }
    // Reserves the object records right after the header; fill them with setRecord.
    void reserveRecords(std::int32_t count)
    {
        put(40, count);
        appendZeros(recordSize() * static_cast<std::size_t>(count));
    }
    void setRecord(std::int32_t index, const PeoRecordFields &r)
    {
        std::size_t at = kHeaderSize + recordSize() * static_cast<std::size_t>(index);
        for (std::int32_t v : {r.nameOffset, r.flags, r.nVertices, r.nFaceNormals, r.nVertexNormals,
                               r.nPolygons, r.vertexOffset}) {
            put(at, v);
            at += 4;
        }
        if (version_ == 1280) {
            put(at, r.vertexNormalOffset);
            at += 4;
        }
        for (std::int32_t v : {r.normalOffset, r.polygonOffset, r.mother, r.daughter, r.sister}) {
            put(at, v);
            at += 4;
        }
        std::memcpy(bytes_.data() + at, r.matrix, 64);
    }
    // Appends count material records and names them the public list of the header.
    void appendMaterials(const std::vector<PeoMaterialFields> &materials)
    {
        const std::size_t at = bytes_.size();
        for (const PeoMaterialFields &m : materials) {
            std::uint8_t record[32] = {};
            std::memcpy(record + 4, m.ambient, 4);
            std::memcpy(record + 20, &m.textureNameOffset, 4);
            append(record, sizeof record);
        }
        put(24, static_cast<std::int32_t>(materials.size()));
        put(32, static_cast<std::int32_t>(at));
    }
    void put(std::size_t at, std::int32_t v) { std::memcpy(bytes_.data() + at, &v, 4); }

    std::vector<std::uint8_t> finish()
    {
        put(16, static_cast<std::int32_t>(bytes_.size()));
        return bytes_;
    }

private:
    std::int32_t version_;
    std::vector<std::uint8_t> bytes_;
};

} // namespace hf::test
