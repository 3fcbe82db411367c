#pragma once

#include "import/ObjModel.h"

#include <string>

namespace hf {

struct Ship;
struct Services;
class TexturePort;

// Adds an imported OBJ model to the ship's tables: its LiF materials and textures first (see
// ConvertObjMaterials), then one object per group, one triangle per face (its first three
// corners), three vertices of its own per triangle, the file's normals where every corner up
// to them has one and a computed face normal from the first corner without one, and the
// texture coordinates (s = u, t = -v). The first group's object has no mother, every other
// one is a daughter of the ship's first object. Each object gets one face normal per polygon,
// with the vertex normals numbered after them, so a PEO save keeps both. Ends with the
// polygon clean-up. objFolder is the OBJ file's folder with its trailing separator, shipPath
// the current file (empty when none). A model without groups converts to nothing. False when
// a failure, shown in the error window, ended the conversion; what was done before it stays.
bool MoveOBJtoPEO(Ship &ship, Services &services, TexturePort &textures, ObjModel &model,
                  const std::string &objFolder, const std::string &shipPath);

// The most faces one group may hold: three vertices each must stay within 16-bit indices.
inline constexpr std::int32_t kMaxObjGroupFaces = 32767 / 3;

} // namespace hf
