// The main window's "Materials" tab: the material list and its commands, and the material
// editor a double-click opens.

#include "model/ui/MaterialsPage.h"

#include "model/MaterialList.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TabPlacement.h"
#include "platform/ui/Twips.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <system_error>

namespace hf {

namespace {

// The designed places on the page, in twips; tops are measured from the top of the tab set.
constexpr int kPageLeft = 60;
// Added to the tops of what is placed directly on the page; positions inside a group box count
// from that box instead.
constexpr int kPageTop = 380;
constexpr int kLineHeight = 285;
constexpr int kBoxHeight = 315;
constexpr int kButtonHeight = 360;
constexpr int kFrame2Height = 4860;
constexpr int kFrame11Height = 1200;

} // namespace

// Creates no controls. build must run before the list, the count boxes or the event filter are
// used.
MaterialsPage::MaterialsPage(Ship &ship, Services &services, PageHost &host, QWidget *parent)
    : QWidget(parent)
    , ship_(ship)
    , services_(services)
    , host_(host)
{}

MaterialsPage::~MaterialsPage() = default;

// Creates the controls from top to bottom, each group box before its contents, because the box is
// their Qt parent and so owns them. The button signals are connected last, when all the controls
// exist.
void MaterialsPage::build(const QTabWidget &tabs)
{
    QWidget *page = this;
    Frame2 = named(new QGroupBox("Materials List", page), "Frame2");
    placeOnPage(Frame2, &tabs, kPageLeft, kPageTop, 4320, kFrame2Height);
    lstMaterial = named(new QListWidget(Frame2), "lstMaterial");
    lstMaterial->setGeometry(twipsRect(120, 280, 4080, 3660));
    // An item view receives its mouse events on the viewport, so a filter on the list widget
    // itself would miss the double-clicks.
    lstMaterial->viewport()->installEventFilter(this);

    // The list's top and height plus a gap of 90 give 4030. The save button then starts at 4030 +
    // 315 + 90 = 4435 and ends at 4795, inside the frame's 4860; a taller list needs a taller
    // frame.
    const int countsTop = 280 + 3660 + 90;
    lblPublic = named(new QLabel("Public:", Frame2), "lblPublic");
    // The label is 285 high against the box's 315, so starting 15 lower centres it beside the box.
    lblPublic->setGeometry(twipsRect(120, countsTop + 15, 620, kLineHeight));
    txtPublic = named(new QLineEdit(Frame2), "txtPublic");
    txtPublic->setGeometry(twipsRect(760, countsTop, 700, kBoxHeight));
    lblLocal = named(new QLabel("Local:", Frame2), "lblLocal");
    lblLocal->setGeometry(twipsRect(1600, countsTop + 15, 560, kLineHeight));
    txtLocal = named(new QLineEdit(Frame2), "txtLocal");
    txtLocal->setGeometry(twipsRect(2180, countsTop, 700, kBoxHeight));
    cmdSwapMtl = named(new QPushButton("S&wap", Frame2), "cmdSwapMtl");
    cmdSwapMtl->setGeometry(twipsRect(3000, countsTop - 20, 1200, kButtonHeight));
    cmdSaveMtl = named(new QPushButton("&Save all", Frame2), "cmdSaveMtl");
    cmdSaveMtl->setGeometry(twipsRect(120, countsTop + kBoxHeight + 90, 4080, kButtonHeight));

    // This comes to 380 + 4860 + 60 = 5300. The options frame follows two text lines and another
    // gap later, at 5930, so both move along when kFrame2Height changes.
    const int hintTop = kPageTop + kFrame2Height + 60;
    Label1 = named(new QLabel("Double click a material name to edit flags and ambient / diffuse "
                              "/ specular colours.",
                              page),
                   "Label1");
    Label1->setWordWrap(true);
    placeOnPage(Label1, &tabs, kPageLeft, hintTop, 4320, 2 * kLineHeight);

    Frame11 = named(new QGroupBox("Material Options", page), "Frame11");
    placeOnPage(Frame11, &tabs, kPageLeft, hintTop + 2 * kLineHeight + 60, 4320, kFrame11Height);
    // Places a button relative to Frame11, which must exist by now. With a width of 2000, the
    // columns at 120 and 2200 end at 2120 and 4200, within the frame's 4320.
    const auto option = [this](const char *caption, const char *name, int left, int top) {
        auto *button = named(new QPushButton(caption, Frame11), name);
        button->setGeometry(twipsRect(left, top, 2000, kButtonHeight));
        return button;
    };
    cmdAll2sided = option("All Two-sided", "cmdAll2sided", 120, 300);
    // The second row starts at 300 + 360 + 60 = 720 and ends at 1080, within the frame's 1200.
    cmdSmoothObj = option("Smooth Selected", "cmdSmoothObj", 120, 300 + kButtonHeight + 60);
    cmdSmoothAll = option("Smooth All", "cmdSmoothAll", 2200, 300);

    connect(cmdAll2sided, &QPushButton::clicked, this, [this] { cmdAll2sided_Click(); });
    connect(cmdSmoothObj, &QPushButton::clicked, this, [this] { cmdSmoothObj_Click(); });
    connect(cmdSmoothAll, &QPushButton::clicked, this, [this] { cmdSmoothAll_Click(); });
    connect(cmdSwapMtl, &QPushButton::clicked, this, [this] { cmdSwapMtl_Click(); });
    connect(cmdSaveMtl, &QPushButton::clicked, this, [this] { cmdSaveMtl_Click(); });
}

bool MaterialsPage::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click anywhere in the list opens the editor, below the last line too: the
    // editor then shows the line selected before (or reports that none is).
    if (watched == lstMaterial->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        lstMaterial_DblClick();
        // Returning true ends the event here, so the list does not handle the same double-click as
        // well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MaterialsPage::ClearMaterialList()
{
    lstMaterial->clear();
}

void MaterialsPage::ShowMaterials()
{
    // A second fill (after an OBJ import) replaces the first instead of adding to it.
    lstMaterial->clear();
    // The hf:: prefix is needed: inside the class the plain name finds this method, which hides
    // the free function. The names arrive one by one through the callback and are appended in that
    // order.
    hf::ShowMaterials(ship_, services_,
                      [this](const std::string &name) { lstMaterial->addItem(toQt(name)); });
}

// Fills only the boxes and leaves the model's counts as they are; cmdSwapMtl_Click is what writes
// both.
void MaterialsPage::SetMaterialCounts(int publicCount, int localCount)
{
    txtPublic->setText(QString::number(publicCount));
    txtLocal->setText(QString::number(localCount));
}

void MaterialsPage::lstMaterial_DblClick()
{
    // The editor works on the page's own list widget and lives on the stack, which is enough
    // because exec returns only once it has closed. A colour chooser must be handed over before
    // that call.
    frmMaterials editor(ship_, services_, *lstMaterial, window());
    if (colourChooser)
        editor.setColourChooser(colourChooser);
    editor.exec();
}

void MaterialsPage::cmdAll2sided_Click()
{
    SetAllTwoSided(ship_.model);
}

void MaterialsPage::cmdSmoothAll_Click()
{
    SmoothAll(ship_.model);
}

void MaterialsPage::cmdSmoothObj_Click()
{
    // The selected object is looked up when the click is handled, so the command follows the
    // current selection.
    Guarded(services_, "frmHullforge", "cmdSmoothObj_Click", "",
            [&] { SmoothSelected(ship_.model, ship_.frame.selectedObject); });
}

void MaterialsPage::cmdSwapMtl_Click()
{
    Guarded(services_, "frmHullforge", "cmdSwapMtl_Click", "", [&] {
        // Both boxes are read before either changes: a box that is no count changes nothing.
        const SwappedCounts swapped =
            SwapMaterialCounts(fromQt(txtPublic->text()), fromQt(txtLocal->text()));
        // Boxes and model are updated together so that they keep showing the same counts. SavePEO
        // later checks the model's counts against the material table.
        txtPublic->setText(toQt(swapped.publicText));
        txtLocal->setText(toQt(swapped.localText));
        ship_.model.nPublicMaterials = swapped.nPublicMaterials;
        ship_.model.nLocalMaterials = swapped.nLocalMaterials;
    });
}

void MaterialsPage::cmdSaveMtl_Click()
{
    SaveMaterialList();
}

void MaterialsPage::SaveMaterialList()
{
    Guarded(services_, "frmHullforge", "SaveMaterialList", "", [&] {
        // The current file and folder are asked for at each save, inside the guarded call, so a
        // ship opened since the page was built is the one used.
        hf::SaveMaterialList(ship_.model, services_, host_.CurrentFile(), currentFolder());
    });
}

fs::path MaterialsPage::currentFolder() const
{
    // A folder set on the page wins over the process's working directory. With the error_code
    // overload a failed lookup does not throw but yields an empty path, and the error itself is
    // dropped.
    if (!currentFolder_.empty())
        return currentFolder_;
    std::error_code ec;
    return fs::current_path(ec);
}

} // namespace hf
