#pragma once

// Small inputs for the HOD export tests: DDS files laid out by hand (a 128-byte header whose
// height, width and mip-map count stand at offsets 12, 16 and 28, then the level bytes) and
// ships whose objects use given textures.

#include "hod/HodRecords.h"
#include "support/FakeFrame.h"
#include "support/ShipBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hf::test {

// DDS bytes: the header, then each level's width x height bytes, level n filled with n + 1
// so that tests can tell the levels apart.
inline std::string ddsFile(std::int32_t width, std::int32_t height, std::int32_t mipCount,
                           std::int64_t levelBytesToWrite = -1)
{
    std::string bytes(128, '\0');
    auto put = [&](std::size_t at, std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    };
    bytes.replace(0, 4, "DDS ");
    put(4, 124);
    put(12, height);
    put(16, width);
    put(28, mipCount);
    std::string data;
    std::int64_t w = width, h = height;
    for (int level = 0; level < std::max(mipCount, 1) && w * h > 0; ++level) {
        data.append(static_cast<std::size_t>(w * h), static_cast<char>(level + 1));
        w = std::max<std::int64_t>(w / 2, 1);
        h = std::max<std::int64_t>(h / 2, 1);
    }
    if (levelBytesToWrite >= 0)
        data.resize(static_cast<std::size_t>(levelBytesToWrite));
    return bytes + data;
}

// A ship of objects that each use the given materials (one triangle per material), with one
// texture per name and one material per entry of materialTextures.
inline ShipModel texturedShip(const std::vector<std::string> &textureNames,
                              const std::vector<std::int32_t> &materialTextures,
                              const std::vector<std::vector<std::int32_t>> &objectMaterials)
{
    ShipModel model;
    for (const std::string &name : textureNames)
        model.textures.push_back({name, true, nullptr});
    for (std::int32_t t : materialTextures)
        model.materials.push_back(makeMaterial(t));
    int n = 0;
    for (const auto &materials : objectMaterials) {
        PeoObject o = makeObject("obj" + std::to_string(n++), static_cast<int>(materials.size()));
        for (std::size_t p = 0; p < materials.size(); ++p)
            o.polygons[p].material = materials[p];
        o.nFaceNormals = static_cast<std::int32_t>(o.polygons.size());
        for (PeoVertex &v : o.vertices)
            v.normal = o.nFaceNormals + static_cast<std::int32_t>(&v - o.vertices.data());
        o.vertexNormals.assign(o.vertices.size(), Vec3{0, 0, 1});
        model.objects.push_back(o);
    }
    model.nObjects = static_cast<std::int32_t>(model.objects.size());
    model.nMaterials = static_cast<std::int32_t>(model.materials.size());
    return model;
}

// The smallest consistent DTRM records for n objects, as the collision and hierarchy builders
// will make them: one root joint, the whole-ship volume, and empty collision forms.
inline void fillMinimalDtrm(hod::HodExport &hod, int objects)
{
    using namespace hod;
    DtrmBody &d = hod.hodOut.dtrm;
    d.hier = {
        "HIER", 4 + 59 + 4, 1, {HodJoint{4, "Root", 0, "", {}, {}, {1, 1, 1}, {}, {1, 1, 1}}}};
    d.bndv = BndvChunk{"BNDV", 121, 5, "Whole", 4, "Root", 8, {}, {}, {}, {}};
    d.bsrm.clear();
    for (int i = 0; i < objects; ++i) {
        BsrmForm f;
        f.tag = "BSRM";
        f.desc = {"DESC", kCollisionVersion, 4, "mesh", 5, "joint", 1};
        f.descHeader = {"NRML", 20 + 4 + 5};
        f.bbox = {"BBOX", kCollisionVersion, {}, {}};
        f.bboxHeader = {"NRML", 32};
        f.bsph = {"BSPH", kCollisionVersion, {}, 0};
        f.bsphHeader = {"NRML", 24};
        f.tris = {"TRIS", kCollisionVersion, 0, {}, 0, {}};
        f.trisHeader = {"NRML", 16};
        f.vnrm = {"VNRM", kCollisionVersion, 0, {}, 0, {}};
        f.vnrmHeader = {"NRML", 16};
        f.ssub = {"SSUB", kCollisionVersion, {}, {}};
        f.ssubHeader = {"NRML", 20};
        f.header = {"FORM", 52 + 29 + 32 + 24 + 16 + 16 + 20};
        d.bsrm.push_back(f);
    }
}

} // namespace hf::test
