// Feeds arbitrary bytes to the PEO object import as the second file: its records and tree are
// read, and every record is appended to a one-object ship. Textures are looked for in folders
// that do not exist, so nothing on disk is touched.
#include "../support/TestServices.h"

#include "import/PeoImport.h"
#include "model/Hierarchy.h"
#include "model/TexturePort.h"
#include "ship/Ship.h"
#include "ship/SubsystemPorts.h"
#include "support/NullPorts.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

class QuietView : public hf::PeoImportView {
public:
    void AddMaterialName(const std::string &) override {}
    void SetPublicBox(std::int32_t) override {}
    void SetLocalBox(std::int32_t) override {}
    void AddObjectNode(int, const std::string &) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    hf::PeoImportSource source;
    try {
        hf::ImportPeoObjects(source, bytes);
    } catch (const std::exception &) {
        return 0;
    }
    hf::CreateHeirachy(source);
    hf::Ship ship;
    hf::PeoObject root;
    root.name = "root";
    ship.model.objects.push_back(root);
    ship.model.nObjects = 1;
    hf::BuildObjectTree(ship);
    hf::test::TestServices t;
    hf::NullTexturePort textures;
    hf::NullPreviewPort preview;
    QuietView view;
    hf::PeoImportTarget target{ship,    t.services, textures,
                               preview, view,       "/nonexistent-hullforge-fuzz-ship/ship.peo"};
    const std::string file = "/nonexistent-hullforge-fuzz-folder/second.peo";
    for (int i = 0; i < static_cast<int>(source.records.size()) && i < 64; ++i)
        hf::loadObject(target, bytes, source, file, i);
    return 0;
}
