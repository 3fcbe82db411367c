// Chunk kinds whose readers are still to come: meeting one stops the walk with a message, and
// the report is written on what was read before it.
#include "base/Error.h"
#include "hod/HodInput.h"

namespace hf::hod {

namespace {
[[noreturn]] void notReadYet(const char *kind)
{
    throw Error(std::string("reading ") + kind + " chunks is not available yet");
}
} // namespace

void ReadVARY(HodInput &)
{
    notReadYet("VARY");
}
void ReadDOCK(HodInput &)
{
    notReadYet("DOCK");
}
void ReadNAVL(HodInput &)
{
    notReadYet("NAVL");
}
void GetMRKRchunk(HodInput &, MrkrChunk &)
{
    notReadYet("MRKR");
}
void GetCOLDchunk(HodInput &, ColdChunk &)
{
    notReadYet("COLD");
}
void GetANIMchunk(HodInput &, AnimChunk &)
{
    notReadYet("ANIM");
}
std::string ReadBGMS(HodInput &)
{
    notReadYet("BGMS");
}

} // namespace hf::hod
