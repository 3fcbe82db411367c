/*
 * Makes the options dialog on first request, keeps it for later ones and shows it modally from the
 * menu command. The dialog reports through hooks set here, which pass its changes on to the 3D
 * view, the texture viewer and the window's own callbacks.
 */
#include "frame/OptionsDialog.h"
#include "frame/ui/frmHullforge.h"
#include "frame/ui/frmOptions.h"
#include "platform/ui/RMCanvas.h"
#include "textures/ui/TexturesPage.h"
#include "textures/ui/frmTexscope.h"

#include <QLabel>

namespace hf {

frmOptions &frmHullforge::options()
{
    if (!frmOptions_) {
        frmOptions_ = new frmOptions(frameServices_, environment_.prefsStore, this);
        frmOptions_->setViewBackground = [this](int renderBackground) {
            // Without a matching background the scene keeps its colour. Channels are scaled from
            // 0..255 to 0..1, so 51 becomes 0.2.
            if (const auto rgb = BackgroundFor(renderBackground))
                RMCanvas1->GetScene()->SetSceneBackgroundRGB(rgb->red / 255.0f, rgb->green / 255.0f,
                                                             rgb->blue / 255.0f);
            RMCanvas1->Refresh();
        };
        frmOptions_->shipLogPath = [this] { return pipeline_->modelLogPath(); };
        // The texture viewer shows the team colours OK put into the preferences.
        frmOptions_->teamColoursChanged = [this] {
            frmTexscope *viewer = textures_->texscopeIfMade();
            if (!viewer)
                return;
            // The swatches are paired by object name, so both windows must keep these names.
            for (const char *name : {"picTeam0", "picTeam1"})
                if (auto *swatch = viewer->findChild<QLabel *>(name))
                    swatch->setPalette(frmOptions_->findChild<QLabel *>(name)->palette());
        };
        frmOptions_->selectionColourChanged = [this] {
            // Tested at call time, so the window's callback may be set after the dialog is made.
            if (selectionColourChanged)
                selectionColourChanged();
        };
        frmOptions_->showVisibleNormals = [this] {
            if (showVisibleNormals)
                showVisibleNormals();
        };
        // The background set while the lists were first filled reaches the view here.
        frmOptions_->ShowCurrentPrefs();
    }
    return *frmOptions_;
}

void frmHullforge::mnuToolsOptions_Click()
{
    options().exec();
}

} // namespace hf
