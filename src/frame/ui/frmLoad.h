#pragma once

#include "frame/LoadPorts.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace hf {

// The load-summary window: the messages the marker reader collected while an expansion ship
// was opened through its ship data. Created hidden on first use; shown modally.
class frmLoad : public QDialog, public LoadSummaryPort {
    Q_OBJECT
public:
    explicit frmLoad(const std::string &appTitle, QWidget *parent = nullptr);

    void AddLoadMessage(const std::string &text) override;
    bool NotesEmpty() const override;
    void ClearNotes() override;
    void ShowModal() override;

    void GetGoing_Click();

    QLabel *Label1;
    QLabel *Label2;
    QPlainTextEdit *AdequateNotes;
    QPushButton *GetGoing;
};

} // namespace hf
