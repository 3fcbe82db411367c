#pragma once

#include "markers/MexChunk.h"
#include "markers/MexTree.h"

#include <cstdint>
#include <vector>

namespace hf {

// The ship's marker points: the marker table with one slot per chunk of the last MEX file read
// (or the two default markers), the counters the reader keeps for the checks against the ship
// data, and the marker tree. The preview's display records (mex3Dobjects) sit at the same
// indexes as the slots.
struct Markers {
    std::vector<MexChunk> mexChunks;
    // The number of slots; a slot is never taken out before the next load (a deleted marker
    // keeps its slot under the name "**DELETED**").
    std::int32_t nMexChunks = 0;

    // Counted while a MEX file is read; kept until the next read.
    std::int16_t nMexGuns = 0;          // "Gun" chunks whose name begins with "gun", any case
    std::int16_t nMexNavLights = 0;     // "Nav" chunks
    std::int16_t nMexDockPoints = 0;    // "Dok" chunks
    std::int16_t nMexSalvagePoints = 0; // "Sal" chunks
    std::int16_t nMexSalvageDocks = 0;  // point names taken for possible expansion salvage points

    MexTree treeMex;

    // The load's erasing of the table (the tree stays until it is built again).
    void eraseTable()
    {
        mexChunks.clear();
        nMexChunks = 0;
    }
};

} // namespace hf
