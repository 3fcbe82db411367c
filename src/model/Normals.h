#pragma once

#include "preview/Math3D.h"

#include <cstdint>
#include <vector>

namespace hf {

struct Ship;
struct Services;
struct ShipModel;
struct PeoObject;

// The unit normal of one polygon: with a = corner 0 - corner 1 and b = corner 1 - corner 2
// (differences in float), a x b over its length (both in double), each component rounded to
// 6 decimal places, halves to even, and held as a float; (0, 0, 0) when the length is 0. A
// polygon or vertex index outside the object's lists throws hf::Error.
Vec3 CalcFaceNormal(const PeoObject &object, std::int32_t polyIndex);

// The grouping of RedoFaceNormals on a list of normals: stored receives the distinct ones in
// order of first appearance; the result gives each normal the index of the highest-numbered
// stored normal that lies strictly within 0.01 of it on every axis (float differences), or
// of its own new entry. Linear: the stored normals lie in a grid of blocks, and each normal is
// tested against the few that share the blocks it can match in.
std::vector<std::int32_t> GroupNormals(const std::vector<Vec3> &normals, std::vector<Vec3> &stored);

// Rebuilds the object's redoneFaceNormals, nFaceNormals and every polygon's faceNormal: each
// polygon takes the highest-numbered stored normal within 0.01 on every axis, or stores its
// own. An object without polygons gets no face normals. Throws hf::Error on bad indices.
void RedoFaceNormals(PeoObject &object);

// Rebuilds the object's vertexNormals (one per vertex: the sum of the face normals of its
// corners, in polygon then corner order, normalised when more than one corner adds to it),
// nVertexNormals and every vertex's normal (nFaceNormals + its index). Needs the face normals
// of RedoFaceNormals. An object without vertices gets no vertex normals. Throws hf::Error
// when a corner names a face normal outside redoneFaceNormals.
void CalculateVertexNormals(PeoObject &object);

// Every object of the table, deleted ones included. Throw on the first failure.
void RedoFaceNormals(ShipModel &model);
void CalculateVertexNormals(ShipModel &model);

// The commands: status captions, error context, failures shown through the error window.
// False when a failure stopped them (earlier objects keep their rebuilt lists).
bool RedoFaceNormals(Ship &ship, Services &services);
bool CalculateVertexNormals(Ship &ship, Services &services);

} // namespace hf
