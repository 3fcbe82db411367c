// Feeds arbitrary text to the OBJ reader with a material library, then converts the model. The
// input is split at its first NUL byte: the OBJ text before it, the library's text after it.
// The library is found in memory; no map exists, so the conversion touches nothing on disk.
#include "../support/TestServices.h"

#include "import/ObjConversion.h"
#include "import/ObjReader.h"
#include "model/TexturePort.h"
#include "ship/Ship.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

class FuzzFiles : public hf::ObjFiles {
public:
    explicit FuzzFiles(std::string_view library)
        : library_(library)
    {}
    bool Exists(const std::string &pathText) override { return isLibrary(pathText); }
    std::optional<std::string> ReadText(const std::string &pathText) override
    {
        if (!isLibrary(pathText))
            return std::nullopt;
        return std::string(library_);
    }

private:
    static bool isLibrary(const std::string &pathText)
    {
        return pathText.size() >= 4 && pathText.compare(pathText.size() - 4, 4, ".mtl") == 0;
    }
    std::string_view library_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view obj = input.substr(0, nul);
    const std::string_view mtl =
        nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
    hf::test::TestServices t;
    FuzzFiles files(mtl);
    hf::ObjReadResult read =
        hf::ReadObjText(obj, "/nonexistent-hullforge-fuzz-folder/ship.obj", t.services, files);
    hf::Ship ship;
    hf::NullTexturePort port;
    hf::MoveOBJtoPEO(ship, t.services, port, read.model, "/nonexistent-hullforge-fuzz-folder/", "");
    return 0;
}
