// The whole road of a ship through the editor on arbitrary bytes: read, object tree, write in
// both editions, read back. Whatever the writer accepts must read back as what was read: the
// names, the lists, the matrices and the materials, bit for bit.
#include "base/QuietServices.h"
#include "model/Hierarchy.h"
#include "model/PeoReader.h"
#include "model/PeoWriter.h"
#include "model/TexturePort.h"
#include "ship/Ship.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace {

struct Quiet {
    hf::QuietLog log{0};
    hf::QuietPrompts prompts;
    hf::QuietErrors errors;
    hf::QuietProgress progress;
    hf::Preferences prefs;
    hf::OptionSwitches switches;
    hf::Services services{log, prompts, errors, progress, prefs, switches};
    Quiet() { prefs.ObjectSharing = false; } // every object keeps the lists it was read with
};

bool read(hf::Ship &ship, std::span<const std::uint8_t> bytes)
{
    Quiet quiet;
    hf::NullTexturePort port;
    return hf::importPEO(ship, quiet.services, port, bytes, "/fuzz/input.peo")
           && quiet.errors.count == 0;
}

bool sameFloat(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Both names of "no texture" are written as none and read back as the newer one.
std::string textureName(const hf::ShipModel &model, const hf::PeoMaterial &material)
{
    const std::string &name = model.textures.at(std::size_t(material.textureIndex)).name;
    return name == hf::kNoTextureNameOld ? std::string(hf::kNoTextureName) : name;
}

void expectSame(const hf::ShipModel &first, const hf::ShipModel &second)
{
    const auto check = [](bool ok) {
        if (!ok)
            __builtin_trap();
    };
    check(first.objects.size() == second.objects.size());
    for (std::size_t i = 0; i < first.objects.size(); ++i) {
        const hf::PeoObject &a = first.objects[i];
        const hf::PeoObject &b = second.objects[i];
        check(a.name == b.name);
        check(a.flags == b.flags);
        check(a.vertices.size() == b.vertices.size());
        for (std::size_t v = 0; v < a.vertices.size(); ++v)
            check(sameFloat(a.vertices[v].x, b.vertices[v].x)
                  && sameFloat(a.vertices[v].y, b.vertices[v].y)
                  && sameFloat(a.vertices[v].z, b.vertices[v].z));
        check(a.polygons.size() == b.polygons.size());
        for (std::size_t p = 0; p < a.polygons.size(); ++p) {
            const hf::PeoPolygon &x = a.polygons[p];
            const hf::PeoPolygon &y = b.polygons[p];
            check(x.vertex0 == y.vertex0 && x.vertex1 == y.vertex1 && x.vertex2 == y.vertex2
                  && x.material == y.material && x.flags == y.flags && x.flags2 == y.flags2);
            check(sameFloat(x.s0, y.s0) && sameFloat(x.t0, y.t0) && sameFloat(x.s1, y.s1)
                  && sameFloat(x.t1, y.t1) && sameFloat(x.s2, y.s2) && sameFloat(x.t2, y.t2));
        }
        for (std::size_t k = 0; k < a.matrix.size(); ++k)
            check(sameFloat(a.matrix[k], b.matrix[k]));
    }
    check(first.materials.size() == second.materials.size());
    for (std::size_t m = 0; m < first.materials.size(); ++m) {
        const hf::PeoMaterial &a = first.materials[m];
        const hf::PeoMaterial &b = second.materials[m];
        check(textureName(first, a) == textureName(second, b));
        check(a.smoothing == b.smoothing && a.twoSided == b.twoSided
              && a.selfIlluminated == b.selfIlluminated);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    hf::Ship first;
    if (!read(first, std::span<const std::uint8_t>(data, size)))
        return 0;
    try {
        hf::BuildObjectTree(first);
    } catch (const std::exception &) {
        return 0; // a tree the load would refuse as well
    }
    for (const bool expansion : {false, true}) {
        hf::Ship written = first;
        Quiet quiet;
        std::vector<std::uint8_t> bytes;
        try {
            bytes = hf::BuildPEO(written, quiet.services, expansion);
        } catch (const std::exception &) {
            continue; // the writer refuses what it cannot write faithfully
        }
        hf::Ship second;
        if (!read(second, bytes))
            __builtin_trap(); // our own file must read
        expectSame(first.model, second.model);
    }
    return 0;
}
