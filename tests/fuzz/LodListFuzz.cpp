// Feeds arbitrary bytes to the LOD list reader as a list file in a folder of its own (a few
// mesh files beside it), both as the list that chooses the current file and as one added to
// the file list. Any outcome but a crash, a hang or an unbounded allocation is fine.
#include "FuzzFolder.h"
#include "base/Paths.h"
#include "base/QuietServices.h"
#include "model/LodList.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <span>

namespace {

// One private folder per process, made on first use, holding a list and the meshes it may
// name; it is removed when the fuzzer ends.
const hf::fs::path &folder()
{
    static const hf::fuzz::FuzzFolder made("hf-lodfuzz");
    static const bool meshes = [] {
        hf::fs::create_directories(made.path() / "lods");
        for (const char *name : {"ship.peo", "lods/Ship_L1.peo", "lods/ship_l2.geo"})
            hf::WriteFileAtomically(made.path() / name, std::string("x"));
        return true;
    }();
    (void)meshes;
    return made.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const hf::fs::path list = folder() / "ship.lod";
    std::ofstream(list, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    for (const bool setCurrent : {true, false}) {
        hf::QuietServices quiet;
        hf::LodListEntries entries;
        hf::loadLodFile(quiet.services, hf::TextFromPath(list), setCurrent,
                        hf::TextFromPath(folder() / "ship.peo"), entries);
    }
    return 0;
}
