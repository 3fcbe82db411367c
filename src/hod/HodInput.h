#pragma once

#include "base/BinaryReader.h"
#include "hod/HodReader.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The reading position shared by the HOD walker and every chunk reader: the bytes, the one
// pending FORM/NRML header, the reader state being filled and where messages and dumps go.
namespace hf::hod {

// The size and type that follow a "FORM" or "NRML" tag.
struct FormHead {
    std::int32_t size = 0;
    std::string type;
};

// Thrown when a counted text runs past the end of the file: it ends the walk quietly.
struct ReadEndedInText {};

class HodInput {
public:
    HodInput(std::span<const std::uint8_t> bytes, HodReaderState &state, const HodDumpSink &dumps,
             Prompts &prompts, const std::string &baseName)
        : state(state)
        , file(state.hodIn)
        , seen(state.hodChunkSeen)
        , dumps(dumps)
        , prompts(prompts)
        , baseName(baseName)
        , r_(bytes)
    {}

    // The next 4-character tag, or "" when fewer than 4 bytes remain (which no dispatch knows).
    std::string tag();
    // Four characters that must be there (a type inside a chunk).
    std::string chars4();
    // The header after a FORM or NRML tag: the pending one if a look-ahead left one, else read.
    FormHead takeHeader();
    FormHead readHeader();

    std::int32_t i32() { return r_.i32(); }
    std::int32_t be32() { return r_.i32be(); }
    std::int16_t i16() { return r_.i16(); }
    float f32() { return r_.f32(); }
    Vec3 vec();
    template <std::size_t N> std::array<std::uint8_t, N> block()
    {
        std::array<std::uint8_t, N> out{};
        r_.require(N, 1, "a record");
        for (std::size_t i = 0; i < N; ++i)
            out[i] = r_.u8();
        return out;
    }
    void skip(std::int64_t count, const char *what);
    std::vector<std::uint8_t> bytes(std::size_t count) { return r_.bytes(count); }

    // A counted text: a negative length shows "Unqualified string at " with
    // the 1-based position and leaves target and position as they were; a length past the end
    // reads to the end, notes it in the state and ends the walk (ReadEndedInText).
    void GetHODstring(std::int32_t length, std::string &target);
    // A 32-bit length and the text it counts.
    void lengthAndText(std::int32_t &length, std::string &target)
    {
        length = i32();
        GetHODstring(length, target);
    }

    // A count from the file that sizes a list of records of at least recordBytes each: fails
    // when negative, above the 16-bit limit, or when the records cannot fit in what remains.
    std::size_t count(std::int64_t n, std::size_t recordBytes, const std::string &what);
    // The same without the 16-bit limit, for lists read as one block.
    std::size_t blockCount(std::int64_t n, std::size_t recordBytes, const std::string &what);

    std::size_t pos() const { return r_.pos(); }
    std::size_t remaining() const { return r_.remaining(); }
    bool atEnd() const { return r_.atEnd(); }

    void message(const std::string &text);
    void dump(const std::string &name, const std::string &text) { dumps(name, text); }

    HodReaderState &state;
    HodFile &file;
    HodChunkSeen &seen;
    const HodDumpSink &dumps;
    Prompts &prompts;
    const std::string &baseName;
    std::optional<FormHead> pending;

private:
    BinaryReader r_;
};

// A dump file name built from a chunk name: only a plain name that any file system can hold,
// in characters and in length.
bool IsDumpName(const std::string &name);

// The form dispatchers and the chunk readers; each returns or leaves the position as its
// part of the walk says.
std::string ReadHVMD(HodInput &in);
std::string ReadDTRM(HodInput &in);
std::string ReadINFO(HodInput &in);
std::string ReadBGMS(HodInput &in);
// A star field's body after its NRML header.
StrfChunk ReadStrfBody(HodInput &in, const FormHead &head);

void ReadSTAT(HodInput &in, StatChunk &stat);
void CheckSTATshaders(HodInput &in, ShaderGroup &group);
void ReadMULT(HodInput &in, MultChunk &mult);
void ReadGOBG(HodInput &in, GobgChunk &gobg);
void ReadGLOW(HodInput &in, GlowChunk &glow);
void ReadBMSH(HodInput &in, BmshBody &mesh);
void ReadLITE(HodInput &in);
void ReadVARY(HodInput &in);

void ReadHIER(HodInput &in);
void ReadETSH(HodInput &in, EtshChunk &etsh);
void GetBURNchunk(HodInput &in, BurnChunk &burn);
void GetBNDVchunk(HodInput &in);
void GetBSRMchunk(HodInput &in, BsrmForm &bsrm);
void ReadDOCK(HodInput &in);
void ReadNAVL(HodInput &in);
// TRIS and VNRM bodies, as the collision forms and the COLD meshes hold them.
void ReadMeshList(HodInput &in, MeshListBody &list, const std::string &what);
void GetMRKRchunk(HodInput &in, MrkrChunk &marker, std::size_t number);
void GetCOLDchunk(HodInput &in, ColdChunk &cold);
void GetANIMchunk(HodInput &in, AnimChunk &anim);

// Dump texts (every line ends with CR LF).
std::string LiteDumpText(const LiteChunk &lite);
std::string BmshDumpText(const std::string &groupName, const BmshPart &part);
std::string HierObjText(const HierChunk &hier);
std::string HierListText(const HierChunk &hier);
std::string EtshDumpText(const EtshChunk &etsh);
std::string BurnDumpText(const BurnChunk &burn);
std::string BndvDumpText(const BndvChunk &bndv);

} // namespace hf::hod
