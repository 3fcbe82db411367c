/*
 * Builds a dialog that shows what can be read of a PEO file, and runs its commands. Opening a file
 * goes through GetPeoInfo, which clears the window, puts the path in the status label and fills
 * the header boxes and the object list. A click on a list row, the repair and the hand-over then
 * take the path back from that label, so no parsed data is kept between commands. The repair
 * button and the load command start disabled, and GetPeoInfo alone enables them, according to what
 * it found.
 */
#include "import/ui/frmRepair.h"

#include "base/Error.h"
#include "base/NumberRules.h"
#include "base/Paths.h"
#include "import/PeoRepair.h"
#include "platform/ui/QtText.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace hf {

namespace {

QLineEdit *valueBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

// The 64-bit parameter holds any 32-bit count or offset, signed or unsigned, without changing its
// value.
QString number(std::int64_t value)
{
    return QString::number(value);
}

} // namespace

frmRepair::frmRepair(Services &services, std::function<void(const std::string &)> loadIntoHullforge,
                     QWidget *parent)
    : QDialog(parent)
    , services_(services)
    , loadIntoHullforge_(std::move(loadIntoHullforge))
{
    setObjectName("frmRepair");
    setWindowTitle("Repair PEO tool");
    resize(twips(9600), twips(9600));

    menuBar = new QMenuBar(this);
    menuBar->setObjectName("menuBar");
    QMenu *file = menuBar->addMenu("File");
    file->setObjectName("mnuFile");
    mnuFileOpen = file->addAction("&Open");
    mnuFileOpen->setObjectName("mnuFileOpen");
    file->addSeparator();
    mnuFileLoadIntoHullforge = file->addAction("&Load into Hullforge");
    mnuFileLoadIntoHullforge->setObjectName("mnuFileLoadIntoHullforge");
    // Stays off until GetPeoInfo has read a file to its end without a failure.
    mnuFileLoadIntoHullforge->setEnabled(false);
    file->addSeparator();
    mnuFileExit = file->addAction("E&xit Repair");
    mnuFileExit->setObjectName("mnuFileExit");

    fraHeader = new QGroupBox("Header Information", this);
    fraHeader->setObjectName("fraHeader");
    auto *header = new QGridLayout(fraHeader);
    txtVersion = valueBox(fraHeader, "txtVersion");
    txtNumberOfObjects = valueBox(fraHeader, "txtNumberOfObjects");
    txtMats = valueBox(fraHeader, "txtMats");
    header->addWidget(new QLabel("Version:", fraHeader), 0, 0);
    header->addWidget(txtVersion, 0, 1);
    header->addWidget(new QLabel("Objects:", fraHeader), 1, 0);
    header->addWidget(txtNumberOfObjects, 1, 1);
    header->addWidget(new QLabel("Mats:", fraHeader), 2, 0);
    header->addWidget(txtMats, 2, 1);
    lblMatSize = new QLabel(fraHeader);
    lblMatSize->setObjectName("lblMatSize");
    lblMatOffset = new QLabel("Mat Offset:", fraHeader);
    lblMatOffset->setObjectName("lblMatOffset");
    Label4 = new QLabel(fraHeader);
    Label4->setObjectName("Label4");
    header->addWidget(lblMatOffset, 3, 0);
    header->addWidget(lblMatSize, 3, 1);
    header->addWidget(Label4, 4, 0, 1, 2);
    cmdRepairMats = new QPushButton("Repair Materials", fraHeader);
    cmdRepairMats->setObjectName("cmdRepairMats");
    cmdRepairMats->setEnabled(false);
    header->addWidget(cmdRepairMats, 5, 0, 1, 2);
    // Row 6 holds no widget and takes the spare height, which keeps the rows above it together at
    // the top.
    header->setRowStretch(6, 1);

    lstObjects = new QListWidget(this);
    lstObjects->setObjectName("lstObjects");

    fraObject = new QGroupBox("Object Information @ ", this);
    fraObject->setObjectName("fraObject");
    auto *object = new QGridLayout(fraObject);
    txtObjNameOffset = valueBox(fraObject, "txtObjNameOffset");
    object->addWidget(new QLabel("String Offset:", fraObject), 0, 0);
    object->addWidget(txtObjNameOffset, 0, 1);
    // The order of the captions must match the values array in lstObjects_Click, because box i
    // gets caption i here and value i there.
    const char *captions[] = {"Vertex Offset:",      "Polygon Offset:", "Vert Normal offset:",
                              "Face Normal offset:", "Face Normals:",   "Vertex Normals:"};
    for (int i = 0; i < 6; ++i) {
        txtObjInfo[static_cast<std::size_t>(i)] =
            valueBox(fraObject, QString("txtObjInfo_%1").arg(i));
        // Fills three rows downwards, then moves to the next pair of columns. For i = 4 the row is
        // 1 + 1 = 2 and the caption's column is 1 * 2 = 2, with its box in column 3.
        object->addWidget(new QLabel(captions[i], fraObject), 1 + i % 3, (i / 3) * 2);
        object->addWidget(txtObjInfo[static_cast<std::size_t>(i)], 1 + i % 3, (i / 3) * 2 + 1);
    }
    object->addWidget(new QLabel("", fraObject), 0, 2);
    Label5 = new QLabel(fraObject);
    Label5->setObjectName("Label5");
    object->addWidget(Label5, 0, 3);
    ListView1 = new QTreeWidget(fraObject);
    ListView1->setObjectName("ListView1");
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({"#", "X", "Y", "Z", "X", "Y", "Z"});
    // With equal row heights the view need not measure each row, which counts when an object has
    // many normals.
    ListView1->setUniformRowHeights(true);
    object->addWidget(ListView1, 4, 0, 1, 4);
    object->setRowStretch(4, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    // The path is kept in a label of its own and not in a temporary status message, so that
    // statusText can read it back at any later time.
    statusLabel_ = new QLabel(StatusBar1);
    statusLabel_->setObjectName("StatusBar1Text");
    StatusBar1->addWidget(statusLabel_, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(fraHeader, 1);
    top->addWidget(lstObjects, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(top, 1);
    layout->addWidget(fraObject, 2);
    layout->addWidget(StatusBar1);

    connect(mnuFileOpen, &QAction::triggered, this, [this] { mnuFileOpen_Click(); });
    connect(mnuFileLoadIntoHullforge, &QAction::triggered, this,
            [this] { mnuFileLoadIntoHullforge_Click(); });
    connect(mnuFileExit, &QAction::triggered, this, [this] { mnuFileExit_Click(); });
    connect(cmdRepairMats, &QPushButton::clicked, this, [this] { cmdRepairMats_Click(); });
    // itemClicked comes from the user's clicks only, so filling or clearing the list in code reads
    // no file.
    connect(lstObjects, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { lstObjects_Click(lstObjects->row(item)); });
}

// Turns the label's text back into a path with pathFromQt, the counterpart of the pathToQt call in
// GetPeoInfo. The result is empty before a file is opened and after reset.
std::string frmRepair::statusText() const
{
    return pathFromQt(statusLabel_->text());
}

// Brings the boxes, lists and commands back to their state after construction. Clearing the status
// label also forgets the open file, so a caller that still needs the path must hold its own copy
// before calling this.
void frmRepair::reset()
{
    for (QLineEdit *box : {txtVersion, txtNumberOfObjects, txtMats, txtObjNameOffset})
        box->clear();
    for (QLineEdit *box : txtObjInfo)
        box->clear();
    lblMatSize->clear();
    lblMatOffset->setText("Mat Offset:");
    Label4->clear();
    Label5->clear();
    lstObjects->clear();
    ListView1->clear();
    cmdRepairMats->setEnabled(false);
    mnuFileLoadIntoHullforge->setEnabled(false);
    statusLabel_->clear();
}

void frmRepair::mnuFileOpen_Click()
{
    FileChoice choice;
    choice.filter = "All Files (*.*)|*.*|Grenmarch PEO file (*.peo)|*.peo";
    choice.filterIndex = 2;
    const std::optional<std::string> chosen = services_.prompts.OpenFileName(choice);
    // A cancelled choice returns before GetPeoInfo, so the file shown so far stays on display.
    if (!chosen || chosen->empty())
        return;
    GetPeoInfo(*chosen);
}

// Shows as much of the file as could be read, and raises a failure found on the way only after
// that. Each value goes straight from the read result into its control.
void frmRepair::GetPeoInfo(const std::string &path)
{
    Guarded(services_, "frmRepair", "GetPeoInfo", path, [&] {
        // Nothing of a file shown before may be taken for this one's.
        reset();
        // Set before the file is read, so the window names the file even when reading it fails.
        // Both commands are still off from reset at that point.
        statusLabel_->setText(pathToQt(path));
        // Read only: the file is opened for writing by the repair alone.
        const FileBuffer file = ReadFileBuffer(PathFromText(path));
        const PeoRepairInfo info = ReadPeoRepairInfo(file.bytes());
        txtVersion->setText(number(info.version));
        txtNumberOfObjects->setText(number(info.objectCount));
        txtMats->setText(number(info.headerMaterials));
        Label4->setText(number(info.firstRecordPosition));
        // Without an implied count there is nothing to compare the header with, and the repair
        // button stays off as reset left it. With one, the button is enabled only when the counts
        // differ.
        if (info.impliedMaterials) {
            const QString implied = toQt(ImpliedMaterialsText(*info.impliedMaterials));
            lblMatSize->setText(implied);
            lblMatOffset->setText("Calc Mats: " + implied);
            cmdRepairMats->setEnabled(info.countsDiffer);
        }
        // Keep one list row per line, in the given order: lstObjects_Click passes the row number
        // on as the object's index.
        QStringList lines;
        for (const std::string &line : info.objectLines)
            lines.push_back(toQt(line));
        lstObjects->addItems(lines);
        // Thrown after the controls are filled, so a damaged file still shows its readable part.
        // The throw also skips the line that enables loading, while the repair button keeps the
        // state it was given above.
        if (info.failure)
            throw Error(*info.failure);
        mnuFileLoadIntoHullforge->setEnabled(true);
    });
}

// Reads the file again and shows the record and normals of the clicked object. If the read throws,
// the controls still show the object chosen before, since nothing is changed until it has
// succeeded.
void frmRepair::lstObjects_Click(int row)
{
    Guarded(services_, "frmRepair", "lstObjects_Click", "", [&] {
        // QListWidget::row gives -1 for an item that is not in the list.
        if (row < 0)
            return;
        const FileBuffer file = ReadFileBuffer(PathFromText(statusText()));
        const PeoRepairObject shown = ReadPeoRepairObject(file.bytes(), row);
        const PeoFileObject &r = shown.record;
        txtObjNameOffset->setText(number(r.nameOffset));
        // Same order as the captions in the constructor. A seventh box would need an entry here
        // too, as the loop below runs over the size of txtObjInfo.
        const std::int32_t values[] = {r.vertexOffset, r.polygonOffset, r.vertexNormalOffset,
                                       r.normalOffset, r.nFaceNormals,  r.nVertexNormals};
        for (std::size_t i = 0; i < txtObjInfo.size(); ++i)
            txtObjInfo[i]->setText(number(values[i]));
        ListView1->clear();
        // The rows are gathered first and added in one call, so the view is updated once and not
        // for each normal. The view owns the items from then on.
        QList<QTreeWidgetItem *> rows;
        rows.reserve(static_cast<qsizetype>(shown.normals.size()));
        for (std::size_t i = 0; i < shown.normals.size(); ++i) {
            const PeoRepairNormalRow &n = shown.normals[i];
            auto *item = new QTreeWidgetItem;
            item->setText(0, QString::number(i));
            const float columns[] = {n.first.x,  n.first.y,  n.first.z,
                                     n.second.x, n.second.y, n.second.z};
            // Column 0 holds the row number, so value c goes to column c + 1: n.second.x is value
            // 3 and lands in column 4.
            for (int c = 0; c < 6; ++c)
                item->setText(c + 1, toQt(FloatText(columns[c])));
            rows.push_back(item);
        }
        ListView1->addTopLevelItems(rows);
        Label5->setText(toQt(r.name));
        // As in GetPeoInfo, the failure comes last, so the normals read before it remain visible.
        if (shown.failure)
            throw Error(*shown.failure);
    });
}

void frmRepair::cmdRepairMats_Click()
{
    Guarded(services_, "frmRepair", "cmdRepairMats_Click", "", [&] {
        // This has to be a copy: GetPeoInfo calls reset, which empties the label the path came
        // from.
        const std::string path = statusText();
        if (path.empty())
            throw Error("No file is shown: choose one with File > Open first.");
        RepairMaterialCounts(PathFromText(path));
        // Reading the file again shows the counts as they now stand on disk and decides anew
        // whether the repair button is enabled. If the repair throws, this is skipped and the
        // window stays as it was.
        GetPeoInfo(path);
    });
}

void frmRepair::mnuFileLoadIntoHullforge_Click()
{
    Guarded(services_, "frmRepair", "mnuFileLoadIntoHullforge_Click", "", [&] {
        const std::string path = statusText();
        if (path.empty())
            return;
        // Out of the way first, so that the load shows in the main window.
        hide();
        // Calling an empty std::function would throw std::bad_function_call, so a dialog built
        // without a loader just hides.
        if (loadIntoHullforge_)
            loadIntoHullforge_(path);
    });
}

void frmRepair::mnuFileExit_Click()
{
    // Unloaded: the next showing starts as a fresh window would.
    reset();
    // Ends the modal showing with the Rejected result. The dialog object itself lives on and can
    // be shown again.
    reject();
}

} // namespace hf
