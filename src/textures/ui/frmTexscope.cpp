#include "textures/ui/frmTexscope.h"

#include "base/NumberRules.h"
#include "base/Preferences.h"
#include "base/Services.h"
#include "platform/ui/PackedColour.h"
#include "platform/ui/QtText.h"
#include "platform/ui/Twips.h"
#include "ship/Ship.h"
#include "textures/BitmapWriter.h"
#include "textures/LifDrawing.h"
#include "textures/LifRepair.h"
#include "textures/ui/QtImage.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace hf {

namespace {

constexpr const char *kViewItemNames[7] = {"mnuViewBase",  "mnuViewAlpha",     "mnuViewTeam0",
                                           "mnuViewTeam1", "mnuViewBaseTeam0", "mnuViewBaseTeam1",
                                           "mnuViewAll"};
constexpr const char *kViewItemCaptions[7] = {"&Base layer",  "&Alpha layer", "Team&0 layer",
                                              "Team&1 layer", "Base+&Team0",  "Base+T&eam1",
                                              "A&ll"};

int component(float value)
{
    return std::clamp(static_cast<int>(RoundHalfEven(value)), 0, 255);
}

QColor swatchColour(const RgbColour &c)
{
    return QColor(component(c.red), component(c.green), component(c.blue));
}

void setBackground(QLabel *label, const QColor &colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::Window, colour);
    label->setPalette(p);
}

// The part of a path after its last separator ("\" or "/").
std::string namePart(const std::string &path)
{
    const std::size_t sep = path.find_last_of("\\/");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

// The folder of a path up to and including its last separator; "" when it has none.
std::string folderPart(const std::string &path)
{
    const std::size_t sep = path.find_last_of("\\/");
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

// The warning or the reason under the drawing: up to three lines, the buttons below them.
constexpr int kReasonLines = 3;
constexpr int kButtonTop = 3900 + kReasonLines * 255 + 45;

} // namespace

// A label whose text wraps at word boundaries or, for a long path, anywhere in a word.
class WrappedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere,
                         text());
    }
};

// A label that shows as much of its text as its width holds: a longer text gives way in its
// middle, so a path keeps its start and its file name, and the whole text is the tooltip. It
// asks for no width of its own, so a long text never widens the window it sits in.
class FittedLabel : public QLabel {
public:
    using QLabel::QLabel;

    void setWholeText(const QString &text)
    {
        whole_ = text;
        fit();
    }
    const QString &wholeText() const { return whole_; }
    QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    void fit()
    {
        const QString shown =
            fontMetrics().elidedText(whole_, Qt::ElideMiddle, std::max(contentsRect().width(), 0));
        if (shown != text())
            setText(shown);
        setToolTip(shown == whole_ ? QString() : whole_);
    }

    QString whole_;
};

frmTexscope::frmTexscope(Ship &ship, Services &services, QWidget *parent)
    : QDialog(parent)
    , ship_(ship)
    , services_(services)
{
    setObjectName("frmTexscope");
    chooser_ = [this](std::uint32_t start) { return ChoosePackedColour(start, this); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *menus = new QMenuBar(this);
    layout->setMenuBar(menus);
    mnuFile = menus->addMenu("&File");
    mnuFile->setObjectName("mnuFile");
    mnuFileOpen = mnuFile->addAction("&Open");
    mnuFileOpen->setObjectName("mnuFileOpen");
    mnuFile->addSeparator()->setObjectName("mnuFileSep2");
    mnuFixLif = mnuFile->addAction("&Fix LiF");
    mnuFixLif->setObjectName("mnuFixLif");
    mnuFileExport = mnuFile->addMenu("&Export");
    mnuFileExport->setObjectName("mnuFileExport");
    mnuFileExportBMP = mnuFileExport->addAction("As &BMP");
    mnuFileExportBMP->setObjectName("mnuFileExportBMP");
    mnuFile->addSeparator()->setObjectName("mnuFileSep1");
    mnuFileExit = mnuFile->addAction("E&xit");
    mnuFileExit->setObjectName("mnuFileExit");
    mnuView = menus->addMenu("&View");
    mnuView->setObjectName("mnuView");
    for (int i = 0; i < 7; ++i) {
        mnuViewItems_[i] = mnuView->addAction(kViewItemCaptions[i]);
        mnuViewItems_[i]->setObjectName(kViewItemNames[i]);
        connect(mnuViewItems_[i], &QAction::triggered, this, [this, i] { mnuView_Click(i + 1); });
    }

    auto *client = new QWidget(this);
    client->setFixedSize(twips(6240), twips(kButtonTop + 315 + 60));
    layout->addWidget(client);
    picLif1 = new QLabel(client);
    picLif1->setObjectName("picLif1");
    picLif1->setGeometry(twipsRect(0, 0, 2055, 1935));
    picLif1->hide();
    Image1 = new QLabel(client);
    Image1->setObjectName("Image1");
    Image1->setGeometry(twipsRect(0, 0, 2295, 2295));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1 = new WrappedLabel(client);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(twipsRect(60, 3900, 6135, kReasonLines * 255));
    cmdPrev = new QPushButton("<- Previous", client);
    cmdPrev->setObjectName("cmdPrev");
    cmdPrev->setGeometry(twipsRect(60, kButtonTop, 1290, 315));
    cmdNext = new QPushButton("Next ->", client);
    cmdNext->setObjectName("cmdNext");
    cmdNext->setGeometry(twipsRect(1395, kButtonTop, 960, 315));
    picTeam0 = new Swatch(client);
    picTeam0->setObjectName("picTeam0");
    picTeam0->setGeometry(twipsRect(2400, kButtonTop, 315, 315));
    picTeam1 = new Swatch(client);
    picTeam1->setObjectName("picTeam1");
    picTeam1->setGeometry(twipsRect(2760, kButtonTop, 315, 315));
    for (QLabel *swatch : {static_cast<QLabel *>(picTeam0), static_cast<QLabel *>(picTeam1)}) {
        swatch->setAutoFillBackground(true);
        swatch->setFrameShape(QFrame::Box);
    }
    cmdZoom = new QPushButton("Zoom In", client);
    cmdZoom->setObjectName("cmdZoom");
    cmdZoom->setGeometry(twipsRect(3180, kButtonTop, 1080, 315));
    cmdClose = new QPushButton("Close", client);
    cmdClose->setObjectName("cmdClose");
    cmdClose->setGeometry(twipsRect(5400, kButtonTop, 795, 315));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    // The last panel keeps clear of the window's edge.
    StatusBar1->setContentsMargins(0, 0, twips(60), 0);
    // The path gives way to the three numbers at the right, which always show whole.
    pathPanel_ = new FittedLabel(StatusBar1);
    for (int i = 0; i < 4; ++i) {
        panels_[i] = i == 0 ? pathPanel_ : new QLabel(StatusBar1);
        panels_[i]->setObjectName(QString("StatusBar1Panel%1").arg(i + 1));
        StatusBar1->addWidget(panels_[i], i == 0 ? 1 : 0);
    }
    layout->addWidget(StatusBar1);

    connect(cmdPrev, &QPushButton::clicked, this, [this] { cmdPrev_Click(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdZoom, &QPushButton::clicked, this, [this] { cmdZoom_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(mnuFileExit, &QAction::triggered, this, [this] { cmdClose_Click(); });
    connect(mnuFileOpen, &QAction::triggered, this, [this] { mnuFileOpen_Click(); });
    connect(mnuFileExportBMP, &QAction::triggered, this, [this] { mnuFileExportBMP_Click(); });
    connect(mnuFixLif, &QAction::triggered, this, [this] { mnuFixLif_Click(); });
    connect(picTeam0, &Swatch::clicked, this, [this] { picTeam0_Click(); });
    connect(picTeam1, &Swatch::clicked, this, [this] { picTeam1_Click(); });

    // Created hidden: the window's start state with nothing shown.
    Form_Load();
}

TexscopeState &frmTexscope::state()
{
    return ship_.lifControls.texscope;
}
const TexscopeState &frmTexscope::state() const
{
    return ship_.lifControls.texscope;
}

fs::path frmTexscope::currentFolder() const
{
    if (!currentFolder_.empty())
        return currentFolder_;
    std::error_code ec;
    fs::path folder = fs::current_path(ec);
    return ec ? fs::path(".") : folder;
}

void frmTexscope::setFolderSources(std::function<std::string()> mexFile,
                                   std::function<std::string()> lastChosenFile)
{
    mexFile_ = std::move(mexFile);
    lastChosenFile_ = std::move(lastChosenFile);
}

void frmTexscope::setShownPath(const std::string &path)
{
    state().panel(1) = path;
    Refresh();
}

std::string frmTexscope::panelText(int n) const
{
    return state().panel(n);
}

void frmTexscope::Form_Load()
{
    // A fresh window: no zoom, and the colour dialog starts from black again.
    Image1->setScaledContents(false);
    cmdZoom->setText("Zoom In");
    lastColour_ = 0;
    InitViewer();
    UpdateNavButtons();
}

void frmTexscope::InitViewer()
{
    TexscopeState &s = state();
    s.mnuFileExportBMP = false;
    s.mnuFixLif = false;
    setWindowTitle("Texscope v1.3");
    setBackground(picTeam0, swatchColour(services_.prefs.PlayerBaseColor));
    setBackground(picTeam1, swatchColour(services_.prefs.PlayerStripeColor));
    s.picTeam0Visible = false;
    s.picTeam1Visible = false;
    ShowLif(s.panel(1));
}

void frmTexscope::ShowLif(const std::string &path)
{
    TexscopeState &s = state();
    if (path.empty()) {
        s.mnuView = false;
        Refresh();
        return;
    }
    // The load's own error window is the one message; its text also becomes the status.
    class Remembering : public ErrorReporter {
    public:
        explicit Remembering(ErrorReporter &inner)
            : inner_(inner)
        {}
        void ReportError(const std::string &description) override
        {
            last = description;
            inner_.ReportError(description);
        }
        std::string last;

    private:
        ErrorReporter &inner_;
    } errors(services_.errors);
    Services loading{services_.log,      services_.prompts, errors,
                     services_.progress, services_.prefs,   services_.switches};
    lastLoadOk_ = LoadFile(ship_, loading, currentFolder(), path, true);
    if (!lastLoadOk_) {
        showNothing(errors.last.empty() ? "File not found: " + path : errors.last);
        return;
    }
    s.panel(4) = "1";
    drawLayer();
    s.mnuView = true;
    Refresh();
}

void frmTexscope::showNothing(const std::string &reason)
{
    // Nothing is drawn from a texture that could not be read: the viewer keeps its size and
    // shows an empty drawing, with the reason where the warning goes.
    TexscopeState &s = state();
    s.panel(2).clear();
    s.panel(3).clear();
    s.mnuView = false;
    s.mnuFileExportBMP = false;
    s.picTeam0Visible = false;
    s.picTeam1Visible = false;
    s.label1 = "Not shown: " + reason;
    const QSize area = twipsRect(0, 0, 2295, 2295).size();
    s.image1 = Image32(area.width(), area.height(), 0xFFFFFFFFu);
    Image1->setPixmap(QPixmap::fromImage(ToQImage(s.image1)));
    Image1->resize(area);
    Refresh();
}

void frmTexscope::drawLayer()
{
    DrawLayer(ship_, services_, currentFolder());
    showImage();
}

void frmTexscope::showImage()
{
    const Image32 &drawing = state().image1;
    Image1->setPixmap(QPixmap::fromImage(ToQImage(drawing)));
    // Every redraw brings the shown image back to the drawing's size; the stretch setting
    // and the zoom button stay as they are.
    Image1->resize(std::max(drawing.width, 0), std::max(drawing.height, 0));
}

void frmTexscope::Refresh()
{
    const TexscopeState &s = state();
    pathPanel_->setWholeText(toQt(s.panels[0]));
    for (int i = 1; i < 4; ++i)
        panels_[i]->setText(toQt(s.panels[std::size_t(i)]));
    mnuView->setEnabled(s.mnuView);
    mnuView->menuAction()->setEnabled(s.mnuView);
    const bool items[7] = {s.mnuViewBase,      s.mnuViewAlpha,     s.mnuViewTeam0, s.mnuViewTeam1,
                           s.mnuViewBaseTeam0, s.mnuViewBaseTeam1, s.mnuViewAll};
    for (int i = 0; i < 7; ++i)
        mnuViewItems_[i]->setEnabled(items[i]);
    mnuFixLif->setEnabled(s.mnuFixLif);
    mnuFileExportBMP->setEnabled(s.mnuFileExportBMP);
    picTeam0->setVisible(s.picTeam0Visible);
    picTeam1->setVisible(s.picTeam1Visible);
    const QString reason = QString::fromStdString(s.label1);
    Label1->setText(reason);
    // A reason longer than its lines hold is whole in the tooltip.
    const QRect room = Label1->contentsRect();
    const bool fits = Label1->fontMetrics()
                          .boundingRect(room, Qt::TextWordWrap | Qt::TextWrapAnywhere, reason)
                          .height()
                      <= room.height();
    Label1->setToolTip(fits ? QString() : reason);
}

void frmTexscope::UpdateNavButtons()
{
    cmdPrev->setEnabled(true);
    cmdNext->setEnabled(true);
    if (!list_ || list_->Count() == 0) {
        cmdPrev->setEnabled(false);
        cmdNext->setEnabled(false);
        return;
    }
    if (list_->SelectedIndex() == 1)
        cmdPrev->setEnabled(false);
    if (list_->SelectedIndex() == list_->Count())
        cmdNext->setEnabled(false);
}

void frmTexscope::step(int d)
{
    if (!list_)
        return;
    const int i = list_->SelectedIndex() + d;
    // A step past either end, or without a selected row, does nothing.
    if (list_->SelectedIndex() < 1 || i < 1 || i > list_->Count()) {
        UpdateNavButtons();
        return;
    }
    list_->Select(i);
    UpdateNavButtons();
    const std::string mex = mexFile_ ? mexFile_() : std::string();
    const std::string folder =
        !mex.empty() ? folderPart(mex) : folderPart(lastChosenFile_ ? lastChosenFile_() : "");
    const std::string path = folder + Cp1252ToUtf8(list_->ItemText(i)) + ".LiF";
    state().panel(1) = path;
    ShowLif(path);
}

void frmTexscope::cmdZoom_Click()
{
    if (cmdZoom->text() == "Zoom In") {
        Image1->setScaledContents(true);
        Image1->resize(256, 256);
        cmdZoom->setText("Zoom Out");
    } else {
        Image1->setScaledContents(false);
        Image1->resize(std::max(0, int(Val(state().panel(2)))),
                       std::max(0, int(Val(state().panel(3)))));
        cmdZoom->setText("Zoom In");
    }
}

void frmTexscope::cmdClose_Click()
{
    close();
}

void frmTexscope::closeEvent(QCloseEvent *event)
{
    // Closing ends this window; its next use starts it afresh.
    needsLoad_ = true;
    QDialog::closeEvent(event);
}

void frmTexscope::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (needsLoad_) {
        needsLoad_ = false;
        Form_Load();
    }
    InitViewer();
}

void frmTexscope::mnuFileOpen_Click()
{
    FileChoice choice;
    choice.filter = "All Files (*.*)|*.*|Layered Image Format (*.LiF)|*.LiF";
    choice.filterIndex = 2;
    try {
        const auto name = services_.prompts.OpenFileName(choice);
        if (!name || name->empty())
            return;
        state().panel(1) = *name;
        ShowLif(*name);
    } catch (const std::exception &) {
        // The open command ends silently on any failure.
    }
}

void frmTexscope::mnuFileExportBMP_Click()
{
    // The shown file's name without its folder and its extension, in the current directory.
    const std::string name = namePart(state().panel(1));
    if (name.size() <= 4)
        return;
    const std::string bmp = name.substr(0, name.size() - 4) + ".bmp";
    try {
        SaveBitmap24(currentFolder() / PathFromText(bmp), state().picLif1.image());
    } catch (const std::exception &e) {
        services_.errors.ReportError(e.what());
    }
}

void frmTexscope::mnuView_Click(int code)
{
    TexscopeState &s = state();
    s.panel(4) = std::to_string(code);
    switch (code) {
    case kLayerBase:
    case kLayerAlpha:
        s.picTeam0Visible = s.picTeam1Visible = false;
        break;
    case kLayerTeam0:
    case kLayerBaseTeam0:
        s.picTeam0Visible = true;
        break;
    case kLayerTeam1:
    case kLayerBaseTeam1:
        s.picTeam1Visible = true;
        break;
    case kLayerAll:
        s.picTeam0Visible = s.picTeam1Visible = true;
        break;
    default:
        break;
    }
    drawLayer();
    Refresh();
}

void frmTexscope::swatchClick(bool stripe)
{
    if (!chooser_)
        return;
    const auto chosen = chooser_(lastColour_);
    if (!chosen)
        return; // cancelled: nothing changes
    lastColour_ = *chosen;
    RgbColour &pref = stripe ? services_.prefs.PlayerStripeColor : services_.prefs.PlayerBaseColor;
    pref.red = static_cast<float>(*chosen % 256);
    pref.green = static_cast<float>((*chosen / 256) % 256);
    pref.blue = static_cast<float>((*chosen / 65536) % 256);
    setBackground(stripe ? picTeam1 : picTeam0, swatchColour(pref));
    drawLayer();
    Refresh();
}

void frmTexscope::mnuFixLif_Click()
{
    // The shown file's path without its ".LiF" names the texture to repair.
    const std::string shown = state().panel(1);
    if (shown.size() <= 4)
        return;
    // The shown path is the file system's; the repair takes the texture's name as its
    // material holds it, in the shown file's folder.
    const fs::path shownPath = PathFromText(shown.substr(0, shown.size() - 4));
    const fs::path folder =
        shownPath.has_parent_path() ? currentFolder() / shownPath.parent_path() : currentFolder();
    const std::string name = GameTextFromPath(shownPath.filename());
    ship_.thumbSelection.caption = name;
    const LifRepairResult result = fixVexelLif(ship_, services_, folder, name, repairHooks());
    if (result.fixed && repairDone_)
        repairDone_(name, result.flags);
    Refresh();
}

LifRepairViewer frmTexscope::repairHooks()
{
    LifRepairViewer hooks;
    // The window starts afresh on its next showing, as after being closed.
    hooks.restart = [this] { needsLoad_ = true; };
    hooks.show = [this] {
        if (!isVisible()) {
            show(); // its activation loads and draws the file in panel 1
        } else if (needsLoad_) {
            needsLoad_ = false;
            Form_Load();
        } else {
            InitViewer();
        }
        QCoreApplication::processEvents();
        return lastLoadOk_;
    };
    hooks.refresh = [this] {
        Refresh();
        Label1->repaint();
    };
    hooks.unload = [this] {
        close();
        QCoreApplication::processEvents();
    };
    return hooks;
}

} // namespace hf
