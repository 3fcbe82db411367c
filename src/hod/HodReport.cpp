/*
 * Builds one RTF string from the state the reader left behind. The section functions append to the
 * body in a shared HodReportRun, so their call order is the order of the report. The run also
 * carries face sums, which the mesh sections fill and the collision checks compare, and a warning
 * text that is printed after the body. The head depends on the reader state alone and is put in
 * front at the end.
 */
#include "hod/HodReport.h"

#include "base/NumberRules.h"
#include "hod/HodReportSections.h"

#include <algorithm>
#include <cstdint>

namespace hf::hod {

namespace {

// The head of the document: the RTF header, the title with its remarks, the INFO lines and
// the start of the absent-chunk line.
std::string reportHead(const HodReaderState &state, const std::string &baseName)
{
    const HodFile &f = state.hodIn;
    const HodChunkSeen &seen = state.hodChunkSeen;
    std::string head =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 "
        "Arial;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 \\par\r\n";
    head += "Report on " + RtfText(baseName) + " HOD file: ";
    // The VERS form holds only its type and the version: 8 bytes.
    if (f.versForm.size != 8)
        head += std::string(kLineEnd) + "Unusual HOD file length ! (Long, reversed): "
                + Number(f.versForm.size) + kLineEnd;
    // The version number sits in the size field of the VERS record. A file at kFileVersion without
    // a LITE chunk adds no remark, so the title runs straight on to the hierarchy count.
    const std::int32_t version = f.vers.size;
    if (version == 1000)
        head += "this is a BACKGROUND HOD";
    else if (version == kFileVersion) {
        if (seen.lite)
            head += "this is a Background (Lighting) HOD";
    } else
        head +=
            std::string(kLineEnd) + "Unusual HOD version ! (Long): " + Number(version) + kLineEnd;
    const std::int32_t joints = f.dtrm.hier.jointCount;
    if (joints == 0)
        head += std::string(" without hierarchy objects.") + kLineEnd + kLineEnd;
    else
        head += "containing " + Number(joints) + " hierarchy objects." + kLineEnd + kLineEnd;
    if (seen.warn)
        head +=
            "HOD contains warning:  '" + RtfText(f.info.warning.text) + "'." + kLineEnd + kLineEnd;
    if (seen.errr)
        head += "HOD contains error message:  '" + RtfText(f.info.error.text) + "'." + kLineEnd
                + kLineEnd;
    if (state.textPastEnd)
        head += "The file ends inside a text: the text at position "
                + Number(state.textPastEnd->position) + " counts "
                + Number(state.textPastEnd->length) + " characters, and the read ended there."
                + kLineEnd + kLineEnd;
    head += "Absent chunks: ";
    // One tag per absent kind, in the order the sections stand in the report.
    const std::pair<bool, const char *> tagged[] = {
        {seen.lmip, "LMIP; "}, {seen.gobg, "GOBG; "}, {seen.etsh, "ETSH; "}, {seen.glow, "GLOW; "},
        {seen.burn, "BURN; "}, {seen.mrkr, "MRKR; "}, {seen.navl, "NAVL; "}, {seen.dock, "DOCK; "},
        {seen.anim, "ANIM; "}, {seen.cold, "COLD; "}};
    // The line lists what is missing: a file that lacks just LMIP and DOCK gives "Absent chunks:
    // LMIP; DOCK; ".
    for (const auto &[present, tag] : tagged)
        if (!present)
            head += tag;
    return head;
}

// The background-light check and the star maps.
void addFileSummary(HodReportRun &run)
{
    const HodFile &f = run.state.hodIn;
    const HodChunkSeen &seen = run.state.hodChunkSeen;
    std::string &body = run.body;
    // The count is compared only when a LITE chunk was seen; otherwise there is nothing to count.
    if (seen.lite && f.hvmd.lite.lightCount != 3)
        body += std::string(kLineEnd) + "Number of background lights ( "
                + Number(f.hvmd.lite.lightCount) + " ) is unequal to three." + kLineEnd;
    if (seen.bgsg) {
        body += std::string(kLineEnd) + "BGSG reporting:" + kLineEnd;
        body += std::string("=-------------------=") + kLineEnd;
        std::int64_t g = 0;
        for (const BgsgChunk &bgsg : f.bgsg)
            body += "BGSG chunk " + Number(++g) + " contains " + Number(bgsg.positionCount)
                    + " star-map positions ( " + RtfText(bgsg.name) + " ):" + kLineEnd;
    }
}

} // namespace

std::string ReportFloatText(float value)
{
    // FloatText writes a point, which is exchanged for the system's decimal sign: 1.5 shows as 1,5
    // where that sign is a comma.
    std::string text = FloatText(value);
    std::replace(text.begin(), text.end(), '.', systemNumberLocale().decimalPoint);
    return text;
}

std::string RtfText(const std::string &text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, a byte such as 0xE9 is negative: it would fail the test for above
        // 127 and give a negative index into kHex. As unsigned it is 233, and its halves 14 and 9
        // give \'e9.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += ch;
        } else if (c > 127) {
            out += "\\'";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string MakeHODreport(const HodReaderState &state, const std::string &baseName)
{
    // The mesh totals must come before AddCollisionChecks, which compares the sums they leave in
    // the run.
    HodReportRun run{state, {}, {}, {}};
    addFileSummary(run);
    AddStarFieldsToMeshTotals(run);
    AddMeshesToMarkers(run);
    AddNavlightsToColdMeshes(run);
    AddCollisionChecks(run);
    // The closing brace ends the group that reportHead opens with {\rtf1; without it the document
    // would be incomplete.
    return reportHead(state, baseName) + kLineEnd + run.body + run.faceSumWarning + kLineEnd + "}"
           + kLineEnd;
}

} // namespace hf::hod
