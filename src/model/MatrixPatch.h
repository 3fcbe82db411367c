#pragma once

#include <string>

namespace hf {

struct Ship;
struct Services;

// Copies the model's hierarchy links and local matrices into the object records of another PEO
// file of the same ship (a level of detail), in place. Only the link and matrix bytes change.
// The file must exist, be a PEO file of version 1026 or 1280, and hold the model's objects by
// name in the model's order; otherwise it is left untouched and the log says why. Returns true
// when the file was patched.
bool applyMatrixToFile(Ship &ship, Services &services, const std::string &file);

} // namespace hf
