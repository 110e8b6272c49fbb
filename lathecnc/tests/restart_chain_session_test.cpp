// The turning chain after a restart of the editor: the editor is started
// over a program work file it did not write in this run (the first start's
// sample head, or a whole program of an earlier run), machines the cone,
// hands over to the virtual lathe, which is zeroed and runs the program
// through, and is started again by the lathe's exit key over the program
// that now holds both.  The blocks go on from the file's last block every
// time, and begin at the step over a file without a numbered block (none,
// empty, or only the "%" line), so no block the editor writes is numbered
// N0, where the lathe ends a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "lathe_chain.h"
#include "plat/cp866.h"
#include "plat/session_run.h"

namespace {

namespace ps = plat::support;
using namespace lathe_chain;

const char* const kHead = "%\r\nN4G90G94M40M3S500F400\r\n";

// The outer roughing of the cone along Z (allowance 1, depth per pass 2),
// its blocks numbered from `n` on.
std::string roughing(int n) {
  static const char* const kMoves[] = {
      "G0Z0X42",  "G1Z0X40",   "G1Z-40X40", "G1Z-40X42", "G0Z0X42",  "G1Z0X40",  "G1Z0X36",
      "G1Z-32X36", "G1Z-32X40", "G0Z0X40",  "G1Z0X36",  "G1Z0X32",  "G1Z-24X32", "G1Z-24X36",
      "G0Z0X36",  "G1Z0X32",   "G1Z0X28",   "G1Z-16X28", "G1Z-16X32", "G0Z0X32",  "G1Z0X28",
      "G1Z0X24",  "G1Z-8X24",  "G1Z-8X28",  "G0Z0X28",  "G1Z0X24",  "G1Z0X20",  "G1Z0X20",
      "G1Z0X24",  "G0Z0X24",   "G1Z0X20",   "G1Z0X20",  "G1Z0X20",  "G1Z0X20",  "G0Z0X20",
      "G1Z0X20"};
  std::string s;
  for (const char* m : kMoves) {
    s += "N" + std::to_string(n) + m + "\r\n";
    n += 2;
  }
  return s;
}
constexpr int kRoughingBlocks = 36;

// From the editor's start: the cone machined (outer, start, the contour at
// pixel (600, 46), confirmed), the lathe started from the file menu, zeroed
// (F7) and run (F3) to the end; snapshots `<tag>lathe` before the run and
// `<tag>done` after it.
std::string machine_and_run(const std::string& tag) {
  return menu(kMachining, 0) + "sync\n" + menu(kMachining, 11) +
         prompt("Левой кнопкой выбирите начало нужного контура!") + cad::test::click(600, 46) +
         prompt("Обработать_ENTER  Отмена_ESC") + "key Enter\n" + idle() +
         // The editor starts the lathe while the button is down; the lathe
         // reads no mouse, so the button goes up in the editor again.
         "mouse 18 10\nsync\nmouse 18 57\nsync\ndown left\n"
         "wait_program lathecnc\nsync\nmouse 600 470\nsync\nsnap " + tag + "lathe\n"
         "key F7\nkey Enter\nsync\nkey F3\nkey Enter\n"
         "wait_text 6 15 \"Kонец программы!\" 600000\nsync\nsnap " + tag + "done\n";
}

// Rows of the plot (the grid left of the panel) where the tool path's
// colour runs over 15 pixels or more: the roughing passes of Z 8 to 40 mm
// leave four.
int pass_rows(const ps::SnapImage& image) {
  const ps::SnapRgb path{255, 85, 85};
  int rows = 0;
  for (int y = 130; y < 400; ++y) {
    int run = 0, longest = 0;
    for (int x = 10; x < 520; ++x) {
      run = image.at(x, y) == path ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (longest >= 15) ++rows;
  }
  return rows;
}

struct Start {
  const char* name;
  std::string program;  // the work file the editor starts over
  int next;             // the first block number it writes
  bool missing = false; // no work file at all
};

class LatheRestartChain : public ::testing::TestWithParam<Start> {};

TEST_P(LatheRestartChain, BlocksGoOnAndTheLatheRunsThemThrough) {
  const Start& start = GetParam();
  const std::string root = prepare_root();
  if (start.missing)
    std::filesystem::remove(root + "/kalniro/saprtok/program.dat");
  else
    std::ofstream(root + "/kalniro/saprtok/program.dat", std::ios::binary) << start.program;
  const std::string script = "sync\nmouse 300 40\nsync\n" + machine_and_run("a") +
                             // Back to the editor, started afresh.
                             "key F8\nkey Enter\nwait_program lathecad\nup left\nsync\n" +
                             idle() + machine_and_run("b") + "end\n";
  const ps::SessionResult r = ps::run_session("lathecad", script, root, {}, 120);
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  const std::vector<std::string> exec = ps::lines(ps::read_log(r.dir, "exec.log"));
  ASSERT_EQ(exec.size(), 3u) << ps::read_log(r.dir, "exec.log");

  const std::string first = roughing(start.next);
  const std::string second = roughing(start.next + 2 * kRoughingBlocks);
  EXPECT_EQ(ps::read_file(root + "/kalniro/saprtok/program.dat"), start.program + first + second);

  const auto cells = [&](std::string_view snap, int row, int col, int n) {
    return ps::snap_grid(r.dir, snap).substr(std::size_t((row - 1) * 80 + col - 1),
                                             std::size_t(n));
  };
  const auto last_block = [](const std::string& blocks) {
    const std::size_t end = blocks.size() - 2;
    const std::size_t from = blocks.rfind("\r\n", end - 1) + 2;
    return blocks.substr(from, end - from);
  };
  for (const auto& [tag, last] : {std::pair{"a", last_block(first)}, {"b", last_block(second)}}) {
    SCOPED_TRACE(tag);
    const std::string done = std::string(tag) + "done";
    EXPECT_EQ(cells(done, 6, 15, 16), std::string("Kонец программы!"_cp));
    // The run went through to the program's last block (it would have
    // ended at a first block N0), drawing the passes on its way.
    EXPECT_EQ(cells(done, 27, 16, int(last.size())), last) << ps::snap_text(r.dir, done);
    const ps::SnapImage before = ps::snap_image(r.dir, std::string(tag) + "lathe");
    const ps::SnapImage after = ps::snap_image(r.dir, done);
    ASSERT_TRUE(before.ok() && after.ok());
    EXPECT_EQ(pass_rows(before), 0);
    EXPECT_GE(pass_rows(after), 4);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, LatheRestartChain,
    ::testing::Values(Start{"SampleHead", kHead, 6},
                      Start{"WholeProgram", kHead + roughing(6), 78},
                      Start{"Empty", "", 2}, Start{"DesignationOnly", "%\r\n", 2},
                      Start{"Missing", "", 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
