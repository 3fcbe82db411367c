#pragma once

#include "frame/LoadPorts.h"
#include "model/TexturePort.h"

#include <memory>

namespace hf {

// The ship model as the load pipeline calls it: the PEO reader (textures through the given
// texture port), the model tables and the LOD list reader.
class PeoModelPort : public ShipModelPort {
public:
    explicit PeoModelPort(std::shared_ptr<TexturePort> textures);

    bool importPEO(Ship &ship, Services &services, const std::string &file) override;
    int objectCount(const Ship &ship) const override;
    std::string objectName(const Ship &ship, int index) const override;
    int peoVersion(const Ship &ship) const override;
    void eraseModel(Ship &ship) override;
    void loadLodFile(Ship &ship, Services &services, LodListView &view, const std::string &lodFile,
                     bool setCurrent) override;
    MatrixPatchResult applyMatrixToFile(Ship &ship, Services &services, const std::string &file) override;

private:
    std::shared_ptr<TexturePort> textures_;
};

} // namespace hf
