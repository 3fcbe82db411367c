#pragma once

// The ports through which one subsystem's code reaches another's: the 3D preview, the marker
// points and ship data, the animations. The load pipeline holds the real ones (LoadPorts in the
// shell); none has a default body, so a port left unplugged fails to build instead of silently
// doing nothing, and tests plug in the named fakes of tests/support. They sit below every
// subsystem so that the subsystems' pages and edits call them without including the shell.

#include "base/Services.h"
#include "ship/Ship.h"

#include <optional>
#include <string>

namespace hf {

class MarkerView;
class AnimationView;

// What a file writer of another subsystem did. Unavailable: no writer is plugged in, so
// nothing was written; the save says so instead of reporting success. NothingToWrite: the
// tables hold nothing the file could keep (no animated object with keys), so no file was
// written and an existing one is unchanged.
enum class WriteOutcome { Written, Failed, Unavailable, NothingToWrite };

// The 3D preview.
class PreviewPort {
public:
    virtual ~PreviewPort() = default;
    virtual void Initialise3Dview(Services &) = 0;
    // Builds the frame and mesh of one object; raises ship.frame.modelExtent.
    virtual void Add3Dobject(Ship &, Services &, int objIndex) = 0;
    // A load's fresh view records, one per object; the previous ones are dropped.
    virtual void SizeObjectViews(Ship &, int count) = 0;
    // More view records for objects just added (a clone); the existing ones stay as they are.
    virtual void GrowObjectViews(Ship &, int count) = 0;
    virtual bool ModelFrameHasChildren() const = 0;
    virtual void RemoveMarkerMeshes(Ship &) = 0;
    virtual void DetachObjectFrames(Ship &, int objectCount) = 0;
    virtual void RemoveLight() = 0;
    virtual void EraseObjectViews(Ship &) = 0;
    virtual void EraseMarkerViews(Ship &) = 0;
    virtual void AddPointLight(int red, int green, int blue, double x, double y, double z) = 0;
    virtual void PlaceCamera(double x, double y, double z) = 0;
    virtual void showAxes(Services &) = 0;
    virtual void mnuRenderReset_Click() = 0;
    virtual void view3d_Click(int index) = 0;

    // The object's view record: its shown flag, the look of its mesh and its name.
    virtual bool ObjectShown(const Ship &, int objIndex) const = 0;
    // Render quality of the object's mesh: 128 solid flat unlit, 64 wireframe, 136 / 72 the
    // unselected looks.
    virtual void SetObjectQuality(Ship &, int objIndex, int quality) = 0;
    // The mesh colour, components 0..255 as the selection colour preference stores them.
    virtual void SetObjectColour(Ship &, int objIndex, float red, float green, float blue) = 0;
    virtual void ShowLocalAxes(Ship &, int objIndex) = 0;
    // Takes the selection look off a previously selected object (textured: the render menu's
    // "&Textured" is ticked). The shown flag stays set while the mesh stays on its frame.
    virtual void ResetPreviousObject(Ship &, int objIndex, bool textured) = 0;
    // Shows or hides the object's mesh and sets its shown flag.
    virtual void showObject(Ship &, int objIndex) = 0;
    virtual void HideObject(Ship &, int objIndex) = 0;
    // The view record's name; its scene frame is named "peo_" + name.
    virtual void SetObjectViewName(Ship &, int objIndex, const std::string &name) = 0;
    // The rotation angles (radians) of the object's stored matrix.
    virtual Vec3 GetEulersFromMx(Ship &, Services &, int objIndex) = 0;
    // Copies matrix into the object's view record and places and turns its frame by it.
    virtual void TransposeAndRotate(Ship &, Services &, int objIndex, const Matrix &matrix) = 0;
    // Puts the object's frame back to the position and orientation of its stored matrix.
    virtual void ResetPeoObject(Ship &, Services &, int objIndex) = 0;
    // Rebuilds the object's mesh (Add3Dobject, with its log lines) and hangs its frame, with
    // everything below it, under the frame of the mother its motherKey now names, or under the
    // model's root frame for 0: a drop, and the children the mesh tools move up.
    virtual void RehangFrame(Ship &, Services &, int objIndex) = 0;
    // Hangs each object's frame, in the order given, as its build left it (mesh, colour, log
    // lines and all) under the frame of the mother its motherKey now names, or under the
    // model's root frame for 0, placed there by its stored matrix: a clone's copies, built
    // before their keys were set.
    virtual void HangFrames(Ship &, Services &, const std::vector<int> &objIndices) = 0;
    // Takes a deleted object's mesh off its frame.
    virtual void RemoveObjectMesh(Ship &, int objIndex) = 0;
    // Places the object's frame at pos relative to its mother's frame, leaving the stored matrix
    // and the view record's copy as they are (the gun recoil preview), and redraws once.
    virtual void SetFramePosition(Ship &, Services &, int objIndex, const Vec3 &pos) = 0;
};

// Marker points and ship data.
class MarkerPort {
public:
    virtual ~MarkerPort() = default;
    // Reads a ship-data file into the ship's ship-data tables and ModelFiles and clears
    // peoOnly. The pipeline reads into a scratch ship and adopts the result only once the
    // load is decided.
    virtual void loadShpFile(Ship &, Services &, const std::string &file) = 0;
    // Moves the ship-data tables read into `from` over those of `into`. ModelFiles and peoOnly
    // are taken over by the pipeline itself.
    virtual void adoptShipData(Ship &into, Ship &&from) = 0;
    virtual void checkForMex(Ship &, Services &) = 0;
    virtual int markerCount(const Ship &) const = 0;
    virtual void eraseMarkers(Ship &) = 0;

    // Writes the marker points as a MEX file (version 262 when isExpansion, else 258),
    // replacing an existing one; reports its own failures.
    virtual WriteOutcome ExportMEX(Ship &, Services &, const std::string &file,
                                   bool isExpansion) = 0;
    // Rewrites the gun values of an existing SHP file; reports its own failures.
    virtual WriteOutcome saveSHPfile(Ship &, Services &, const std::string &file) = 0;
    // Selects the "Guns" group node of the marker tree; false when there is none (no marker
    // data loaded), which leaves the gun markers out of a clone.
    virtual bool SelectGunsNode() = 0;
    // Adds one marker from the node selected in the marker tree.
    virtual void cmdMexAdd_Click(Ship &, Services &) = 0;
    // With gun records loaded: whether a gun's recoil is bound to the named object. Nothing
    // when no gun records are loaded.
    virtual std::optional<bool> IsRecoilObject(const Ship &, const std::string &name) const = 0;
    // The user ticked (checked) or cleared the marker-tree node key.
    virtual void treeMex_NodeCheck(Ship &, Services &, const std::string &key, bool checked) = 0;
    // The marker page the marker code shows its tree and buttons through.
    virtual void setMarkerView(MarkerView *page) = 0;
    // Multiplies every marker's position and size by factor and rebuilds their shapes; the
    // object tools' Scale calls it once when "MEX" is ticked.
    virtual void ScaleMexChunks(Ship &, Services &, float factor) = 0;
};

// Animations.
class AnimationPort {
public:
    virtual ~AnimationPort() = default;
    virtual void checkForMad(Ship &, Services &, const std::string &madFile) = 0;
    virtual void eraseAnimations(Ship &) = 0;

    // Writes the animation tables as a MAD file; reports its own failures.
    virtual WriteOutcome ExportMad(Ship &, Services &, const std::string &file) = 0;
    // Prepares the "Keyframes" page for the object.
    virtual void CheckForAnim(Ship &, Services &, int objIndex) = 0;
    // The animated-object entry animIndex takes the object's new name.
    virtual void RenameAnimatedObject(Ship &, int animIndex, const std::string &name) = 0;
    // Multiplies the keyframe positions of animated-object entry `entry` by factor; the object
    // tools' Scale calls it for each model object with an entry when "MAD" is ticked.
    virtual void ScaleMADkeyfPos(Ship &, Services &, int entry, float factor) = 0;
    // The pages the animation code shows its lists and keyframe panel on.
    virtual void setAnimationView(AnimationView *pages) = 0;
};

} // namespace hf
