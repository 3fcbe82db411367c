#pragma once

#include "base/Paths.h"
#include "model/ShipModel.h"

#include <cstdint>
#include <string_view>

namespace hf {

struct Ship;
struct Services;
class BinaryReader;
class TexturePort;

// The progress bar the material and texture loading drives (prgLoadTextures, the same bar
// the PEO reader's kProgressLoad drives for the objects).
inline constexpr int kPrgLoadTextures = 0;

// The folder a model's textures are looked for in: the model path's text up to and including
// its last separator ("\" or "/"); empty (the current directory) when it has none.
fs::path ModelFolderFromPath(std::string_view modelPath);

// Reads count material records from file offset listOffset of the PEO file in reader into
// ship.model.materials, builds the texture table from their texture names and loads each
// texture's LiF image from modelFolder through the texture port. The reader's position is the
// same on return as on entry. Failures go to the error window (error guard) and end the step;
// the PEO reader then carries on with the object records.
//
// What cannot be read is noted in the model's damaged lists, in one text, and the result is
// false: a list that cannot be read leaves the material and texture tables empty; a material
// whose texture name cannot be read keeps its other fields and goes without texture, and the
// materials after it are read as usual (the error window shows why for the first of them).
//
// A material whose texture name offset is 0 has no texture: it gets the texture entry named
// kNoTextureName, whatever the file's identifier says, so the writer writes offset 0 for it
// again. A texture name becomes a file name only when it is one plain name.
bool GetMaterials(Ship &ship, Services &services, TexturePort &textures, BinaryReader &reader,
                  const fs::path &modelFolder, std::int32_t count, std::int32_t listOffset);

// One colour of a material record: its four bytes as the file stores them.
PeoColour ReadPeoColour(BinaryReader &reader);

// The shading flags of a material record's flag word: smoothing (bit 1), flat shading (2),
// two-sided (3), base colour (4), stripe colour (5) and self-illumination (6), which also
// makes the preview's material emissive. Other bits are ignored.
void SetMaterialFlags(PeoMaterial &m, std::uint16_t flags);

// Puts a material's colour bytes into red, green, blue order: a colour whose fourth byte is
// not 0 is stored blue, green, red. The result's alpha is 0.
PeoColour ConvertPeoColour(PeoColour colour);

} // namespace hf
