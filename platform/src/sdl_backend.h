// The SDL2 window back end (plat_sdl).
#pragma once
#include "runtime.h"

namespace plat::sdl {
const rt::WindowBackend& backend();
}  // namespace plat::sdl
