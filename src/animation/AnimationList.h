#pragma once

#include "base/Services.h"
#include "ship/Ship.h"

#include <cstdint>
#include <optional>
#include <string>

// The animation list's commands on the tables: each keeps the list invariants (one entry per
// animation, in table order; an animation's keys are those inside its range, and no command
// moves another animation's keys).
namespace hf {

// "Add" and "Clone" make at most this many animations.
inline constexpr int kMaxAnimations = 32;

// Appends "Animation_#" + (n + 1), 2 s long, starting one frame after the latest end (at 0 for
// the first); each live MAD object's end pad moves 1 s past the new end. Nothing when the table
// holds 32 or more (the caller says so). Gives the new index.
std::optional<std::int32_t> AddAnimation(Ship &ship);

// Removes animation s: its keys leave every MAD object (an object left with its pads alone is
// dropped), the later animations move up one place with their keys where they were. Writes the
// moves to the ship log.
void DeleteAnimation(Ship &ship, Services &services, std::int32_t s);

// The end time the clone asks for: refused answers ask again; too many answers that are not
// numbers (11 with reverse, 12 without) end it without one.
std::optional<float> AskCloneEndTime(Services &services, float start, float duration, bool reverse);

// Copies the keys of animation src onto animation t (which starts at its own start time and
// ends at end), scaled to its length and placed on whole frames, reversed when asked. Each MAD
// object is copied once, however many model objects share it; an object whose last key in src
// lies before its first has no keys in it.
void CloneAnimationKeys(Ship &ship, Services &services, std::int32_t src, std::int32_t t, float end,
                        bool reverse);

} // namespace hf
