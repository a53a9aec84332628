#pragma once
// Windows for tests: SDL's offscreen video driver (no display needed) and
// its software renderer, whose pixels can be read back exactly, drawing
// into the driver's own memory rather than through OpenGL.
#include <cstdlib>

namespace kelmar::testing {

inline void UseOffscreenVideo() {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_RENDER_DRIVER", "software", 1);
  ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
}

}  // namespace kelmar::testing
