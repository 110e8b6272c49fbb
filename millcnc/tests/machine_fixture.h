// The headless machine that the in-process tests start from.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "millcnc/controller.h"
#include "plat/testing.h"

namespace millcnc::test_support {

// The machine at its power-on state on a fresh headless screen and DOS root.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::testing::init_headless("millcnc");
    plat::screen_mode();
    reset_state();
    init_controller();
  }
};

// `n` cells of a row from column `col`, as code page 866 bytes.
inline std::string cells(int row, int col, int n) {
  return plat::screen_row(row).substr(std::size_t(col - 1), std::size_t(n));
}

}  // namespace millcnc::test_support
