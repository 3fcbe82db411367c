// Feeds arbitrary bytes to the Textures tab's LiF header edits as a texture's file: "Save
// changes" writes the three header boxes into it, "Apply to all LIFs" the palette check value.
// An edit that went through changed only its fields' bytes; one that failed changed none.
#include "../support/TestServices.h"
#include "FuzzFolder.h"
#include "base/Paths.h"
#include "model/ShipModel.h"
#include "textures/LifHeaderEdits.h"
#include "textures/TextureList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Every byte of after equals before but those of the fields at the given offsets.
bool onlyFieldsChanged(const std::vector<std::uint8_t> &before,
                       const std::vector<std::uint8_t> &after,
                       std::initializer_list<std::size_t> fields)
{
    if (before.size() != after.size())
        return false;
    for (std::size_t i = 0; i < before.size(); ++i) {
        bool inField = false;
        for (const std::size_t f : fields)
            inField = inField || (i >= f && i < f + 4);
        if (!inField && before[i] != after[i])
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const hf::fuzz::FuzzFolder folder("hf-lifeditfuzz");
    const std::vector<std::uint8_t> before(data, data + size);
    const hf::fs::path file = folder.write("fuzz.LiF", data, size);
    hf::test::TestServices t;
    // The boxes' texts come from the file's own first bytes, so odd texts are tried as well.
    const std::string text(reinterpret_cast<const char *>(data), std::min<std::size_t>(size, 12));
    const bool saved = hf::SaveLifHeaderBoxes(t.services, folder.path(), "fuzz", "50", text, "7");
    std::vector<std::uint8_t> after = hf::ReadFileBytes(file);
    if (!onlyFieldsChanged(before, after, {12, 24, 28}) || (!saved && after != before))
        __builtin_trap();

    std::vector<hf::PeoTexture> textures(1);
    textures[0].name = "fuzz";
    textures[0].lifFound = true;
    hf::TextureRows rows;
    rows.rows.resize(1);
    rows.rows[0].name = "fuzz";
    const std::vector<std::uint8_t> middle = after;
    const bool applied = hf::ApplyPalCRCToAll(t.services, folder.path(), textures, rows, "-3");
    after = hf::ReadFileBytes(file);
    if (!onlyFieldsChanged(middle, after, {24}) || (!applied && after != middle))
        __builtin_trap();
    return 0;
}
