#pragma once

#include "base/Paths.h"
#include "base/Services.h"
#include "ship/Ship.h"

#include <QObject>

#include <array>

class QAction;

namespace hf {

// The four "move LOD&n PEO to HOD" commands and "move &Goblins to HOD" of the Tools menu. The
// export's record lives in the ship (it outlasts the loads between the phases); the command
// keeps the phase items' enabled states in step with it.
class HodExportCommand : public QObject {
    Q_OBJECT
public:
    HodExportCommand(Ship &ship, Services &services, std::array<QAction *, 4> phaseItems,
                     QObject *parent = nullptr);

    // Runs export phase Index + 1.
    void mnuMovetoHOD_Click(int Index);
    void mnuMoveGtoHOD_Click();

    // The folder the export reads its DDS and engine files from and writes into; the current
    // directory when none is set.
    void setCurrentFolder(const fs::path &folder) { currentFolder_ = folder; }

private:
    fs::path currentFolder() const;

    Ship &ship_;
    Services &services_;
    std::array<QAction *, 4> items_;
    fs::path currentFolder_;
};

} // namespace hf
