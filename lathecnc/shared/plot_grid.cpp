/*
 * Draws the grid with two loops that include their end values: 26 horizontal and 51 vertical
 * lines.
 */
#include "lathecnc/shared.h"
#include "plat/platform.h"

namespace lathecnc {

void draw_plot_grid() {
  constexpr int kColour = 11, kWidth = 500, kHeight = 250;
  for (int y = 0; y <= kHeight; y += 10) plat::line(0, y, kWidth, y, kColour);
  for (int x = 0; x <= kWidth; x += 10) plat::line(x, 0, x, kHeight, kColour);
}

}  // namespace lathecnc
