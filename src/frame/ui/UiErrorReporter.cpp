/*
 * Keeps one error window for all failures and gives it the title and description anew before each
 * showing.
 */
#include "frame/ui/UiErrorReporter.h"

#include "base/Preferences.h"
#include "frame/ui/frmError.h"

namespace hf {

UiErrorReporter::UiErrorReporter(const Preferences &prefs)
    : prefs_(prefs)
{}

// Stands here, where frmError is complete, because unique_ptr needs the full type to delete it.
UiErrorReporter::~UiErrorReporter() = default;

void UiErrorReporter::ReportError(const std::string &description)
{
    if (!window_) {
        window_ = std::make_unique<frmError>();
        // With none set, the window keeps its own default exit.
        if (exit_)
            window_->setExitFunction(exit_);
    }
    window_->setFailure(prefs_.info.appTitle, description);
    window_->exec();
}

void UiErrorReporter::setExitFunction(std::function<void(int)> exitFunction)
{
    exit_ = std::move(exitFunction);
    if (window_)
        window_->setExitFunction(exit_);
}

} // namespace hf
