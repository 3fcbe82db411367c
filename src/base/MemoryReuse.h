#pragma once

namespace hf {

// Asks the C library to keep freed blocks of up to 32 MB in the heap for the next request
// instead of handing them back to the system. A ship's file buffer and lists are blocks of
// several megabytes that are freed and asked for again on every open, save and undo copy;
// returned to the system, each comes back as fresh pages the kernel has to fault in and zero,
// which costs more than the work done in them. Called once at start, before any large block.
void KeepLargeBlocksForReuse();

} // namespace hf
