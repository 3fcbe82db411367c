// Feeds arbitrary bytes to the LOD list reader as a list file in a folder of its own (a few
// mesh files beside it), both as the list that chooses the current file and as one added to
// the file list. Any outcome but a crash, a hang or an unbounded allocation is fine.
#include "base/Paths.h"
#include "base/QuietServices.h"
#include "model/LodList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <span>
#include <unistd.h>

namespace {

// One folder per process, made on first use, holding a list and the meshes it may name.
const hf::fs::path &folder()
{
    static const hf::fs::path made = [] {
        const hf::fs::path path =
            hf::fs::temp_directory_path() / ("hf-lodfuzz-" + std::to_string(::getpid()));
        hf::fs::create_directories(path / "lods");
        for (const char *name : {"ship.peo", "lods/Ship_L1.peo", "lods/ship_l2.geo"})
            hf::WriteFileAtomically(path / name, std::string("x"));
        std::atexit([] {
            std::error_code ec;
            hf::fs::remove_all(folder(), ec);
        });
        return path;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const hf::fs::path list = folder() / "ship.lod";
    // A plain write: the atomic writer's sync to disk would slow every input to a crawl.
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
