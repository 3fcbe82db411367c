#include "import/ObjReader.h"

#include "base/ErrorContext.h"
#include "base/Paths.h"
#include "base/Services.h"
#include "import/MtlReader.h"
#include "import/ObjText.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hf {

namespace {

using objtext::NumberRead;
using objtext::Words;

constexpr const char *kModule = "modObj";
// A hostile file may hold a bad number on every line: the error window is shown for the first
// few only, the others read 0 silently.
constexpr int kMaxNumberReports = 10;

// Shows number failures in the error window, under the validator's own context, a bounded
// number of times per read.
class NumberReports {
public:
    explicit NumberReports(Services &services, int limit = kMaxNumberReports)
        : services_(services)
        , limit_(limit)
    {}
    void report(const char *procedure, std::string_view step)
    {
        if (shown_ >= limit_)
            return;
        ++shown_;
        SetErrorContext(kModule, procedure, std::string(step));
        services_.errors.ReportError("Overflow");
    }

    int shown() const { return shown_; }

private:
    Services &services_;
    int limit_;
    int shown_ = 0;
};

bool isDigits(std::string_view text)
{
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return !text.empty();
}

std::int32_t validateIndex(std::string_view text, NumberReports &reports)
{
    // The common case, plain digits, without the float round trip.
    if (text.size() <= 9 && isDigits(text)) {
        std::int32_t value = 0;
        for (const char c : text)
            value = value * 10 + (c - '0');
        return value;
    }
    double value = 0;
    switch (objtext::ReadDouble(text, value)) {
    case NumberRead::NotNumeric:
        return 0;
    case NumberRead::OutOfRange:
        reports.report("ValidateIndex", text);
        return 0;
    case NumberRead::Ok:
        break;
    }
    if (value > 2147483647.0 || value < -2147483648.0) {
        reports.report("ValidateIndex", text);
        return 0;
    }
    const auto whole = static_cast<std::int32_t>(value);
    return static_cast<double>(whole) == value && whole > 0 ? whole : 0;
}

// The common corner forms "v", "v/vt", "v//vn" and "v/vt/vn" of plain digits (at most 9 each)
// in one pass; false for any other word, which takes the general rules.
bool plainTriplet(std::string_view word, ObjCorner &corner)
{
    const char *p = word.data();
    const char *end = p + word.size();
    std::int32_t parts[3] = {0, 0, 0};
    int part = 0;
    int digits = 0;
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            if (++digits > 9)
                return false;
            parts[part] = parts[part] * 10 + (c - '0');
        } else if (c == '/' && part < 2 && (part > 0 || digits > 0)) {
            ++part;
            digits = 0;
        } else {
            return false;
        }
    }
    // "v/" and "v/vt/" leave an empty part: the general rules read it as 0 too; a word that
    // ends in its first part needs digits there.
    if (part == 0 && digits == 0)
        return false;
    corner.v = parts[0];
    if (corner.v != 0) {
        corner.vt = parts[1];
        corner.vn = parts[2];
    }
    corner.valid = corner.v != 0 ? 1 : 0;
    return true;
}

ObjCorner validateTriplet(std::string_view word, NumberReports &reports)
{
    ObjCorner corner;
    if (plainTriplet(word, corner))
        return corner;
    const std::size_t p1 = word.find('/');
    if (p1 == std::string_view::npos) {
        corner.v = validateIndex(word, reports);
    } else if (p1 != 0) {
        corner.v = validateIndex(word.substr(0, p1), reports);
        if (corner.v != 0) {
            const std::size_t p2 = word.find('/', p1 + 1);
            // A corner "v/vt" keeps its texture coordinate as well.
            const std::string_view vt = word.substr(
                p1 + 1, p2 == std::string_view::npos ? std::string_view::npos : p2 - p1 - 1);
            if (!vt.empty())
                corner.vt = validateIndex(vt, reports);
            if (p2 != std::string_view::npos && p2 + 1 < word.size())
                corner.vn = validateIndex(word.substr(p2 + 1), reports);
        }
    }
    corner.valid = corner.v != 0 ? 1 : 0;
    return corner;
}

// Words 2.. of the line as floats into out; a word that is not numeric reads 0, one out of
// range fails the line's validator: it and the words after it read 0.
template <std::size_t N>
void readFloats(std::string_view line, float (&out)[N], const char *procedure,
                NumberReports &reports)
{
    Words words(line);
    words.next();
    for (std::size_t i = 0; i < N; ++i) {
        const std::string_view word = words.next();
        float value = 0;
        const NumberRead read = objtext::ReadFloat(word, value);
        if (read == NumberRead::OutOfRange) {
            reports.report(procedure, line);
            for (std::size_t k = i; k < N; ++k)
                out[k] = 0;
            return;
        }
        out[i] = read == NumberRead::Ok ? value : 0.0f;
    }
}

Vec3 validate3Dvector(std::string_view line, NumberReports &reports)
{
    float xyz[3] = {0, 0, 0};
    readFloats(line, xyz, "Validate3Dvector", reports);
    return Vec3{xyz[0], xyz[1], xyz[2]};
}

ObjTexCoord validateTexCo(std::string_view line, NumberReports &reports)
{
    float uv[2] = {0, 0};
    readFloats(line, uv, "ValidateTexCo", reports);
    return ObjTexCoord{uv[0], uv[1]};
}

// Appends the face's valid corners to corners. Faces wider than a 16-bit corner count keep
// their first 32767 corners (only three are ever used).
ObjFace validateFace(std::string_view line, std::vector<ObjCorner> &corners, NumberReports &reports)
{
    ObjFace face;
    face.firstCorner = static_cast<std::uint32_t>(corners.size());
    Words words(line);
    words.next();
    for (;;) {
        const std::string_view word = words.next();
        if (word.empty() || word.front() == '#')
            break;
        const ObjCorner corner = validateTriplet(word, reports);
        if (!corner.valid || face.nCorners == 32767)
            continue;
        corners.push_back(corner);
        ++face.nCorners;
        if (corner.vn > 0)
            ++face.nNormalCorners;
        if (corner.vt > 0)
            ++face.nTexCorners;
    }
    return face;
}

std::string libraryBeside(const std::string &objPath)
{
    return objPath.substr(0, objPath.size() >= 3 ? objPath.size() - 3 : 0) + "mtl";
}

// The one pass over the lines of an OBJ file.
class ObjParser {
public:
    ObjParser(const std::string &objPath, Services &services, ObjFiles &files)
        : objPath_(objPath)
        , files_(files)
        , reports_(services)
    {
        // Group 1 waits, with one face group, for the faces before the first "g" line.
        model.groups.emplace_back();
        model.groups.back().faceGroups.emplace_back();
    }

    // False when the line ended the read (the failure is in error).
    bool line(std::string_view text)
    {
        if (text.size() <= 2)
            return true;
        Words words(text);
        const std::string_view key = words.next();
        // The frequent keywords first.
        if (key == "v") {
            model.vertices.push_back(validate3Dvector(text, reports_));
        } else if (key == "f") {
            return face(text);
        } else if (key == "vt") {
            model.texCoords.push_back(validateTexCo(text, reports_));
        } else if (key == "vn") {
            model.normals.push_back(validate3Dvector(text, reports_));
        } else if (key == "g") {
            return group(words.next());
        } else if (key == "usemtl") {
            return usemtl(words.next());
        } else if (key == "mtllib") {
            const std::string_view name = words.next();
            const std::size_t sep = objtext::LastSeparator(objPath_);
            libraryPath = name.empty() ? libraryBeside(objPath_)
                                       : (sep == std::string::npos ? std::string()
                                                                   : objPath_.substr(0, sep + 1))
                                             + Cp1252ToUtf8(name);
            libraryFound = files_.Exists(libraryPath);
        }
        return true;
    }

    // Group 1 counts once a face or material lands in it or a "g" line names it.
    std::int32_t groupCount() const { return firstGroupOpen_ ? model.nGroups() : 0; }

    ObjModel model;
    std::string libraryPath;
    bool libraryFound = false;
    int notTriangles = 0;
    // Faces dropped for naming no valid corner (relative or missing indices).
    int withoutCorners = 0;
    std::string error;

private:
    ObjGroup &current() { return model.groups.back(); }

    void openFirstGroup()
    {
        if (firstGroupOpen_)
            return;
        firstGroupOpen_ = true;
        model.groups.front().name = groupName({});
    }

    bool openFaceGroup(std::string name)
    {
        ObjGroup &g = current();
        if (g.nFaceGroups() >= kMaxObjFaceGroups) {
            error = "Group '" + g.name + "' holds more than " + std::to_string(kMaxObjFaceGroups)
                    + " face groups";
            return false;
        }
        g.faceGroups.emplace_back();
        g.faceGroups.back().materialName = std::move(name);
        return true;
    }

    bool group(std::string_view word)
    {
        // The first "g" takes over group 1 unless faces already landed there.
        if (!takenOver_ && !groupHasFaces(model.groups.front())) {
            takenOver_ = true;
            if (firstGroupOpen_)
                --unnamedGroups_; // its made-up name gives way to this line's
            firstGroupOpen_ = true;
            model.groups.front().name = groupName(word);
            return true;
        }
        takenOver_ = true;
        firstGroupOpen_ = true;
        if (model.nGroups() >= kMaxObjGroups) {
            error = "The file holds more than " + std::to_string(kMaxObjGroups)
                    + " groups; the read stops at group '" + groupName(word)
                    + "' and keeps the groups before it";
            return false;
        }
        model.groups.emplace_back();
        model.groups.back().name = groupName(word);
        return true;
    }

    std::string groupName(std::string_view word)
    {
        return word.empty() ? "group_" + std::to_string(++unnamedGroups_) : std::string(word);
    }

    static bool groupHasFaces(const ObjGroup &g)
    {
        for (const ObjFaceGroup &fg : g.faceGroups)
            if (!fg.faces.empty())
                return true;
        return false;
    }

    bool usemtl(std::string_view word)
    {
        openFirstGroup();
        std::string name =
            word.empty() ? "material_" + std::to_string(++unnamedFaceGroups_) : std::string(word);
        lastMaterial_ = name;
        ObjGroup &g = current();
        if (firstMaterial_ && !g.faceGroups.empty()) {
            // Only the first "usemtl" of a file with a library names the waiting face group;
            // without a library every one does, so all faces share one face group.
            if (libraryPath.empty()) {
                libraryPath = libraryBeside(objPath_);
                libraryFound = files_.Exists(libraryPath);
            }
            firstMaterial_ = !libraryFound;
            g.faceGroups.back().materialName = std::move(name);
            return true;
        }
        if (firstMaterial_ && libraryPath.empty()) {
            libraryPath = libraryBeside(objPath_);
            libraryFound = files_.Exists(libraryPath);
        }
        if (firstMaterial_)
            firstMaterial_ = !libraryFound;
        return openFaceGroup(std::move(name));
    }

    bool face(std::string_view text)
    {
        openFirstGroup();
        // Faces with no face group open (a group after "g" without "usemtl") open one with the
        // material in use.
        if (current().faceGroups.empty() && !openFaceGroup(lastMaterial_))
            return false;
        ObjFaceGroup &fg = current().faceGroups.back();
        const ObjFace f = validateFace(text, fg.corners, reports_);
        if (f.nCorners < 3) {
            fg.corners.resize(f.firstCorner);
            if (f.nCorners == 0)
                ++withoutCorners;
            return true;
        }
        if (f.nCorners > 3)
            ++notTriangles;
        fg.faces.push_back(f);
        return true;
    }

    const std::string &objPath_;
    ObjFiles &files_;
    NumberReports reports_;
    bool firstGroupOpen_ = false;
    bool takenOver_ = false;
    bool firstMaterial_ = true;
    int unnamedGroups_ = 0;
    int unnamedFaceGroups_ = 0;
    std::string lastMaterial_;
};

// The offset of the first CR or LF at or after from, size when there is none; sixteen bytes
// at a time where the processor has SSE2.
std::size_t nextLineEnd(const char *data, std::size_t from, std::size_t size)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; from + 16 <= size; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + from));
        const int ends =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (ends != 0)
            return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(ends)));
    }
#endif
    while (from < size && data[from] != '\n' && data[from] != '\r')
        ++from;
    return from;
}

// Feeds the lines of a buffer to the parser; a line ends at LF, CR LF or a lone CR. Returns
// the offset of the unfinished last line (the whole rest when atEnd), or npos on failure.
std::size_t feedLines(ObjParser &parser, std::string_view text, bool atEnd, bool atStart)
{
    std::size_t start = 0;
    // Some tools start their text files with a UTF-8 byte-order mark; it is no part of the
    // first line's keyword.
    if (atStart && text.substr(0, 3) == "\xEF\xBB\xBF")
        start = 3;
    const char *data = text.data();
    const std::size_t size = text.size();
    for (std::size_t i = nextLineEnd(data, start, size); i < size;
         i = nextLineEnd(data, i + 1, size)) {
        if (!parser.line(text.substr(start, i - start)))
            return std::string_view::npos;
        start = i + 1;
    }
    if (atEnd && start < size) {
        if (!parser.line(text.substr(start)))
            return std::string_view::npos;
        start = size;
    }
    return start;
}

ObjReadResult finishRead(ObjParser &parser, const std::string &objPath, Services &services,
                         ObjFiles &files)
{
    ObjReadResult result;
    // Group 1 stays out of the model while nothing opened it.
    if (parser.groupCount() == 0)
        parser.model.groups.clear();
    result.model = std::move(parser.model);
    ObjModel &model = result.model;
    if (!parser.error.empty()) {
        SetErrorContext(kModule, "ImportObj", objPath);
        services.errors.ReportError(parser.error);
        return result;
    }

    services.log.LogLine("  Number of groups in file: " + std::to_string(model.nGroups()));
    for (ObjGroup &g : model.groups) {
        int withFaces = 0;
        for (ObjFaceGroup &fg : g.faceGroups) {
            fg.hasFaces = !fg.faces.empty();
            if (fg.hasFaces) {
                g.hasFaces = true;
                ++withFaces;
            }
        }
        services.log.LogLine("  Number of valid face-groups in group '" + g.name
                             + "': " + std::to_string(withFaces));
    }
    if (parser.notTriangles > 0)
        services.prompts.MsgBox("Your model contains " + std::to_string(parser.notTriangles)
                                + " faces which are not triangulated\r\n please note that this "
                                  "program only supports triangulated (OBJ) models");
    if (parser.withoutCorners > 0)
        services.prompts.MsgBox("Your model contains " + std::to_string(parser.withoutCorners)
                                + " faces with no valid corner (relative or missing indices); "
                                  "they were not imported");
    result.complete = true;
    if (!parser.libraryFound) {
        if (!parser.libraryPath.empty())
            services.prompts.MsgBox("Material file\r\n\r\n" + parser.libraryPath
                                    + "\r\n\r\nnot found!");
        return result;
    }
    result.complete = ImportMtls(parser.libraryPath, model.objMaterials, services, files);
    // The first material of a name wins.
    std::unordered_map<std::string, std::int32_t> byName;
    for (std::size_t m = 0; m < model.objMaterials.size(); ++m)
        byName.emplace(model.objMaterials[m].name, static_cast<std::int32_t>(m) + 1);
    for (ObjGroup &g : model.groups)
        for (ObjFaceGroup &fg : g.faceGroups) {
            const auto found = byName.find(fg.materialName);
            fg.materialIndex = found == byName.end() ? 0 : found->second;
        }
    return result;
}

void startRead(const std::string &objPath, Services &services)
{
    SetErrorContext(kModule, "ImportObj", objPath);
    services.log.LogLine("Loading " + objPath + ", please wait..");
}

} // namespace

ObjReadResult ReadObjText(std::string_view text, const std::string &objPath, Services &services,
                          ObjFiles &files)
{
    startRead(objPath, services);
    ObjParser parser(objPath, services, files);
    if (text.empty()) {
        services.errors.ReportError("Input past end of file");
        return {};
    }
    if (feedLines(parser, text, true, true) == std::string_view::npos && parser.error.empty())
        parser.error = "The read stopped";
    return finishRead(parser, objPath, services, files);
}

ObjReadResult ImportObj(const std::string &objPath, Services &services)
{
    DiskObjFiles files;
    return ImportObj(objPath, services, files);
}

ObjReadResult ImportObj(const std::string &objPath, Services &services, ObjFiles &files)
{
    startRead(objPath, services);
    const auto found = ResolveExisting(fs::path(), objPath);
    std::error_code ec;
    std::ifstream in;
    if (found && fs::is_regular_file(*found, ec))
        in.open(*found, std::ios::binary);
    if (!in) {
        services.errors.ReportError("Cannot open " + objPath);
        return {};
    }
    // Read in blocks: the file is never held whole, only its unfinished last line is carried.
    // The buffer is not cleared before each read fills it.
    constexpr std::size_t kBlock = 1 << 20;
    std::size_t capacity = 2 * kBlock;
    std::unique_ptr<char[]> buffer(new char[capacity]);
    std::size_t carried = 0;
    bool any = false;
    bool first = true;
    ObjParser parser(objPath, services, files);
    for (;;) {
        if (carried + kBlock > capacity) {
            // A line longer than a block: room for it and the next block.
            capacity = carried + kBlock;
            std::unique_ptr<char[]> wider(new char[capacity]);
            std::memcpy(wider.get(), buffer.get(), carried);
            buffer = std::move(wider);
        }
        in.read(buffer.get() + carried, static_cast<std::streamsize>(kBlock));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        any = any || got > 0;
        const std::size_t filled = carried + got;
        const bool atEnd = got == 0 || !in;
        const std::size_t rest =
            feedLines(parser, std::string_view(buffer.get(), filled), atEnd, first);
        first = false;
        if (rest == std::string_view::npos)
            break;
        carried = filled - rest;
        std::memmove(buffer.get(), buffer.get() + rest, carried);
        if (atEnd)
            break;
    }
    if (!any) {
        services.errors.ReportError("Input past end of file");
        return {};
    }
    return finishRead(parser, objPath, services, files);
}

ObjTexCoord ValidateTexCo(std::string_view line, Services &services)
{
    NumberReports reports(services);
    return validateTexCo(line, reports);
}

Vec3 Validate3Dvector(std::string_view line, Services &services)
{
    NumberReports reports(services);
    return validate3Dvector(line, reports);
}

Vec3 Validate3Dvector(std::string_view line, Services &services, int &reportsLeft)
{
    NumberReports reports(services, std::max(reportsLeft, 0));
    const Vec3 v = validate3Dvector(line, reports);
    reportsLeft -= reports.shown();
    return v;
}

ObjFace ValidateFace(std::string_view line, std::vector<ObjCorner> &corners, Services &services)
{
    NumberReports reports(services);
    return validateFace(line, corners, reports);
}

ObjCorner ValidateTriplet(std::string_view word, Services &services)
{
    NumberReports reports(services);
    return validateTriplet(word, reports);
}

std::int32_t ValidateIndex(std::string_view text, Services &services)
{
    NumberReports reports(services);
    return validateIndex(text, reports);
}

} // namespace hf
