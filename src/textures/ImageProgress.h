#pragma once

#include <chrono>
#include <cstdint>

namespace hf {

// The progress events of the palette and colour-reduction classes, raised synchronously on the
// caller's thread: InitProgress once, Progress as the work advances, Complete with the time
// taken. The defaults ignore them; nothing in the editor listens yet.
class ImageProgressEvents {
public:
    virtual ~ImageProgressEvents() = default;
    virtual void InitProgress(std::int32_t /*lMax*/) {}
    virtual void Progress(std::int32_t /*lPosition*/) {}
    virtual void Complete(std::int32_t /*lTimeMs*/) {}
};

// Milliseconds since it was made, for the Complete event.
class OperationTimer {
public:
    std::int32_t elapsedMs() const
    {
        return static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - start_)
                                             .count());
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace hf
