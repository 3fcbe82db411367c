#pragma once

namespace hf {

// Lets the window catch up with its events while a long operation runs: at most one pass of
// the event loop every 40 ms, however many progress lines, labels and objects ask for it, so
// that thousands of lines cost what a few repaints do and the window still answers.
void CatchUpWithEvents();

} // namespace hf
