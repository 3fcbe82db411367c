#pragma once

#include "base/Services.h"
#include "model/ObjectEditing.h"
#include "ship/PageHost.h"
#include "ship/Ship.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace hf {

class HierarchyTreeWidget;

// What the object tree's nodes show: each its object's text in the object tree, read when
// shown, unless its label was edited to another text (by object index): an edit waiting for
// its rename, or one set while the tree's signals were blocked. Normally none is.
struct ObjectNodeLabels {
    const ObjectTree &tree;
    std::unordered_map<int, QString> edited;

    // The object's text in the tree; empty for an object the tree does not hold.
    QString TreeText(int object) const;
    // An edit the tree's text has come to match is forgotten: the node shows the tree's again.
    void Settle(int object);
};

// The main window's "Objects" tab, on its inner tab set SSTab2: the object tree ("Heirachy")
// with the clone and delete commands and drag and drop, the object panel ("Matrix"), and the
// host of the "Keyframes" page. A page of the frame (see ship/PageHost.h).
class ObjectsPage : public QWidget {
    Q_OBJECT
public:
    ObjectsPage(Ship &ship, Services &services, PageHost &host, QWidget *parent = nullptr);
    ~ObjectsPage() override;

    // Makes the controls once the page sits in its tab set.
    void build(const QTabWidget &tabs);
    // The page's part of the window's Form_Load and Form_Resize (heights and tops in twips).
    void Form_Load();
    void Form_Resize(int SSTab2Height, int Frame4Top, int Label11Top, int treeHierarchyHeight);

    // The object tree ("Heirachy" page). Nodes carry the key "o" + object index as data.
    void clearTree();
    void CreateObjectTree();
    void SelectRootNode();
    void treeHierarchy_NodeClick(QTreeWidgetItem *node);
    void treeHierarchy_NodeCheck(QTreeWidgetItem *node);
    void treeHierarchy_AfterLabelEdit(QTreeWidgetItem *node, const std::string &newText);
    void treeHierarchy_MouseDown(int button, int shift, int x, int y);
    // True when the press has been held long enough for a drag to start.
    bool treeHierarchy_MouseMove(int button, int shift, int x, int y);
    void treeHierarchy_MouseUp(int button, int shift, int x, int y);
    void treeHierarchy_DragOver(QTreeWidgetItem *target);
    void treeHierarchy_DragDrop(QTreeWidgetItem *target);
    // Both act on the selected object (ship.frame.selectedObject), the one the tree highlights.
    void cmdCloneObject_Click();
    void cmdDeleteObject_Click();
    // "mirror X", "mirror Y", "mirror Z": a clone of the selected object placed at its position
    // reflected in the YZ, XZ or XY plane (element 3, 7 or 11 of its matrix negated).
    void cmdYZmirror_Click();
    void cmdXZmirror_Click();
    void cmdXYmirror_Click();
    // "Only show objects with current animations".
    void chkObjectsShowAnims_Click();
    // The tree's current row follows the selection: the selected object's node, or no row.
    void ShowSelectionInTree();
    // Where tools that delete objects outside the tree's own commands (the mesh tools) report
    // each deletion: the preview, the name lists and the tree widget hear of it.
    ObjectDeletionView &deletionView();
    // After such a tool: the tree shows the objects as they stand, and a selected object the
    // tool deleted is no longer selected.
    void AfterModelChange();
    int GetPositions(const std::string &name, int mode);
    // The node of an object, or null.
    QTreeWidgetItem *treeNode(int objIndex) const;
    // The object a node stands for (by its key), or -1.
    static int nodeObject(const QTreeWidgetItem *node);
    // The node picked up for a drag, if any.
    std::optional<int> currentTreeNode() const { return currentTreeNode_; }
    // The time of day in seconds that the drag timing reads; replaceable for tests.
    std::function<double()> timeOfDay;
    // The advanced window's object list, kept in step with the objects once it exists.
    void setMatrixObjectList(QComboBox *list);

    // The object panel ("Matrix" page).
    void SetObjectDetails(int objIndex, bool keepColour);
    void ShowObjectMatrix(int objIndex);
    void ShowObjectExtents(int objIndex);
    void cmdApplyMatrix_Click();
    void cmdAdvancedObjProps_Click();
    // "Show Gun Recoil": the selected object's frame drawn back by its gun's recoil, or put back.
    void chkShowRecoil_Click();
    void txtPos_GotFocus(int index);
    void rotX_GotFocus();
    void rotY_GotFocus();
    void rotZ_GotFocus();
    void ShearX_GotFocus();
    void ShearY_GotFocus();
    void ShearZ_GotFocus();
    void ScaleXYZ_GotFocus();
    // The advanced window's size grid (extent, maximum, minimum) as ShowObjectExtents last
    // wrote it, and the hook that shows it there.
    const std::array<std::string, 9> &objectSizes() const { return objectSizes_; }
    std::function<void(const std::array<std::string, 9> &)> ShowObjectSizes;

    // The captions the load pipeline and the preview set.
    void SetKeyCaption(const std::string &text);         // lblKey
    void SetObjectNameCaptions(const std::string &text); // lblObjectName 0 and 1
    // The "Keyframes" page (the animation code's) becomes tab 2 of SSTab2; its object-name
    // caption and its list of object names are kept in step with the objects here.
    void hostKeyframesPage(QWidget *page, QLabel *objectName, QComboBox *objectList);

    QTabWidget *SSTab2;
    // "Heirachy"
    QTreeWidget *treeHierarchy;
    QLabel *lblKey;
    QLabel *lblNoOfObjs; // the object count HierarchyRecalc shows
    QGroupBox *Frame4;
    QPushButton *cmdCloneObject;
    QPushButton *cmdDeleteObject;
    QPushButton *cmdYZmirror;
    QPushButton *cmdXZmirror;
    QPushButton *cmdXYmirror;
    QCheckBox *chkObjectsShowAnims;
    QLabel *Label11;
    std::array<QLabel *, 2> lblObjectName{};
    // "Keyframes": the names "Copy all keys to:" chooses from, once the page is hosted
    QComboBox *cmbObjectList = nullptr;
    QComboBox *cmbMatrixObjectList = nullptr; // frmAdvancedObjects' list, once it exists
    // "Matrix"
    std::array<QLineEdit *, 16> localmatrix; // localmatrix(k) is element k - 1 ("localmatrix_k")
    std::array<QLineEdit *, 3> txtPos;
    QLineEdit *rotX;
    QLineEdit *rotY;
    QLineEdit *rotZ;
    QLineEdit *ShearX;
    QLineEdit *ShearY;
    QLineEdit *ShearZ;
    QLineEdit *ScaleXYZ;
    QPushButton *cmdApplyMatrix;
    QCheckBox *chkShowRecoil;
    QPushButton *cmdAdvancedObjProps;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class NameLists;
    class TreeDeletion;
    void buildObjectPanel(QWidget *hierarchyPage, QWidget *matrixPage);
    void buildObjectTools(); // the mirror buttons and the animation filter in Frame4
    void mirror(int element);
    void wireObjectTree();
    void rebuildTreeWidget();
    void syncTreeExpansion();
    QTreeWidgetItem *makeNode(int objIndex);
    void treeItemChanged(QTreeWidgetItem *node, int column);
    ObjectPorts objectPorts();
    void showNothingSelected();

    Ship &ship_;
    Services &services_;
    PageHost &host_;

    HierarchyTreeWidget *hierarchyTree_ = nullptr;
    std::vector<QTreeWidgetItem *> treeItems_; // node of each object, by object index
    ObjectNodeLabels nodeLabels_;
    std::shared_ptr<NameLists> nameLists_;
    TreeDragTimer dragTimer_;
    std::optional<int> currentTreeNode_;
    QTreeWidgetItem *dropHighlight_ = nullptr;
    QTreeWidgetItem *selectedByPress_ = nullptr; // the row the held press highlighted
    std::array<std::string, 9> objectSizes_;
    std::unique_ptr<TreeDeletion> toolTreeDeletion_;
    std::unique_ptr<DeletionFanOut> toolDeletion_;
};

} // namespace hf
