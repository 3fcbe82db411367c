#pragma once

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hf {

struct Ship;
struct Services;
class MeshRebuildView;
class ObjectDeletionView;

// The controls of the mesh tools: "Duplicate vertices" (Remove, Check), "Polygon tools"
// (Watertightness, Mesh fix-up) and "Create Level of Detail mesh" (LOD1 ! .. LOD4 !, the
// higher level box with Go !, the three symmetry boxes). The handlers read the controls, run
// the core tool and show its report; the host gives the preview and the deletion views.
class MeshToolsPanel : public QWidget {
    Q_OBJECT
public:
    MeshToolsPanel(Ship &ship, Services &services, QWidget *parent = nullptr);

    // Where the LOD reduction rebuilds the preview, and who hears of deleted objects and of
    // children moved up to their grandmother. Either may be null.
    void setRebuildView(MeshRebuildView *view) { rebuildView_ = view; }
    void setDeletionView(ObjectDeletionView *view) { deletionView_ = view; }
    // Runs after every tool that may have changed the model (the host refreshes its tree,
    // object count and lists).
    std::function<void()> modelChanged;
    // Told true before a tool starts and false once it ended (the host keeps its commands out
    // of reach in between, across the tool's own steps).
    std::function<void(bool)> toolRunning;

    void remDupes_Click();
    void checkDupes_Click();
    void cmdWaterProof_Click();
    void cmdFixMesh_Click();
    void CreateLOD_Click(int level); // CreateLOD1 .. CreateLOD4
    void cmdGoLOD_Click();

    QGroupBox *Frame12;
    QPushButton *remDupes;
    QPushButton *checkDupes;
    QGroupBox *Frame14;
    QPushButton *cmdWaterProof;
    QLabel *Label26;
    QPushButton *cmdFixMesh;
    QLabel *Label20;
    QGroupBox *FrameLOD;
    std::array<QPushButton *, 4> CreateLOD{};
    QLabel *lblHighLOD;
    QLineEdit *txtHighLOD;
    QPushButton *cmdGoLOD;
    QCheckBox *xyCheck;
    QCheckBox *yzCheck;
    QCheckBox *xzCheck;

private:
    void fitToCaptions();
    void changed();
    void run(const std::function<void()> &tool);

    Ship &ship_;
    Services &services_;
    MeshRebuildView *rebuildView_ = nullptr;
    ObjectDeletionView *deletionView_ = nullptr;
};

} // namespace hf
