#pragma once

#include "base/Services.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTreeWidget;

namespace hf {

// "Repair PEO tool": shows a PEO file's header, object records and one object's normals
// without loading it, repairs its header's material counts and hands it to the main window's
// load. The file is read for every command and written only by "Repair Materials". Shown
// modally by Tools > "&Repair PEO file".
class frmRepair : public QDialog {
    Q_OBJECT
public:
    // loadIntoHullforge loads the given file as the ship (the main window's hand-over).
    frmRepair(Services &services, std::function<void(const std::string &)> loadIntoHullforge,
              QWidget *parent = nullptr);

    void mnuFileOpen_Click();
    void GetPeoInfo(const std::string &path);
    void lstObjects_Click(int row);
    void cmdRepairMats_Click();
    void mnuFileLoadIntoHullforge_Click();
    void mnuFileExit_Click();

    // The open file: the status bar's text is the only place that holds it.
    std::string statusText() const;

    QMenuBar *menuBar;
    QAction *mnuFileOpen;
    QAction *mnuFileLoadIntoHullforge;
    QAction *mnuFileExit;
    QGroupBox *fraHeader;
    QLineEdit *txtVersion;
    QLineEdit *txtNumberOfObjects;
    QLineEdit *txtMats;
    QLabel *lblMatSize;
    QLabel *lblMatOffset;
    QLabel *Label4;
    QPushButton *cmdRepairMats;
    QListWidget *lstObjects;
    QGroupBox *fraObject;
    QLineEdit *txtObjNameOffset;
    std::array<QLineEdit *, 6> txtObjInfo;
    QLabel *Label5;
    QTreeWidget *ListView1;
    QStatusBar *StatusBar1;

private:
    void reset();

    Services &services_;
    std::function<void(const std::string &)> loadIntoHullforge_;
    QLabel *statusLabel_;
};

} // namespace hf
