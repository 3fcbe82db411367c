#pragma once

#include "hod/HodRecords.h"

#include <cstdint>
#include <vector>

// The SSUB chunk of a collision form: one face list per triangle, in which a triangle gathers
// the triangles around its first corner and their neighbours of like normal, and three flags
// that tell, per axis, how many lists have an average normal lying most nearly across it.
namespace hf::hod {

// Builds the SSUB chunk of the form from its TRIS triangles and closes the form (its tag and
// size). The other five chunks must be complete.
void BuildSSUB(BsrmForm &form);

// The face lists alone, 1-based triangle numbers, for triangles given as 1-based corner
// numbers and their unit normals. Triangles are met through an index from vertex to
// triangles, which keeps the work near-linear and gives the lists of the pairwise
// description item for item.
std::vector<std::vector<std::int32_t>>
GroupFaceLists(const std::vector<std::array<std::int32_t, 3>> &faces,
               const std::vector<Vec3> &normals);

// The axis (0 x, 1 y, 2 z) whose perpendicular plane lies nearest to the direction of the sum
// of the normals; ties go to the later axis.
int NearestAxis(const Vec3 &normalSum);

// The flag of an axis counted `count` times: the power of two at or below the square root
// (1 for 0 and 1), or the root itself from 32 on.
std::int32_t AxisFlag(std::int32_t count);

// 20 + 2 x (2 x lists + items).
std::int32_t CalcSSUBsize(const BsrmForm &form);

} // namespace hf::hod
