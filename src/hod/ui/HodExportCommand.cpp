#include "hod/ui/HodExportCommand.h"

#include "hod/HodExportPhases.h"

#include <QAction>
#include <QApplication>
#include <QCursor>

namespace hf {

namespace {

// The questions a phase asks on its way (the shader of each texture, the gun names), shown
// with the normal pointer over the hourglass that stands for the work between them.
class PhasePrompts : public Prompts {
public:
    explicit PhasePrompts(Prompts &inner)
        : inner_(inner)
    {}
    MsgResult MsgBox(const std::string &text, MsgButtons buttons, MsgIcon icon,
                     const std::string &title) override
    {
        const Arrow arrow;
        return inner_.MsgBox(text, buttons, icon, title);
    }
    std::string InputBox(const std::string &prompt, const std::string &title,
                         const std::string &defaultText) override
    {
        const Arrow arrow;
        return inner_.InputBox(prompt, title, defaultText);
    }
    std::optional<std::string> OpenFileName(const FileChoice &choice) override
    {
        const Arrow arrow;
        return inner_.OpenFileName(choice);
    }
    std::optional<std::string> SaveFileName(const FileChoice &choice) override
    {
        const Arrow arrow;
        return inner_.SaveFileName(choice);
    }
    std::optional<std::pair<std::string, int>>
    OpenFileNameAndFilter(const FileChoice &choice) override
    {
        const Arrow arrow;
        return inner_.OpenFileNameAndFilter(choice);
    }

private:
    // The pointer stack of the application: the arrow goes on top for one question.
    struct Arrow {
        Arrow() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
        ~Arrow() { QApplication::restoreOverrideCursor(); }
        Arrow(const Arrow &) = delete;
        Arrow &operator=(const Arrow &) = delete;
    };
    Prompts &inner_;
};

} // namespace

HodExportCommand::HodExportCommand(Ship &ship, Services &services,
                                   std::array<QAction *, 4> phaseItems, QObject *parent)
    : QObject(parent)
    , ship_(ship)
    , services_(services)
    , items_(phaseItems)
{
    setObjectName("hodExportCommand");
}

fs::path HodExportCommand::currentFolder() const
{
    if (!currentFolder_.empty())
        return currentFolder_;
    std::error_code ec;
    fs::path folder = fs::current_path(ec);
    return ec ? fs::path(".") : folder;
}

void HodExportCommand::mnuMovetoHOD_Click(int Index)
{
    if (Index < 0 || Index > 3)
        return;
    // The hourglass shows and the window's commands wait while the phase converts the ship;
    // its questions come with the normal pointer.
    hod::PhaseOutcome outcome;
    {
        const BusyWhile busy(services_.progress);
        PhasePrompts prompts(services_.prompts);
        outcome = hod::RunExportPhase(ship_.hodExport, ship_, Index + 1, currentFolder(), prompts);
    }
    if (!outcome.enabledThrough)
        return;
    // The next phase opens; the ones beyond it wait for it, so that no level of detail that
    // was never built gets written.
    for (int i = 1; i < 4; ++i)
        if (items_[static_cast<std::size_t>(i)])
            items_[static_cast<std::size_t>(i)]->setEnabled(i <= *outcome.enabledThrough);
}

void HodExportCommand::mnuMoveGtoHOD_Click()
{
    hod::GoblinsPrepare(services_.prompts);
    hod::GoblinsWrite(services_.prompts);
}

} // namespace hf
