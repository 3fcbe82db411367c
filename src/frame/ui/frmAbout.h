#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace hf {

// Help > "&About": the program's name, its version and the people behind it. Made afresh at
// each showing.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(std::string appVersion, QWidget *parent = nullptr);

    void Form_Load();
    void cmdOK_Click();

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QPlainTextEdit *Text1;
    QLabel *Label4;
    QPushButton *cmdOK;

private:
    std::string appVersion_;
};

} // namespace hf
