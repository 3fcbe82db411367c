/*
 * Gathers load messages in a read-only box and shows them in a modal dialog until the button is
 * pressed. Messages can be added before the dialog is shown, and the button both empties the box
 * and ends the modal call.
 */
#include "frame/ui/frmLoad.h"

#include "base/Paths.h"
#include "platform/ui/EventPump.h"
#include "platform/ui/QtText.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hf {

frmLoad::frmLoad(const std::string &appTitle, QWidget *parent)
    : QDialog(parent)
{
    setObjectName("frmLoad");
    setWindowTitle(toQt(appTitle + " Sundering PEO load summary"));
    resize(twips(6600), twips(5000));

    Label1 = new QLabel("Hullforge Load Summary Report", this);
    Label1->setObjectName("Label1");
    // The designed caption doubles the "&" so that it shows as one.
    Label2 = new QLabel("(for Sundering SHP loading of PEO & MEX file).", this);
    Label2->setObjectName("Label2");
    Label2->setTextFormat(Qt::PlainText);
    AdequateNotes = new QPlainTextEdit(this);
    AdequateNotes->setObjectName("AdequateNotes");
    AdequateNotes->setReadOnly(true);
    AdequateNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    GetGoing = new QPushButton("Ah, I've seen it ...  now get going !", this);
    GetGoing->setObjectName("GetGoing");

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(AdequateNotes, 1);
    layout->addWidget(GetGoing);

    connect(GetGoing, &QPushButton::clicked, this, &frmLoad::GetGoing_Click);
}

void frmLoad::AddLoadMessage(const std::string &text)
{
    // Each message followed by a line break, as the box collects them.
    AdequateNotes->moveCursor(QTextCursor::End);
    // Text goes in at the cursor, which a click in the box can move, hence the jump to the end
    // first.
    AdequateNotes->insertPlainText(toQt(text) + "\n");
    CatchUpWithEvents();
}

bool frmLoad::NotesEmpty() const
{
    // Even an empty message leaves its line break, so after one the box no longer counts as empty.
    return AdequateNotes->toPlainText().isEmpty();
}

void frmLoad::ClearNotes()
{
    AdequateNotes->clear();
}

void frmLoad::ShowModal()
{
    exec();
}

void frmLoad::GetGoing_Click()
{
    // Closing the window empties the box for the next load.
    ClearNotes();
    // Ends the exec() in ShowModal, whose caller goes on only then.
    accept();
}

} // namespace hf
