#pragma once

#include "model/ObjectEditing.h"
#include "ship/Ship.h"

#include <optional>
#include <string>

// The object tools that change an object as a whole: scale, rotate and flip, and the advanced
// window's bake, pivot and copied rotation. The routines on one object touch only its record;
// the commands around them log, rebuild the preview and reach the markers and keyframes
// through the ports. The window's pages read the controls and call these.
namespace hf {

// Multiplies every vertex, the bounding box and the position (matrix elements 3, 7, 11) by
// factor. Every product is checked first: one beyond the 32-bit float range throws
// hf::Error("Overflow") and leaves the object as it was. A negative factor mirrors the object
// through its origin (the winding stays); the box keeps its larger values in maxCorner.
void ScaleObject(PeoObject &object, float factor);
// Throws hf::Error("Overflow") when ScaleObject would, without changing anything.
void CheckScale(const PeoObject &object, float factor);

// Exchanges two coordinates of every vertex or negates one (axis 0, 1, 2 for X, Y, Z; mode 0
// for "90", 1 for "180"), reverses the winding with FlipPolygons and recomputes the box from
// the vertices. The normals are left as they were; a save recomputes them.
void RotateObject(PeoObject &object, int axis, int mode);

// Reverses the winding of every polygon: corners 1 and 2 exchange their vertices together with
// their texture coordinates, so each vertex keeps its own.
void FlipPolygons(PeoObject &object);

// The box of the object's vertices (and the extent it spans); (0, 0, 0) for both corners when
// it has none.
void RecomputeBoundingBox(PeoObject &object);

// The object at index, or hf::Error for an index outside the table.
PeoObject &ObjectAt(Ship &ship, int objIndex);

// "Rotate" and "Flip": object 0, whatever is selected; its preview mesh is rebuilt. Failures
// are reported under the command's own context and leave the object as it was.
void cmdRotate(Ship &ship, Services &services, PreviewPort &preview, int axis, int mode);
void cmdFlip(Ship &ship, Services &services, PreviewPort &preview);

// The size presets "Fighter" .. "Mothership" (indices 0 to 5) in model units.
inline constexpr double kObjectSizePresets[6] = {60, 120, 400, 780, 1400, 7000};
// The percentage a preset shows: target ÷ modelExtent × 100 rounded to 3 decimal places
// (halves to even), in general text form with the system's decimal separator. Nothing for
// "Custom" or any other index, and nothing while modelExtent is 0 (no objects measured).
std::optional<std::string> PresetPercentText(int presetIndex, double modelExtent);
// A typed number as the locale-aware test and conversion take it: the whole text a number in
// the system locale; nothing for any other text, and for a number beyond the range of doubles.
std::optional<double> LocaleNumber(const std::string &text);
// The percentage box read as it is shown (LocaleNumber).
std::optional<double> ScalePercent(const std::string &text);

// What "Scale" acts on: its three check boxes.
struct ScaleChoice {
    bool peo = true;
    bool mex = true;
    bool mad = true;
};
// "Scale" by percent / 100: with peo every object (logged and rebuilt, modelExtent starting
// from 0 so that the rebuilds measure it afresh), with mad the keyframe positions of each
// animated-object entry an object names (once per entry, however many objects share it), with
// mex the markers once. The objects are checked before the first is scaled: a product beyond
// the float range stops the command before anything changed. Reports its own failures; false
// after one.
bool ScaleShip(Ship &ship, Services &services, ObjectPorts &ports, double percent,
               ScaleChoice choice);

// The gun recoil preview: the z at which the object's frame stands, its stored z less the
// RecoilLength of the first gun whose recoil object has the object's name (exact), when shown.
float RecoilFrameZ(const Ship &ship, int objIndex, bool showRecoil);

// "Bake vertices": adds the position (elements 3, 7, 11) to every vertex and sets it to 0,
// logging each vertex before and after in the program log. The vertices are in the object's
// own axes, so for an object whose rotation block is not the identity the geometry moves by
// R·t − t in its mother's space: the position is rotated with it. The box is recomputed.
void BakeVertices(Ship &ship, Services &services, int objIndex);

// "Pivot!": moves every vertex by the offset; the matrix stays, so the point the object turns
// about moves relative to its geometry. A sum beyond the float range throws hf::Error
// ("Overflow") before anything changes. The box is recomputed.
void MovePivot(PeoObject &object, const Vec3 &offset);

// "Copy rotation values from:": the rotation block (elements 0-2, 4-6, 8-10) of the first
// object from index 0 (not deleted) named sourceName goes into object objIndex; its position,
// shear and scale stay. hf::Error when no object has that name.
void CopyRotation(Ship &ship, int objIndex, const std::string &sourceName);

} // namespace hf
