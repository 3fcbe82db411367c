/*
 * Edits LiF files on disk and keeps the texture records in step with their names. The save and
 * apply functions turn box text into numbers, find the file through existingLif and hand the
 * fields to PatchLifFields, which rewrites the file as a whole. Renaming copies or moves the file
 * first, then changes the records, then loads the new header. Failures are thrown as exceptions
 * inside a Guarded block, whose outcome tells the caller whether the work went through.
 */
#include "textures/LifHeaderEdits.h"

#include "base/Error.h"
#include "base/NumberRules.h"
#include "base/Services.h"
#include "ship/Ship.h"
#include "textures/LifFile.h"
#include "textures/TextureList.h"

namespace hf {

namespace {

// These positions must match the offsets from which ReadLif takes the same fields.
constexpr std::size_t kFlagsAt = 12;
constexpr std::size_t kPalCRCAt = 24;
constexpr std::size_t kImgCRCAt = 28;

// A texture's LiF file in folder, which must exist.
fs::path existingLif(const fs::path &folder, const std::string &name)
{
    if (!IsPlainName(name))
        throw Error(name.empty() ? std::string("No texture is selected")
                                 : "\"" + name + "\" is not a plain file name");
    // The lookup uses the name in UTF-8, while the messages keep it as it was passed. A directory
    // of that name counts as not found.
    const auto path = ResolveExisting(folder, Cp1252ToUtf8(name) + ".LiF");
    if (!path || !fs::is_regular_file(*path))
        throw Error("File not found: " + name + ".LiF");
    return *path;
}

} // namespace

std::int32_t HeaderBoxValue(const std::string &text)
{
    return ToInt32(Val(text));
}

void PatchLifFields(const fs::path &path,
                    const std::vector<std::pair<std::size_t, std::int32_t>> &fields)
{
    std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    for (const auto &[offset, value] : fields) {
        // A field needs only its own four bytes: imgCRC at 28 asks for a file of at least 32
        // bytes.
        if (bytes.size() < offset + 4)
            throw Error(TextFromPath(path.filename()) + " holds " + std::to_string(bytes.size())
                        + " bytes, too few for a LiF header");
        // Shifting the unsigned value is well defined for negative numbers too; 258 becomes the
        // bytes 2, 1, 0, 0.
        const auto u = static_cast<std::uint32_t>(value);
        for (std::size_t i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
    WriteFileAtomically(path, bytes);
}

bool SaveLifHeaderBoxes(Services &services, const fs::path &folder, const std::string &name,
                        const std::string &txtLifFlags, const std::string &txtPalCRC,
                        const std::string &txtImgCRC)
{
    return Guarded(services, "frmHullforge", "cmdSaveCRCs_Click", "", [&] {
        const fs::path path = existingLif(folder, name);
        // Every box is read before the file is touched, so a bad number writes nothing.
        const std::int32_t flags = HeaderBoxValue(txtLifFlags);
        const std::int32_t palCRC = HeaderBoxValue(txtPalCRC);
        const std::int32_t imgCRC = HeaderBoxValue(txtImgCRC);
        // One call means one replacement of the file, so the three fields change together or not
        // at all.
        PatchLifFields(path, {{kFlagsAt, flags}, {kPalCRCAt, palCRC}, {kImgCRCAt, imgCRC}});
    });
}

bool ApplyPalCRCToAll(Services &services, const fs::path &folder,
                      const std::vector<PeoTexture> &textures, const TextureListView &rows,
                      const std::string &txtPalCRC)
{
    return Guarded(services, "frmHullforge", "cmdLifApplyToAll_Click", "", [&] {
        // The box is read once before the loop, so a bad number stops the run before the first
        // file.
        const std::int32_t palCRC = HeaderBoxValue(txtPalCRC);
        for (std::size_t i = 0; i < textures.size(); ++i) {
            // Without this skip, existingLif would throw for a missing file and end the run for
            // the textures after it.
            if (!textures[i].lifFound)
                continue;
            const std::string name = rows.ItemText(static_cast<int>(i) + 1);
            PatchLifFields(existingLif(folder, name), {{kPalCRCAt, palCRC}});
        }
    });
}

TextureRenameResult RenameTexture(Ship &ship, Services &services, const fs::path &folder,
                                  const std::string &oldName, const std::string &newName,
                                  int cancel)
{
    TextureRenameResult result;
    if (newName.empty())
        return result; // an emptied name is no name: the edit is dropped
    Guarded(services, "frmHullforge", "lstTextures_AfterLabelEdit",
            std::to_string(cancel) + "|" + newName, [&] {
                for (const std::string *name : {&oldName, &newName})
                    if (!IsPlainName(*name))
                        throw Error("\"" + *name + "\" is not a plain file name");
                // An existing file of the new name is used as it is: nothing is copied or asked,
                // and the old file stays.
                if (!ResolveExisting(folder, Cp1252ToUtf8(newName) + ".LiF")) {
                    const fs::path from = existingLif(folder, oldName);
                    CopyReplacing(from, folder / PathFromGameText(newName + ".LiF"));
                    const MsgResult answer = services.prompts.MsgBox(
                        "A material was renamed, do you want to copy (Yes) or move (No) the LiF "
                        "to its new name?",
                        MsgButtons::YesNo, MsgIcon::Question, "Hullforge material handling");
                    // Removal comes last, after a finished copy, so a failed copy cannot lose the
                    // texture.
                    if (answer == MsgResult::No)
                        fs::remove(from);
                }
                for (PeoTexture &texture : ship.model.textures)
                    if (texture.name == oldName)
                        texture.name = newName;
                result.taken = true;
            });
    // This load has its own guard, so a header that fails to read leaves the rename in force and
    // only headerRead false.
    if (result.taken)
        result.headerRead = LoadFile(ship, services, folder, Cp1252ToUtf8(newName) + ".LiF", false);
    return result;
}

} // namespace hf
