// Feeds arbitrary text to the SMD sequence reader; every bone it reads is converted as the
// import converts it.
#include "animation/SmdRotation.h"
#include "animation/SmdSequence.h"
#include "base/Error.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        const hf::SmdSequence sequence =
            hf::ReadSmdSequence(std::string_view(reinterpret_cast<const char *>(data), size));
        for (const hf::SmdFrame &frame : sequence.frames)
            for (const hf::SmdBone &bone : frame.bones)
                try {
                    hf::ConvertSmdRotation({bone.rotX, bone.rotY, bone.rotZ});
                } catch (const hf::Error &) {
                }
    } catch (const hf::Error &) {
    }
    return 0;
}
