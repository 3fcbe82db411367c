#pragma once

#include "import/ObjFiles.h"
#include "import/ObjModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace hf {

struct Services;

// Reads a material library into materials (appending): one entry per "newmtl" with its Ka, Kd
// and Ks colours, and for Kd the path of a LiF diffuse map, looked for beside the library.
// Ends with the messages about the maps it met. False when a failure (shown in the error
// window) stopped it; the materials read so far stay.
bool ImportMtls(const std::string &libraryPath, std::vector<ObjMaterial> &materials,
                Services &services, ObjFiles &files);
bool ReadMtlText(std::string_view text, const std::string &libraryPath,
                 std::vector<ObjMaterial> &materials, Services &services, ObjFiles &files);

} // namespace hf
