/*
 * Carries the pipeline's and the object panel's calls into the shared ScenePreview. Calls that
 * work on an object's record fetch it through view() and do nothing when there is none, while
 * Add3Dobject, ResetPeoObject, RehangFrame and HangFrames pass their indices on unchecked. Where
 * services are given and the preview does the work, UseServices runs first, so that anything
 * reported during the call already goes to the caller's services.
 */
#include "frame/ScenePreviewPort.h"

#include "preview/ObjectMath.h"

namespace hf {

void ScenePreviewPort::Initialise3Dview(Services &services)
{
    preview_->UseServices(services);
    preview_->Initialise3Dview();
}

void ScenePreviewPort::Add3Dobject(Ship &, Services &services, int objIndex)
{
    preview_->UseServices(services);
    preview_->Add3Dobject(objIndex);
}

void ScenePreviewPort::showAxes(Services &services)
{
    preview_->UseServices(services);
    preview_->showAxes();
}

} // namespace hf

namespace hf {

// With three records, indices 0 to 2 give a record, while -1 and 3 give nullptr. The pointer leads
// into the preview's own table, so callers fetch it anew for each call instead of keeping it while
// the table may be resized.
Object3D *ScenePreviewPort::view(int objIndex) const
{
    if (objIndex < 0 || static_cast<std::size_t>(objIndex) >= preview_->peo3Dobjects.size())
        return nullptr;
    return &preview_->peo3Dobjects[static_cast<std::size_t>(objIndex)];
}

bool ScenePreviewPort::ObjectShown(const Ship &, int objIndex) const
{
    const Object3D *record = view(objIndex);
    return record && record->visible;
}

void ScenePreviewPort::SetObjectQuality(Ship &, int objIndex, int quality)
{
    if (Object3D *record = view(objIndex); record && record->meshBuilder)
        record->meshBuilder->SetQuality(quality);
}

// A stored 255, 128, 0 reaches the mesh as 1.0, about 0.502 and 0.0. The parameters are floats, so
// the division keeps its fraction.
void ScenePreviewPort::SetObjectColour(Ship &, int objIndex, float red, float green, float blue)
{
    // The callers hold the colour as the preference stores it, 0..255; object meshes take 0..1.
    if (Object3D *record = view(objIndex); record && record->meshBuilder)
        record->meshBuilder->SetColorRGB(red / 255, green / 255, blue / 255);
}

void ScenePreviewPort::ShowLocalAxes(Ship &, int objIndex)
{
    if (Object3D *record = view(objIndex))
        preview_->ShowLocalAxes(*record);
}

void ScenePreviewPort::ResetPreviousObject(Ship &, int objIndex, bool)
{
    // The preview reads the render mode from the "&Textured" tick itself.
    if (view(objIndex))
        preview_->ResetPreviousObject(objIndex);
}

// The record takes the new name even while it has no frame. An existing frame gets the prefixed
// form, so "turret" becomes "peo_turret".
void ScenePreviewPort::SetObjectViewName(Ship &, int objIndex, const std::string &name)
{
    Object3D *record = view(objIndex);
    if (!record)
        return;
    record->name = name;
    if (record->frame)
        record->frame->SetName("peo_" + name);
}

Vec3 ScenePreviewPort::GetEulersFromMx(Ship &ship, Services &services, int objIndex)
{
    // The hf:: qualifier is required: without it the name would find this method again and recurse
    // without end.
    return hf::GetEulersFromMx(ship, services, objIndex);
}

void ScenePreviewPort::TransposeAndRotate(Ship &, Services &services, int objIndex,
                                          const Matrix &matrix)
{
    Object3D *record = view(objIndex);
    if (!record)
        return;
    preview_->UseServices(services);
    preview_->TransposeAndRotate(*record, objIndex, matrix);
}

void ScenePreviewPort::ResetPeoObject(Ship &, Services &services, int objIndex)
{
    preview_->UseServices(services);
    preview_->ResetPeoObject(objIndex);
}

void ScenePreviewPort::SetFramePosition(Ship &, Services &services, int objIndex,
                                        const Vec3 &pos)
{
    Object3D *record = view(objIndex);
    if (!record)
        return;
    preview_->UseServices(services);
    preview_->SetFramePosition(*record, pos);
    // Rendered here so that the move shows at once.
    preview_->canvas().Render();
}

void ScenePreviewPort::RehangFrame(Ship &, Services &services, int objIndex)
{
    // A rebuild keeps the object's frame with everything below it and hangs it under the
    // frame of the mother its keys now name.
    preview_->UseServices(services);
    preview_->Add3Dobject(objIndex);
}

void ScenePreviewPort::HangFrames(Ship &, Services &services, const std::vector<int> &objIndices)
{
    preview_->UseServices(services);
    preview_->HangFrames(objIndices);
}

} // namespace hf
