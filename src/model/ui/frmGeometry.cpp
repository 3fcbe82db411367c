#include "model/ui/frmGeometry.h"

#include "base/Error.h"
#include "base/NumberRules.h"
#include "model/MaterialEditing.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TabPlacement.h"
#include "platform/ui/Twips.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace hf {

namespace {

constexpr int kLineHeight = 285;

// A report-style list view with the given columns (caption and width in twips).
void setUpListView(QTreeWidget *view, const std::vector<std::pair<const char *, int>> &columns)
{
    view->clear();
    view->setRootIsDecorated(false);
    // Automatic label editing: a click on a selected row edits its first column.
    view->setEditTriggers(QAbstractItemView::SelectedClicked);
    QStringList captions;
    for (const auto &column : columns)
        captions << column.first;
    view->setColumnCount(static_cast<int>(columns.size()));
    view->setHeaderLabels(captions);
    for (std::size_t c = 0; c < columns.size(); ++c)
        view->header()->resizeSection(static_cast<int>(c), twips(columns[c].second));
}

void addRow(QTreeWidget *view, const QStringList &texts)
{
    auto *item = new QTreeWidgetItem(view, texts);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
}

// Widens each column that is narrower than its caption or a cell, so no number is cut short;
// gives how much wider the view must be to show every column.
int widenColumnsToContents(QTreeWidget *view)
{
    QHeaderView *header = view->header();
    int total = 0;
    for (int c = 0; c < view->columnCount(); ++c) {
        const int designed = header->sectionSize(c);
        view->resizeColumnToContents(c);
        if (header->sectionSize(c) < designed)
            header->resizeSection(c, designed);
        total += header->sectionSize(c);
    }
    return std::max(total - view->viewport()->width(), 0);
}

} // namespace

frmGeometry::frmGeometry(Ship &ship, Services &services, QWidget *parent)
    : QDialog(parent)
    , ship_(ship)
    , services_(services)
{
    setObjectName("frmGeometry");
    setWindowTitle("Geometry inspection");
    setModal(true);
    setFixedSize(twips(4500), twips(4000));
    lblObjNo = named(new QLabel(this), "lblObjNo");
    lblObjNo->setGeometry(twipsRect(120, 120, 1500, kLineHeight));
    lblFaceNo = named(new QLabel(this), "lblFaceNo");
    lblFaceNo->setGeometry(twipsRect(1740, 120, 1500, kLineHeight));
    ListView1 = named(new QTreeWidget(this), "ListView1");
    ListView1->setGeometry(twipsRect(120, 480, 4260, 1300));
    Label1 = named(new QLabel("Translated Vertex Normal values:", this), "Label1");
    Label1->setGeometry(twipsRect(120, 1860, 4260, kLineHeight));
    ListView2 = named(new QTreeWidget(this), "ListView2");
    ListView2->setGeometry(twipsRect(120, 2180, 4260, 1200));
    cmdClose = named(new QPushButton("Close", this), "cmdClose");
    cmdClose->setGeometry(twipsRect(3180, 3480, 1200, 400));
    cmdClose->setAutoDefault(false);
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    Form_Load();
}

frmGeometry::~frmGeometry() = default;

void frmGeometry::Form_Load()
{
    Guarded(services_, "frmGeometry", "Form_Load", "", [&] {
        setUpListView(ListView1,
                      {{"Vertex", 700}, {"X", 900}, {"Y", 900}, {"Z", 900}, {"Normal", 650}});
        setUpListView(ListView2, {{"Normal", 700}, {"X", 900}, {"Y", 900}, {"Z", 900}});
    });
}

void frmGeometry::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Filled when it opens, not on every activation: a face outside the lists shows the
    // error window, and closing that would activate this window and fail again without end.
    if (!event->spontaneous())
        Form_Activate();
}

void frmGeometry::Form_Activate()
{
    Guarded(services_, "frmGeometry", "Form_Activate", "", [&] {
        ListView1->clear();
        ListView2->clear();
        const std::int16_t face = ToInt16(Val(fromQt(lblFaceNo->text())));
        const std::int16_t obj = ToInt16(Val(fromQt(lblObjNo->text())));
        const FaceGeometry geometry = DescribeFace(ship_.model, obj, face);
        for (const FaceGeometry::VertexRow &row : geometry.vertices)
            addRow(ListView1,
                   {toQt(row.corner), toQt(row.x), toQt(row.y), toQt(row.z), toQt(row.normal)});
        for (const FaceGeometry::NormalRow &row : geometry.normals)
            addRow(ListView2, {toQt(row.entry), toQt(row.x), toQt(row.y), toQt(row.z)});
        // The window grows by what the wider of the two lists lacks.
        const int extra =
            std::max(widenColumnsToContents(ListView1), widenColumnsToContents(ListView2));
        if (extra > 0) {
            setFixedWidth(width() + extra);
            for (QTreeWidget *view : {ListView1, ListView2})
                view->resize(view->width() + extra, view->height());
            Label1->resize(Label1->width() + extra, Label1->height());
            cmdClose->move(cmdClose->x() + extra, cmdClose->y());
        }
        // The rows before a bad index stay shown.
        if (geometry.failure)
            throw Error(*geometry.failure);
    });
}

void frmGeometry::cmdClose_Click()
{
    close();
}

} // namespace hf
