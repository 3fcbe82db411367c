#include "frame/ui/PreviewBinding.h"

#include "preview/ui/RMCanvasAdaptor.h"

#include "animation/ui/AnimationsPage.h"

#include "base/NumberRules.h"
#include "base/Preferences.h"
#include "frame/ui/frmHullforge.h"
#include "model/Normals.h"
#include "model/ui/ObjectsPage.h"
#include "platform/ui/EventPump.h"
#include "platform/ui/QtText.h"
#include "platform/ui/RMCanvas.h"
#include "textures/ui/TexturesPage.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace hf {

class PreviewBinding::WindowView : public PreviewView {
public:
    WindowView(frmHullforge &window, PreviewBinding &binding)
        : w_(window)
        , binding_(binding)
    {}

    void SetRenderModeTicks(bool textured) override
    {
        w_.mnuRenderFlat->setChecked(textured);
        w_.mnuRenderWireframe->setChecked(!textured);
    }
    bool RenderFlatTicked() const override { return w_.mnuRenderFlat->isChecked(); }
    void SetObjectNodeChecked(int objIndex, bool checked) override
    {
        if (QTreeWidgetItem *node = ObjectNode(w_, objIndex)) {
            const QSignalBlocker block(w_.objectsPage().treeHierarchy);
            node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    void SelectObjectNode(int) override
    {
        // The tree's row and the selection are one state: the pick has set the selection.
        w_.objectsPage().ShowSelectionInTree();
    }
    void SetKeyCaption(const std::string &text) override { w_.SetKeyCaption(text); }
    void SetSelectionCaption(const std::string &text) override { w_.SetSelectionCaption(text); }
    void SetObjectButtonsEnabled(bool enabled) override
    {
        // The object buttons live on pages other subsystems build; those not there yet are
        // simply not found.
        for (const char *name : {"cmdApplyMatrix", "cmdKeyfApply", "cmdAdvancedObjProps"})
            if (QWidget *button = w_.findChild<QWidget *>(name))
                button->setEnabled(enabled);
    }
    int CurrentTab(TabSet set) const override { return tabs(set)->currentIndex(); }
    void SelectTab(TabSet set, int index) override { tabs(set)->setCurrentIndex(index); }
    void ShowPreviewPopup(float x, float y) override
    {
        const QPoint at(qRound(x), qRound(y));
        binding_.mnu3dPreview->exec(w_.RMCanvas1->mapToGlobal(at));
    }
    void SetSpinCaption(const std::string &text) override
    {
        binding_.mnu3dPreviewSpin->setText(toQt(text));
    }
    void LoadTextureViewer() override { w_.texturesPage().texscope(); }
    // Through the window's own progress, which shows a busy load's steps once per catch-up.
    void SetBuildProgress(int value, int maximum) override
    {
        w_.services().progress.SetProgress(1, value, maximum);
    }
    // Through the window's own status line, which fits the text to its label.
    void SetStatus(const std::string &text) override { w_.services().progress.SetStatus(text); }
    void Yield() override { CatchUpWithEvents(); }

private:
    QTabWidget *tabs(TabSet set) const
    {
        return set == TabSet::SSTab1   ? w_.SSTab1
               : set == TabSet::SSTab2 ? w_.objectsPage().SSTab2
                                       : w_.SSTab3;
    }
    frmHullforge &w_;
    PreviewBinding &binding_;
};

// Reset View's marker colour follows the key of the last marker click.
class PreviewBinding::WindowMarkers : public PreviewMarkerPort {
public:
    explicit WindowMarkers(frmHullforge &window)
        : w_(window)
    {}
    std::string MexKeyCaption() const override { return fromQt(w_.lblMexKey->text()); }

private:
    frmHullforge &w_;
};

QTreeWidgetItem *ObjectNode(frmHullforge &window, int objIndex)
{
    return window.objectsPage().treeNode(objIndex);
}

PreviewBinding::PreviewBinding(frmHullforge &window, ScenePreview &preview)
    : QObject(&window)
    , window_(window)
    , preview_(preview)
    , canvas_(std::make_unique<RMCanvasAdaptor>(*window.RMCanvas1))
    , view_(std::make_unique<WindowView>(window, *this))
    , markers_(std::make_unique<WindowMarkers>(window))
{
    setObjectName("PreviewBinding");
    preview.Attach(canvas_.get(), view_.get(), markers_.get());
    preview.UseServices(window.services());
    // A pick selects the object in the preview and fills the object panel.
    // The panel's SetObjectDetails gives the mesh its selection look as well.
    preview.onObjectPicked = [this](int k) {
        window_.pipeline().ports().panels->SetObjectDetails(window_.ship(), window_.services(), k,
                                                            false);
    };
    // The options dialog's normals display: the normals are recomputed and the view is shown
    // as a wireframe in the menu (the meshes keep their render mode), then the cones are built.
    window.showVisibleNormals = [this] {
        Ship &ship = window_.ship();
        Services &services = window_.services();
        RedoFaceNormals(ship, services);
        CalculateVertexNormals(ship, services);
        window_.mnuRenderFlat->setChecked(false);
        window_.mnuRenderWireframe->setChecked(true);
        BuildNormalsDisplay(ship, services, preview_, normals_);
        window_.RMCanvas1->Refresh();
    };
    // A new selection colour from the options dialog shows on the selected object at once.
    window.selectionColourChanged = [this] {
        const int k = window_.ship().frame.selectedObject;
        if (k < 0 || static_cast<std::size_t>(k) >= preview_.peo3Dobjects.size())
            return;
        Object3D &view = preview_.peo3Dobjects[static_cast<std::size_t>(k)];
        if (!view.meshBuilder)
            return;
        const RgbColour &c = window_.services().prefs.selectionColour;
        view.meshBuilder->SetColorRGB(c.red / 255, c.green / 255, c.blue / 255);
        window_.RMCanvas1->Refresh();
    };

    mnu3dPreview = new QMenu("3d Preview", &window);
    mnu3dPreview->setObjectName("mnu3dPreview");
    auto item = [this](const char *name, const char *caption) {
        QAction *a = mnu3dPreview->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    mnu3dPreviewHeirachy = item("mnu3dPreviewHeirachy", "Edit Heirachy");
    mnu3dPreviewMatrix = item("mnu3dPreviewMatrix", "Edit Matrix");
    mnu3dPreviewKeyframes = item("mnu3dPreviewKeyframes", "Edit Keyframes");
    mnu3dPreview->addSeparator()->setObjectName("mnu3dPreviewSep");
    mnu3dPreviewSpin = item("mnu3dPreviewSpin", "Spin Object");
    connect(mnu3dPreviewHeirachy, &QAction::triggered, this,
            [this] { preview_.mnu3dPreviewHeirachy_Click(); });
    connect(mnu3dPreviewMatrix, &QAction::triggered, this,
            [this] { preview_.mnu3dPreviewMatrix_Click(); });
    connect(mnu3dPreviewKeyframes, &QAction::triggered, this,
            [this] { preview_.mnu3dPreviewKeyframes_Click(); });
    connect(mnu3dPreviewSpin, &QAction::triggered, this,
            [this] { preview_.mnu3dPreviewSpin_Click(); });

    RMCanvas *canvas = window.RMCanvas1;
    connect(canvas, &RMCanvas::MouseDown, this, [this](int button, int shift, float x, float y) {
        preview_.RMCanvas1_MouseDown(button, shift, x, y);
    });
    connect(canvas, &RMCanvas::MouseMove, this, [this](int button, int shift, float x, float y) {
        preview_.RMCanvas1_MouseMove(button, shift, x, y);
    });
    connect(canvas, &RMCanvas::MouseUp, this, [this](int button, int shift, float x, float y) {
        preview_.RMCanvas1_MouseUp(button, shift, x, y);
    });

    connect(window.mnuRenderFlat, &QAction::triggered, this,
            [this] { preview_.mnuRenderFlat_Click(); });
    connect(window.mnuRenderWireframe, &QAction::triggered, this,
            [this] { preview_.mnuRenderWireframe_Click(); });
    connect(window.mnuRenderReset, &QAction::triggered, this,
            [this] { preview_.mnuRenderReset_Click(); });
    // Connected after the window's own reload: the ticked render mode is applied again to the
    // rebuilt meshes.
    connect(window.mnuReload, &QAction::triggered, this, [this] {
        if (window_.mnuRenderWireframe->isChecked())
            preview_.mnuRenderWireframe_Click();
        else
            preview_.mnuRenderFlat_Click();
    });
    for (int i = 0; i < static_cast<int>(window.view3d.size()); ++i)
        connect(window.view3d[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { preview_.view3d_Click(i); });

    // The animation playback moves its objects on the tick; otherwise the spin and the idle
    // redraw are the preview's.
    window.animationsPage().attachScene(&preview);
    window.Timer1_Timer = [this] {
        if (!window_.animationsPage().Timer1_Timer())
            preview_.Timer1_Timer(window_.pipeline().shipLoaded());
    };
}

PreviewBinding::~PreviewBinding()
{
    preview_.Attach(nullptr, nullptr);
}

} // namespace hf
