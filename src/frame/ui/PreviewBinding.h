#pragma once

#include "preview/NormalsDisplay.h"
#include "preview/PreviewPorts.h"
#include "preview/ScenePreview.h"

#include <QObject>

#include <memory>

class QAction;
class QMenu;
class QTreeWidgetItem;

namespace hf {

class RMCanvasAdaptor;

class frmHullforge;
class RMCanvas;

// The preview on the main window: its canvas RMCanvas1 draws the scene, the canvas's mouse,
// the render menu, the preset view buttons and the timer drive it, and the popup menu
// mnu3dPreview opens from it. Made once, before the window's Form_Load starts the preview.
class PreviewBinding : public QObject {
    Q_OBJECT
public:
    PreviewBinding(frmHullforge &window, ScenePreview &preview);
    ~PreviewBinding() override;

    QMenu *mnu3dPreview;
    QAction *mnu3dPreviewHeirachy;
    QAction *mnu3dPreviewMatrix;
    QAction *mnu3dPreviewKeyframes;
    QAction *mnu3dPreviewSpin;
    const NormalsDisplay &normalsDisplay() const { return normals_; }

private:
    class WindowView;
    class WindowMarkers;
    frmHullforge &window_;
    ScenePreview &preview_;
    std::unique_ptr<RMCanvasAdaptor> canvas_;
    std::unique_ptr<WindowView> view_;
    std::unique_ptr<WindowMarkers> markers_;
    NormalsDisplay normals_; // built at most once per run
};

// The object tree's node of model object objIndex: the node that carries the index as its
// data, or else the node at that position in the tree's order.
QTreeWidgetItem *ObjectNode(frmHullforge &window, int objIndex);

} // namespace hf
