#pragma once

#include "frame/LoadPorts.h"
#include "model/Hierarchy.h"
#include "model/LodReduction.h"

#include <functional>
#include <string>
#include <vector>

namespace hf {

// The LOD reduction's preview rebuild through the preview port; repaint lets the window
// catch up after each object.
class PortMeshRebuild : public MeshRebuildView {
public:
    explicit PortMeshRebuild(PreviewPort &port, std::function<void()> repaint = {})
        : port_(port)
        , repaint_(std::move(repaint))
    {}
    void Add3Dobject(Ship &ship, Services &services, int objIndex) override
    {
        port_.Add3Dobject(ship, services, objIndex);
    }
    void Repaint() override
    {
        if (repaint_)
            repaint_();
    }

private:
    PreviewPort &port_;
    std::function<void()> repaint_;
};

// What the mesh tools' clean-up deletes goes on to the window's own deletion view; the
// children it moves up to their grandmother are remembered, so that once the tool is done
// (and the keys are recalculated) their frames hang under their new mother: RehangMoved.
class MeshToolsDeletion : public ObjectDeletionView {
public:
    MeshToolsDeletion(PreviewPort &port, ObjectDeletionView *inner)
        : port_(port)
        , inner_(inner)
    {}
    void ObjectDeleted(int objectIndex, const std::string &name) override
    {
        if (inner_)
            inner_->ObjectDeleted(objectIndex, name);
    }
    void ChildMovedUp(int objectIndex, int newMother) override
    {
        moved_.push_back(objectIndex);
        if (inner_)
            inner_->ChildMovedUp(objectIndex, newMother);
    }
    void RehangMoved(Ship &ship, Services &services)
    {
        for (const int object : moved_)
            port_.RehangFrame(ship, services, object);
        moved_.clear();
    }

private:
    PreviewPort &port_;
    ObjectDeletionView *inner_;
    std::vector<int> moved_;
};

} // namespace hf
