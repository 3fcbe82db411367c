#pragma once

#include "base/Services.h"

#include <functional>
#include <memory>

namespace hf {

struct Preferences;
class frmError;

// Reports failures in the error window, created on first use and shown modally each time.
class UiErrorReporter : public ErrorReporter {
public:
    // The program title is read from the record when a failure is shown.
    explicit UiErrorReporter(const Preferences &prefs);
    ~UiErrorReporter() override;

    void ReportError(const std::string &description) override;

    // The window, once a failure has been shown (for tests).
    frmError *window() const { return window_.get(); }
    // Passed on to the window (tests replace the end of the process).
    void setExitFunction(std::function<void(int)> exitFunction);

private:
    const Preferences &prefs_;
    std::unique_ptr<frmError> window_;
    std::function<void(int)> exit_;
};

} // namespace hf
