// The LOD file list of the main window: adding files to it, switching to one of them and
// copying the current model's hierarchy and matrices into all of them.

#include "frame/ui/frmHullforge.h"

#include "frame/LodFiles.h"
#include "platform/ui/MouseCodes.h"
#include "platform/ui/QtText.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

namespace hf {

namespace {

// Mouse presses over the list. A right press opens the list menu and goes no further, so it
// leaves the selection as it was: the menu acts on the entry selected before.
class LodListMouse : public QObject {
public:
    LodListMouse(frmHullforge &window, QObject *parent)
        : QObject(parent)
        , window_(window)
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return QObject::eventFilter(watched, event);
        auto *press = static_cast<QMouseEvent *>(event);
        const int buttons = ButtonCode(press->buttons());
        const int shift = ShiftCode(press->modifiers());
        const QPoint at = press->position().toPoint();
        window_.lstLodFiles_MouseDown(buttons, shift, at.x(), at.y());
        return buttons == 2;
    }

private:
    frmHullforge &window_;
};

// A row's entry: the path it was added with (a row added by hand shows its path only).
std::string lodEntryOf(const QListWidgetItem &row)
{
    const QVariant bytes = row.data(Qt::UserRole);
    return bytes.isValid() ? bytes.toByteArray().toStdString() : pathFromQt(row.text());
}

// The folder a row belongs to.
std::string lodHomeOf(const QListWidgetItem &row)
{
    return row.data(frmHullforge::kLodHomeRole).toByteArray().toStdString();
}

// Adds the entries through a LOD list view, so that meshes of a list outside the LOD path
// folder are listed by their full path; they belong to the list's folder.
class ListedFromList : public LodListView {
public:
    ListedFromList(frmHullforge &window, std::string lodPath, std::string listFolder)
        : window_(window)
        , lodPath_(std::move(lodPath))
        , listFolder_(std::move(listFolder))
    {}
    std::string CurrentFile() const override { return window_.CurrentFile(); }
    // Reading a list through the dialog never changes the current file.
    void SetCurrentFile(const std::string &) override {}
    void AddLodFile(const std::string &entry) override
    {
        window_.addLodRow(LodEntryFromList(lodPath_, listFolder_, entry), listFolder_);
    }

private:
    frmHullforge &window_;
    std::string lodPath_;
    std::string listFolder_;
};

std::string folderOf(const std::string &path)
{
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

} // namespace

void frmHullforge::buildLodList()
{
    mnuLodList = new QMenu("Lod File List", this);
    mnuLodList->setObjectName("mnuLodList");
    mnuLodListDelete = mnuLodList->addAction("Delete Item");
    mnuLodListDelete->setObjectName("mnuLodListDelete");
    mnuLodList->addSeparator();
    mnuLodFileSwitch = mnuLodList->addAction("Switch to...");
    mnuLodFileSwitch->setObjectName("mnuLodFileSwitch");
    mnuLodCommands = new QMenu("Lod Commands", this);
    mnuLodCommands->setObjectName("mnuLodCommands");
    // "&&" shows one "&": the caption names no access key.
    mnuLodCommandsMatrix = mnuLodCommands->addAction("Apply matrix && heirachy to all files");
    mnuLodCommandsMatrix->setObjectName("mnuLodCommandsMatrix");

    connect(cmdAddToLod, &QPushButton::clicked, this, [this] { cmdAddToLod_Click(); });
    connect(cmdMultiFile, &QPushButton::clicked, this, [this] { cmdMultiFile_Click(); });
    connect(mnuLodListDelete, &QAction::triggered, this, [this] { mnuLodListDelete_Click(); });
    connect(mnuLodFileSwitch, &QAction::triggered, this, [this] { mnuLodFileSwitch_Click(); });
    connect(mnuLodCommandsMatrix, &QAction::triggered, this,
            [this] { mnuLodCommandsMatrix_Click(); });
    lstLodFiles->viewport()->installEventFilter(new LodListMouse(*this, lstLodFiles));
}

void frmHullforge::cmdAddToLod_Click()
{
    Services &s = frameServices_;
    SetErrorContext("frmHullforge", "cmdAddToLod_Click", "");
    // Once the dialog is up, a failure ends the command without a message.
    try {
        FileChoice choice;
        choice.filter = kLodAddFilter;
        choice.filterIndex = kLodListFilter;
        const auto chosen = s.prompts.OpenFileNameAndFilter(choice);
        if (!chosen || chosen->first.empty())
            return;
        const auto &[file, filter] = *chosen;
        if (filter == kLodListFilter) {
            ListedFromList view(*this, LodPath(), folderOf(file));
            pipeline_->ports().model->loadLodFile(ship_, s, view, file, false);
        } else {
            addLodRow(file, folderOf(file));
        }
        cmdMultiFile->setEnabled(true);
    } catch (const std::exception &e) {
        s.log.WriteLog(std::string("Adding to the LOD file list failed: ") + e.what(), 2);
    }
}

void frmHullforge::cmdMultiFile_Click()
{
    mnuLodCommands->popup(QCursor::pos());
}

void frmHullforge::lstLodFiles_MouseDown(int button, int, int, int)
{
    if (button != 2)
        return;
    const bool any = lstLodFiles->count() > 0;
    mnuLodFileSwitch->setEnabled(any);
    mnuLodListDelete->setEnabled(any);
    mnuLodList->popup(QCursor::pos());
}

void frmHullforge::mnuLodFileSwitch_Click()
{
    QListWidgetItem *entry = lstLodFiles->currentItem();
    if (!entry || !entry->isSelected())
        return;
    // The list names its meshes as the game's platform does, in any letter case.
    const std::string listed = LodEntryPath(LodPath(), lodEntryOf(*entry));
    const auto found = ResolveExisting({}, listed);
    SetCurrentFile(found ? TextFromPath(*found) : listed);
    makeShipFolderCurrent(CurrentFile());
    pipeline_->setOpenedFolder(lodHomeOf(*entry));
    StartProcess();
}

void frmHullforge::mnuLodListDelete_Click()
{
    QListWidgetItem *entry = lstLodFiles->currentItem();
    if (!entry || !entry->isSelected())
        return;
    delete lstLodFiles->takeItem(lstLodFiles->row(entry));
    if (lstLodFiles->count() == 0)
        cmdMultiFile->setEnabled(false);
}

void frmHullforge::mnuLodCommandsMatrix_Click()
{
    Services &s = frameServices_;
    const std::string lodPath = LodPath();
    const std::string current = CurrentFile();
    int patched = 0;
    std::vector<LodApplySkip> skipped;
    for (int i = 0; i < lstLodFiles->count(); ++i) {
        const QListWidgetItem &row = *lstLodFiles->item(i);
        const std::string file = LodEntryPath(lodPath, lodEntryOf(row));
        // A list may name files anywhere; only those in its own folder are rewritten.
        if (const std::string home = lodHomeOf(row); !LiesInFolder(file, home)) {
            s.log.WriteLog("Not patching " + file + ": it lies outside " + home, 2);
            skipped.push_back({file, "it lies outside the folder of its list (" + home + ")"});
            continue;
        }
        // After a switch the file being edited may be listed too; it is written by the save
        // commands, never behind them from here.
        if (SameLodFile(file, current)) {
            s.log.WriteLog("Not patching " + file + ": it is the file being edited", 2);
            skipped.push_back({file, "it is the file being edited (the save commands write it)"});
            continue;
        }
        const MatrixPatchResult result = pipeline_->ports().model->applyMatrixToFile(ship_, s, file);
        if (result.patched)
            ++patched;
        else
            skipped.push_back({file, result.reason});
    }
    s.prompts.MsgBox(LodApplyMessage(patched, skipped), MsgButtons::OK);
}

} // namespace hf
