/*
 * Builds the about dialog in two stages: the constructor creates the named widgets and stacks
 * them, and Form_Load then fills in the title and texts. Until Form_Load has run, the labels and
 * the text box are empty, so it has to come before the dialog is shown.
 */
#include "frame/ui/frmAbout.h"

#include "platform/ui/QtText.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hf {

namespace {

// The acknowledgements: an opening line, then one line per contributor and what they gave.
constexpr const char *kThanks[] = {
    "Hullforge would not exist without the people who shared what they knew:",
    "The Grenmarch modding community - testing, ship files and bug reports",
    "The Sundering modders - notes on the expansion's file changes",
};

// The team: a heading line, then one line per member: role, a tab, name.
constexpr const char *kTeam[] = {
    "The Hullforge development team:",
    "Programming\tThe Hullforge developers",
    "Testing\tThe Hullforge testers",
};

// Returns the same pointer with its type kept, so a widget is created, named and stored in its
// member in one expression.
template <class T> T *named(T *widget, const char *name)
{
    widget->setObjectName(name);
    return widget;
}

// Accepts an array of any length. Line feeds go between the entries with none after the last: the
// three of kTeam give two.
QString joined(const auto &lines)
{
    QStringList list;
    for (const char *line : lines)
        list << QString::fromUtf8(line);
    return list.join('\n');
}

} // namespace

frmAbout::frmAbout(std::string appVersion, QWidget *parent)
    : QDialog(parent)
    , appVersion_(std::move(appVersion))
{
    setObjectName("frmAbout");
    auto *layout = new QVBoxLayout(this);
    Label1 = named(new QLabel(this), "Label1");
    Label2 = named(new QLabel(this), "Label2");
    Label3 = named(new QLabel(this), "Label3");
    Text1 = named(new QPlainTextEdit(this), "Text1");
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Label4 = named(new QLabel(this), "Label4");
    cmdOK = named(new QPushButton("OK", this), "cmdOK");
    cmdOK->setDefault(true);
    // The order here is the order from top to bottom. The casts give the braced list a single
    // element type, without which the loop would not compile.
    for (QWidget *widget : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2),
                            static_cast<QWidget *>(Label3), static_cast<QWidget *>(Text1),
                            static_cast<QWidget *>(Label4), static_cast<QWidget *>(cmdOK)})
        layout->addWidget(widget);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}

void frmAbout::Form_Load()
{
    setWindowTitle("About Hullforge");
    Label1->setText("Hullforge");
    Label2->setText(toQt(appVersion_));
    Label3->setText("Contributions and thanks:");
    Text1->setPlainText(joined(kThanks));
    Label4->setText(joined(kTeam));
}

void frmAbout::cmdOK_Click()
{
    accept();
}

} // namespace hf
