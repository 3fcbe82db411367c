/*
 * Passes the menu command on to the report together with the kept reader state; exceptions are not
 * caught here.
 */
#include "hod/ui/HodReportCommand.h"

#include <utility>

namespace hf {

HodReportCommand::HodReportCommand(Services &services, fs::path programFolder, QObject *parent)
    : QObject(parent)
    , services_(services)
    , programFolder_(std::move(programFolder))
{
    setObjectName("hodReportCommand");
}

void HodReportCommand::mnuOpenHOD_Click()
{
    hod::ReportOnHOD(state_, services_.prompts, programFolder_);
}

} // namespace hf
