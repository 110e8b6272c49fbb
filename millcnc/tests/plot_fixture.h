// The headless machine with its plot drawn, and the pixels of the plot.
#pragma once
#include <cstddef>

#include "machine_fixture.h"
#include "millcnc/motion.h"

namespace millcnc::test_support {

// A pixel of the plot viewport (viewport coordinates).
inline int plot_pixel(int x, int y) {
  return plat::framebuffer()[std::size_t(y + kPlotY1) * plat::kScreenW + std::size_t(x + kPlotX1)];
}

// The machine at its power-on state with the three views drawn, as at
// start-up.
class PlotTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    plot_tool_path(kPlotFirst);
  }
};

}  // namespace millcnc::test_support
