// Feeds arbitrary text to the material-library reader. The input is split at its first NUL
// byte: the library's text before it; the text after it is the one map name that exists
// (beside the library, in memory), so found and missing maps are both reached.
#include "../support/TestServices.h"

#include "import/MtlReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

const std::string kFolder = "/nonexistent-hullforge-fuzz-folder/";

class FuzzFiles : public hf::ObjFiles {
public:
    explicit FuzzFiles(std::string_view existing)
        : existing_(kFolder + std::string(existing))
    {}
    bool Exists(const std::string &pathText) override { return pathText == existing_; }
    std::optional<std::string> ReadText(const std::string &) override { return std::nullopt; }

private:
    std::string existing_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view mtl = input.substr(0, nul);
    const std::string_view existing =
        nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
    hf::test::TestServices t;
    FuzzFiles files(existing);
    std::vector<hf::ObjMaterial> materials;
    hf::ReadMtlText(mtl, kFolder + "ship.mtl", materials, t.services, files);
    return 0;
}
