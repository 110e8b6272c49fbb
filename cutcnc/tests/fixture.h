// The headless controller that the in-process tests start from.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "cutcnc/controller.h"
#include "plat/testing.h"

namespace cutcnc::test_support {

// 28 items: I/J flag, decimals, quantum 10 ms, Fmax 4000, 100 counts per mm.
inline std::string parameter_text(int ij = 0, int decimals = 0, int quantum = 10,
                                  int fmax = 4000, const char* counts = "100") {
  return "0, 0, " + std::to_string(ij) + ", " + std::to_string(decimals) + ", 0, " +
         std::to_string(quantum) + ", 0, " + std::to_string(fmax) + "\r\n" + counts + ", " +
         counts + ", 0, 0, 0, 0, 0, 0, 0, 0\r\n0, 0, 0, 0, 0\r\n0, 0, 0, 0, 0\r\n";
}

// The controller at its power-on state on a fresh headless screen and DOS
// root, with the parameters above.
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::testing::init_headless("cutcnc");
    plat::file_write_all(kParameterFile, parameter_text());
    plat::screen_mode();
    reset_state();
    load_port_settings();
    init_controller();
  }
  // A program written to c:\sklad\<name> and opened.
  void program(std::string_view text, const std::string& name = "TEST.SOR") {
    const std::string path = "c:\\sklad\\" + name;
    ASSERT_TRUE(plat::file_write_all(path, text));
    ASSERT_TRUE(open_program(path));
    ctl.program_path = path;
  }
  // A typed block executed as the command line leaves it.
  void typed(std::string_view text) {
    ctl.block.cell.fill(' ');
    for (std::size_t i = 0; i < text.size(); ++i) ctl.block.cell[i] = text[i];
    ctl.block.cell[text.size()] = '\n';
    ctl.flags.typed_request = 1;
    execute_block(0);
  }
};

// `n` cells of a row from column `col`, as code page 866 bytes.
inline std::string cells(int row, int col, int n) {
  return plat::screen_row(row).substr(std::size_t(col - 1), std::size_t(n));
}

}  // namespace cutcnc::test_support
