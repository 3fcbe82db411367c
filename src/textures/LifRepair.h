#pragma once

#include "base/Paths.h"

#include <cstdint>
#include <functional>
#include <string>

namespace hf {

struct LifHeader;
struct Services;
struct Ship;
class TextureListView;

// The texture viewer window as the repair drives it. Every hook is optional: without a window
// (the core, the tests) the repair loads and draws on the viewer's state itself.
struct LifRepairViewer {
    // The viewer was showing a file: the window starts afresh before it shows the damaged one.
    std::function<void()> restart;
    // Shows the window without blocking; it loads the file in its panel 1 with pixels and
    // draws the layer in panel 4. True when the file was loaded.
    std::function<bool()> show;
    // The viewer's state changed (its warning label): show it at once.
    std::function<void()> refresh;
    // The viewer was idle before the repair: the window goes away again.
    std::function<void()> unload;
};

struct LifRepairResult {
    bool fixed = false;         // the repaired file replaced the texture's file
    std::int32_t flags = 0;     // the flags the repaired file carries
    bool viewerWasIdle = false; // the rebuild found the viewer idle (its report went to the log)
};

// True when LoadFile reads the file's pixels as 4-byte true colour: the Alpha flag, or the
// true-colour length W x H x 4 + 48, either way only while no palette offset contradicts it.
bool ReadsAsTrueColour(const LifHeader &header, std::int64_t length);

// Rewrites the LiF file name + ".LiF" (a name relative to folder, or a path) in the canonical
// layout: a file of canonical length is copied section by section, any other is drawn by the
// viewer and rebuilt from an 8-bit reduction of the drawing with an optimal palette. The old
// file is kept as name + ".old", then the repaired one replaces the texture's file through the
// atomic writer (its temporary is the new file until it is complete). The viewer draws the
// current texture name (ship.thumbSelection.caption) + ".LiF", which the callers make the
// texture's own. Failures are shown in the error window; a repair that stops early leaves the
// texture's file as it was.
LifRepairResult fixVexelLif(Ship &ship, Services &services, const fs::path &folder,
                            const std::string &name, const LifRepairViewer &viewer = {});

// Where a repair's outcome shows in the texture list: the row of that name takes the flags.
using LifRowFlags = std::function<void(const std::string &name, std::int32_t flags)>;

// "Fix Selected Lif": repairs the selected row's texture in folder, then reads its header
// again. Nothing without a selected row; a row name that is not one plain file name is
// refused in the error window.
void FixSelectedLif(Ship &ship, Services &services, const fs::path &folder,
                    const TextureListView &rows, const LifRepairViewer &viewer = {},
                    const LifRowFlags &rowFlags = {});

// "Fix All Lifs": every row, first to last, whose LiF file lies in folder: its header read,
// then the repair. Rows without a file (or without a plain name) are skipped.
void FixAllLifs(Ship &ship, Services &services, const fs::path &folder, const TextureListView &rows,
                const LifRepairViewer &viewer = {}, const LifRowFlags &rowFlags = {});

} // namespace hf
