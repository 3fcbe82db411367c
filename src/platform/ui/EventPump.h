#pragma once

#include <functional>

namespace hf {

// Lets the window catch up with its events while a long operation runs: at most one pass of
// the event loop every 40 ms, however many progress lines, labels and objects ask for it, so
// that thousands of lines cost what a few repaints do and the window still answers. Each pass
// first runs the registered flushes, so that what a window keeps pending between passes (the
// lines of its log box, its status texts) shows in its latest state.
void CatchUpWithEvents();

// Registers a flush that every pass of CatchUpWithEvents runs before the event loop's, for as
// long as the registration lives.
class CatchUpFlush {
public:
    explicit CatchUpFlush(std::function<void()> flush);
    ~CatchUpFlush();
    CatchUpFlush(const CatchUpFlush &) = delete;
    CatchUpFlush &operator=(const CatchUpFlush &) = delete;

private:
    std::function<void()> flush_;
};

} // namespace hf
