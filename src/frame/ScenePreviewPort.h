/*
 * Adapts the PreviewPort interface to a ScenePreview that it shares with other owners. Most calls
 * are passed straight on; the rest first look up the object's record or switch the preview to the
 * caller's services. Objects are addressed by index alone, so the Ship argument is left unnamed
 * everywhere except in GetEulersFromMx, and passing a different ship does not select a different
 * scene.
 */
#pragma once

#include "frame/LoadPorts.h"
#include "preview/ScenePreview.h"

#include <memory>

namespace hf {

// The load pipeline's road into the preview. Calls that bring services make them the ones the
// preview reports through afterwards (the window's own, with its log box).
class ScenePreviewPort : public PreviewPort {
public:
    // The preview must not be null: no method tests the pointer before using it.
    explicit ScenePreviewPort(std::shared_ptr<ScenePreview> preview)
        : preview_(std::move(preview))
    {}

    void Initialise3Dview(Services &services) override;
    void Add3Dobject(Ship &, Services &services, int objIndex) override;
    void SizeObjectViews(Ship &, int count) override { preview_->SizeObjectViews(count); }
    void GrowObjectViews(Ship &, int count) override { preview_->GrowObjectViews(count); }
    bool ModelFrameHasChildren() const override { return preview_->ModelFrameHasChildren(); }
    void RemoveMarkerMeshes(Ship &) override { preview_->RemoveMarkerMeshes(); }
    void DetachObjectFrames(Ship &, int objectCount) override
    {
        preview_->DetachObjectFrames(objectCount);
    }
    void RemoveLight() override { preview_->RemoveLight(); }
    void EraseObjectViews(Ship &) override { preview_->EraseObjectViews(); }
    void EraseMarkerViews(Ship &) override { preview_->EraseMarkerViews(); }
    // The colour parts go on as whole numbers, unscaled, unlike those of SetObjectColour, which
    // are divided by 255 first.
    void AddPointLight(int red, int green, int blue, double x, double y, double z) override
    {
        preview_->AddPointLight(red, green, blue, x, y, z);
    }
    void PlaceCamera(double x, double y, double z) override { preview_->PlaceCamera(x, y, z); }
    void showAxes(Services &services) override;
    void mnuRenderReset_Click() override { preview_->mnuRenderReset_Click(); }
    void view3d_Click(int index) override { preview_->view3d_Click(index); }

    // The object tree and panel's calls.
    bool ObjectShown(const Ship &, int objIndex) const override;
    void SetObjectQuality(Ship &, int objIndex, int quality) override;
    void SetObjectColour(Ship &, int objIndex, float red, float green, float blue) override;
    void ShowLocalAxes(Ship &, int objIndex) override;
    // The textured argument is accepted for the interface but has no effect here.
    void ResetPreviousObject(Ship &, int objIndex, bool textured) override;
    void showObject(Ship &, int objIndex) override { preview_->showObject(objIndex); }
    void HideObject(Ship &, int objIndex) override { preview_->HideObject(objIndex); }
    void SetObjectViewName(Ship &, int objIndex, const std::string &name) override;
    Vec3 GetEulersFromMx(Ship &ship, Services &services, int objIndex) override;
    void TransposeAndRotate(Ship &, Services &services, int objIndex,
                            const Matrix &matrix) override;
    void ResetPeoObject(Ship &, Services &services, int objIndex) override;
    void RehangFrame(Ship &, Services &services, int objIndex) override;
    void HangFrames(Ship &, Services &services, const std::vector<int> &objIndices) override;
    // Does the same as HideObject: the mesh goes out of view through the same preview call, and
    // the port itself drops no record.
    void RemoveObjectMesh(Ship &, int objIndex) override { preview_->HideObject(objIndex); }
    void SetFramePosition(Ship &, Services &services, int objIndex, const Vec3 &pos) override;

    // The reference stays valid only while this port or another owner keeps the preview alive.
    ScenePreview &preview() { return *preview_; }

private:
    // The object's view record, or nothing for an index the preview has no record of.
    Object3D *view(int objIndex) const;

    // Shared ownership keeps the preview alive for as long as the port can still be called.
    std::shared_ptr<ScenePreview> preview_;
};

} // namespace hf
