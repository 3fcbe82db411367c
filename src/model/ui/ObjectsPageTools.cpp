// The object tools on the objects page: the mirror buttons and the animation filter of the
// "Heirachy" page, the gun recoil preview and the advanced window of the "Matrix" page.

#include "model/ObjectTransforms.h"
#include "model/ui/ObjectsPage.h"
#include "model/ui/frmAdvancedObjects.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TabPlacement.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace hf {

namespace {
constexpr int kCheckHeight = 255;
} // namespace

void ObjectsPage::buildObjectTools()
{
    cmdYZmirror = named(new QPushButton("mirror X", Frame4), "cmdYZmirror");
    cmdYZmirror->setGeometry(twipsRect(120, 660, 1200, 340));
    cmdXZmirror = named(new QPushButton("mirror Y", Frame4), "cmdXZmirror");
    cmdXZmirror->setGeometry(twipsRect(1440, 660, 1200, 340));
    cmdXYmirror = named(new QPushButton("mirror Z", Frame4), "cmdXYmirror");
    cmdXYmirror->setGeometry(twipsRect(2760, 660, 1200, 340));
    chkObjectsShowAnims = named(new QCheckBox("Only show objects with current animations", Frame4),
                                "chkObjectsShowAnims");
    // The caption is as long as the frame is wide in our font.
    chkObjectsShowAnims->setGeometry(twipsRect(45, 1000, 4230, kCheckHeight));
    connect(cmdYZmirror, &QPushButton::clicked, this, [this] { cmdYZmirror_Click(); });
    connect(cmdXZmirror, &QPushButton::clicked, this, [this] { cmdXZmirror_Click(); });
    connect(cmdXYmirror, &QPushButton::clicked, this, [this] { cmdXYmirror_Click(); });
    connect(chkObjectsShowAnims, &QCheckBox::clicked, this,
            [this] { chkObjectsShowAnims_Click(); });
}

void ObjectsPage::cmdYZmirror_Click()
{
    mirror(3);
}

void ObjectsPage::cmdXZmirror_Click()
{
    mirror(7);
}

void ObjectsPage::cmdXYmirror_Click()
{
    mirror(11);
}

// Only the position is reflected: the clone keeps the geometry and orientation of the selected
// object, and its cloned children move with it.
void ObjectsPage::mirror(int element)
{
    if (ship_.frame.selectedObject < 0)
        return;
    const std::size_t before = ship_.model.objects.size();
    cmdCloneObject_Click();
    // No clone (the root, or a clone that failed and was reported): nothing to mirror.
    if (ship_.model.objects.size() <= before)
        return;
    const int clone = static_cast<int>(before);
    Matrix &matrix = ship_.model.objects[before].matrix;
    matrix[static_cast<std::size_t>(element)] = -matrix[static_cast<std::size_t>(element)];
    host_.preview().TransposeAndRotate(ship_, services_, clone, matrix);
}

void ObjectsPage::chkObjectsShowAnims_Click()
{
    Guarded(services_, "frmHullforge", "chkObjectsShowAnims_Click", "", [&] {
        const bool onlyAnimated = chkObjectsShowAnims->isChecked();
        PreviewPort &preview = host_.preview();
        for (std::size_t i = 0; i < treeItems_.size(); ++i) {
            const QTreeWidgetItem *node = treeItems_[i];
            const int object = nodeObject(node);
            if (object < 0 || static_cast<std::size_t>(object) >= ship_.model.objects.size())
                continue;
            const bool ticked = node->checkState(0) == Qt::Checked;
            const bool animated =
                ship_.model.objects[static_cast<std::size_t>(object)].animIndex != -1;
            if (!onlyAnimated)
                preview.showObject(ship_, object);
            else if (!animated && ticked)
                preview.HideObject(ship_, object);
            else if (animated && !ticked)
                preview.showObject(ship_, object);
        }
    });
}

void ObjectsPage::chkShowRecoil_Click()
{
    Guarded(services_, "frmHullforge", "chkShowRecoil_Click", "", [&] {
        const int selected = ship_.frame.selectedObject;
        const float z = RecoilFrameZ(ship_, selected, chkShowRecoil->isChecked());
        const Matrix &m = ship_.model.objects[static_cast<std::size_t>(selected)].matrix;
        host_.preview().SetFramePosition(ship_, services_, selected, {m[3], m[7], z});
    });
}

void ObjectsPage::cmdAdvancedObjProps_Click()
{
    const int selected = ship_.frame.selectedObject;
    if (selected < 0 || static_cast<std::size_t>(selected) >= ship_.model.objects.size())
        return;
    // A window of its own, without owner; the next press makes a fresh one.
    frmAdvancedObjects advanced(ship_, services_, host_, *this);
    advanced.lblObjectName->setText(
        toQt(ship_.model.objects[static_cast<std::size_t>(selected)].name));
    auto shown = ShowObjectSizes;
    ShowObjectSizes = [&](const std::array<std::string, 9> &sizes) {
        advanced.ShowObjectSizes(sizes);
        if (shown)
            shown(sizes);
    };
    advanced.exec();
    ShowObjectSizes = shown;
}

} // namespace hf
