/*
 * Keeps a ship's material table and the data that depends on it in step, and lists or reports its
 * contents. The duplicate pass shrinks the table, re-points the polygons and adjusts the header
 * counts in one go, because polygons refer to materials by position; filling the list runs it
 * first when the preference asks for it, so the names handed out match the final indices. The bulk
 * commands and the count exchange check their input before they change or return anything. The
 * functions that take a ship and services run their work under Guarded, while the others throw to
 * their caller.
 */
#include "model/MaterialList.h"

#include "base/Error.h"
#include "base/NumberRules.h"
#include "base/Preferences.h"
#include "base/Services.h"
#include "ship/Ship.h"

#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace hf {

namespace {

constexpr const char *kCrLf = "\r\n";
// FullAmbient of every material after the duplicate pass: 0xAB00 as a signed 16-bit value.
constexpr std::int16_t kMergedFullAmbient = -21760;

std::string str(std::int64_t value)
{
    return std::to_string(value);
}

// What the duplicate pass compares: the texture and the six flags.
using MaterialKey = std::tuple<std::int32_t, bool, bool, bool, bool, bool, bool>;

// The colours, kAlpha and FullAmbient are left out, so two materials that differ only in, say,
// diffuse colour count as equal, and the earlier one's colours survive the merge.
MaterialKey keyOf(const PeoMaterial &m)
{
    return {m.textureIndex, m.smoothing,   m.flatShaded,     m.twoSided,
            m.baseColor,    m.stripeColor, m.selfIlluminated};
}

// Only these values are levelled; the ambient alpha and the diffuse and specular colours stay as
// they are.
void normalise(PeoMaterial &m)
{
    m.ambient.red = m.ambient.green = m.ambient.blue = 50;
    m.kAlpha = 0.0f;
    m.fullAmbient = kMergedFullAmbient;
}

// The returned reference points into the model's texture table, so it must not outlive a change to
// that table.
const std::string &textureNameOf(const ShipModel &model, std::size_t materialIndex)
{
    const std::int32_t t = model.materials[materialIndex].textureIndex;
    if (t < 0 || static_cast<std::size_t>(t) >= model.textures.size())
        throw Error("Material " + str(static_cast<std::int64_t>(materialIndex)) + " names texture "
                    + str(t) + ", but the ship has "
                    + str(static_cast<std::int64_t>(model.textures.size())) + " textures");
    return model.textures[static_cast<std::size_t>(t)].name;
}

const PeoObject &objectAt(const ShipModel &model, std::int32_t objIndex)
{
    if (objIndex < 0 || static_cast<std::size_t>(objIndex) >= model.objects.size())
        throw Error("Object " + str(objIndex) + " is not in the model ("
                    + str(static_cast<std::int64_t>(model.objects.size())) + " objects)");
    const PeoObject &object = model.objects[static_cast<std::size_t>(objIndex)];
    // Refusing an object without polygons here lets GetMaterialNoFromObj read polygon 0 without a
    // check of its own.
    if (object.polygons.empty())
        throw Error("Object " + str(objIndex) + " has no polygons");
    return object;
}

// A polygon's material number as the two counting routines compare it, in 16 bits.
std::int16_t materialNumber(const PeoPolygon &polygon)
{
    // Both counting routines must go through this one conversion, or the count from one would not
    // fit the numbering of the other.
    return ToInt16(polygon.material);
}

std::string colourLine(const char *caption, const PeoColour &c)
{
    // Blue, green, red: the first three bytes from the third back, as the editor labels them.
    return std::string(caption) + str(c.blue) + " " + str(c.green) + " " + str(c.red) + kCrLf;
}

std::string flagLine(const char *caption, bool flag)
{
    return std::string(caption) + BoolText(flag) + kCrLf;
}

// A count box read as a whole 16-bit count that a file header can hold.
std::int32_t countFrom(std::string_view text, const char *box)
{
    const std::optional<double> number = StrictNumber(text);
    if (!number)
        throw Error(std::string("The ") + box + " material count \"" + std::string(text)
                    + "\" is not a number");
    // Rounding comes before the range test: 32767.4 is accepted as 32767, 32767.5 becomes 32768
    // and is refused. The negated test also refuses a NaN.
    const double rounded = RoundHalfEven(*number);
    if (!(rounded >= 0 && rounded <= 32767))
        throw Error(std::string("The ") + box + " material count must lie between 0 and 32767");
    return static_cast<std::int32_t>(rounded);
}

} // namespace

int MergeDuplicateMaterials(ShipModel &model, Log &log)
{
    std::vector<PeoMaterial> &materials = model.materials;
    const std::size_t n = materials.size();
    // A table of one material returns before the levelling below, so it keeps its own ambient
    // colour, kAlpha and FullAmbient.
    if (n < 2)
        return 0;

    // Every material is normalised: each takes part in a pair with material 0, or is it.
    for (PeoMaterial &m : materials)
        normalise(m);

    // Equality of the seven values is transitive, so the first material with a key is the one
    // every later material of that key duplicates, and it is itself no duplicate.
    std::vector<std::int32_t> duplicateOf(n, -1);
    std::map<MaterialKey, std::int32_t> firstOfKey;
    int duplicates = 0;
    for (std::size_t m = 0; m < n; ++m) {
        // emplace leaves an existing entry alone, so the map keeps the lowest index for each key,
        // and a failed insertion hands back that index.
        const auto [it, inserted] =
            firstOfKey.emplace(keyOf(materials[m]), static_cast<std::int32_t>(m));
        if (!inserted) {
            duplicateOf[m] = it->second;
            ++duplicates;
        }
    }
    // Indices and header counts stay untouched here, but the levelled values above have already
    // been stored.
    if (duplicates == 0)
        return 0;

    log.LogLine(str(duplicates) + " of " + str(static_cast<std::int64_t>(n))
                + " materials considered duplicate.");
    log.LogLine("They will be merged when saving your PEO.");

    // Maps old indices to new ones. For keys A, B, A, C duplicateOf is -1, -1, 0, -1, newIndex
    // becomes 0, 1, 0, 2 and k ends at 3.
    std::vector<std::int32_t> newIndex(n, -1);
    std::size_t k = 0;
    for (std::size_t m = 0; m < n; ++m) {
        if (duplicateOf[m] == -1) {
            // Closing up in place works because k never runs ahead of m: the slot written to has
            // already been read. The test skips copying a material onto itself.
            if (k != m)
                materials[k] = materials[m];
            newIndex[m] = static_cast<std::int32_t>(k);
            ++k;
        } else {
            // Its kept material stands before it and has its new index already.
            newIndex[m] = newIndex[static_cast<std::size_t>(duplicateOf[m])];
        }
    }
    // The bound is the old size n, since polygons still hold old indices. Each polygon is mapped
    // exactly once; a second run over the same polygons would translate new indices as if they
    // were old. Indices outside the old table are left alone.
    for (PeoObject &object : model.objects)
        for (PeoPolygon &polygon : object.polygons)
            if (polygon.material >= 0 && static_cast<std::size_t>(polygon.material) < n)
                polygon.material = newIndex[static_cast<std::size_t>(polygon.material)];
    materials.resize(k);
    const auto kept = static_cast<std::int32_t>(k);
    model.nMaterials = kept;
    log.LogLine("Reducing material count to " + str(kept) + " materials.");

    // A table that was purely public or purely local stays so with the new count. With both counts
    // above zero, or neither, the split can no longer be told from the merged table, and all
    // materials are counted as local.
    if (model.nPublicMaterials > 0 && model.nLocalMaterials == 0) {
        model.nPublicMaterials = kept;
    } else if (model.nPublicMaterials == 0 && model.nLocalMaterials > 0) {
        model.nLocalMaterials = kept;
    } else {
        model.nLocalMaterials = kept;
        model.nPublicMaterials = 0;
    }
    return duplicates;
}

void ShowMaterials(Ship &ship, Services &services,
                   const std::function<void(const std::string &)> &addLine)
{
    Guarded(services, "frmHullforge", "ShowMaterials", "", [&] {
        Log &log = services.log;
        log.LogLine("Loading materials....");
        ShipModel &model = ship.model;
        // Changes the model itself, not just the list. It must come before the loop, whose bound
        // and indices are those of the reduced table; a failure later in the loop does not undo
        // the merge.
        if (services.prefs.DuplicateMaterials == 1)
            MergeDuplicateMaterials(model, log);
        for (std::size_t i = 0; i < model.materials.size(); ++i) {
            // Fetched before anything is logged or handed over, so a material with a bad texture
            // index leaves no partial entry.
            const std::string name = textureNameOf(model, i);
            log.LogLine("  name: " + name);
            const PeoMaterial &m = model.materials[i];
            const std::pair<bool, const char *> flags[] = {
                {m.smoothing, "    -> Smoothing"},
                {m.flatShaded, "    -> Flat Shaded"},
                {m.twoSided, "    -> 2 Sided"},
                {m.baseColor, "    -> Base Colour"},
                {m.stripeColor, "    -> Stripe Colour"},
                {m.selfIlluminated, "    -> Self Illuminated"}};
            bool any = false;
            for (const auto &[set, line] : flags) {
                if (set) {
                    log.LogLine(line);
                    any = true;
                }
            }
            if (!any)
                log.LogLine("    -> (no flags set)");
            addLine(name);
        }
    });
}

void SetAllTwoSided(ShipModel &model)
{
    for (PeoMaterial &m : model.materials)
        m.twoSided = true;
}

void SmoothAll(ShipModel &model)
{
    for (PeoMaterial &m : model.materials)
        m.smoothing = true;
}

void SmoothSelected(ShipModel &model, std::int32_t selectedObject)
{
    // Tested apart from the range check below, which would otherwise report the ordinary "nothing
    // selected" value as an error.
    if (selectedObject == -1)
        return;
    if (selectedObject < 0 || static_cast<std::size_t>(selectedObject) >= model.objects.size())
        throw Error("The selected object " + str(selectedObject) + " is not in the model");
    const PeoObject &object = model.objects[static_cast<std::size_t>(selectedObject)];
    // A first pass only checks. It lets the second pass index without tests and keeps a bad
    // polygon near the end from leaving some materials already smoothed.
    for (std::size_t q = 0; q < object.polygons.size(); ++q) {
        const std::int32_t m = object.polygons[q].material;
        if (m < 0 || static_cast<std::size_t>(m) >= model.materials.size())
            throw Error("Polygon " + str(static_cast<std::int64_t>(q)) + " of " + object.name
                        + " names material " + str(m) + ", but the ship has "
                        + str(static_cast<std::int64_t>(model.materials.size())) + " materials");
    }
    // The flag belongs to the material, so other objects that use the same material become smooth
    // too.
    for (const PeoPolygon &polygon : object.polygons)
        model.materials[static_cast<std::size_t>(polygon.material)].smoothing = true;
}

SwappedCounts SwapMaterialCounts(std::string_view publicText, std::string_view localText)
{
    const double v = RoundHalfEven(Val(publicText));
    // Guards the cast to a 64-bit integer below against huge values and NaN. It is wider than the
    // final limit: a public "-3" passes here and is refused by countFrom once it has become the
    // local text.
    if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        throw Error("The public material count \"" + std::string(publicText)
                    + "\" is out of range");
    SwappedCounts swapped;
    // The two directions differ: the local text is carried over verbatim, while the public one is
    // reduced to its rounded number. Public "12.5" and local "7" give public "7" and local "12".
    swapped.publicText = std::string(localText);
    swapped.localText = str(static_cast<std::int64_t>(v));
    // Both counts are read from the swapped texts, so an error names the box in which the value
    // would end up, not the one it was typed into.
    swapped.nPublicMaterials = countFrom(swapped.publicText, "public");
    swapped.nLocalMaterials = countFrom(swapped.localText, "local");
    return swapped;
}

std::string MaterialReportText(const ShipModel &model)
{
    std::string text;
    for (std::size_t i = 0; i < model.materials.size(); ++i) {
        const PeoMaterial &m = model.materials[i];
        // A bad texture index throws here, so the caller gets either the text for the whole table
        // or none.
        text += "Material (texture) name: " + textureNameOf(model, i) + kCrLf;
        text += colourLine("  Ambient colours: ", m.ambient);
        text += colourLine("  Diffuse colours: ", m.diffuse);
        text += colourLine("  Specular colours: ", m.specular);
        text += flagLine("  'Smoothing' flag: ", m.smoothing);
        text += flagLine("  'Two-sided' flag: ", m.twoSided);
        text += flagLine("  'Self-illumination' flag: ", m.selfIlluminated);
        text += flagLine("  'Base-colour' flag: ", m.baseColor);
        text += flagLine("  'Stripe-colour' flag: ", m.stripeColor);
        text += flagLine("  'Flat-shaded' flag: ", m.flatShaded);
        text += "  'kAlpha': " + FloatText(m.kAlpha) + kCrLf;
        text += "  'Full-ambient': " + str(m.fullAmbient) + kCrLf;
        text += std::string(39, '-') + kCrLf;
    }
    return text;
}

fs::path MaterialReportPath(std::string_view currentFile, const fs::path &currentFolder)
{
    // The base keeps its final dot, which is why only "hml" is added: "ship.peo" gives "ship.hml".
    const std::string base = BaseName(currentFile);
    if (base.empty())
        return currentFolder / "hml";
    return PathFromText(base + "hml");
}

bool SaveMaterialList(const ShipModel &model, Services &services, std::string_view currentFile,
                      const fs::path &currentFolder)
{
    if (currentFile.empty())
        return false;
    const fs::path report = MaterialReportPath(currentFile, currentFolder);
    // The whole report is made before the file is touched, and the file is replaced only by a
    // complete copy with the new blocks after the old ones.
    const std::string blocks = MaterialReportText(model);
    std::error_code ec;
    std::string text;
    if (fs::exists(report, ec)) {
        // Read as raw bytes and put in front of the new blocks, so saving twice leaves two full
        // sets of blocks in the file.
        const std::vector<std::uint8_t> old = ReadFileBytes(report);
        text.assign(old.begin(), old.end());
    }
    text += blocks;
    WriteFileAtomically(report, text);
    // Reached only after the write has returned; a failure throws past this message.
    services.prompts.MsgBox(
        "Material list saved. Use NotePad to view the .HML-file in your PEO directory.",
        MsgButtons::OK, MsgIcon::None);
    return true;
}

std::int32_t getMaterialCount(Ship &ship, Services &services, std::int32_t objIndex)
{
    // Assigned only as the last step inside the guarded block, so a failure on the way leaves the
    // 0.
    std::int32_t count = 0;
    Guarded(services, "modPeo", "getMaterialCount", str(objIndex), [&] {
        const PeoObject &object = objectAt(ship.model, objIndex);
        std::unordered_set<std::int16_t> seen;
        for (const PeoPolygon &polygon : object.polygons)
            seen.insert(materialNumber(polygon));
        count = static_cast<std::int32_t>(seen.size());
    });
    return count;
}

std::int32_t GetMaterialNoFromObj(Ship &ship, Services &services, std::int32_t objIndex,
                                  std::int32_t n, std::int32_t count)
{
    std::int32_t result = 0;
    Guarded(services, "modPeo", "GetMaterialNoFromObj", str(objIndex) + "|" + str(n), [&] {
        const PeoObject &object = objectAt(ship.model, objIndex);
        // count is used for this check alone; the search below works from the polygons and does
        // not rely on it.
        if (n < 0 || count < n + 1)
            throw Error("Material " + str(n) + " of a list of " + str(count)
                        + " material numbers was asked for");
        const std::int16_t first = materialNumber(object.polygons[0]);
        // found keeps the order of first use and seen answers whether a number is new; a set alone
        // would lose the order. Polygons with materials 5, 5, 2, 5, 9 give 5, 2, 9.
        std::vector<std::int16_t> found{first};
        std::unordered_set<std::int16_t> seen{first};
        // Stops as soon as found holds n + 1 numbers, since later polygons cannot change the n-th
        // one.
        for (std::size_t p = 1; p < object.polygons.size() && found.size() <= std::size_t(n); ++p) {
            const std::int16_t m = materialNumber(object.polygons[p]);
            if (seen.insert(m).second)
                found.push_back(m);
        }
        // In the example above n = 1 gives 2, while n = 3 lies past the three numbers found and
        // falls back to 5, the material of polygon 0.
        result =
            static_cast<std::size_t>(n) < found.size() ? found[static_cast<std::size_t>(n)] : first;
    });
    return result;
}

} // namespace hf
