#include "hod/HodReader.h"

#include "base/Error.h"
#include "hod/HodInput.h"
#include "hod/HodReport.h"

#include <algorithm>
#include <limits>
#include <map>

namespace hf::hod {

// ---- The reading position ----

std::string HodInput::tag()
{
    if (r_.remaining() < 4)
        return {};
    return chars4();
}

std::string HodInput::chars4()
{
    r_.require(4, 1, "a chunk tag");
    std::string out(4, ' ');
    for (char &c : out)
        c = static_cast<char>(r_.u8());
    return out;
}

FormHead HodInput::readHeader()
{
    FormHead h;
    h.size = r_.i32be();
    h.type = chars4();
    return h;
}

FormHead HodInput::takeHeader()
{
    if (pending) {
        FormHead h = std::move(*pending);
        pending.reset();
        return h;
    }
    return readHeader();
}

Vec3 HodInput::vec()
{
    r_.require(3, 4, "a vector");
    Vec3 v;
    v.x = r_.f32();
    v.y = r_.f32();
    v.z = r_.f32();
    return v;
}

void HodInput::skip(std::int64_t count, const char *what)
{
    if (count < 0 || static_cast<std::uint64_t>(count) > r_.remaining())
        throw Error(std::string("The HOD file ends inside ") + what + " (" + std::to_string(count)
                    + " bytes wanted at offset " + std::to_string(r_.pos()) + ", "
                    + std::to_string(r_.remaining()) + " left)");
    r_.skip(static_cast<std::size_t>(count));
}

void HodInput::GetHODstring(std::int32_t length, std::string &target)
{
    if (length < 0) {
        message("Unqualified string at " + std::to_string(r_.pos() + 1));
        return;
    }
    if (static_cast<std::uint64_t>(length) > r_.remaining()) {
        // Every later field would be read from inside this text: take what there is, and end
        // the read without a message; the report says where it ended.
        state.textPastEnd = TextPastEnd{static_cast<std::int64_t>(r_.pos()) + 1, length};
        target = std::string(r_.remaining(), ' ');
        for (char &c : target)
            c = static_cast<char>(r_.u8());
        throw ReadEndedInText{};
    }
    std::string out(static_cast<std::size_t>(length), ' ');
    for (char &c : out)
        c = static_cast<char>(r_.u8());
    target = std::move(out);
}

std::size_t HodInput::blockCount(std::int64_t n, std::size_t recordBytes, const std::string &what)
{
    if (n < 0)
        throw Error("The HOD file gives a negative count (" + std::to_string(n) + ") for " + what
                    + " at offset " + std::to_string(r_.pos()));
    if (recordBytes != 0 && static_cast<std::uint64_t>(n) > r_.remaining() / recordBytes)
        throw Error("The HOD file counts " + std::to_string(n) + " entries for " + what
                    + " at offset " + std::to_string(r_.pos()) + ", more than the "
                    + std::to_string(r_.remaining()) + " bytes left can hold");
    return static_cast<std::size_t>(n);
}

std::size_t HodInput::count(std::int64_t n, std::size_t recordBytes, const std::string &what)
{
    if (n > kMaxListEntries)
        throw Error("The HOD file counts " + std::to_string(n) + " entries for " + what
                    + " at offset " + std::to_string(r_.pos()) + " (at most 32767)");
    return blockCount(n, recordBytes, what);
}

void HodInput::message(const std::string &text)
{
    prompts.MsgBox(text, MsgButtons::OK);
}

namespace {

// The longest dump file name, in the file system's bytes: 255 is the name limit of the common
// file systems, and the temporary file that an atomic write puts beside the target adds up to
// 26 bytes to its name.
constexpr std::size_t kMaxDumpNameBytes = 255 - 26;

} // namespace

bool IsDumpName(const std::string &name)
{
    if (!IsPlainName(name))
        return false;
    // A name too long for the file system is left out as one with a character it cannot hold.
    if (TextFromPath(PathFromGameText(name)).size() > kMaxDumpNameBytes)
        return false;
    for (unsigned char c : name)
        if (c < 32 || c == 127
            || std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    return true;
}

HodDumpSink DumpsInto(const fs::path &folder)
{
    return [folder](const std::string &name, const std::string &text) {
        // The name comes from the HOD file (CP1252) and becomes a file beside it.
        WriteFileAtomically(folder / PathFromGameText(name), text);
    };
}

StrfChunk ReadStrfBody(HodInput &in, const FormHead &head)
{
    StrfChunk s;
    s.header = {"NRML", head.size};
    s.tag = "STRF";
    s.version = in.i32();
    s.starCount = in.i32();
    if (s.starCount > 0) {
        const std::size_t n = in.count(s.starCount, 28, "the STRF stars");
        s.stars.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            s.stars.push_back(in.block<28>());
    }
    return s;
}

// ---- Runs of like chunks ----

namespace {

// After a chunk of an NRML or FORM run: the next tag, and when it is the run's wrapper, its
// header; the same type goes on with the run, another stays pending for the dispatch.
bool continuesRun(HodInput &in, const char *wrapper, const char *type, std::string &tag,
                  FormHead &head)
{
    tag = in.tag();
    if (tag != wrapper)
        return false;
    head = in.readHeader();
    if (head.type == type)
        return true;
    in.pending = head;
    return false;
}

template <class List, class Fill>
std::string nrmlRun(HodInput &in, const char *wrapper, const char *type, FormHead head, List &list,
                    Fill fill)
{
    list.clear();
    std::string tag;
    do {
        if (list.size() >= static_cast<std::size_t>(kMaxListEntries))
            throw Error(std::string("The HOD file holds more than 32767 ") + type + " chunks");
        list.emplace_back();
        fill(list.back(), head);
    } while (continuesRun(in, wrapper, type, tag, head));
    return tag;
}

template <class List, class Fill>
std::string plainRun(HodInput &in, const std::string &runTag, List &list, Fill fill)
{
    list.clear();
    std::string tag;
    do {
        if (list.size() >= static_cast<std::size_t>(kMaxListEntries))
            throw Error("The HOD file holds more than 32767 " + runTag + " chunks");
        list.emplace_back();
        fill(list.back());
        tag = in.tag();
    } while (tag == runTag);
    return tag;
}

void readBgsg(HodInput &in, BgsgChunk &g, const FormHead &head)
{
    g.header = {"FORM", head.size};
    g.tag = "BGSG";
    in.lengthAndText(g.nameLength, g.name);
    g.positionCount = in.i32();
    if (g.positionCount > 0) {
        const std::size_t n = in.count(g.positionCount, 32, "the BGSG positions");
        g.positions.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            g.positions.push_back(in.block<32>());
    }
}

void readLmip(HodInput &in, LmipChunk &l)
{
    l.head.tag = "LMIP";
    l.head.size = in.be32();
    in.lengthAndText(l.head.length, l.head.text);
    l.format = in.chars4();
    l.levelCount = in.i32();
    l.width = in.i32();
    l.height = in.i32();
    const std::int64_t n = static_cast<std::int64_t>(l.head.size) - l.head.length - 20;
    // A chunk too short for any image data keeps an empty data block.
    if (n > 0) {
        l.data = in.bytes(in.blockCount(n, 1, "the LMIP image data"));
    }
}

void readShad(HodInput &in, StatChunk &s)
{
    s.tag = "SHAD";
    s.version = in.be32(); // the SHAD chunk's size
    in.lengthAndText(s.nameLength, s.name);
    in.lengthAndText(s.shaderLength, s.shader);
    s.paramCount = in.i32();
    const std::size_t n = s.paramCount > 0 ? in.count(s.paramCount, 12, "the SHAD parameters") : 0;
    for (std::size_t p = 0; p < n; ++p) {
        StatParam param;
        param.code1 = in.i32();
        param.code2 = in.i32();
        param.textureTag = in.i32();
        param.nameLength = 0;
        s.params.push_back(param);
    }
}

} // namespace

// ---- HVMD ----

std::string ReadHVMD(HodInput &in)
{
    HodChunkSeen &seen = in.seen;
    HvmdBody &hvmd = in.file.hvmd;
    seen.lite = seen.statPresent = seen.lmip = seen.gobg = seen.mult = seen.vary = false;
    seen.shaderGroupCount = 0;
    std::string tag = in.tag();
    for (;;) {
        if (tag == "LITE") {
            seen.lite = true;
            ReadLITE(in);
            tag = in.tag();
        } else if (tag == "STAT") {
            tag = plainRun(in, "STAT", hvmd.shaders, [&](ShaderGroup &g) {
                seen.shaderGroupCount = static_cast<std::int16_t>(hvmd.shaders.size());
                CheckSTATshaders(in, g);
            });
        } else if (tag == "NRML") {
            const FormHead head = in.takeHeader();
            if (head.type == "STAT") {
                seen.statPresent = true;
                tag = nrmlRun(in, "NRML", "STAT", head, hvmd.stat,
                              [&](StatChunk &s, const FormHead &h) {
                                  s.header = {"NRML", h.size};
                                  s.tag = "STAT";
                                  ReadSTAT(in, s);
                              });
            } else if (head.type == "MULT") {
                seen.mult = true;
                tag = nrmlRun(in, "NRML", "MULT", head, hvmd.mult,
                              [&](MultChunk &m, const FormHead &h) {
                                  m.header = {"NRML", h.size};
                                  m.tag = "MULT";
                                  ReadMULT(in, m);
                              });
            } else if (head.type == "GOBG") {
                seen.gobg = true;
                tag = nrmlRun(in, "NRML", "GOBG", head, hvmd.gobg,
                              [&](GobgChunk &g, const FormHead &h) {
                                  g.header = {"NRML", h.size};
                                  g.tag = "GOBG";
                                  ReadGOBG(in, g);
                              });
            } else if (head.type == "GOBS") {
                hvmd.gobsHeader = {"NRML", head.size};
                hvmd.gobs.tag = "GOBS";
                hvmd.gobs.value1 = in.be32();
                hvmd.gobs.value2 = in.i32();
                tag = in.tag();
                if (tag != "NRML")
                    return tag;
            } else {
                in.pending = head;
                return "NRML";
            }
        } else if (tag == "LMIP") {
            seen.lmip = true;
            tag = plainRun(in, "LMIP", hvmd.lmip, [&](LmipChunk &l) { readLmip(in, l); });
        } else if (tag == "SIMP") {
            in.message("SIMP chunk extraction not implemented yet.");
            return {};
        } else if (tag == "VARY") {
            seen.vary = true;
            ReadVARY(in);
            tag = in.tag();
        } else if (tag == "LMTX") {
            tag = plainRun(in, "LMTX", hvmd.lmtx, [&](LmtxChunk &l) {
                l.tag = "LMTX";
                l.size = in.be32();
                in.skip(l.size, "an LMTX chunk"); // nothing uses its data
            });
        } else if (tag == "GOBD") {
            hvmd.gobd.tag = "GOBD";
            hvmd.gobd.value1 = in.be32();
            hvmd.gobd.value2 = in.i32();
            tag = in.tag();
        } else if (tag == "GOBS") {
            hvmd.gobs.tag = "GOBS";
            hvmd.gobs.value1 = in.be32();
            hvmd.gobs.value2 = in.i32();
            tag = in.tag();
        } else if (tag == "SHAD") {
            seen.statPresent = true;
            tag = plainRun(in, "SHAD", hvmd.stat, [&](StatChunk &s) { readShad(in, s); });
        } else {
            return tag;
        }
    }
}

// ---- DTRM ----

std::string ReadDTRM(HodInput &in)
{
    HodChunkSeen &seen = in.seen;
    DtrmBody &dtrm = in.file.dtrm;
    seen.etsh = seen.burn = seen.dock = seen.glow = seen.mrkr = seen.cold = seen.bsrm = false;
    seen.navl = seen.anim = false;
    bool hadMarkers = false;
    std::string tag = in.tag();
    for (;;) {
        if (tag == "HIER") {
            ReadHIER(in);
            tag = in.tag();
        } else if (tag == "ETSH") {
            seen.etsh = true;
            tag = plainRun(in, "ETSH", dtrm.etsh, [&](EtshChunk &e) { ReadETSH(in, e); });
        } else if (tag == "BURN") {
            seen.burn = true;
            tag = plainRun(in, "BURN", dtrm.burn, [&](BurnChunk &b) { GetBURNchunk(in, b); });
        } else if (tag == "DOCK") {
            seen.dock = true;
            ReadDOCK(in);
            tag = in.tag();
        } else if (tag == "BNDV") {
            GetBNDVchunk(in);
            tag = in.tag();
        } else if (tag == "FORM") {
            const FormHead head = in.takeHeader();
            if (head.type == "GLOW") {
                seen.glow = true;
                tag = nrmlRun(in, "FORM", "GLOW", head, dtrm.glow,
                              [&](GlowChunk &g, const FormHead &h) {
                                  g.header = {"FORM", h.size};
                                  g.tag = "GLOW";
                                  ReadGLOW(in, g);
                              });
            } else if (head.type == "MRKR") {
                seen.mrkr = true;
                // A second marker run of the same form goes on after the first one's markers.
                if (!hadMarkers)
                    dtrm.mrkr.clear();
                hadMarkers = true;
                FormHead h = head;
                do {
                    if (dtrm.mrkr.size() >= static_cast<std::size_t>(kMaxListEntries))
                        throw Error("The HOD file holds more than 32767 markers");
                    MrkrChunk &m = dtrm.mrkr.emplace_back();
                    m.header = {"FORM", h.size};
                    m.tag = "MRKR";
                    m.innerHeader.tag = in.chars4();
                    m.innerHeader.size = in.be32();
                    GetMRKRchunk(in, m, dtrm.mrkr.size());
                } while (continuesRun(in, "FORM", "MRKR", tag, h));
            } else if (head.type == "COLD") {
                seen.cold = true;
                tag = nrmlRun(in, "FORM", "COLD", head, dtrm.cold,
                              [&](ColdChunk &c, const FormHead &h) {
                                  c.header = {"FORM", h.size};
                                  c.tag = "COLD";
                                  GetCOLDchunk(in, c);
                              });
            } else if (head.type == "BSRM") {
                seen.bsrm = true;
                tag = nrmlRun(in, "FORM", "BSRM", head, dtrm.bsrm,
                              [&](BsrmForm &b, const FormHead &h) {
                                  b.header = {"FORM", h.size};
                                  b.tag = "BSRM";
                                  GetBSRMchunk(in, b);
                              });
            } else if (head.type == "INFO") {
                in.file.infoForm = {"FORM", head.size};
                in.file.info.tag = "INFO";
                return ReadINFO(in);
            } else {
                in.pending = head;
                return "FORM";
            }
        } else if (tag == "NRML") {
            const FormHead head = in.takeHeader();
            if (head.type == "NAVL") {
                seen.navl = true;
                dtrm.navlHeader = {"NRML", head.size};
                ReadNAVL(in);
                tag = in.tag();
            } else if (head.type == "ANIM") {
                seen.anim = true;
                tag = nrmlRun(in, "NRML", "ANIM", head, dtrm.anim,
                              [&](AnimChunk &a, const FormHead &h) {
                                  a.header = {"NRML", h.size};
                                  a.tag = "ANIM";
                                  GetANIMchunk(in, a);
                              });
            } else if (head.type == "STRF") {
                seen.strf = true;
                in.file.strf.clear();
                in.file.strf.push_back(ReadStrfBody(in, head));
                tag = in.tag();
            } else {
                in.pending = head;
                return "NRML";
            }
        } else {
            return tag;
        }
    }
}

// ---- INFO ----

std::string ReadINFO(HodInput &in)
{
    InfoBody &info = in.file.info;
    in.seen.warn = in.seen.errr = false;
    for (;;) {
        if (in.atEnd())
            return {};
        const std::string tag = in.tag();
        if (tag == "OWNR") {
            info.owner.tag = tag;
            info.owner.size = in.be32();
            info.owner.length = in.i32();
            in.GetHODstring(info.owner.length - 1, info.owner.text);
            if (info.owner.length >= 1)
                in.skip(1, "the owner text"); // the terminating zero the length counts
        } else if (tag == "WARN" || tag == "ERRR") {
            const bool warning = tag == "WARN";
            (warning ? in.seen.warn : in.seen.errr) = true;
            TextChunk &t = warning ? info.warning : info.error;
            t.tag = tag;
            t.size = in.be32();
            t.length = in.i32();
            in.GetHODstring(t.length, t.text);
            in.message(
                (warning ? "This HOD contains a warning: '" : "Error message in this HOD says: '")
                + t.text);
        } else {
            return {};
        }
    }
}

// ---- The walk ----

namespace {

// The top-level chunks the walk reads: a file that begins with none of them is not a HOD file.
bool isTopLevelChunk(const std::string &tag, const std::string &type)
{
    static constexpr std::string_view kForms[] = {"VERS", "NAME", "HVMD", "DTRM", "BGMS", "BGSG"};
    static constexpr std::string_view kNrmls[] = {"BGLT", "STRF"};
    if (tag == "FORM")
        return std::find(std::begin(kForms), std::end(kForms), type) != std::end(kForms);
    if (tag == "NRML")
        return std::find(std::begin(kNrmls), std::end(kNrmls), type) != std::end(kNrmls);
    return false;
}

// Walks the top-level chunks; true once the file has begun with a chunk the walk knows.
void walk(HodInput &in, bool &isHod)
{
    HodFile &f = in.file;
    bool haveVers = false, haveName = false, haveHvmd = false, haveDtrm = false;
    bool haveBgms = false, haveBglt = false;
    // A second chunk of a kind the file holds once ends the walk: the report needs the first.
    auto once = [](bool &had) {
        if (had)
            return false;
        had = true;
        return true;
    };
    std::string tag = in.tag();
    for (;;) {
        if (tag == "FORM") {
            const FormHead head = in.takeHeader();
            isHod = isHod || isTopLevelChunk(tag, head.type);
            if (head.type == "VERS") {
                if (!once(haveVers))
                    return;
                f.versForm = {"FORM", head.size};
                f.vers.tag = "VERS";
                f.vers.size = in.i32();
                tag = in.tag();
            } else if (head.type == "NAME") {
                if (!once(haveName))
                    return;
                f.nameForm = {"FORM", head.size};
                f.name.tag = "NAME";
                in.GetHODstring(static_cast<std::int32_t>(std::max<std::int64_t>(
                                    static_cast<std::int64_t>(head.size) - 4,
                                    std::numeric_limits<std::int32_t>::min())),
                                f.name.text);
                tag = in.tag();
            } else if (head.type == "HVMD") {
                if (!once(haveHvmd))
                    return;
                f.hvmdForm = {"FORM", head.size};
                f.hvmd.tag = "HVMD";
                tag = ReadHVMD(in);
            } else if (head.type == "DTRM") {
                if (!once(haveDtrm))
                    return;
                f.dtrmForm = {"FORM", head.size};
                f.dtrm.tag = "DTRM";
                tag = ReadDTRM(in);
            } else if (head.type == "BGMS") {
                if (!once(haveBgms))
                    return;
                f.bgmsForm = {"FORM", head.size};
                f.bgms.tag = "BGMS";
                tag = ReadBGMS(in);
            } else if (head.type == "BGSG") {
                in.seen.bgsg = true;
                tag = nrmlRun(in, "FORM", "BGSG", head, f.bgsg,
                              [&](BgsgChunk &g, const FormHead &h) { readBgsg(in, g, h); });
            } else {
                return;
            }
        } else if (tag == "NRML") {
            const FormHead head = in.takeHeader();
            isHod = isHod || isTopLevelChunk(tag, head.type);
            if (head.type == "BGLT") {
                if (!once(haveBglt))
                    return;
                f.bgltHeader = {"NRML", head.size};
                f.bglt.tag = "BGLT";
                f.bglt.size = in.i32();
                tag = in.tag();
            } else if (head.type == "STRF") {
                in.seen.strf = true;
                tag = nrmlRun(in, "NRML", "STRF", head, f.strf,
                              [&](StrfChunk &s, const FormHead &h) { s = ReadStrfBody(in, h); });
            } else {
                return;
            }
        } else {
            return;
        }
    }
}

} // namespace

void ClearHODdata(HodReaderState &state)
{
    state = HodReaderState{};
}

bool ReadHOD(HodReaderState &state, std::span<const std::uint8_t> bytes, const HodDumpSink &dumps,
             Prompts &prompts, const std::string &baseName)
{
    state.hodChunkSeen.bgsg = false;
    state.hodChunkSeen.strf = false;
    state.hodChunkSeen.stripFaceCount = 0; // a file without meshes has no strip faces
    HodInput in(bytes, state, dumps, prompts, baseName);
    bool isHod = false;
    try {
        walk(in, isHod);
    } catch (const ReadEndedInText &) {
        // The report tells of it.
    } catch (const std::bad_alloc &) {
        in.message("The HOD file could not be read on: out of memory at offset "
                   + std::to_string(in.pos()));
    } catch (const std::exception &e) {
        // A file that ends before its first chunk is known is not a HOD file, which the
        // caller says; only a HOD file's failure is worth a message of its own.
        if (isHod)
            in.message(std::string("The HOD file could not be read on: ") + e.what());
    }
    return isHod;
}

bool ReadHOD(HodReaderState &state, std::span<const std::uint8_t> bytes, const fs::path &folder,
             Prompts &prompts, const std::string &baseName)
{
    return ReadHOD(state, bytes, DumpsInto(folder), prompts, baseName);
}

std::optional<std::string> HodBaseName(const std::string &path)
{
    const std::size_t at = path.find(".hod");
    if (path.empty() || at == std::string::npos)
        return std::nullopt;
    std::string base = path.substr(0, at);
    const std::size_t slash = base.find_last_of("\\/");
    if (slash != std::string::npos)
        base = base.substr(slash + 1);
    return base;
}

namespace {

// The dumps of one read in the order they were first made; a later dump of the same name
// replaces the earlier text, as it would have replaced the earlier file.
class CollectedDumps {
public:
    void add(const std::string &name, const std::string &text)
    {
        const auto [it, added] = at_.try_emplace(name, files_.size());
        if (added)
            files_.emplace_back(name, text);
        else
            files_[it->second].second = text;
    }
    const std::vector<std::pair<std::string, std::string>> &files() const { return files_; }

private:
    std::vector<std::pair<std::string, std::string>> files_;
    std::map<std::string, std::size_t> at_;
};

std::string joinedNames(const std::vector<std::string> &names)
{
    std::string out;
    for (const std::string &name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

// Writes the dumps beside the HOD file. The folder a modder exports in holds the export's
// engine shape and burn files under the names of these dumps, and the dumps are in HOD space:
// replacing them would have the next export scale them again. So when any dump would replace
// an existing file, one question lists them all; on No those dumps are left out. A file of the
// same name in other letter case counts as the same file, as the export finds it so. Returns
// the names of the files kept.
std::vector<std::string> writeDumps(const fs::path &folder, const CollectedDumps &dumps,
                                    Prompts &prompts)
{
    const std::string folderText = TextFromPath(folder.empty() ? fs::path(".") : folder);
    struct Target {
        const std::string *text;
        fs::path path;
        bool replaces;
    };
    std::vector<Target> targets;
    std::vector<std::string> existing;
    for (const auto &[name, text] : dumps.files()) {
        const std::optional<fs::path> found = ResolveExisting(folder, Cp1252ToUtf8(name));
        targets.push_back(
            {&text, found ? *found : folder / PathFromGameText(name), found.has_value()});
        if (found)
            existing.push_back(TextFromPath(found->filename()));
    }
    bool replace = true;
    if (!existing.empty()) {
        const std::string count = existing.size() == 1 ? std::string("1 file")
                                                       : std::to_string(existing.size()) + " files";
        replace =
            prompts.MsgBox("The report's dump files would replace " + count + " in " + folderText
                               + ": " + joinedNames(existing) + ". Replace them?",
                           MsgButtons::YesNo, MsgIcon::Question)
            == MsgResult::Yes;
    }
    for (const Target &target : targets) {
        if (target.replaces && !replace)
            continue;
        try {
            WriteFileAtomically(target.path, *target.text);
        } catch (const std::exception &e) {
            // One message for the first failure: the folder that refused it refuses the rest.
            prompts.MsgBox(std::string("The dump files could not be written: ") + e.what(),
                           MsgButtons::OK);
            break;
        }
    }
    return replace ? std::vector<std::string>{} : existing;
}

} // namespace

namespace {

// A HOD file the user chose and the reader has read.
struct OpenedHod {
    fs::path file;
    std::string baseName; // the file system's, for the report's file name
    std::string title;    // the same in CP1252, as the document and the readers hold names
    bool isHod = false;
    CollectedDumps dumps;
};

// The file choice: asks for a HOD file (the dialog starts in programFolder) and, when one is
// taken, resets the reader state and reads it. Nothing when no file was read; the user has
// been told why.
std::optional<OpenedHod> OpenHODfile(HodReaderState &state, Prompts &prompts,
                                     const fs::path &programFolder)
{
    FileChoice choice;
    choice.filter = "Grenmarch2 (ship type) HOD files (*.hod)|*.hod";
    choice.filterIndex = 1;
    choice.initialDir = TextFromPath(programFolder);
    choice.fileName = "";
    const std::string path = prompts.OpenFileName(choice).value_or("");
    const std::optional<std::string> base = HodBaseName(path);
    if (!base) {
        prompts.MsgBox("Please select an Grenmarch2 ship HOD file.", MsgButtons::OK);
        return std::nullopt;
    }
    OpenedHod opened;
    opened.file = fs::path(path);
    opened.baseName = *base;
    opened.title = GameTextFromPath(PathFromText(*base));
    ClearHODdata(state);
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadFileBytes(opened.file);
    } catch (const std::exception &e) {
        prompts.MsgBox(std::string("The HOD file could not be read: ") + e.what(), MsgButtons::OK);
        return std::nullopt;
    }
    // The dumps wait for the end of the read, so that one question can cover every file they
    // would replace.
    CollectedDumps &dumps = opened.dumps;
    opened.isHod = ReadHOD(
        state, bytes,
        [&dumps](const std::string &name, const std::string &text) { dumps.add(name, text); },
        prompts, opened.title);
    return opened;
}

} // namespace

void ReportOnHOD(HodReaderState &state, Prompts &prompts, const fs::path &programFolder)
{
    const std::optional<OpenedHod> opened = OpenHODfile(state, prompts, programFolder);
    if (!opened)
        return;
    if (!opened->isHod) {
        prompts.MsgBox(TextFromPath(opened->file) + " is not a HOD file: no report was written.",
                       MsgButtons::OK);
        return;
    }
    const fs::path folder = opened->file.parent_path();
    const std::vector<std::string> skipped = writeDumps(folder, opened->dumps, prompts);
    const std::string report = MakeHODreport(state, opened->title);
    bool written = true;
    try {
        WriteFileAtomically(folder / (opened->baseName + ".HODreport.rtf"), report);
    } catch (const std::exception &e) {
        prompts.MsgBox(std::string("The HOD report could not be written: ") + e.what(),
                       MsgButtons::OK);
        written = false;
    }
    if (!skipped.empty())
        prompts.MsgBox("These dump files were not written, to keep the files of the same names in "
                           + TextFromPath(folder.empty() ? fs::path(".") : folder) + ": "
                           + joinedNames(skipped) + ".",
                       MsgButtons::OK);
    // Only now is the report there to be opened.
    if (written)
        prompts.MsgBox("HOD report ready", MsgButtons::OK);
}

} // namespace hf::hod
