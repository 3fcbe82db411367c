#include "hod/ui/HodExportCommand.h"

#include "hod/HodExportPhases.h"

#include <QAction>

namespace hf {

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
    // The phase asks its questions (shaders, gun names) as it goes, so no hourglass.
    const hod::PhaseOutcome outcome =
        hod::RunExportPhase(ship_.hodExport, ship_, Index + 1, currentFolder(), services_.prompts);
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
