#pragma once
// The OpenGL context the browser engine shares its textures through. Made when the engine is
// first needed rather than at start: making it loads the OpenGL driver (on a software renderer,
// tens of MiB and a thread per core), which a start that never previews does not need.

namespace platform {

// Makes the program's shared OpenGL context and marks the application as sharing contexts, once;
// later calls do nothing.
void prepareSharedGraphics();

} // namespace platform
