#pragma once

#include "base/Paths.h"
#include "base/Services.h"
#include "import/PeoImport.h"
#include "ship/PageHost.h"
#include "ship/Ship.h"

#include <QDialog>

#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace hf {

class TexturePort;

// "Hullforge Import": appends chosen objects of a second PEO file to the loaded ship. The file's
// objects show as a tree with check boxes; the checked ones are imported with their materials
// and textures. Shown modally by Import > "Grenmarch &PEO file"; every showing starts empty.
class frmImport : public QDialog {
    Q_OBJECT
public:
    frmImport(Ship &ship, Services &services, PageHost &host, TexturePort &textures,
              PeoImportView &view, fs::path programFolder, QWidget *parent = nullptr);

    void Form_Load();
    void Form_Activate();
    void mnuFileImport_Click();
    void cmdImport_Click();
    void ImportPeoObjects();
    void CreateHeirachy();

    // The chosen file: the status bar's text is the only place that holds it.
    std::string statusText() const;
    const PeoImportSource &source() const { return source_; }
    // The node of a record, or null.
    QTreeWidgetItem *recordNode(int record) const;

    QMenuBar *menuBar;
    QAction *mnuFileImport;
    QAction *mnuFileExit;
    QTreeWidget *treeHierarchy;
    QLabel *Label1;
    QPushButton *cmdImport;
    QStatusBar *StatusBar1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setStatusText(const std::string &text);

    Ship &ship_;
    Services &services_;
    PageHost &host_;
    TexturePort &textures_;
    PeoImportView &view_;
    fs::path programFolder_;
    PeoImportSource source_;
    std::vector<QTreeWidgetItem *> nodes_; // by record, in the order the nodes were added
    QLabel *statusLabel_;
};

} // namespace hf
