// The store listing window, the row picker and the opening of the picked
// program; the help text that M66 lists.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>

#include "millcnc/cnc_screen.h"
#include "case_name.h"
#include "machine_fixture.h"

using namespace millcnc;
using millcnc::test_support::case_name;
using millcnc::test_support::cells;
namespace pt = plat::testing;

namespace {

class Store : public millcnc::test_support::MachineTest {
 protected:
  // A listing of `names` programs, all of them in the store.
  static void listing(int names) {
    std::string text;
    for (int i = 1; i <= names; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "NAME%02d.SOF", i);
      ASSERT_TRUE(plat::file_write_all("c:\\sklad\\" + std::string(name), "M2\r\n"));
      text += std::string(name) + "\r\n";
    }
    ASSERT_TRUE(plat::file_write_all(kStoreListing, text));
  }
  static void choose() { choose_program_file(510, 50, 120, 400, kStoreListing); }
};

TEST_F(Store, LongListingPausesAndShowsTheLastLines) {
  listing(30);
  pt::push_key('\r');  // after 23 names: list on
  pt::push_ext_key(80);  // Down: index 2
  pt::push_key('\r');  // pick
  choose();
  // The window shows names 8 to 30; index 2 is row 7, name 10.
  EXPECT_EQ(ctl.program_path, "c:\\sklad\\NAME10.SOF");
  EXPECT_EQ(ctl.flags.program_open, 1);
  EXPECT_EQ(plat::rtrim(cells(29, 16, 50)), "c:\\sklad\\NAME10.SOF");
  EXPECT_EQ(cells(8, 67, 12), std::string(12, ' '));  // the window is erased
}

TEST_F(Store, AnyOtherKeyEndsTheListing) {
  listing(30);
  pt::push_key('x');     // at the pause
  pt::push_key('\r');    // pick index 1: the second name listed
  choose();
  EXPECT_EQ(ctl.program_path, "c:\\sklad\\NAME02.SOF");
}

TEST_F(Store, NamesAreMatchedWithoutRegardToCase) {
  ASSERT_TRUE(plat::file_write_all("c:\\sklad\\part1.sof", "X7\r\n"));
  ASSERT_TRUE(plat::file_write_all(kStoreListing, "PROME.DOC\r\npart1.sof\r\n"));
  // A short listing stands at the bottom of the window: Up twice from the
  // second row reaches the last.
  pt::push_ext_key(72);
  pt::push_ext_key(72);
  pt::push_key('\r');
  choose();
  EXPECT_EQ(ctl.program_path, "c:\\sklad\\PART1.SOF");  // shown in upper case
  ASSERT_EQ(ctl.flags.program_open, 1);
  ctl.flags.running = 1;
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 7);  // the existing file was opened
}

TEST_F(Store, EscKeepsTheOpenProgramAndItsPosition) {
  ASSERT_TRUE(plat::file_write_all("c:\\sklad\\A.SOF", "X1\r\nX2\r\n"));
  ASSERT_TRUE(open_program("c:\\sklad\\A.SOF"));
  ctl.program_path = "c:\\sklad\\A.SOF";
  ctl.file_pos = 5;
  listing(3);
  pt::push_key(27);
  choose();
  EXPECT_EQ(ctl.flags.program_open, 1);
  EXPECT_EQ(ctl.file_pos, 5);
  EXPECT_EQ(ctl.program_path, "c:\\sklad\\A.SOF");
  EXPECT_EQ(cells(6, 67, 12), std::string(12, ' '));
}

// A listed name that the store holds no file of is refused and never made;
// the program loaded before stays open where it was.
TEST_F(Store, AMissingNameIsRefusedAndTheLoadedProgramStays) {
  ASSERT_TRUE(plat::file_write_all("c:\\sklad\\A.SOF", "X1\r\nX2\r\n"));
  ASSERT_TRUE(open_program("c:\\sklad\\A.SOF"));
  ctl.program_path = "c:\\sklad\\A.SOF";
  ctl.file_pos = 5;
  ASSERT_TRUE(plat::file_write_all(kStoreListing, "CON\r\nGONE.SOF\r\n"));
  for (const int ups : {3, 2}) {  // CON, then GONE.SOF
    for (int i = 0; i < ups; ++i) pt::push_ext_key(72);
    pt::push_key('\r');
    choose();
    EXPECT_EQ(ctl.flags.program_open, 1) << ups;
    EXPECT_EQ(ctl.file_pos, 5);
    EXPECT_EQ(ctl.program_path, "c:\\sklad\\A.SOF");
    EXPECT_EQ(plat::rtrim(cells(6, 15, 48)), "Программа не введена!"_cp);
  }
  EXPECT_FALSE(plat::file_exists("c:\\sklad\\CON"));
  EXPECT_FALSE(plat::file_exists("c:\\sklad\\GONE.SOF"));
}

struct BadName {
  const char* line;
};

std::string bad_name(const BadName& b) { return case_name(b.line); }
void PrintTo(const BadName& b, std::ostream* os) { *os << bad_name(b); }

class PickedName : public Store, public ::testing::WithParamInterface<BadName> {};

TEST_P(PickedName, OutsideTheStoreLeavesNoProgramOpen) {
  ASSERT_TRUE(plat::file_write_all("c:\\sklad\\A.SOF", "X1\r\n"));
  ASSERT_TRUE(open_program("c:\\sklad\\A.SOF"));
  ASSERT_TRUE(plat::file_write_all(kStoreListing, std::string(GetParam().line) + "\r\nX.SOF\r\n"));
  for (int i = 0; i < 3; ++i) pt::push_ext_key(72);  // row 26
  pt::push_key('\r');
  choose();
  EXPECT_EQ(ctl.flags.program_open, 0) << GetParam().line;
  EXPECT_EQ(plat::rtrim(cells(6, 15, 48)), "Программа не введена!"_cp);
  run_program(2);
  EXPECT_EQ(ctl.flags.program_open, 0);
}

INSTANTIATE_TEST_SUITE_P(Names, PickedName,
                         ::testing::Values(BadName{"..\\SAPR\\X.DAT"}, BadName{"C:AUTOEXEC"},
                                           BadName{"A/B"}, BadName{".."}, BadName{""},
                                           BadName{"\\KALNIRO"}),
                         [](const auto& info) { return bad_name(info.param); });

// Without its file the window lists nothing: the row picked is empty, so
// nothing is opened, whichever file the window was for.
TEST_F(Store, MissingListingShowsAnEmptyWindow) {
  struct Window {
    std::string_view path;
    std::int16_t x, y, w, h;
  } windows[] = {{kStoreListing, 510, 50, 120, 400}, {kHelpText, 520, 50, 132, 390}};
  for (const Window& w : windows) {
    plat::file_delete(w.path);
    ASSERT_TRUE(open_program("c:\\sklad\\A.SOF"));
    draw_key_help();  // the key panel lies under the window
    pt::push_key('\r');
    choose_program_file(w.x, w.y, w.w, w.h, w.path);
    EXPECT_EQ(ctl.program_path, "c:\\sklad\\") << w.path;
    EXPECT_EQ(ctl.flags.program_open, 0) << w.path;
  }
}

TEST_F(Store, RowPickerWraps) {
  for (int r = 5; r <= 27; ++r) plat::print_at(r, 67, "ROW" + std::to_string(r));
  std::int16_t index = 0;
  pt::push_ext_key(72);  // Up from the first row: the last
  pt::push_key('\r');
  EXPECT_EQ(pick_screen_row(index, 22), "ROW27");
  EXPECT_EQ(index, 22);
  pt::push_ext_key(80);  // Down from the last row: the first
  pt::push_key('\r');
  EXPECT_EQ(pick_screen_row(index, 22), "ROW5");
  EXPECT_EQ(index, 0);
  pt::push_key('z');
  pt::push_key(27);
  EXPECT_EQ(pick_screen_row(index, 22), "\x1b");
}

TEST_F(Store, HelpLineOpensAStoreProgram) {
  ASSERT_TRUE(plat::file_write_all(
      kHelpText, std::string("СПРАВКА\r\nDEMO.SOF\r\n"_cp)));
  ASSERT_TRUE(plat::file_write_all("c:\\sklad\\DEMO.SOF", "Y3\r\n"));
  ctl.block.cell.fill(' ');
  ctl.block.cell[0] = 'M', ctl.block.cell[1] = '6', ctl.block.cell[2] = '6';
  ctl.block.cell[3] = 'X', ctl.block.cell[4] = '4', ctl.block.cell[5] = '\n';
  ctl.flags.typed_pending = 1;
  pt::push_ext_key(72);
  pt::push_ext_key(72);
  pt::push_key('\r');
  execute_block(0);
  EXPECT_FLOAT_EQ(ctl.targets.x, 0);  // M66 ends the block
  EXPECT_EQ(ctl.program_path, "c:\\sklad\\DEMO.SOF");
  EXPECT_EQ(ctl.flags.program_open, 1);
  EXPECT_EQ(cells(17, 68, 13), "F10 управклав"_cp);  // the key panel is back
}

// The help text as it is installed: code page 866 lines ended by CR LF,
// each within the 12 columns of the window.
TEST(HelpText, LinesFitTheWindow) {
  std::ifstream in(MILLCNC_DATA_DIR "/helpfrz.dat", std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  int lines = 0;
  bool has_m66 = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = text.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(pos, end - pos);
    EXPECT_LE(line.size(), 12u) << plat::to_utf8(line);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    has_m66 = has_m66 || line.rfind("M66", 0) == 0;
    ++lines;
    pos = end + 2;
  }
  EXPECT_GT(lines, 23);
  EXPECT_TRUE(has_m66);
  EXPECT_NE(text.find("КЛАВИШИ"_cp), std::string::npos);
}

}  // namespace
