#pragma once

#include "import/ObjFiles.h"
#include "import/ObjModel.h"

#include <string>
#include <string_view>

namespace hf {

struct Services;

// The readers' verdict on a model: complete when the whole file (and its library) was read.
struct ObjReadResult {
    ObjModel model;
    bool complete = false;
};

// Reads a Wavefront OBJ file in one pass with its material library (the one its "mtllib" line
// names, else the ".mtl" beside it), and binds each face group to its material by name. Logs
// the read and tells of untriangulated faces and a missing library. A failure shows the error
// window and returns what was read so far, not complete.
ObjReadResult ImportObj(const std::string &objPath, Services &services);
ObjReadResult ImportObj(const std::string &objPath, Services &services, ObjFiles &files);
// The same on the file's text already in memory.
ObjReadResult ReadObjText(std::string_view text, const std::string &objPath, Services &services,
                          ObjFiles &files);

// The validators of one line or word.
ObjTexCoord ValidateTexCo(std::string_view line, Services &services);
Vec3 Validate3Dvector(std::string_view line, Services &services);
// The same within a read: reportsLeft bounds how many number failures are still shown (a
// hostile file may hold one on every line); it counts down.
Vec3 Validate3Dvector(std::string_view line, Services &services, int &reportsLeft);
// The face of an "f" line: its valid corners up to the first empty word or "#" word.
ObjFace ValidateFace(std::string_view line, std::vector<ObjCorner> &corners, Services &services);
ObjCorner ValidateTriplet(std::string_view word, Services &services);
// A whole number above 0 (as written, "3.0" too), else 0.
std::int32_t ValidateIndex(std::string_view text, Services &services);

} // namespace hf
