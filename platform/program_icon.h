#pragma once
// The program's icon, a cargo car on its wheels, drawn in code so that it needs no file: the
// window's icon and the desktop's (the asset generator writes it out at the theme's sizes).
#include <cstdint>
#include <vector>

namespace platform {

// size x size pixels, rows from the top, 0xAARRGGBB with straight (not premultiplied) alpha;
// smooth edges at every size. Empty for a size below 1 or above 1024.
std::vector<std::uint32_t> DrawProgramIcon(int size);

}  // namespace platform
