#pragma once

#include <atomic>
#include <cstdint>

namespace hf::rm {

// Moves on with every change to anything a canvas draws (frames, meshes, faces, lights,
// materials, textures, the camera's view), so a canvas can tell whether its scene changed
// since it last drew and leave an idle window undrawn.
class ChangeClock {
public:
    static void Tick() { now_.fetch_add(1, std::memory_order_relaxed); }
    static std::uint64_t Now() { return now_.load(std::memory_order_relaxed); }

private:
    static inline std::atomic<std::uint64_t> now_{1};
};

} // namespace hf::rm
