#pragma once

#include <string>

namespace hf {

struct Ship;
struct Services;

// What became of one file: patched, or skipped with the reason (for the end message).
struct MatrixPatchResult {
    bool patched = false;
    std::string reason;
};

// Copies the model's hierarchy and local matrices into the object records of another PEO file
// of the same ship (a level of detail), in place. Records are matched to the model's objects
// by name: each object takes the first record of its name not taken by an earlier object. A
// matched record gets its object's matrix and, as its mother, the record matched to its
// object's mother (none for the root; it keeps its own mother when that object has no record
// in the file). Records without a namesake keep their matrix and mother. The daughter and
// sister links of every record then follow from the mother links, so the file holds one
// consistent hierarchy: siblings in the model's tree order, records without a namesake after
// them in record order. Only link and matrix bytes change.
// The file must exist and be a PEO file of version 1026 or 1280; otherwise it is left
// untouched (never created) and the result says why. A file that cannot be read is reported in
// the error window and left as it was.
MatrixPatchResult applyMatrixToFile(Ship &ship, Services &services, const std::string &file);

} // namespace hf
