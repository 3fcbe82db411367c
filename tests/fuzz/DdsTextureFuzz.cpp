// Feeds arbitrary bytes to the export's DDS reader as a texture's diffuse and glow image files
// in the work folder: MakeLMIP reads the header and turns the levels into the LMIP form
// (ReorderLMIPLevels). Any outcome but a crash, a hang or an unbounded allocation is fine.
#include "FuzzFolder.h"
#include "base/QuietServices.h"
#include "hod/HodMaterials.h"
#include "hod/HodRecords.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const hf::fuzz::FuzzFolder folder("hf-ddsfuzz");
    folder.write("hull[1].dds", data, size);
    folder.write("hull[2].dds", data, size);
    hf::QuietPrompts prompts;
    hf::hod::HodFile hodOut;
    hodOut.hvmd.lmip.resize(2);
    hf::hod::MakeLMIP(hodOut, "hull", 1, "$diffuse", folder.path(), prompts);
    hf::hod::MakeLMIP(hodOut, "hull", 2, "$glow", folder.path(), prompts);
    return 0;
}
