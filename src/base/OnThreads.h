#pragma once

#include <cstddef>
#include <functional>

namespace hf {

// Runs work(i) once for every i below count, on up to `threads` threads, this one among them.
// The first exception any work throws is thrown here, after every thread has ended; a thread
// the system refuses leaves its share to the others.
void OnThreads(std::size_t count, unsigned threads, const std::function<void(std::size_t)> &work);

} // namespace hf
