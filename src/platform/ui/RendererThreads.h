#pragma once

namespace hf {

// The most drawing threads the software renderer (Mesa's llvmpipe) is given.
inline constexpr unsigned kSoftwareRendererThreads = 8;

// The software renderer starts a drawing thread per core, and every frame wakes each one and
// waits for all of them. A canvas the size of a window gains nothing from more than a few, so
// on a machine of many cores a spinning ship costs more in that hand-over than in drawing.
// Unless the user set a number (LP_NUM_THREADS), the renderer gets at most
// kSoftwareRendererThreads, and no more than the cores the process may use. Other renderers
// read nothing of it. Called at start, before the toolkit: the renderer reads it when the
// first OpenGL context is made, and the environment is best changed while one thread runs.
void LimitSoftwareRendererThreads();

// The cores the process may run on (at least 1).
unsigned UsableCores();

} // namespace hf
