#pragma once

#include "import/ObjModel.h"

#include <cstdint>
#include <string>

namespace hf {

struct Ship;
struct Services;
class TexturePort;

// The material phase of the OBJ conversion: each material whose LiF diffuse map was found
// becomes a ship material and a texture. The map is copied beside the ship (the folder of
// shipPath, or objFolder while no ship path is set), loaded, listed and drawn in memory.
// Writes each converted material's texIndex and peoMaterial back into the model and sets the
// header counts. Face groups left without a converted material share one plain material made
// here; its index is the result (-1 when none was needed). Throws hf::Error on a failure; what
// was converted before it stays.
std::int32_t ConvertObjMaterials(Ship &ship, Services &services, TexturePort &textures,
                                 ObjModel &model, const std::string &objFolder,
                                 const std::string &shipPath);

// A colour component 0..1 as a byte: x 255, rounded half to even. Values a little outside
// (rounding to -0.5..255.5 and beyond) are clamped to 0..255.
std::uint8_t ObjColourByte(float component);

} // namespace hf
