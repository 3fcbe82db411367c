#pragma once

// A skeletal sequence as an SMD text file holds it: the skeleton's nodes and, per frame, one
// bone line per node. Only the node and skeleton sections are read; what follows them (the
// triangles of a reference file) never is.

#include "base/MathTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hf {

struct SmdNode {
    std::int16_t id = 0;
    std::int16_t objectLink = -1; // the model object of the same name; -1 none
    std::int16_t madIndex = -1;   // the MAD object made for the node; -1 none
    std::string name;
    std::int16_t parent = -1; // the parent's id; -1 for a root
};

struct SmdBone {
    std::int16_t id = 0;
    float posX = 0, posY = 0, posZ = 0; // in the file's axes
    float rotX = 0, rotY = 0, rotZ = 0; // radians: the file's angles, then the converted ones
    Quaternion q{1, 0, 0, 0};           // the conversion's check quaternion
    Quaternion qInverse{1, 0, 0, 0};    // the preview orientation
    bool converted = false;
};

struct SmdFrame {
    std::int16_t frameNumber = 0; // counted from 1
    float time = 0;               // seconds, the number of the frame's header
    std::vector<SmdBone> bones;   // one per node, in the order of the frame's lines
};

struct SmdSequence {
    std::vector<SmdNode> nodes; // index 0 is the root of the skeleton
    std::vector<SmdFrame> frames;
};

// Reads the sequence in two passes over the text: the first counts the nodes and frames, so
// that every list is sized once and exactly, the second fills them. Values are separated by
// blanks, tabs and line breaks (a comma ends a value too); a quoted value is the text between
// the quotes. Throws hf::Error for a sequence without nodes or frames, a text where a number
// belongs, a number out of range or a text that ends inside a section.
SmdSequence ReadSmdSequence(std::string_view text);

} // namespace hf
