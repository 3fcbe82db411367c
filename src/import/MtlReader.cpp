/*
 * Reads a material library into the caller's list of materials and tells the user about its
 * texture maps. ImportMtls fetches the text and ReadMtlText walks it line by line: newmtl appends
 * a material, and the colour and diffuse map lines after it change the last one in the list.
 * diffuseMap looks for the image files and keeps the counts that showMessages turns into message
 * boxes at the end. A failure is reported through the error service and returns false, but
 * materials already appended stay in the list.
 */
#include "import/MtlReader.h"

#include "base/ErrorContext.h"
#include "base/NumberRules.h"
#include "base/Paths.h"
#include "base/Services.h"
#include "import/ObjReader.h"
#include "import/ObjText.h"

namespace hf {

namespace {

using objtext::Words;

constexpr const char *kModule = "modObj";

// Counts map lines, not distinct files: a map that two materials use counts twice.
struct MapCounts {
    int ambient = 0;
    int specular = 0;
    int foreign = 0;
    int found = 0;
    int missing = 0;
};

// A map_Kd line. False (with error set) when it has no material to belong to.
bool diffuseMap(std::string_view text, const std::string &folder,
                std::vector<ObjMaterial> &materials, MapCounts &counts, ObjFiles &files,
                std::string &error)
{
    // Compares only the last three characters, in lower case, so HULL.LIF passes. Other formats
    // are counted and skipped before the material check, so they cause no error even ahead of the
    // first newmtl.
    if (LCase(Right(text, 3)) != "lif") {
        ++counts.foreign;
        return true;
    }
    // The name the file holds becomes a path beside it.
    const std::string converted = Cp1252ToUtf8(text);
    const std::string_view name = converted;
    const std::size_t sep = objtext::LastSeparator(name);
    // Two places are tried. For hull.lif in a subfolder tex, the first path keeps tex below the
    // library's folder and the second looks for hull.lif right beside the library. A single
    // leading separator is dropped, which makes both paths the same.
    const std::string first = folder + std::string(sep == 0 ? name.substr(1) : name);
    const std::string second =
        sep == std::string_view::npos ? first : folder + std::string(name.substr(sep + 1));
    // The map is opened by its path, but it becomes a file of ours only by its plain name.
    auto usable = [&](const std::string &candidate) {
        // Only the part after the last separator must be a plain name. The test comes first, so
        // the disk is not asked about a name that fails it.
        const std::size_t at = objtext::LastSeparator(candidate);
        return IsPlainName(at == std::string::npos ? candidate : candidate.substr(at + 1))
               && files.Exists(candidate);
    };
    std::string map = first;
    bool found = usable(first);
    if (!found && sep != std::string_view::npos && usable(second)) {
        found = true;
        map = second;
    }
    // Without this check back() would be called on an empty list, which is undefined. The counts
    // are still untouched at this point.
    if (materials.empty()) {
        error = "A diffuse map comes before the first material";
        return false;
    }
    ObjMaterial &m = materials.back();
    if (found) {
        ++counts.found;
        m.hasLif = true;
    } else {
        ++counts.missing;
    }
    // The path is stored even when no file was found; it is then the first candidate, and the map
    // counts as missing.
    m.Kd.map = map;
    return true;
}

void showMessages(const MapCounts &c, Services &services)
{
    Prompts &p = services.prompts;
    const std::string note =
        ",\r\n please note that only diffuse maps are displayed with your model";
    if (c.ambient > 0)
        p.MsgBox("Your model contains " + std::to_string(c.ambient) + " ambient maps" + note);
    if (c.specular > 0)
        p.MsgBox("Your model contains " + std::to_string(c.specular) + " specular maps" + note);
    if (c.found == 0)
        p.MsgBox("Your model does not contain any diffuse maps -> it will be displayed untextured");
    if (c.foreign > 0)
        p.MsgBox("Your model contains textures with formats other than the LiF image format,\r\n "
                 "please note that this program only supports LiFs for texture display");
    // Foreign formats are not part of this total. With 3 found and 1 missing the text says that of
    // 4 diffuse maps one was not found.
    if (c.missing > 0)
        p.MsgBox("Of " + std::to_string(c.found + c.missing) + " diffuse maps, "
                 + (c.missing == 1 ? std::string("one map was not found")
                                   : std::to_string(c.missing) + " maps were not found"));
}

} // namespace

bool ReadMtlText(std::string_view text, const std::string &libraryPath,
                 std::vector<ObjMaterial> &materials, Services &services, ObjFiles &files)
{
    SetErrorContext(kModule, "ImportMtls", libraryPath);
    // Only a text of no bytes at all is an error; one with nothing but line breaks gives no
    // materials and still succeeds.
    if (text.empty()) {
        services.errors.ReportError("Input past end of file");
        return false;
    }
    const std::size_t sep = objtext::LastSeparator(libraryPath);
    // The folder keeps its closing separator, so map names can be appended directly.
    const std::string folder =
        sep == std::string::npos ? std::string() : libraryPath.substr(0, sep + 1);
    MapCounts counts;
    std::string error;
    int reportsLeft = 10;
    std::size_t start = 0;
    // Runs one step past the last character, so that a final line without a line break is handled
    // too. An error set by a map line ends the loop.
    for (std::size_t i = 0; i <= text.size() && error.empty(); ++i) {
        if (i < text.size() && text[i] != '\n' && text[i] != '\r')
            continue;
        const std::string_view line = text.substr(start, i - start);
        start = i + 1;
        // Also drops the empty line that appears between CR and LF, since either character ends a
        // line.
        if (line.size() <= 2)
            continue;
        Words words(line);
        const std::string_view key = words.next();
        if (key == "newmtl") {
            // Tested before appending, against the whole list the caller passed in: entry 32767 is
            // accepted and the next one fails.
            if (materials.size() >= 32767) {
                error = "The material library holds more than 32767 materials";
                break;
            }
            materials.emplace_back();
            materials.back().name = std::string(words.next());
        } else if (key == "Ka" || key == "Kd" || key == "Ks") {
            // A colour without a material is ignored, whereas a LiF map in the same place is an
            // error.
            if (materials.empty())
                continue;
            const Vec3 c = Validate3Dvector(line, services, reportsLeft);
            ObjMaterial &m = materials.back();
            ObjColour &colour = key == "Ka" ? m.Ka : key == "Kd" ? m.Kd : m.Ks;
            colour.r = c.x;
            colour.g = c.y;
            colour.b = c.z;
            // Puts this reader's context back after the vector check, so that later errors name
            // the library.
            SetErrorContext(kModule, "ImportMtls", libraryPath);
        } else if (key == "map_Ka") {
            ++counts.ambient;
        } else if (key == "map_Ks") {
            ++counts.specular;
        } else if (key == "map_Kd") {
            // The result is not needed here, because the loop condition looks at the error text.
            diffuseMap(words.next(), folder, materials, counts, files, error);
        }
    }
    if (!error.empty()) {
        SetErrorContext(kModule, "ImportMtls", libraryPath);
        services.errors.ReportError(error);
        return false;
    }
    showMessages(counts, services);
    return true;
}

bool ImportMtls(const std::string &libraryPath, std::vector<ObjMaterial> &materials,
                Services &services, ObjFiles &files)
{
    SetErrorContext(kModule, "ImportMtls", libraryPath);
    std::optional<std::string> text;
    // Reading can fail in two ways, by an exception or by an empty optional. Both are reported,
    // and the materials stay unchanged.
    try {
        text = files.ReadText(libraryPath);
    } catch (const std::exception &e) {
        services.errors.ReportError(e.what());
        return false;
    }
    if (!text) {
        services.errors.ReportError("Cannot open " + libraryPath);
        return false;
    }
    return ReadMtlText(*text, libraryPath, materials, services, files);
}

} // namespace hf
