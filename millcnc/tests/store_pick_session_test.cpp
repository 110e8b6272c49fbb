// Picking a program from the store listing c:\sklad\PROME.DOC (F5) in the
// milling and the lathe machine: a listed name that the store does not hold
// is refused with the message and never made, and the program loaded before
// stays loaded.  (The cutting table lists the store afresh for its F5, so
// its listing names only what is there.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "plat/cp866.h"
#include "plat/session_run.h"
#include "snap_cells.h"

namespace {

namespace fs = std::filesystem;
namespace ps = plat::support;
using millcnc::test_support::cells;

void write_file(const std::string& path, std::string_view bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

struct PickCase {
  const char* program;
  const char* name;         // the store's program, as listed
  const char* pick_loaded;  // keys that pick it from the listing "CON", name
  const char* pick_con;     // keys that pick "CON"
};

// Both machines show the loaded program's path on row 29 from column 16.
constexpr int kPathRow = 29;

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.program; }

class StorePick : public ::testing::TestWithParam<PickCase> {};

TEST_P(StorePick, AMissingNameIsRefusedAndTheLoadedProgramStays) {
  const PickCase& c = GetParam();
  const std::string root = ps::make_temp_dir();
  const std::string name = c.name;
  write_file(root + "/sklad/" + name, "N1G91G1X5F500\r\nN2M2\r\n");
  write_file(root + "/sklad/PROME.DOC", "CON\r\n" + name + "\r\n");
  const std::string f5 = "key F5\nkey Enter\nsync\n";
  const auto r = ps::run_session(c.program,
                                 "sync\n" + f5 + c.pick_loaded + "sync\nsnap chosen\n" +
                                     f5 + c.pick_con + "sync\nsnap refused\nend\n",
                                 root);
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  const std::string shown = "c:\\sklad\\" + name;
  const int n = static_cast<int>(shown.size());
  EXPECT_EQ(cells(ps::snap_grid(r.dir, "chosen"), kPathRow, 16, n), shown);
  const std::string refused = ps::snap_grid(r.dir, "refused");
  EXPECT_EQ(cells(refused, 6, 15, 21), plat::from_utf8("Программа не введена!"));
  EXPECT_EQ(cells(refused, kPathRow, 16, n), shown);
  // Nothing was made in the store.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(root + "/sklad")) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  std::vector<std::string> want = {"PROME.DOC", name};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names, want);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, StorePick,
    ::testing::Values(
        PickCase{"millcnc", "PART1.SOF", "key Up\nkey Up\nkey Enter\n",
                 "key Up\nkey Up\nkey Up\nkey Enter\n"},
        PickCase{"lathecnc", "PART1.SOT", "key Down\nkey Enter\n", "key Enter\n"}),
    [](const auto& info) { return std::string(info.param.program); });

}  // namespace
