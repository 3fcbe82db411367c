/*
 * Converts between the model's numeric material and face data and the texts that an editor and a
 * geometry table show. Reading goes from a checked index through the model's lists into plain text
 * records; writing parses the texts into a local buffer and touches the material only once all of
 * them have passed. Two conventions tie the functions together: the box numbering of the colour
 * texts and the order of the six flags, which the reading and the writing side must share. Nothing
 * is kept between calls, so the caller passes the model or material each time.
 */
#include "model/MaterialEditing.h"

#include "base/Error.h"
#include "base/NumberRules.h"

#include <algorithm>

namespace hf {

namespace {

std::string str(std::int64_t value)
{
    return std::to_string(value);
}

// The box of each colour byte, in the order Apply stores them: ambient, diffuse, specular,
// each red, green, blue, alpha.
constexpr std::array<int, kColourBoxes> kBoxOfByte = {0, 1, 2, 9, 3, 4, 5, 10, 6, 7, 8, 11};

// Indexed like the bytes in ApplyMaterialEdit: byte b belongs to row b / 4 and channel b % 4, so b
// = 7 is reported as "diffuse alpha". The order must stay that of kBoxOfByte and bytesOf.
const char *const kRowNames[] = {"ambient", "diffuse", "specular"};
const char *const kByteNames[] = {"red", "green", "blue", "alpha"};

// The pointers go into c itself, so writing through them changes the colour; they hold only as
// long as c does.
std::array<std::uint8_t *, 4> bytesOf(PeoColour &c)
{
    return {&c.red, &c.green, &c.blue, &c.alpha};
}

PeoMaterial &materialAt(ShipModel &model, std::int32_t i)
{
    // The sign is tested first because a negative index cast to size_t would become a huge number.
    if (i < 0 || static_cast<std::size_t>(i) >= model.materials.size())
        throw Error("Material " + str(i) + " is not in the material list ("
                    + str(static_cast<std::int64_t>(model.materials.size())) + " materials)");
    return model.materials[static_cast<std::size_t>(i)];
}

const PeoMaterial &materialAt(const ShipModel &model, std::int32_t i)
{
    // The cast only lets both overloads share one check: nothing is written through it, and the
    // result is const again.
    return materialAt(const_cast<ShipModel &>(model), i);
}

std::uint32_t packed(std::int32_t red, std::int32_t green, std::int32_t blue)
{
    // Each part must already lie within 0..255, or it would spill into the next one. Red 255,
    // green 128 and blue 0 give 255 + 256 * 128 = 33023.
    return static_cast<std::uint32_t>(red) + 256u * static_cast<std::uint32_t>(green)
           + 65536u * static_cast<std::uint32_t>(blue);
}

std::int32_t clampedByte(std::string_view text)
{
    const double v = RoundHalfEven(Val(text));
    // Written as a negation so that a NaN also ends as 0. The upper limit is applied while the
    // value is still a double, before the cast, so a huge number cannot overflow it: "300" gives
    // 255, "-5" gives 0 and "126.5" gives 126.
    if (!(v >= 0))
        return 0;
    return static_cast<std::int32_t>(std::min(v, 255.0));
}

} // namespace

std::vector<MaterialFace> MaterialFaces(const ShipModel &model, std::int32_t materialIndex)
{
    std::vector<MaterialFace> faces;
    // Scans all polygons of all objects on each call, since materials hold no list of their users.
    // An index that no polygon names gives an empty list, not an error.
    for (std::size_t o = 0; o < model.objects.size(); ++o) {
        const std::vector<PeoPolygon> &polygons = model.objects[o].polygons;
        for (std::size_t q = 0; q < polygons.size(); ++q)
            if (polygons[q].material == materialIndex)
                faces.push_back({static_cast<std::int32_t>(o), static_cast<std::int32_t>(q)});
    }
    return faces;
}

std::string FaceLine(const MaterialFace &face)
{
    return str(face.object) + " " + str(face.polygon);
}

std::uint32_t SwatchColour(std::string_view red, std::string_view green, std::string_view blue)
{
    return packed(clampedByte(red), clampedByte(green), clampedByte(blue));
}

std::optional<std::uint32_t> DialogStartColour(std::string_view red, std::string_view green,
                                               std::string_view blue)
{
    std::array<std::int32_t, 3> parts{};
    const std::string_view texts[] = {red, green, blue};
    for (int k = 0; k < 3; ++k) {
        // Stricter than SwatchColour, which clamps: here one unusable box means there is no start
        // colour at all.
        const std::optional<double> number = StrictNumber(texts[k]);
        if (!number)
            return std::nullopt;
        const double v = RoundHalfEven(*number);
        // The range is tested after rounding, so 255.4 passes as 255 while 255.5 becomes 256 and
        // is refused.
        if (!(v >= 0 && v <= 255))
            return std::nullopt;
        parts[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(v);
    }
    return packed(parts[0], parts[1], parts[2]);
}

MaterialInfo DescribeMaterial(const ShipModel &model, std::int32_t materialIndex)
{
    const PeoMaterial &m = materialAt(model, materialIndex);
    // The texture is needed for the caption, so a bad texture index fails here, before any part of
    // the result is filled in.
    if (m.textureIndex < 0 || static_cast<std::size_t>(m.textureIndex) >= model.textures.size())
        throw Error("Material " + str(materialIndex) + " names texture " + str(m.textureIndex)
                    + ", but the ship has " + str(static_cast<std::int64_t>(model.textures.size()))
                    + " textures");
    MaterialInfo info;
    info.caption = "Material " + str(materialIndex)
                   + " name: " + model.textures[static_cast<std::size_t>(m.textureIndex)].name;
    const PeoColour rows[] = {m.ambient, m.diffuse, m.specular};
    for (int r = 0; r < 3; ++r) {
        const PeoColour &c = rows[r];
        const auto row = static_cast<std::size_t>(r);
        // Alpha does not sit beside its row's other channels: row 2 fills boxes 6, 7 and 8 and
        // puts its alpha into box 11. This is the layout that kBoxOfByte undoes when the texts are
        // stored.
        info.colours[3 * row] = str(c.red);
        info.colours[3 * row + 1] = str(c.green);
        info.colours[3 * row + 2] = str(c.blue);
        info.colours[9 + row] = str(c.alpha);
        info.swatches[row] = packed(c.red, c.green, c.blue);
    }
    info.kAlpha = FloatText(m.kAlpha);
    info.fullAmbient = str(m.fullAmbient);
    // The positions here are the ones ApplyMaterialEdit reads back as flags[0] to flags[5]; change
    // both together, or a check box would set another flag.
    info.flags = {m.smoothing, m.flatShaded,  m.twoSided,
                  m.baseColor, m.stripeColor, m.selfIlluminated};
    info.faces = MaterialFaces(model, materialIndex);
    return info;
}

void ApplyMaterialEdit(PeoMaterial &material, const MaterialEdit &edit)
{
    // Collects the parsed bytes so that an error in a later box, or in FullAmbient, leaves the
    // material as it was.
    std::array<std::uint8_t, kColourBoxes> bytes{};
    for (int b = 0; b < kColourBoxes; ++b) {
        // b runs in storage order, not box order: b = 3 is the ambient alpha and reads box 9, b =
        // 4 is the diffuse red and reads box 3.
        const std::string &text = edit.colours[static_cast<std::size_t>(kBoxOfByte[b])];
        const double v = RoundHalfEven(Val(text));
        if (!(v >= 0 && v <= 255))
            throw Error(std::string("The ") + kRowNames[b / 4] + " " + kByteNames[b % 4]
                        + " value \"" + text + "\" must lie between 0 and 255");
        bytes[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(v);
    }
    const double fullAmbient = RoundHalfEven(Val(edit.fullAmbient));
    // These are the limits of int16_t, so the cast at the end keeps the value.
    if (!(fullAmbient >= -32768 && fullAmbient <= 32767))
        throw Error("The FullAmbient value \"" + edit.fullAmbient
                    + "\" must lie between -32768 and 32767");

    // Everything is valid: store it all.
    material.smoothing = edit.flags[0];
    material.flatShaded = edit.flags[1];
    material.twoSided = edit.flags[2];
    material.baseColor = edit.flags[3];
    material.stripeColor = edit.flags[4];
    material.selfIlluminated = edit.flags[5];
    PeoColour *rows[] = {&material.ambient, &material.diffuse, &material.specular};
    for (int b = 0; b < kColourBoxes; ++b)
        *bytesOf(*rows[b / 4])[static_cast<std::size_t>(b % 4)] =
            bytes[static_cast<std::size_t>(b)];
    material.fullAmbient = static_cast<std::int16_t>(fullAmbient);
}

void ApplyMaterialEdit(ShipModel &model, std::int32_t materialIndex, const MaterialEdit &edit)
{
    ApplyMaterialEdit(materialAt(model, materialIndex), edit);
}

std::int32_t SteppedMaterial(std::int32_t current, std::int32_t step, std::int32_t lineCount)
{
    std::int32_t n = current + step;
    // With 5 lines, 4 + 1 wraps to 0 and 0 - 1 wraps to 4; from no line (-1), +1 gives 0 and -1
    // gives 4.
    if (n < 0)
        n = lineCount - 1;
    if (n > lineCount - 1)
        n = 0;
    return n;
}

FaceGeometry DescribeFace(const ShipModel &model, std::int32_t objIndex, std::int32_t face)
{
    // A bad object or face leaves nothing to show and throws, whereas a bad index inside the face
    // is reported in the result along with the rows already made.
    if (objIndex < 0 || static_cast<std::size_t>(objIndex) >= model.objects.size())
        throw Error("Object " + str(objIndex) + " is not in the model ("
                    + str(static_cast<std::int64_t>(model.objects.size())) + " objects)");
    const PeoObject &object = model.objects[static_cast<std::size_t>(objIndex)];
    if (face < 0 || static_cast<std::size_t>(face) >= object.polygons.size())
        throw Error("Face " + str(face) + " is not in object " + str(objIndex) + " ("
                    + str(static_cast<std::int64_t>(object.polygons.size())) + " faces)");
    const PeoPolygon &polygon = object.polygons[static_cast<std::size_t>(face)];
    const std::int32_t corners[] = {polygon.vertex0, polygon.vertex1, polygon.vertex2};
    FaceGeometry geometry;
    for (int k = 0; k < 3; ++k) {
        const std::int32_t v = corners[k];
        if (v < 0 || static_cast<std::size_t>(v) >= object.vertices.size()) {
            geometry.failure = "Corner " + str(k) + " of face " + str(face) + " names vertex "
                               + str(v) + ", but object " + str(objIndex) + " has "
                               + str(static_cast<std::int64_t>(object.vertices.size()))
                               + " vertices";
            return geometry;
        }
        const PeoVertex &p = object.vertices[static_cast<std::size_t>(v)];
        // Added before the normal is checked, so after a bad normal there is one vertex row more
        // than there are normal rows.
        geometry.vertices.push_back(
            {str(k), FloatText(p.x), FloatText(p.y), FloatText(p.z), str(p.normal)});
        // A vertex's normal index counts on from the face normals, so their number is taken off to
        // reach the entry in vertexNormals: index 130 with 120 face normals is entry 10. An index
        // below nFaceNormals gives a negative entry and ends the rows. The subtraction is done in
        // 64 bits to avoid overflow.
        const std::int64_t t = std::int64_t{p.normal} - object.nFaceNormals;
        if (t < 0 || static_cast<std::size_t>(t) >= object.vertexNormals.size()) {
            geometry.failure = "Vertex " + str(v) + " names normal " + str(p.normal)
                               + ", which is not one of the "
                               + str(static_cast<std::int64_t>(object.vertexNormals.size()))
                               + " vertex normals of object " + str(objIndex);
            return geometry;
        }
        const Vec3 &normal = object.vertexNormals[static_cast<std::size_t>(t)];
        geometry.normals.push_back(
            {str(t), FloatText(normal.x), FloatText(normal.y), FloatText(normal.z)});
    }
    return geometry;
}

} // namespace hf
