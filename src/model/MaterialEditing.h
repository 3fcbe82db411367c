#pragma once

#include "model/ShipModel.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the material editor and the face-geometry window show and store, without any widget.
namespace hf {

// The editor's colour boxes: ambient red, green, blue in 0, 1, 2, diffuse in 3, 4, 5,
// specular in 6, 7, 8, and the alpha bytes of the three rows in 9, 10 and 11.
inline constexpr int kColourBoxes = 12;
// The six flags in the order of the editor's check boxes: Smoothing, Flat Shaded, 2 Sided,
// Base Color, Stripe Color, Self Illuminated.
inline constexpr int kMaterialFlags = 6;

// One face that uses a material: the object's index and the polygon's index within it.
struct MaterialFace {
    std::int32_t object = 0;
    std::int32_t polygon = 0;
    friend bool operator==(const MaterialFace &, const MaterialFace &) = default;
};

// The editor's controls as they show material i.
struct MaterialInfo {
    std::string caption; // "Material " + i + " name: " + texture name
    std::array<std::string, kColourBoxes> colours;
    std::string kAlpha;
    std::string fullAmbient;
    std::array<bool, kMaterialFlags> flags{};
    // The colour of each row's swatch as red + 256 green + 65536 blue.
    std::array<std::uint32_t, 3> swatches{};
    std::vector<MaterialFace> faces; // in object order, then polygon order
};

// Everything the editor shows for material i. Throws hf::Error for an index outside the
// material table or a texture index outside the texture table.
MaterialInfo DescribeMaterial(const ShipModel &model, std::int32_t materialIndex);

// The faces that use material i; objects without polygons contribute none.
std::vector<MaterialFace> MaterialFaces(const ShipModel &model, std::int32_t materialIndex);

// A face line of the editor's face list: object and polygon index separated by one blank.
std::string FaceLine(const MaterialFace &face);

// The swatch colour of a row from the texts of its red, green and blue boxes (the number at
// the start of each, rounded half to even and kept within 0..255).
std::uint32_t SwatchColour(std::string_view red, std::string_view green, std::string_view blue);

// The colour the colour dialog starts from: each box must hold a number as a whole that rounds
// to 0..255; otherwise nothing.
std::optional<std::uint32_t> DialogStartColour(std::string_view red, std::string_view green,
                                               std::string_view blue);

// What "Apply" stores: the flags, the twelve colour bytes and FullAmbient, each colour and
// FullAmbient read as the number at the start of its text, rounded half to even. Every value
// is checked first: a colour outside 0..255 or a FullAmbient outside -32768..32767 throws
// hf::Error naming the box and leaves the material unchanged. kAlpha is never stored.
struct MaterialEdit {
    std::array<std::string, kColourBoxes> colours;
    std::string fullAmbient;
    std::array<bool, kMaterialFlags> flags{};
};
void ApplyMaterialEdit(PeoMaterial &material, const MaterialEdit &edit);
// The same on material i of the table (an index outside it throws hf::Error).
void ApplyMaterialEdit(ShipModel &model, std::int32_t materialIndex, const MaterialEdit &edit);

// The material the editor moves to from the selected line: step +1 or -1 from current, the last
// line below the first and the first beyond the last; -1 (no line) counts as before the first.
std::int32_t SteppedMaterial(std::int32_t current, std::int32_t step, std::int32_t lineCount);

// The face-geometry window's two tables: per corner its number, the vertex position and its
// normal index; and per corner the vertex-normal entry (normal index - face-normal count) with
// its vector.
struct FaceGeometry {
    struct VertexRow {
        std::string corner, x, y, z, normal;
    };
    struct NormalRow {
        std::string entry, x, y, z;
    };
    // Corner by corner, the vertex row and then its normal's row, up to the first index
    // outside its list: the rows before it stay, and failure says what it was.
    std::vector<VertexRow> vertices;
    std::vector<NormalRow> normals;
    std::optional<std::string> failure;
};
// Throws hf::Error when the object or the face lies outside its list; a vertex or vertex normal
// outside its list ends the rows there (see failure).
FaceGeometry DescribeFace(const ShipModel &model, std::int32_t objIndex, std::int32_t face);

} // namespace hf
