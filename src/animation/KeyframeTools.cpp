/*
 * Writes key lists out as readable text and scales key positions. The dump goes through the model
 * objects and follows animIndex, so an entry shared by two objects appears under both names, while
 * an entry without a model object is left out. Scaling works on a MAD object index directly. Both
 * tools run inside Guarded, which turns a thrown Error into a false result.
 */
#include "animation/KeyframeTools.h"

#include "base/Error.h"
#include "base/NumberRules.h"
#include "preview/Math3D.h"

#include <fstream>

namespace hf {

std::string KeyframeDumpText(const std::string &objectName, const MadObject &entry)
{
    const std::string eol = "\r\n";
    std::string text = "Keyframes for object: " + objectName + eol + eol + eol;
    text += "All keyframes: " + eol;
    // The number printed is the element's index in the list, so the leading pad shows as 0 and the
    // first real key as 1.
    for (std::size_t j = 0; j < entry.keys.size(); ++j) {
        const Keyframe &k = entry.keys[j];
        text += "    " + std::to_string(j) + ": " + FloatText(k.time) + eol;
        text += "      Pos X: " + FloatText(k.posX) + " Y: " + FloatText(k.posY)
                + " Z: " + FloatText(k.posZ) + eol;
        // The angles are stored in radians and shown in degrees, as in the panel, but here in the
        // order x, y, z.
        text += "      Rot X: " + FloatText(Rad2Deg(k.rotX)) + " Y: " + FloatText(Rad2Deg(k.rotY))
                + " Z: " + FloatText(Rad2Deg(k.rotZ)) + eol;
    }
    text += eol + eol;
    return text;
}

std::optional<fs::path> DumpAllKeyframes(Ship &ship, Services &services,
                                         const fs::path &programFolder)
{
    const fs::path file = programFolder / kKeyframeDumpName;
    const bool ok = Guarded(services, "modMad", "DumpAllKeyframes", "", [&] {
        const Animations &tables = ship.animation;
        for (const PeoObject &object : ship.model.objects) {
            if (object.animIndex < 0 || object.animIndex >= tables.nMadObjects())
                continue;
            const MadObject &entry = tables.madObjects[static_cast<std::size_t>(object.animIndex)];
            if (entry.keys.empty())
                continue;
            // The file is opened and closed once per object, which is what keeps the earlier
            // objects on disk when a later one fails. Binary mode stops the library from turning
            // the CR LF already in the text into CR CR LF on Windows.
            std::ofstream out(file, std::ios::binary | std::ios::app);
            if (!out)
                throw Error("Path/File access error: " + TextFromPath(file));
            const std::string text = KeyframeDumpText(object.name, entry);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            // Closing flushes the buffer, so the stream has to be tested afterwards to notice a
            // write that failed at that point.
            out.close();
            if (!out)
                throw Error("Disk full or write error: " + TextFromPath(file));
        }
    });
    if (!ok)
        return std::nullopt;
    return file;
}

bool ScaleMADkeyfPos(Ship &ship, Services &services, int entry, float factor)
{
    return Guarded(
        services, "modMad", "ScaleMADkeyfPos", std::to_string(entry) + "|" + FloatText(factor),
        [&] {
            if (entry < 0 || entry >= ship.animation.nMadObjects())
                throw Error("Subscript out of range: animated object " + std::to_string(entry));
            // The change is cumulative: two calls with factor 2 scale by 4. An entry shared by
            // several model objects needs one call, not one per object.
            for (Keyframe &k : ship.animation.madObjects[static_cast<std::size_t>(entry)].keys) {
                k.posX *= factor;
                k.posY *= factor;
                k.posZ *= factor;
            }
        });
}

} // namespace hf
