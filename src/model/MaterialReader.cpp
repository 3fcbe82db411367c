#include "model/MaterialReader.h"

#include "frame/BinaryReader.h"
#include "frame/Error.h"
#include "frame/Services.h"
#include "frame/Ship.h"
#include "model/TexturePort.h"

#include <string>

namespace hf {

PeoColour ConvertPeoColour(PeoColour colour) {
    if (colour.alpha != 0)
        return {colour.blue, colour.green, colour.red, 0};
    return {colour.red, colour.green, colour.blue, 0};
}

namespace {

PeoColour readColour(BinaryReader &reader) {
    PeoColour c;
    c.red = reader.u8();
    c.green = reader.u8();
    c.blue = reader.u8();
    c.alpha = reader.u8();
    return c;
}

} // namespace

// The material records and the texture table; texture images are not loaded here yet.
void GetMaterials(Ship &ship, Services &services, TexturePort &, BinaryReader &reader,
                  const fs::path &, std::int32_t count, std::int32_t listOffset) {
    const std::size_t remembered = reader.pos();
    Guarded(services, "modPeo", "GetMaterials",
            std::to_string(count) + "|" + std::to_string(listOffset), [&] {
                if (count <= 0)
                    throw Error("Subscript out of range");
                if (listOffset < 0)
                    throw Error("Material list offset " + std::to_string(listOffset)
                                + " lies outside the file");
                reader.seek(static_cast<std::size_t>(listOffset));
                reader.require(static_cast<std::size_t>(count), 32, "material list");
                ShipModel &model = ship.model;
                model.materials.assign(static_cast<std::size_t>(count), PeoMaterial{});
                model.nMaterials = count;
                for (PeoMaterial &m : model.materials) {
                    reader.i32(); // name offset
                    // The preview takes ambient and specular bytes as stored, unordered.
                    m.rmAmbient = readColour(reader);
                    m.ambient = ConvertPeoColour(m.rmAmbient);
                    m.rmAmbient.alpha = 0;
                    m.diffuse = ConvertPeoColour(readColour(reader));
                    m.rmSpecular = readColour(reader);
                    m.specular = ConvertPeoColour(m.rmSpecular);
                    m.rmSpecular.alpha = 0;
                    m.kAlpha = reader.f32();
                    const std::int32_t nameOffset = reader.i32();
                    const std::int16_t flags = reader.i16();
                    m.fullAmbient = reader.i16();
                    reader.u16();
                    reader.u16();
                    m.listPosition = listOffset + 1;
                    if (flags >= 0) {
                        m.smoothing = (flags & 2) != 0;
                        m.flatShaded = (flags & 4) != 0;
                        m.twoSided = (flags & 8) != 0;
                        m.baseColor = (flags & 16) != 0;
                        m.stripeColor = (flags & 32) != 0;
                        m.selfIlluminated = (flags & 64) != 0;
                        m.rmEmissive = m.selfIlluminated;
                    }
                    std::string textureName;
                    if (nameOffset < 0 || static_cast<std::size_t>(nameOffset) >= reader.size())
                        throw Error("Texture name offset " + std::to_string(nameOffset)
                                    + " lies outside the file");
                    if (nameOffset > 0) {
                        const std::size_t here = reader.pos();
                        reader.seek(static_cast<std::size_t>(nameOffset));
                        while (!reader.atEnd()) {
                            const std::uint8_t b = reader.u8();
                            if (b == 0)
                                break;
                            textureName.push_back(static_cast<char>(b));
                        }
                        reader.seek(here);
                    } else {
                        textureName = kNoTextureName;
                    }
                    std::size_t t = 0;
                    while (t < model.textures.size() && model.textures[t].name != textureName)
                        ++t;
                    if (t == model.textures.size())
                        model.textures.push_back(PeoTexture{textureName, false, nullptr});
                    m.textureIndex = static_cast<std::int32_t>(t);
                }
            });
    reader.seek(remembered);
}

} // namespace hf
