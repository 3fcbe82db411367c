#pragma once

#include "base/Paths.h"
#include "base/Services.h"
#include "hod/HodRecords.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

// The HOD reader: walks a HOD file chunk by chunk into a HodFile, writes OBJ and text dumps of
// the parts it meets, and notes which chunk kinds the file holds for the report.
//
// The walk is tag-driven: every reader consumes the fields it knows and then reads the next
// tag, which decides what comes next; a tag that no reader handles ends the walk. Every size
// and count from the file is checked against the bytes that remain before anything is sized
// or looped over, so a truncated or hostile file ends the walk with one message.
namespace hf::hod {

// The chunk kinds met in the file just read, and the three counts kept beside them.
struct HodChunkSeen {
    bool lite = false;
    bool statPresent = false;
    bool lmip = false;
    bool mult = false;
    bool gobg = false;
    bool vary = false;
    bool etsh = false;
    bool glow = false;
    bool burn = false;
    bool navl = false;
    bool cold = false;
    bool anim = false;
    bool mrkr = false;
    bool dock = false;
    bool bsrm = false;
    bool warn = false;
    bool errr = false;
    bool bgsg = false;
    bool strf = false;
    std::int16_t shaderGroupCount = 0; // plain STAT shader groups of the file
    std::int16_t eliteShaderCount = 0; // shaders those groups declare, summed over the file
    std::int16_t stripFaceCount = 0;   // strip faces of the last mesh chunk read
};

// A counted text whose length ran past the end of the file: it was read to the end, and the
// read ended there.
struct TextPastEnd {
    std::int64_t position = 0; // 1-based position of the text's first byte
    std::int32_t length = 0;   // the length the file gives
};

// Everything the reader leaves for the report.
struct HodReaderState {
    HodFile hodIn;
    HodChunkSeen hodChunkSeen;
    std::string hodReportNote; // the VARY statistics
    std::string mrkrWarning;   // the last marker separator warning
    std::optional<TextPastEnd> textPastEnd;
};

// Receives each dump file by its plain name and its whole text.
using HodDumpSink = std::function<void(const std::string &name, const std::string &text)>;
// Writes each dump into folder, replacing an older file only after a complete write.
HodDumpSink DumpsInto(const fs::path &folder);

// A float as the report writes it: the general text with the decimal separator of the user's
// regional settings. The dump files keep ".", which every OBJ reader expects.
std::string ReportFloatText(float value);

// Empties the reader state, so that nothing of an earlier file remains.
void ClearHODdata(HodReaderState &state);

// Reads the HOD file's bytes into state.hodIn. Dumps go to the sink (or into folder);
// messages go through prompts. baseName is the HOD file's name without folder and ".hod", in
// CP1252 as the file's own names are.
// A read failure stops the walk with one message; what was read stays in the state. False
// when the bytes do not begin with a chunk the reader knows: they are not a HOD file (and no
// message has been shown for them).
bool ReadHOD(HodReaderState &state, std::span<const std::uint8_t> bytes, const HodDumpSink &dumps,
             Prompts &prompts, const std::string &baseName);
bool ReadHOD(HodReaderState &state, std::span<const std::uint8_t> bytes, const fs::path &folder,
             Prompts &prompts, const std::string &baseName);

// The "Report on HOD" command: asks for a HOD file (the dialog starts in programFolder),
// reads it, and writes baseName + ".HODreport.rtf" and the dumps beside it.
void ReportOnHOD(HodReaderState &state, Prompts &prompts, const fs::path &programFolder);

// The base name of a chosen path (the text before its first ".hod", after its last folder
// separator), or nothing when the path is not taken as a HOD file.
std::optional<std::string> HodBaseName(const std::string &path);

} // namespace hf::hod
