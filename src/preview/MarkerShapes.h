#pragma once

#include "base/Services.h"
#include "markers/MexChunk.h"
#include "platform/rm/Direct3DRM.h"
#include "preview/Object3D.h"

// The simple shapes by which the preview shows points and volumes. Each adds faces to a mesh
// it is given and does nothing else: making, colouring and attaching the mesh is the caller's.
// Failures show the error window and leave the shape; the caller carries on. A record without a
// mesh is an item that is not drawn (a marker of a ship with nothing to draw): its shape is
// skipped.
namespace hf {

// An axis-aligned box of six four-cornered faces from the corner (x, y, z) by the sizes, each
// face coloured (red, green, blue) with an emissive material of that colour. A new
// retained-mode root from directX makes the faces and the material.
void CreateBox(Services &services, rm::DirectX7 &directX, rm::MeshBuilder &target, float x, float y,
               float z, float sizeX, float sizeY, float sizeZ, float red, float green, float blue);

// An open eight-sided cone from marker.position along marker.direction, half-angle
// |coneAngle + edgeAngle| degrees (0.1 degree for none): 16 triangles in both windings.
void CreateCone(Services &services, const MexChunk &marker, Object3D &view, double modelExtent);

// A closed sphere of 32 triangles around marker.position, radius marker.coneAngle. The mesh
// makes the triangles when it is first drawn or read (MeshBuilder::AddFacesWhenNeeded): a file
// of many spheres, none of them shown at first, holds their centres and radii, not their
// corners.
void CreateSphere(Services &services, const MexChunk &marker, Object3D &view);

// The vertices and face data (per face its count and indices, closing 0) the cone and the
// sphere hand to their mesh.
using rm::ShapeFaces;
ShapeFaces ConeFaces(const MexChunk &marker, double modelExtent);
ShapeFaces SphereFaces(const MexChunk &marker);
ShapeFaces SphereFaces(const Vec3 &centre, float radius);

} // namespace hf
