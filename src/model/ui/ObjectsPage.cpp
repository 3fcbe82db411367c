// The main window's object tree and object panel.

#include "model/ui/ObjectsPage.h"

#include "base/Paths.h"
#include "base/Preferences.h"
#include "model/ui/HierarchyTreeWidget.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TabPlacement.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>

#include <cstdint>
#include <unordered_set>

namespace hf {

namespace {

// The main window's designed height, and the designed places on its pages, in twips.
constexpr int kDesignHeight = 9000;
// The tops here count from the top of the tab set, tab row included, which is the measure place()
// expects.
constexpr int kInnerTabSetTop = 380;
constexpr int kInnerTabSetWidth = 4380;
constexpr int kPageLeft = 60;
constexpr int kPageTop = 380;
constexpr int kLineHeight = 285;
// The role under which a tree node gives its object's key; nodeObject() reads it back.
constexpr int kKeyRole = Qt::UserRole;

// Gives names such as "lblObjectName_0" for base "lblObjectName" and index 0.
QString indexedName(const char *base, int index)
{
    return QString("%1_%2").arg(base).arg(index);
}

// Places a control on a page of a tab set by its top measured from the top of the tab set.
void place(QWidget *widget, const QTabWidget *tabs, int left, int top, int width, int height)
{
    // A page's own coordinates begin below the tab row, so the row's height comes off the top:
    // with a row of 330 twips, a top of 380 becomes 50 on the page.
    const int tabRow = tabRowTwips(tabs);
    widget->setGeometry(twips(left), twips(top - tabRow), twips(width), twips(height));
}

// Keeps fractions of a second, and falls back to 0 at midnight.
double secondsSinceMidnight()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

// The object buttons that need a selection; those on pages other subsystems build may not
// exist yet and are then left out.
void setSelectionButtonsEnabled(QWidget &window, std::initializer_list<const char *> names,
                                bool enabled)
{
    for (const char *name : names)
        if (QWidget *button = window.findChild<QWidget *>(name))
            button->setEnabled(enabled);
}

void selectAll(QLineEdit *box)
{
    box->setSelection(0, static_cast<int>(box->text().size()));
}

// A node of the object tree. Its key and tick live in the node itself rather than in lists of
// role values, and its text is its object's in the object tree: a ship of many thousand
// objects keeps one node per object.
class ObjectNode : public QTreeWidgetItem {
public:
    // The labels are held by pointer and not owned; the node asks them for its text each time one
    // is wanted. The object is set directly, without a change signal.
    ObjectNode(int object, ObjectNodeLabels &labels)
        : QTreeWidgetItem(UserType)
        , labels_(&labels)
    {
        setObject(object);
    }
    // Text, key and tick of column 0 are answered from the node's own fields and the labels; the
    // other roles and columns go to the base class. A node that stands for no object gives an
    // empty variant as its key.
    QVariant data(int column, int role) const override
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            return label();
        if (column == 0 && role == kKeyRole)
            return object_ >= 0 ? QVariant(QString::fromStdString(ObjectTree::KeyOf(object_)))
                                : QVariant();
        if (column == 0 && role == Qt::CheckStateRole)
            return QVariant::fromValue(static_cast<Qt::CheckState>(check_));
        return QTreeWidgetItem::data(column, role);
    }
    // Takes the same three roles that data() answers, so the base class holds no second copy of
    // them. A text or tick equal to the present one returns without a signal; a real change ends
    // in emitDataChanged(), which reaches treeItemChanged() through the widget unless its signals
    // are blocked.
    void setData(int column, int role, const QVariant &value) override
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            QString text = value.toString();
            if (text == label())
                return;
            // The new text is stored before the signal, because the handler reads it back from the
            // node. Settle() drops it again when it equals the tree's text: if the tree says "Gun"
            // and the label "Turret", setting "Gun" leaves no entry behind.
            labels_->edited.insert_or_assign(object_, std::move(text));
            labels_->Settle(object_);
            emitDataChanged();
            return;
        }
        if (column == 0 && role == kKeyRole) {
            // A key that names no object turns the node into one for object -1.
            const auto object = ObjectTree::ObjectOfKey(value.toString().toStdString());
            setObject(object ? *object : -1);
            emitDataChanged();
            return;
        }
        if (column == 0 && role == Qt::CheckStateRole) {
            // Cuts the value to the two bits the field has; the three check states are 0, 1 and 2.
            const auto check = static_cast<std::uint32_t>(value.toInt()) & kCheckMask;
            if (check == check_)
                return;
            check_ = check;
            emitDataChanged();
            return;
        }
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    // The object and the tick share the word the item's own fields leave free at their end:
    // the node then takes the next smaller block of the heap. An object index lies far inside
    // the field (the table holds a few ten thousand objects); one outside it names no object.
    static constexpr int kObjectBits = 30;
    static constexpr std::uint32_t kCheckMask = 3; // Unchecked, PartiallyChecked, Checked
    void setObject(int object)
    {
        // The field is signed, so 30 bits reach up to 2^29 - 1 = 536870911 and can also hold the
        // -1 for no object.
        constexpr int kLast = (1 << (kObjectBits - 1)) - 1;
        object_ = object >= 0 && object <= kLast ? object : -1;
    }
    QString label() const
    {
        // While no label differs from the tree the map is empty, and the test saves a lookup for
        // every node painted.
        if (!labels_->edited.empty())
            if (const auto edited = labels_->edited.find(object_); edited != labels_->edited.end())
                return edited->second;
        return labels_->TreeText(object_);
    }

    // 30 and 2 bits fill one 32-bit word. Both fields are declared with 32-bit types; a type of
    // another width for one of them could split them over two words.
    std::int32_t object_ : kObjectBits;
    std::uint32_t check_ : 2 = Qt::Unchecked;
    ObjectNodeLabels *labels_;
};

// A list of object names holds one text per row instead of an item object with a table of
// roles per row: it lists every object of the ship, many thousands of them.
void holdNamesAsText(QComboBox *list)
{
    // Leaves a missing list alone, and one already converted, so a second call does no harm to its
    // contents.
    if (!list || qobject_cast<QStringListModel *>(list->model()))
        return;
    QStringList names;
    names.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        names.push_back(list->itemText(i));
    const int current = list->currentIndex();
    // Swapping the model changes the current entry, which listeners would take for a choice. The
    // entry shown before is set again below under the same blocker; -1 stays -1.
    const QSignalBlocker block(list);
    // The names were copied out first, as the old model no longer serves the list after this. The
    // combo is the new model's parent and so deletes it.
    list->setModel(new QStringListModel(names, list));
    list->setCurrentIndex(current);
}

} // namespace

// cmbObjectList and, once the advanced window exists, its cmbMatrixObjectList.
class ObjectsPage::NameLists : public ObjectNameLists {
public:
    explicit NameLists(ObjectsPage &page)
        : page_(page)
    {}
    // Qt makes the first entry added to an empty combo the current one; the blocker keeps that
    // from looking like a user's choice.
    void AddName(const std::string &name) override
    {
        for (QComboBox *list : lists()) {
            const QSignalBlocker block(list);
            list->addItem(toQt(name));
        }
    }
    void ReplaceFirstName(const std::string &oldName, const std::string &newName) override
    {
        for (QComboBox *list : lists()) {
            const QSignalBlocker block(list);
            // Whole name and exact case, so "Gun" does not hit "gun" or "Gun2". Names may repeat,
            // and the first match is the one changed; a list without the name is left as it is.
            const int at = list->findText(toQt(oldName), Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (at >= 0)
                list->setItemText(at, toQt(newName));
        }
    }
    void RemoveFirstName(const std::string &name) override
    {
        for (QComboBox *list : lists()) {
            const QSignalBlocker block(list);
            const int at = list->findText(toQt(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (at >= 0)
                list->removeItem(at);
        }
    }
    // One pass over each list, and the list filled anew once: the entry shown stays shown
    // when it stays; when it leaves, the first entry after it that stays is shown (the last
    // one that stays when none after it does), as when the entries leave one by one.
    void RemoveFirstNames(const std::vector<std::string> &names) override
    {
        if (names.empty())
            return;
        // Counts how often each name is to go, since a name may be given more than once: two "Gun"
        // in the input take out the first two "Gun" rows and leave a third.
        QHash<QString, int> leaving;
        for (const std::string &name : names)
            ++leaving[toQt(name)];
        for (QComboBox *list : lists()) {
            // A fresh copy for each list, because the counts are used up while its rows are
            // walked.
            QHash<QString, int> left = leaving;
            QStringList kept;
            kept.reserve(list->count());
            const int current = list->currentIndex();
            int shown = -1;
            // For rows A, B, A, C with one A leaving, row 0 is skipped and B, A, C are kept. If
            // row 0 was shown, B at new place 0 takes over; if row 3 was shown, C is still shown,
            // now at place 2.
            for (int i = 0; i < list->count(); ++i) {
                const QString text = list->itemText(i);
                const auto found = left.find(text);
                if (found != left.end() && *found > 0) {
                    --*found;
                    continue;
                }
                // Taken before the row is appended, so the size of kept is the place this row is
                // about to get.
                if (current >= 0 && shown < 0 && i >= current)
                    shown = static_cast<int>(kept.size());
                kept.push_back(text);
            }
            // Nothing matched, so the list is not filled anew and its current entry is left alone.
            if (kept.size() == list->count())
                continue;
            // All rows from the shown one on have left, so the last kept row is shown. If none was
            // kept this gives 0 - 1 = -1, which is no entry.
            if (current >= 0 && shown < 0)
                shown = static_cast<int>(kept.size()) - 1;
            const QSignalBlocker block(list);
            list->clear();
            list->addItems(kept);
            // Has to be set explicitly: filling an emptied combo selects its first entry, even
            // where none was selected before.
            list->setCurrentIndex(current < 0 ? -1 : shown);
        }
    }
    void Clear()
    {
        for (QComboBox *list : lists()) {
            const QSignalBlocker block(list);
            list->clear();
        }
    }
    void AddAll(const QStringList &names)
    {
        for (QComboBox *list : lists()) {
            const QSignalBlocker block(list);
            auto *rows = qobject_cast<QStringListModel *>(list->model());
            // Handing over the whole list replaces what the model holds, so it is done for an
            // empty list; one with rows gets the names appended.
            if (!rows || list->count() > 0) {
                list->addItems(names);
                continue;
            }
            // An empty list takes the names as they are (sharing their texts), and shows the
            // first as it does when they are added to it.
            rows->setStringList(names);
            // A combo with a placeholder text shows that instead of its first entry, so it is left
            // without a choice.
            if (!names.isEmpty() && list->placeholderText().isEmpty())
                list->setCurrentIndex(0);
        }
    }

private:
    // Collected anew for each call, so a list handed to the page later takes part from then on.
    // Missing ones are left out here, which spares the callers a null test.
    std::vector<QComboBox *> lists() const
    {
        std::vector<QComboBox *> found;
        if (page_.cmbObjectList)
            found.push_back(page_.cmbObjectList);
        if (page_.cmbMatrixObjectList)
            found.push_back(page_.cmbMatrixObjectList);
        return found;
    }
    ObjectsPage &page_;
};

// Takes the node of each deleted object out of the tree widget.
class ObjectsPage::TreeDeletion : public ObjectDeletionView {
public:
    explicit TreeDeletion(ObjectsPage &page)
        : page_(page)
    {}
    // Pointers to the node held elsewhere are cleared before it is deleted. An object without a
    // node is passed over.
    void ObjectDeleted(int objectIndex, const std::string &) override
    {
        QTreeWidgetItem *node = page_.treeNode(objectIndex);
        if (!node)
            return;
        if (page_.dropHighlight_ == node)
            page_.dropHighlight_ = nullptr;
        // The run's top node is gone, so RunEnds() finds nothing to put back.
        if (node == outside_)
            outside_ = nullptr;
        const QSignalBlocker block(page_.treeHierarchy);
        // Deleting an item takes it out of its parent or widget and deletes the children it still
        // has. Their entries in treeItems_ must therefore be cleared, or their nodes moved, before
        // this point.
        delete node; // its children went before it, or moved up (below)
        // The slot is emptied but not removed, since places in the table are object indices.
        page_.treeItems_[static_cast<std::size_t>(objectIndex)] = nullptr;
    }
    // The sub-tree leaves the widget at once and its nodes go one by one outside it: each
    // node taken from a shown tree costs the view a walk over every open node above it,
    // which for a deep chain made a deletion cubic in its depth.
    void RunStarts(int top) override
    {
        // Does nothing when the object has no node, when a sub-tree is already out, or when the
        // node is not in a widget. The deletions then work on the nodes where they are.
        QTreeWidgetItem *node = page_.treeNode(top);
        if (!node || outside_ || !node->treeWidget())
            return;
        const QSignalBlocker block(page_.treeHierarchy);
        outsideParent_ = node->parent();
        if (outsideParent_) {
            // The row is noted before the node is taken, so that RunEnds() can put it back in the
            // same place. Taking a child does not delete it; outside_ now holds it.
            outsideRow_ = outsideParent_->indexOfChild(node);
            outsideParent_->takeChild(outsideRow_);
        } else {
            outsideRow_ = page_.treeHierarchy->indexOfTopLevelItem(node);
            page_.treeHierarchy->takeTopLevelItem(outsideRow_);
        }
        outside_ = node;
    }
    // What a failed run left of the sub-tree goes back where it was.
    void RunEnds() override
    {
        // Empty after a complete run, in which the top node itself was deleted.
        if (!outside_)
            return;
        const QSignalBlocker block(page_.treeHierarchy);
        if (outsideParent_)
            outsideParent_->insertChild(outsideRow_, outside_);
        else
            page_.treeHierarchy->insertTopLevelItem(outsideRow_, outside_);
        outside_ = nullptr;
    }
    // The child's node moves before its old mother's node is deleted, which would take it along.
    void ChildMovedUp(int objectIndex, int newMother) override
    {
        QTreeWidgetItem *node = page_.treeNode(objectIndex);
        QTreeWidgetItem *mother = page_.treeNode(newMother);
        if (!node || !mother)
            return;
        // A node outside the widget still knows its parent, so removeChild() also serves inside a
        // sub-tree that RunStarts() took out. Added to a mother in the shown tree, the child is
        // back in the widget. It becomes her last child.
        const QSignalBlocker block(page_.treeHierarchy);
        if (QTreeWidgetItem *oldParent = node->parent())
            oldParent->removeChild(node);
        else
            page_.treeHierarchy->takeTopLevelItem(page_.treeHierarchy->indexOfTopLevelItem(node));
        mother->addChild(node);
    }

private:
    ObjectsPage &page_;
    QTreeWidgetItem *outside_ = nullptr; // the run's sub-tree while it is out of the widget
    QTreeWidgetItem *outsideParent_ = nullptr;
    int outsideRow_ = 0;
};

// An index the tree does not hold gives an empty text, so a node left over for a moment can still
// be asked for its label.
QString ObjectNodeLabels::TreeText(int object) const
{
    return object >= 0 && tree.Contains(object) ? toQt(tree.Text(object)) : QString();
}

// Keeps the map to labels that differ from the tree, so label() can mostly go straight to the
// tree's text.
void ObjectNodeLabels::Settle(int object)
{
    const auto found = edited.find(object);
    if (found != edited.end() && found->second == TreeText(object))
        edited.erase(found);
}

ObjectsPage::ObjectsPage(Ship &ship, Services &services, PageHost &host, QWidget *parent)
    : QWidget(parent)
    , ship_(ship)
    , services_(services)
    , host_(host)
    , nodeLabels_{ship.objectTree, {}}
{}

// The listener set in Form_Load() captures this page, so it must not stay in the ship's tree once
// the page is gone.
ObjectsPage::~ObjectsPage()
{
    ship_.objectTree.SetExpansionListener({});
}

ObjectPorts ObjectsPage::objectPorts()
{
    return ObjectPorts{host_.preview(), host_.markers(), host_.animation()};
}

void ObjectsPage::build(const QTabWidget &tabs)
{
    const int h = kDesignHeight;
    SSTab2 = named(new QTabWidget(this), "SSTab2");
    place(SSTab2, &tabs, kPageLeft, kInnerTabSetTop, kInnerTabSetWidth, h - 1400);
    auto *hierarchy = named(new QWidget, "SSTab2Page0");
    auto *matrix = named(new QWidget, "SSTab2Page1");
    SSTab2->addTab(hierarchy, "Heirachy");
    SSTab2->addTab(matrix, "Matrix");

    // Two pointers to one widget: the typed one gives access to the mouse and drag callbacks, the
    // other serves as an ordinary tree widget.
    hierarchyTree_ = named(new HierarchyTreeWidget(hierarchy), "treeHierarchy");
    treeHierarchy = hierarchyTree_;
    treeHierarchy->setHeaderHidden(true);
    place(treeHierarchy, SSTab2, kPageLeft, kPageTop, 3300, h - 4000);
    lblKey = named(new QLabel(hierarchy), "lblKey");
    place(lblKey, SSTab2, 3420, kPageTop, 900, kLineHeight);
    auto *objectsCaption = named(new QLabel("Objects:", hierarchy), "lblNoOfObjsCaption");
    place(objectsCaption, SSTab2, 3420, kPageTop + 300, 900, kLineHeight);
    lblNoOfObjs = named(new QLabel(hierarchy), "lblNoOfObjs");
    place(lblNoOfObjs, SSTab2, 3420, kPageTop + 540, 900, kLineHeight);
    Label11 = named(new QLabel("Drag-drop a node to change the hierarchy, or use the buttons and "
                               "tabs to edit.",
                               hierarchy),
                    "Label11");
    Label11->setWordWrap(true);
    // At the design height of 9000 the tree ends at 380 + 5000 = 5380, this text runs from 5725 to
    // 6205, and the frame below starts at 6225.
    place(Label11, SSTab2, kPageLeft, h - 1500 - 1275 - 500, 4200, 480);
    Frame4 = named(new QGroupBox("Object Options", hierarchy), "Frame4");
    place(Frame4, SSTab2, kPageLeft, h - 1500 - 1275, 4290, 1275);
    cmdCloneObject = named(new QPushButton("Clone", Frame4), "cmdCloneObject");
    cmdCloneObject->setGeometry(twips(120), twips(260), twips(1200), twips(340));
    cmdDeleteObject = named(new QPushButton("Delete", Frame4), "cmdDeleteObject");
    cmdDeleteObject->setGeometry(twips(1440), twips(260), twips(1200), twips(340));
    buildObjectTools();

    lblObjectName[0] = named(new QLabel(matrix), indexedName("lblObjectName", 0));
    place(lblObjectName[0], SSTab2, kPageLeft, kPageTop, 4200, kLineHeight);
    buildObjectPanel(hierarchy, matrix);
    // Comes after buildObjectPanel(), whose Apply, Advanced and recoil controls it connects.
    wireObjectTree();
}

void ObjectsPage::Form_Load()
{
    // The widget shows the nodes as the tree has them expanded, whoever expands them (a save's
    // HierarchyRecalc expands them all).
    ship_.objectTree.SetExpansionListener([this](int object, bool expanded) {
        // Follows a change the model has already made, so the widget's signals are held back. An
        // object without a node needs nothing: syncTreeExpansion() sets the state once nodes are
        // rebuilt.
        if (QTreeWidgetItem *node = treeNode(object)) {
            const QSignalBlocker block(treeHierarchy);
            node->setExpanded(expanded);
        }
    });
    SSTab2->setCurrentIndex(0);
    // Tab 2 is the Keyframes page that hostKeyframesPage() appends after the two built here. Qt
    // ignores an index that does not exist, so that page has to be in place before for it to start
    // disabled.
    SSTab2->setTabEnabled(2, false);
    lblKey->setText("");
}

void ObjectsPage::Form_Resize(int SSTab2Height, int Frame4Top, int Label11Top,
                              int treeHierarchyHeight)
{
    setHeight(SSTab2, SSTab2Height);
    setTopOnPage(Frame4, SSTab2, Frame4Top);
    setTopOnPage(Label11, SSTab2, Label11Top);
    setHeight(treeHierarchy, treeHierarchyHeight);
}

void ObjectsPage::SetKeyCaption(const std::string &text)
{
    lblKey->setText(toQt(text));
}

void ObjectsPage::SetObjectNameCaptions(const std::string &text)
{
    // The second label comes with hostKeyframesPage(), so it may still be missing.
    for (QLabel *label : lblObjectName)
        if (label)
            label->setText(toQt(text));
}

void ObjectsPage::hostKeyframesPage(QWidget *page, QLabel *objectName, QComboBox *objectList)
{
    page->setObjectName("SSTab2Page2");
    // The tab becomes number 2, the index Form_Load() disables, as long as it is added straight
    // after the two pages of build().
    SSTab2->addTab(page, "Keyframes");
    lblObjectName[1] = objectName;
    cmbObjectList = objectList;
    holdNamesAsText(cmbObjectList);
}

void ObjectsPage::setMatrixObjectList(QComboBox *list)
{
    // From here on NameLists keeps this list in step too. Rows it already has are kept; it is not
    // filled from cmbObjectList.
    cmbMatrixObjectList = list;
    holdNamesAsText(cmbMatrixObjectList);
}

void ObjectsPage::buildObjectPanel(QWidget *, QWidget *matrixPage)
{
    // Needed by loading, cloning, deleting and renaming, which all dereference it, so build() has
    // to come before them.
    nameLists_ = std::make_shared<NameLists>(*this);
    timeOfDay = secondsSinceMidnight;

    // "Matrix": the 4 x 4 grid, then position, rotation, shear and scale.
    int top = kPageTop + 360;
    // Fills row by row. For k = 6 the box is "localmatrix_7" in column 2 and row 1, at left 60 +
    // 2100 = 2160 and top 740 + 300 = 1040.
    for (int k = 0; k < 16; ++k) {
        auto *box = named(new QLineEdit(matrixPage), QString("localmatrix_%1").arg(k + 1));
        box->setReadOnly(true);
        QPalette palette = box->palette();
        // The button colour as background marks the grid as display only; values are entered in
        // the boxes below it.
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        box->setPalette(palette);
        place(box, SSTab2, kPageLeft + (k % 4) * 1050, top + (k / 4) * 300, 1000, kLineHeight);
        localmatrix[static_cast<std::size_t>(k)] = box;
    }
    // top runs down the page: 740 + 1200 + 120 = 2060 for the first row. The two helpers below
    // capture it by reference, so a caption and its boxes share a line until top is raised.
    top += 4 * 300 + 120;
    auto row = [&](const char *caption, const char *captionName) {
        auto *label = named(new QLabel(caption, matrixPage), captionName);
        place(label, SSTab2, kPageLeft, top, 900, kLineHeight);
    };
    auto box = [&](const QString &name, int column) {
        auto *edit = named(new QLineEdit(matrixPage), name);
        place(edit, SSTab2, kPageLeft + 960 + column * 1100, top, 1050, kLineHeight);
        // Sends the box's focus events to eventFilter(), which selects its text. The last column
        // ends at 60 + 960 + 2200 + 1050 = 4270, inside the tab set's 4380.
        edit->installEventFilter(this);
        return edit;
    };
    row("Position", "lblMatrixPosition");
    for (int i = 0; i < 3; ++i)
        txtPos[static_cast<std::size_t>(i)] = box(QString("txtPos_%1").arg(i), i);
    top += 330;
    row("Rotation", "lblMatrixRotation");
    rotX = box("rotX", 0);
    rotY = box("rotY", 1);
    rotZ = box("rotZ", 2);
    top += 330;
    row("Shear", "lblMatrixShear");
    ShearX = box("ShearX", 0);
    ShearY = box("ShearY", 1);
    ShearZ = box("ShearZ", 2);
    top += 330;
    row("Scale", "lblMatrixScale");
    ScaleXYZ = box("ScaleXYZ", 0);
    top += 420;
    cmdApplyMatrix = named(new QPushButton("Apply", matrixPage), "cmdApplyMatrix");
    place(cmdApplyMatrix, SSTab2, kPageLeft, top, 1200, 400);
    chkShowRecoil = named(new QCheckBox("Show Gun Recoil", matrixPage), "chkShowRecoil");
    place(chkShowRecoil, SSTab2, kPageLeft + 1320, top + 60, 1950, kLineHeight);
    top += 480;
    cmdAdvancedObjProps =
        named(new QPushButton("Advanced Properties", matrixPage), "cmdAdvancedObjProps");
    place(cmdAdvancedObjProps, SSTab2, kPageLeft, top, 2200, 400);
}

void ObjectsPage::wireObjectTree()
{
    treeHierarchy->setHeaderHidden(true);
    treeHierarchy->setRootIsDecorated(true);
    treeHierarchy->setEditTriggers(QAbstractItemView::SelectedClicked
                                   | QAbstractItemView::EditKeyPressed);
    // The highlighted row is the selection, however it moved there: the mouse, the arrow keys,
    // Home, End or a typed letter. Rows the code moves go under a signal blocker.
    connect(treeHierarchy, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node, QTreeWidgetItem *) {
                if (!node)
                    return;
                // Remembers the row this mouse press has selected, so the itemClicked that follows
                // does not select it a second time. A move by keyboard is no press and leaves the
                // mark alone.
                if (hierarchyTree_->inMousePress())
                    selectedByPress_ = node;
                treeHierarchy_NodeClick(node);
            });
    // A click on the row that is already highlighted selects it again (after a pick in the
    // preview, say); the click that moved the highlight has selected its row already.
    connect(treeHierarchy, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node, int) {
        if (node == selectedByPress_)
            return;
        treeHierarchy_NodeClick(node);
    });
    // One signal covers ticks and labels; treeItemChanged() finds out which it was.
    connect(treeHierarchy, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *node, int column) { treeItemChanged(node, column); });
    hierarchyTree_->mouseDown = [this](int b, int s, int x, int y) {
        treeHierarchy_MouseDown(b, s, x, y);
    };
    hierarchyTree_->mouseMove = [this](int b, int s, int x, int y) {
        return treeHierarchy_MouseMove(b, s, x, y);
    };
    hierarchyTree_->mouseUp = [this](int b, int s, int x, int y) {
        // Ends the mark of this press. If it stayed, a later click on the same row would be taken
        // for the one that had just selected it.
        selectedByPress_ = nullptr;
        treeHierarchy_MouseUp(b, s, x, y);
    };
    hierarchyTree_->dragOver = [this](QTreeWidgetItem *target) { treeHierarchy_DragOver(target); };
    hierarchyTree_->dragDrop = [this](QTreeWidgetItem *target) { treeHierarchy_DragDrop(target); };
    connect(cmdCloneObject, &QPushButton::clicked, this, [this] { cmdCloneObject_Click(); });
    connect(cmdDeleteObject, &QPushButton::clicked, this, [this] { cmdDeleteObject_Click(); });
    connect(cmdApplyMatrix, &QPushButton::clicked, this, [this] { cmdApplyMatrix_Click(); });
    connect(cmdAdvancedObjProps, &QPushButton::clicked, this,
            [this] { cmdAdvancedObjProps_Click(); });
    connect(chkShowRecoil, &QCheckBox::clicked, this, [this] { chkShowRecoil_Click(); });
}

bool ObjectsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Selected once the click that gave the focus has placed its cursor.
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, box, [box] { selectAll(box); });
    }
    return QWidget::eventFilter(watched, event);
}

void ObjectsPage::txtPos_GotFocus(int index)
{
    // An index outside the three position boxes is ignored.
    if (index >= 0 && index < 3)
        selectAll(txtPos[static_cast<std::size_t>(index)]);
}
void ObjectsPage::rotX_GotFocus()
{
    selectAll(rotX);
}
void ObjectsPage::rotY_GotFocus()
{
    selectAll(rotY);
}
void ObjectsPage::rotZ_GotFocus()
{
    selectAll(rotZ);
}
void ObjectsPage::ShearX_GotFocus()
{
    selectAll(ShearX);
}
void ObjectsPage::ShearY_GotFocus()
{
    selectAll(ShearY);
}
void ObjectsPage::ShearZ_GotFocus()
{
    selectAll(ShearZ);
}
void ObjectsPage::ScaleXYZ_GotFocus()
{
    selectAll(ScaleXYZ);
}

// --- The tree ---------------------------------------------------------------------------------

int ObjectsPage::nodeObject(const QTreeWidgetItem *node)
{
    // The way back from node to object, by the key the node carries. -1 stands for no node as well
    // as for a key that names no object.
    if (!node)
        return -1;
    const auto object = ObjectTree::ObjectOfKey(node->data(0, kKeyRole).toString().toStdString());
    return object ? *object : -1;
}

QTreeWidgetItem *ObjectsPage::treeNode(int objIndex) const
{
    // Null for an index outside the table and for an object whose node was deleted, so callers
    // test the result.
    if (objIndex < 0 || static_cast<std::size_t>(objIndex) >= treeItems_.size())
        return nullptr;
    return treeItems_[static_cast<std::size_t>(objIndex)];
}

// Makes the node and enters it in treeItems_, but leaves it outside the widget; the caller adds it
// under its parent. The tick is set while no widget holds the node, so no itemChanged is sent for
// it.
QTreeWidgetItem *ObjectsPage::makeNode(int objIndex)
{
    auto *node = new ObjectNode(objIndex, nodeLabels_);
    node->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable
                   | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    node->setCheckState(0, ship_.objectTree.Checked(objIndex) ? Qt::Checked : Qt::Unchecked);
    // Grows the table with empty slots up to the index: with 5 entries, object 8 makes it 9 long,
    // and 5 to 7 stay null.
    if (static_cast<std::size_t>(objIndex) >= treeItems_.size())
        treeItems_.resize(static_cast<std::size_t>(objIndex) + 1, nullptr);
    treeItems_[static_cast<std::size_t>(objIndex)] = node;
    return node;
}

void ObjectsPage::SelectRootNode()
{
    // Blocked, so this moves the highlight without running treeHierarchy_NodeClick(); the frame's
    // selected object is not changed.
    const QSignalBlocker block(treeHierarchy);
    if (QTreeWidgetItem *root = treeHierarchy->topLevelItem(0))
        treeHierarchy->setCurrentItem(root);
}

void ObjectsPage::clearTree()
{
    const QSignalBlocker block(treeHierarchy);
    // Deletes the nodes, so every pointer to one is dropped with them: the table, the drop
    // highlight and the pressed row. The ship's own tree is emptied too, unlike in
    // rebuildTreeWidget().
    treeHierarchy->clear();
    treeItems_.clear();
    nodeLabels_.edited.clear();
    ship_.objectTree.Clear();
    currentTreeNode_.reset();
    dropHighlight_ = nullptr;
    selectedByPress_ = nullptr;
}

// Shows the tree model as it stands: every node under its parent, children in sibling order.
void ObjectsPage::rebuildTreeWidget()
{
    const QSignalBlocker block(treeHierarchy);
    treeHierarchy->clear();
    treeItems_.clear();
    nodeLabels_.edited.clear(); // the new nodes show the tree's texts
    const ObjectTree &tree = ship_.objectTree;
    const std::optional<int> root = tree.Root();
    if (!root)
        return;
    treeHierarchy->addTopLevelItem(makeNode(*root));
    // An explicit stack instead of recursion, so a deep hierarchy does not use up the call stack.
    // An object is pushed after its node was made, so the parent's node exists when its children
    // are added. The stack changes the order of visits, not that of siblings.
    std::vector<int> pending{*root};
    while (!pending.empty()) {
        const int parent = pending.back();
        pending.pop_back();
        QList<QTreeWidgetItem *> children;
        for (int child : tree.Children(parent)) {
            children.push_back(makeNode(child));
            pending.push_back(child);
        }
        treeNode(parent)->addChildren(children);
    }
    // Comes last, since a node's open state belongs to the view and can be set only once the node
    // is in the widget.
    syncTreeExpansion();
}

void ObjectsPage::syncTreeExpansion()
{
    // Qt lays an expanded branch out with one nested call per level, so a hierarchy thousands
    // of levels deep, shown open, overruns the stack. Nodes this deep show closed (the model
    // keeps their state); each opens by hand.
    constexpr std::size_t kOpenLevels = 1000;
    const QSignalBlocker block(treeHierarchy);
    const ObjectTree &tree = ship_.objectTree;
    const std::optional<int> root = tree.Root();
    if (!root)
        return;
    // Each entry carries its depth, the root being 0. Levels 0 to 999 may show open; a node on
    // level 1000 shows closed whatever the model says.
    std::vector<std::pair<int, std::size_t>> pending{{*root, 0}};
    while (!pending.empty()) {
        const auto [object, level] = pending.back();
        pending.pop_back();
        if (QTreeWidgetItem *node = treeNode(object))
            node->setExpanded(level < kOpenLevels && tree.Expanded(object));
        for (int child : tree.Children(object))
            pending.push_back({child, level + 1});
    }
}

void ObjectsPage::CreateObjectTree()
{
    Guarded(services_, "frmHullforge", "CreateObjectTree", "", [&] {
        // The count shows from the load on, not only from the first HierarchyRecalc.
        services_.progress.SetObjectCount(ship_.model.nObjects);
        // Both the model tree and the name lists are emptied first: BuildObjectTree() then starts
        // without old nodes, and AddAll() can hand the names over in one piece.
        clearTree();
        nameLists_->Clear();
        treeHierarchy->setIndentation(twips(80));
        QStringList names;
        names.reserve(static_cast<qsizetype>(ship_.model.objects.size()));
        // One name per object in table order, so at load a row's number equals the object's index.
        // Later removals shift the rows, and from then on they are found by name.
        for (const PeoObject &object : ship_.model.objects)
            names.push_back(toQt(object.name));
        nameLists_->AddAll(names);
        try {
            BuildObjectTree(ship_);
        } catch (...) {
            // The nodes placed before the failure keep their place; show what there is.
            rebuildTreeWidget();
            // The failure goes on to Guarded after the partial tree is shown.
            throw;
        }
        rebuildTreeWidget();
    });
}

// Compares the node with the model instead of asking what changed. A change the model already has
// finds no difference and stops here, so bringing a label or tick into line starts no new action.
void ObjectsPage::treeItemChanged(QTreeWidgetItem *node, int column)
{
    const int object = nodeObject(node);
    if (column != 0 || !ship_.objectTree.Contains(object))
        return;
    // A tick shows or hides its object and nothing else: the selection stays.
    const bool ticked = node->checkState(0) == Qt::Checked;
    if (ticked != ship_.objectTree.Checked(object))
        treeHierarchy_NodeCheck(node);
    const std::string text = fromQt(node->text(0));
    if (text != ship_.objectTree.Text(object))
        treeHierarchy_AfterLabelEdit(node, text);
    // A label the rename took (or put back) is the tree's text again.
    nodeLabels_.Settle(object);
}

void ObjectsPage::treeHierarchy_NodeClick(QTreeWidgetItem *node)
{
    const int object = nodeObject(node);
    if (object < 0)
        return;
    const std::string key = ObjectTree::KeyOf(object);
    Guarded(services_, "frmHullforge", "treeHierarchy_NodeClick", key, [&] {
        PreviewPort &preview = host_.preview();
        // The previous object gets its look back while its index is still in selectedObject; the
        // next step overwrites it. This also runs when the same object is picked again.
        if (ship_.frame.selectedObject >= 0)
            preview.ResetPreviousObject(ship_, ship_.frame.selectedObject,
                                        host_.TexturedRendering());
        ship_.frame.selectedObject = object;
        // Needed when the call did not come from a move of the highlight. It works under a
        // blocker, so it does not lead back into this method.
        ShowSelectionInTree();
        lblKey->setText(QString::fromStdString(key));
        SetObjectDetails(object, false);
        const std::string name = static_cast<std::size_t>(object) < ship_.model.objects.size()
                                     ? ship_.model.objects[static_cast<std::size_t>(object)].name
                                     : std::string();
        host_.SetSelectionCaption("Selected object: " + name);
        // Searched from the top-level window, because cmdKeyfApply is not among the controls this
        // page builds.
        setSelectionButtonsEnabled(*window(),
                                   {"cmdApplyMatrix", "cmdKeyfApply", "cmdAdvancedObjProps"}, true);
    });
}

void ObjectsPage::treeHierarchy_NodeCheck(QTreeWidgetItem *node)
{
    const int object = nodeObject(node);
    Guarded(services_, "frmHullforge", "treeHierarchy_NodeCheck", ObjectTree::KeyOf(object), [&] {
        const bool ticked = node->checkState(0) == Qt::Checked;
        // Records the tick in the model, so the comparison in treeItemChanged() comes out equal
        // the next time the node reports a change.
        ship_.objectTree.SetChecked(object, ticked);
        PreviewPort &preview = host_.preview();
        if (ticked)
            preview.showObject(ship_, object);
        else
            preview.HideObject(ship_, object);
    });
}

void ObjectsPage::treeHierarchy_AfterLabelEdit(QTreeWidgetItem *node, const std::string &newText)
{
    const int object = nodeObject(node);
    ObjectPorts ports = objectPorts();
    // The rename works on the model and the name lists. On success the captions follow; the label
    // already shows the new text, and treeItemChanged() settles it afterwards.
    if (RenameObject(ship_, services_, ports, *nameLists_, object, newText)) {
        SetObjectNameCaptions(newText);
        return;
    }
    // Refused: the label goes back to the object's name.
    if (ship_.objectTree.Contains(object)) {
        // Without the blocker, putting the old text back would report another change from within
        // this one.
        const QSignalBlocker block(treeHierarchy);
        node->setText(0, toQt(ship_.objectTree.Text(object)));
    }
}

void ObjectsPage::treeHierarchy_MouseDown(int, int, int, int)
{
    dragTimer_.MouseDown(timeOfDay());
    // The object to drag is the tree's current row, not one looked up from the mouse position. It
    // is kept as an index, so it can later be checked against the tree even if its node is gone.
    const int object = nodeObject(treeHierarchy->currentItem());
    currentTreeNode_ = object >= 0 ? std::optional<int>(object) : std::nullopt;
    dropHighlight_ = nullptr;
}

bool ObjectsPage::treeHierarchy_MouseMove(int button, int, int, int)
{
    // Decides by the button, the number of top-level rows and the time since the press whether a
    // drag may begin; the answer goes back to the tree widget.
    return dragTimer_.MayStartDrag(button, treeHierarchy->topLevelItemCount(), timeOfDay());
}

void ObjectsPage::treeHierarchy_MouseUp(int, int, int, int)
{
    dragTimer_.Reset();
}

void ObjectsPage::treeHierarchy_DragOver(QTreeWidgetItem *target)
{
    // Takes a null target as well, so no row stays marked once the target is none.
    dropHighlight_ = target;
}

void ObjectsPage::treeHierarchy_DragDrop(QTreeWidgetItem *target)
{
    dragTimer_.Reset();
    // A drop without a target of its own falls back on the row last dragged over, if there is one.
    if (target)
        dropHighlight_ = target;
    const int targetObject = nodeObject(dropHighlight_);
    if (targetObject >= 0) {
        ObjectPorts ports = objectPorts();
        const std::optional<int> dragged = currentTreeNode_;
        // The model decides first. For a result other than Moved the widget is left untouched, and
        // the dragged object stays remembered.
        if (DropObject(ship_, services_, ports, dragged, targetObject)
            == ObjectTree::DropResult::Moved) {
            const QSignalBlocker block(treeHierarchy);
            QTreeWidgetItem *moved = treeNode(*dragged);
            // Qt does not add an item that still has a parent, so the node is detached first;
            // removeChild() does not delete it.
            if (QTreeWidgetItem *oldParent = moved->parent())
                oldParent->removeChild(moved);
            dropHighlight_->addChild(moved);
            // A branch taken out of the view loses its open nodes, so the states are set again
            // from the model.
            syncTreeExpansion();
            currentTreeNode_.reset();
        }
    }
    // Cleared after every drop, whether it moved something or not.
    dropHighlight_ = nullptr;
}

void ObjectsPage::cmdCloneObject_Click()
{
    const int selected = ship_.frame.selectedObject;
    // Ends here when nothing valid is selected, and for the root, which has no parent to take the
    // copy.
    if (!ship_.objectTree.Contains(selected) || !ship_.objectTree.Parent(selected))
        return;
    // Disabled before Yield(), so a click arriving while the clone is made cannot start another
    // one.
    cmdCloneObject->setEnabled(false);
    host_.Yield();
    ObjectPorts ports = objectPorts();
    std::vector<ObjectTree::ClonedNode> copies;
    {
        // A deep sub-tree's copies change the scene thousands of times: it is drawn once.
        const BusyWhile busy(services_.progress);
        copies = CloneObject(ship_, services_, ports, *nameLists_, selected);
    }
    {
        const QSignalBlocker block(treeHierarchy);
        // Pre-order: every copy's parent node exists before the copy's node is added. The
        // copies are put together outside the widget and the top one goes in last: a node
        // added to a shown tree costs the view a look at every open node.
        std::vector<std::pair<QTreeWidgetItem *, QTreeWidgetItem *>> tops; // node, its parent
        std::unordered_set<int> copied;
        for (const ObjectTree::ClonedNode &c : copies) {
            // Suppose 10 with child 11 is cloned to 20 and 21 under mother 5. The mother of 20 is
            // not among the copies, so 20 waits in tops; 21 finds 20 there and is attached outside
            // the widget. One addChild() under 5 then brings in both.
            QTreeWidgetItem *node = makeNode(c.copy);
            const int mother = ship_.objectTree.Parent(c.copy).value_or(-1);
            if (QTreeWidgetItem *parent = treeNode(mother)) {
                if (copied.count(mother))
                    parent->addChild(node);
                else
                    tops.emplace_back(node, parent);
            }
            copied.insert(c.copy);
            currentTreeNode_ = c.copy;
        }
        for (const auto &[node, parent] : tops)
            parent->addChild(node);
    }
    // Only now are the copies in the widget, where an open state can be set.
    syncTreeExpansion();
    currentTreeNode_.reset();
    cmdCloneObject->setEnabled(true);
}

void ObjectsPage::cmdDeleteObject_Click()
{
    const int selected = ship_.frame.selectedObject;
    // The root cannot be deleted from here, nor can anything when the selection names no node.
    if (!ship_.objectTree.Contains(selected) || !ship_.objectTree.Parent(selected))
        return;
    cmdDeleteObject->setEnabled(false);
    host_.Yield();
    ObjectPorts ports = objectPorts();
    // Serves this one deletion. The mesh tools get the lasting view from deletionView() instead.
    TreeDeletion treeDeletion(*this);
    const int selectedBefore = ship_.frame.selectedObject;
    {
        const BusyWhile busy(services_.progress);
        DeleteObject(ship_, services_, ports, *nameLists_, &treeDeletion, selected);
    }
    // The object remembered for dragging may have been in the deleted sub-tree.
    if (currentTreeNode_ && !ship_.objectTree.Contains(*currentTreeNode_))
        currentTreeNode_.reset();
    // The deletion cleared the selection, so the captions and buttons have to follow.
    if (selectedBefore >= 0 && ship_.frame.selectedObject < 0)
        showNothingSelected();
    // Nodes moved or put back have lost their open state, so it is set again before the highlight
    // is placed.
    syncTreeExpansion();
    ShowSelectionInTree();
    cmdDeleteObject->setEnabled(true);
}

void ObjectsPage::showNothingSelected()
{
    // The selected object is gone: the window looks as after a pick of nothing.
    lblKey->setText("");
    host_.SetSelectionCaption("Nothing selected");
    setSelectionButtonsEnabled(*window(), {"cmdApplyMatrix", "cmdKeyfApply", "cmdAdvancedObjProps"},
                               false);
}

void ObjectsPage::ShowSelectionInTree()
{
    const QSignalBlocker block(treeHierarchy);
    QTreeWidgetItem *node = treeNode(ship_.frame.selectedObject);
    treeHierarchy->setCurrentItem(node);
    // Qt keeps the current row and the selected rows apart, so both are cleared when the selection
    // has no node.
    if (!node) {
        treeHierarchy->setCurrentIndex({});
        treeHierarchy->clearSelection();
    }
}

ObjectDeletionView &ObjectsPage::deletionView()
{
    // Made at the first request and kept, so the reference stays good as long as the page does.
    // The fan-out holds a plain pointer to the tree part, which therefore has to be kept as a
    // member. nameLists_ must exist, so build() has to come first.
    if (!toolDeletion_) {
        toolTreeDeletion_ = std::make_unique<TreeDeletion>(*this);
        toolDeletion_ = std::make_unique<DeletionFanOut>(ship_, objectPorts(), *nameLists_,
                                                         toolTreeDeletion_.get());
    }
    return *toolDeletion_;
}

void ObjectsPage::AfterModelChange()
{
    if (currentTreeNode_ && !ship_.objectTree.Contains(*currentTreeNode_))
        currentTreeNode_.reset();
    const int selected = ship_.frame.selectedObject;
    // A tool may have shortened the table or marked the object deleted; either way the selection
    // is dropped. This comes before the rebuild, since ShowSelectionInTree() goes by the index.
    if (selected >= 0
        && (static_cast<std::size_t>(selected) >= ship_.model.objects.size()
            || ship_.model.objects[static_cast<std::size_t>(selected)].deleted())) {
        ship_.frame.selectedObject = -1;
        showNothingSelected();
    }
    // The rebuild deletes all nodes, so the pointer must not outlive it.
    dropHighlight_ = nullptr;
    rebuildTreeWidget();
    ShowSelectionInTree();
}

int ObjectsPage::GetPositions(const std::string &name, int mode)
{
    // The hf:: picks the free function; without it the method would call itself.
    return hf::GetPositions(name, mode);
}

// --- The object panel -------------------------------------------------------------------------

void ObjectsPage::SetObjectDetails(int objIndex, bool keepColour)
{
    Guarded(services_, "modPeo", "SetObjectDetails", std::to_string(objIndex), [&] {
        // Thrown inside Guarded, so a bad index ends the whole display before a box is changed.
        if (objIndex < 0 || static_cast<std::size_t>(objIndex) >= ship_.model.objects.size())
            throw Error("Object index " + std::to_string(objIndex) + " is out of range");
        const PeoObject &object = ship_.model.objects[static_cast<std::size_t>(objIndex)];
        PreviewPort &preview = host_.preview();
        // Quality, colour and axes are set for an object that is shown; a hidden one still gets
        // its texts below.
        if (preview.ObjectShown(ship_, objIndex)) {
            preview.SetObjectQuality(ship_, objIndex, host_.TexturedRendering() ? 128 : 64);
            // keepColour leaves the object's present colour in place; treeHierarchy_NodeClick()
            // passes false, so a pick paints it in the selection colour.
            if (!keepColour) {
                const RgbColour &c = services_.prefs.selectionColour;
                preview.SetObjectColour(ship_, objIndex, c.red, c.green, c.blue);
            }
            preview.ShowLocalAxes(ship_, objIndex);
        }
        SetObjectNameCaptions(object.name);
        ShowObjectMatrix(objIndex);
        // The angles come from the preview, not from the matrix texts, so ShowObjectMatrix()
        // leaves the three rotation boxes to this method.
        const Vec3 angles = preview.GetEulersFromMx(ship_, services_, objIndex);
        rotX->setText(QString::fromStdString(DegreesText(angles.x)));
        rotY->setText(QString::fromStdString(DegreesText(angles.y)));
        rotZ->setText(QString::fromStdString(DegreesText(angles.z)));
        ShowObjectExtents(objIndex);
        host_.animation().CheckForAnim(ship_, services_, objIndex);
        const std::string &name = ship_.model.objects[static_cast<std::size_t>(objIndex)].name;
        // An empty answer leaves the recoil box as it was; otherwise it is enabled or disabled by
        // the value.
        if (const auto bound = host_.markers().IsRecoilObject(ship_, name))
            chkShowRecoil->setEnabled(*bound);
    });
}

void ObjectsPage::ShowObjectMatrix(int objIndex)
{
    // Throws rather than returning, so a caller outside a Guarded block has to expect it.
    if (objIndex < 0 || static_cast<std::size_t>(objIndex) >= ship_.model.objects.size())
        throw Error("Object index " + std::to_string(objIndex) + " is out of range");
    const ObjectMatrixTexts texts =
        MatrixTexts(ship_.model.objects[static_cast<std::size_t>(objIndex)].matrix);
    // Text k goes into the box named with k + 1. The four rows below fill position, shear and
    // scale, but not rotation.
    for (std::size_t k = 0; k < 16; ++k)
        showWholeText(*localmatrix[k], QString::fromStdString(texts.localmatrix[k]));
    for (std::size_t i = 0; i < 3; ++i)
        txtPos[i]->setText(QString::fromStdString(texts.txtPos[i]));
    ShearX->setText(QString::fromStdString(texts.shear[0]));
    ShearY->setText(QString::fromStdString(texts.shear[1]));
    ShearZ->setText(QString::fromStdString(texts.shear[2]));
    ScaleXYZ->setText(QString::fromStdString(texts.scale));
}

void ObjectsPage::ShowObjectExtents(int objIndex)
{
    if (objIndex < 0 || static_cast<std::size_t>(objIndex) >= ship_.model.objects.size())
        throw Error("Object index " + std::to_string(objIndex) + " is out of range");
    // Kept in the page as well as passed on, so the texts remain at hand when no listener is set.
    objectSizes_ = ExtentTexts(ship_.model.objects[static_cast<std::size_t>(objIndex)]);
    if (ShowObjectSizes)
        ShowObjectSizes(objectSizes_);
}

void ObjectsPage::cmdApplyMatrix_Click()
{
    Guarded(services_, "frmHullforge", "cmdApplyMatrix_Click", "", [&] {
        // The fields are filled by position: rotation, position, shear, scale. The page shows
        // position above rotation, so the order here must follow the struct and not the layout.
        const MatrixBoxes boxes = {fromQt(rotX->text()),      fromQt(rotY->text()),
                                   fromQt(rotZ->text()),      fromQt(txtPos[0]->text()),
                                   fromQt(txtPos[1]->text()), fromQt(txtPos[2]->text()),
                                   fromQt(ShearX->text()),    fromQt(ShearY->text()),
                                   fromQt(ShearZ->text()),    fromQt(ScaleXYZ->text())};
        const MatrixInput input = MatrixFromBoxes(boxes);
        // Boxes that give no matrix end the command with their message before the model is
        // touched.
        if (!input.matrix) {
            services_.prompts.MsgBox(input.message, MsgButtons::OK, MsgIcon::None, {});
            return;
        }
        const int selected = ship_.frame.selectedObject;
        // Tested after the boxes, so unusable text is reported first even when nothing is
        // selected.
        if (selected < 0 || static_cast<std::size_t>(selected) >= ship_.model.objects.size())
            throw Error("No object is selected");
        ship_.model.objects[static_cast<std::size_t>(selected)].matrix = *input.matrix;
        const ObjectMatrixTexts texts = MatrixTexts(*input.matrix);
        // Only the grid is written again; the boxes keep what the user typed. The preview is told
        // last, when the model holds the new matrix.
        for (std::size_t k = 0; k < 16; ++k)
            showWholeText(*localmatrix[k], QString::fromStdString(texts.localmatrix[k]));
        host_.preview().TransposeAndRotate(ship_, services_, selected, *input.matrix);
    });
}

} // namespace hf
