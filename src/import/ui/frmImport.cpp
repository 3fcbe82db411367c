/*
 * Shows the object records of a chosen PEO file as a tree with check boxes and hands the checked
 * ones to the import. Choosing a file puts its path in the status bar, reads the records into
 * source_ and then builds the nodes from them, in that order. The import button turns the checked
 * nodes back into record numbers and passes them on with source_ and the path. The status bar text
 * is where the path is kept between these steps, and nodes_ holds one tree item per record,
 * indexed by record number.
 */
#include "import/ui/frmImport.h"

#include "base/Error.h"
#include "base/Preferences.h"
#include "model/MaterialReader.h"
#include "model/TexturePort.h"
#include "platform/ui/QtText.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace hf {

namespace {

// The node's key is stored under this role when the tree is built and read back when the import
// starts.
constexpr int kKeyRole = Qt::UserRole;

// The folder part of a path text, up to and including its last "\" or "/".
std::string folderOf(const std::string &path)
{
    // Keeping the separator means "C:\ships\a.peo" gives "C:\ships\". A bare file name gives an
    // empty text.
    const std::size_t sep = path.find_last_of("\\/");
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

} // namespace

frmImport::frmImport(Ship &ship, Services &services, PageHost &host, TexturePort &textures,
                     PeoImportView &view, fs::path programFolder, QWidget *parent)
    : QDialog(parent)
    , ship_(ship)
    , services_(services)
    , host_(host)
    , textures_(textures)
    , view_(view)
    , programFolder_(std::move(programFolder))
{
    setObjectName("frmImport");
    setWindowTitle("Hullforge Import");
    resize(twips(5000), twips(6400));

    menuBar = new QMenuBar(this);
    menuBar->setObjectName("menuBar");
    QMenu *file = menuBar->addMenu("&File");
    file->setObjectName("mnuFile");
    mnuFileImport = file->addAction("&Import");
    mnuFileImport->setObjectName("mnuFileImport");
    file->addSeparator();
    mnuFileExit = file->addAction("E&xit");
    mnuFileExit->setObjectName("mnuFileExit");

    Label1 = new QLabel("Select the objects you want to import by checking them, then click on "
                        "the Import button below.",
                        this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    treeHierarchy = new QTreeWidget(this);
    treeHierarchy->setObjectName("treeHierarchy");
    treeHierarchy->setHeaderHidden(true);
    treeHierarchy->setRootIsDecorated(true);
    cmdImport = new QPushButton("Import Selected Objects", this);
    cmdImport->setObjectName("cmdImport");
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    statusLabel_ = new QLabel(StatusBar1);
    statusLabel_->setObjectName("StatusBar1Text");
    StatusBar1->addWidget(statusLabel_, 1);

    auto *layout = new QVBoxLayout(this);
    // A QDialog has no menu bar area of its own, so the layout reserves the room above the other
    // widgets.
    layout->setMenuBar(menuBar);
    layout->addWidget(Label1);
    layout->addWidget(treeHierarchy, 1);
    layout->addWidget(cmdImport);
    layout->addWidget(StatusBar1);

    connect(mnuFileImport, &QAction::triggered, this, [this] { mnuFileImport_Click(); });
    // Exit closes the window, as its caption says.
    connect(mnuFileExit, &QAction::triggered, this, [this] { reject(); });
    connect(cmdImport, &QPushButton::clicked, this, [this] { cmdImport_Click(); });
    // Comes last because it uses the tree widget made above.
    Form_Load();
}

void frmImport::Form_Load()
{
    treeHierarchy->clear();
    nodes_.clear();
    treeHierarchy->setIndentation(twips(80));
}

void frmImport::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the chosen file and its ticks, while a show by the program
    // starts empty.
    if (!event->spontaneous())
        Form_Activate();
}

void frmImport::Form_Activate()
{
    source_.clear();
    const QSignalBlocker block(treeHierarchy);
    treeHierarchy->clear();
    // clear() has just deleted the items these pointers refer to, so the two must be emptied
    // together.
    nodes_.clear();
    setStatusText("");
}

std::string frmImport::statusText() const
{
    return pathFromQt(statusLabel_->text());
}

void frmImport::setStatusText(const std::string &text)
{
    statusLabel_->setText(pathToQt(text));
}

// Gives null for a number outside the current records, also before a file has been read.
QTreeWidgetItem *frmImport::recordNode(int record) const
{
    return record >= 0 && static_cast<std::size_t>(record) < nodes_.size()
               ? nodes_[static_cast<std::size_t>(record)]
               : nullptr;
}

void frmImport::mnuFileImport_Click()
{
    Guarded(services_, "frmImport", "mnuFileImport_Click", "", [&] {
        FileChoice choice;
        choice.filter = "All Files (*.*)|*.*|Grenmarch Geometry Files (*.peo)|*.peo";
        choice.filterIndex = 2;
        const std::string shipFile = host_.CurrentFile();
        // The start folder is the current ship's folder. Without a ship file it is the custom
        // folder when that preference is on, else the program folder.
        choice.initialDir = TextFromPath(programFolder_);
        if (shipFile.empty() && services_.prefs.UseCustomStartDir)
            choice.initialDir = services_.prefs.CustomStartDir;
        else if (!shipFile.empty())
            choice.initialDir = folderOf(shipFile);
        const std::optional<std::string> chosen = services_.prompts.OpenFileName(choice);
        // A cancelled choice returns before anything changes, so the file read earlier stays
        // usable with its ticks.
        if (!chosen || chosen->empty())
            return;
        // Must come before the reading, which takes the path from the status bar.
        setStatusText(*chosen);
        host_.Yield();
        SetErrorContext("frmImport", "mnuFileImport_Click", "due to ImportPEOobjects call");
        ImportPeoObjects();
        SetErrorContext("frmImport", "mnuFileImport_Click", "due to CreateHeirachy call");
        CreateHeirachy();
    });
}

void frmImport::ImportPeoObjects()
{
    Guarded(services_, "frmImport", "ImportPeoObjects", "", [&] {
        {
            const QSignalBlocker block(treeHierarchy);
            treeHierarchy->clear();
            nodes_.clear();
        }
        // Emptied before the file is opened, so a failed read leaves no records of the previous
        // file. isExpansion is not reset and carries over for a version that does not set it.
        source_.clear();
        // Read only: the file is never written from here.
        const FileBuffer file = ReadFileBuffer(PathFromText(statusText()));
        // The qualifier is needed: inside the class the plain name finds the member function
        // instead. The same holds for CreateHeirachy below.
        hf::ImportPeoObjects(source_, file.bytes());
    });
}

void frmImport::CreateHeirachy()
{
    Guarded(services_, "frmImport", "CreateHeirachy", "", [&] {
        const QSignalBlocker block(treeHierarchy);
        treeHierarchy->clear();
        nodes_.clear();
        const ImportTree tree = hf::CreateHeirachy(source_);
        const std::size_t n = source_.records.size();
        nodes_.resize(n, nullptr);
        // All items are made before any is placed, because a record may come before its parent in
        // the file. Until it is placed, an item has no owner.
        for (std::size_t i = 0; i < n; ++i) {
            auto *node = new QTreeWidgetItem;
            node->setText(0, toQt(source_.records[i].name));
            node->setData(0, kKeyRole, QString::fromStdString(ImportNodeKey(static_cast<int>(i))));
            // Without the auto-tristate flag, ticking a parent does not tick its children, so each
            // record is chosen on its own.
            node->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            node->setCheckState(0, Qt::Unchecked);
            nodes_[i] = node;
        }
        for (const int top : tree.topLevel)
            treeHierarchy->addTopLevelItem(nodes_[static_cast<std::size_t>(top)]);
        // Parents before their children, so every node is placed before it gets children.
        std::vector<int> pending(tree.topLevel.rbegin(), tree.topLevel.rend());
        // A stack filled in reverse, so nodes come off in the order they show. With 0 and 3 at the
        // top and 1 and 2 under 0, it goes from 3, 0 to 3, 2, 1 and visits 0, 1, 2, 3.
        while (!pending.empty()) {
            const int parent = pending.back();
            pending.pop_back();
            const auto &children = tree.children[static_cast<std::size_t>(parent)];
            for (const int child : children)
                nodes_[static_cast<std::size_t>(parent)]->addChild(
                    nodes_[static_cast<std::size_t>(child)]);
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
        treeHierarchy->expandAll();
        // Thrown only after the tree is complete, so the nodes are shown and can be ticked despite
        // a bad parent key.
        if (tree.failure)
            throw Error(*tree.failure);
    });
}

void frmImport::cmdImport_Click()
{
    // The nodes in the order they were added, which is the file's order of the records.
    std::vector<int> records;
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i] && nodes_[i]->checkState(0) == Qt::Checked) {
            const auto record =
                ImportRecordOfKey(fromQt(nodes_[i]->data(0, kKeyRole).toString()), source_);
            if (record)
                records.push_back(*record);
        }
    PeoImportTarget target{ship_,           services_, textures_,
                           host_.preview(), view_,     host_.CurrentFile()};
    // The import lets the windows repaint as it logs: while it runs, neither this window's
    // commands nor the main window's may start another.
    // (A refusal is only a message, shown with the normal pointer.)
    const bool busy = !ImportRefusal(ship_, target.shipPath);
    cmdImport->setEnabled(false);
    menuBar->setEnabled(false);
    // busy was settled before the import changes the ship, so this call and the one that ends the
    // busy state stay paired.
    if (busy)
        services_.progress.SetBusy(true);
    const bool imported = ImportCheckedObjects(target, source_, statusText(), records);
    if (busy)
        services_.progress.SetBusy(false);
    menuBar->setEnabled(true);
    cmdImport->setEnabled(true);
    // A refused import leaves the window open with its ticks. After one that ran, the next show
    // clears the file and the tree.
    if (imported)
        hide();
}

} // namespace hf
