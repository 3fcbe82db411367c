#pragma once

#include "base/Paths.h"
#include "base/Services.h"
#include "hod/HodReader.h"

#include <QObject>

namespace hf {

// The "Report on HOD" command of the Tools menu. It keeps the reader state of the last file
// read for the whole run; the main window owns it and connects the menu item to it.
class HodReportCommand : public QObject {
    Q_OBJECT
public:
    HodReportCommand(Services &services, fs::path programFolder, QObject *parent = nullptr);

    void mnuOpenHOD_Click();
    const hod::HodReaderState &readerState() const { return state_; }

private:
    Services &services_;
    fs::path programFolder_;
    hod::HodReaderState state_;
};

} // namespace hf
