#pragma once

#include "frame/LoadPorts.h"
#include "model/TexturePort.h"

#include <memory>

namespace hf {

// The OBJ road's core as the load pipeline calls it: the OBJ and material-library readers and
// the conversion into the model tables, with textures through the given texture port.
class ObjImportAdapter : public ObjImportPort {
public:
    explicit ObjImportAdapter(std::shared_ptr<TexturePort> textures)
        : textures_(std::move(textures))
    {}

    ObjImportOutcome ImportObjFile(Ship &ship, Services &services, const std::string &objFile,
                                   const std::string &shipPath) override;

private:
    std::shared_ptr<TexturePort> textures_;
};

} // namespace hf
