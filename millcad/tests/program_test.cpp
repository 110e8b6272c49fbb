// The part-program writer: blocks of the milling dialect in absolute and
// incremental mode, a new program and its header, the program store and the
// program window.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <limits>
#include <string>

#include "cad/editor.h"
#include "plat/platform.h"
#include "plat/testing.h"
#include "fresh_editor.h"

namespace {

using cad::ed;

const char* const kProgram = "c:\\kalniro\\saprfrez\\program.dat";

class ProgramWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    cad::test::fresh_editor();
    const char* head[] = {"G90", "G17", "G54", "M3", "S1000", "F100"};
    for (int k = 0; k < 6; ++k) ed.params.p[k + 1] = head[k];
    ed.params.p[25] = "%123";
    set_code("G90");
  }
  static void set_code(const char* p1) {
    ed.params.p[1] = p1;
    ed.num.abs_code = cad::parameter_number(p1);
  }
  // One block through file channel 2, as the generators write them.
  static void emit(std::string data, std::string kind) {
    ASSERT_EQ(plat::file_open(kProgram, plat::OpenMode::Append, 2), 0);
    cad::emit_block(data, kind);
    plat::file_close(2);
  }
  static void xy(float x, float y) {
    ed.el.x = x;
    ed.el.y = y;
    emit("G01", "xy");
  }
  static std::string program() {
    std::string bytes;
    plat::file_read_all(kProgram, bytes);
    return bytes;
  }
};

TEST_F(ProgramWriter, IncrementalBlocksFollowTheUnroundedPath) {
  set_code("G91");
  xy(4, 2.5);                      // first coordinate block: mode word
  xy(10, 5);                       // increments from (4, 2.5)
  ed.el.z = -2;
  emit("G01", "z");                // Z has its own base (0 at start)
  ed.el.z = -5;
  emit("G01", "z");
  xy(10, 5);                       // the Z blocks did not move the X/Y base
  ed.el.x = 20;
  ed.el.y = 5;
  ed.el.i = 15;
  ed.el.j = 5;
  emit("G03", "xyik");             // centre relative to the arc's start
  xy(20.0004f, 4.9994f);           // rounding of each increment
  EXPECT_EQ(program(),
            "N0G01G91X4Y2.5\r\n"
            "N2G01X6Y2.5\r\n"
            "N4G01Z-2\r\n"
            "N6G01Z-3\r\n"
            "N8G01X0Y0\r\n"
            "N10G03X10Y0I5J0\r\n"
            "N12G01X0Y-.001\r\n");
  EXPECT_EQ(ed.block.n, 14);
}

TEST_F(ProgramWriter, AbsoluteBlocksAndTheModeWordOnlyWhenItChanges) {
  xy(12.3456f, -0.5f);
  xy(12.3456f, -0.5f);             // repeated: no mode word, same words
  ed.el.z = -5;
  emit("G01", "z");
  ed.el.x = 30;
  ed.el.y = 5;
  ed.el.i = 25;
  ed.el.j = 5;
  emit("G02", "xyik");             // I and J are the centre itself
  emit("G00G40", "");              // a plain block carries no mode word
  set_code("G91");
  xy(31, 6);                       // the code changed: the mode word again
  EXPECT_EQ(program(),
            "N0G01G90X12.346Y-.5\r\n"
            "N2G01X12.346Y-.5\r\n"
            "N4G01Z-5\r\n"
            "N6G02X30Y5I25J5\r\n"
            "N8G00G40\r\n"
            "N10G01G91X1Y1\r\n");
}

TEST_F(ProgramWriter, PlaneLettersNameTheWords) {
  ed.axes.letter = {"X", "Z", "Y", "I", "K", "J"};  // G18
  ed.el.x = 1;
  ed.el.y = 2;
  ed.el.i = 3;
  ed.el.j = 4;
  emit("G02", "xyik");
  ed.el.z = 7;
  emit("", "z");
  EXPECT_EQ(program(), "N0G02G90X1Z2I3K4\r\nN2Y7\r\n");
}

TEST_F(ProgramWriter, EmptyBlockWritesNothingAndClearsTheEchoRow) {
  emit("G04", "");
  EXPECT_EQ(plat::testing::row_text(30).substr(0, 10), "  N0G04   ");
  emit("", "");
  EXPECT_EQ(program(), "N0G04\r\n");
  EXPECT_EQ(plat::testing::row_text(30).substr(0, 50), std::string(50, ' '));
  EXPECT_EQ(ed.block.n, 2);
}

TEST_F(ProgramWriter, StepModeWaitsAndSpaceOrEnterSwitchIt) {
  plat::testing::push_key('\r');   // taken after the first block
  emit("G01", "");
  EXPECT_EQ(ed.writer.step_flag, 1);
  plat::testing::push_key('a');    // ignored while waiting
  plat::testing::push_key(' ');    // back to continuous
  emit("G01", "");
  EXPECT_EQ(ed.writer.step_flag, 0);
  EXPECT_FALSE(plat::key_waiting());
}

TEST_F(ProgramWriter, BlockNumberNeverWraps) {
  ed.block.n = std::numeric_limits<std::int32_t>::max() - 1;
  emit("G01", "");
  emit("G01", "");
  EXPECT_EQ(ed.block.n, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(program(), "N2147483646G01\r\nN2147483647G01\r\n");
}

TEST_F(ProgramWriter, NewProgramThenHeaderBlock) {
  ASSERT_TRUE(plat::file_write_all(kProgram, "old\r\n"));
  cad::reset_program_and_redraw(1);
  EXPECT_EQ(program(), "%123\r\nN2G90G17G54M3S1000F100\r\n");
  EXPECT_EQ(ed.block.n, 4);
  cad::reset_program_and_redraw(3);
  xy(1, 2);
  EXPECT_EQ(program(),
            "%123\r\nN2G90G17G54M3S1000F100\r\n"
            "N4G90G17G54M3S1000F100\r\n"
            "N6G01G90X1Y2\r\n");
}

// The block number after a start over an existing work file: the last
// numbered block's number plus the step, 0 when there is none.
TEST_F(ProgramWriter, BlockNumberGoesOnFromTheWorkFile) {
  const std::string filler(32765 - 1, 'x');  // "N123456" across a window edge
  const std::string digits(200000, '9');     // a number of 200000 digits
  static const char kGarbled[] = "\xff\x00\x1a\r\nN7\x00\xfe\r\n\x80N9";
  struct Case {
    const char* name;
    std::string text;  // "" with `missing`: no file
    std::int32_t next;
    bool missing = false;
  };
  const std::int32_t top = std::numeric_limits<std::int32_t>::max();
  const Case cases[] = {
      {"missing file", "", 0, true},
      {"empty file", "", 0},
      {"designation only", "%\r\n", 0},
      {"lathe sample head", "%\r\nN4G90G94M40M3S500F400\r\n", 6},
      {"milling sample head", "%1\r\nN2G90G17G54M3S1000F200\r\n", 4},
      {"whole program", "%1\r\nN2G90\r\nN4G01X5\r\nN6M05M02\r\n", 8},
      {"the last block, not the largest", "N40G01\r\nN12G01\r\n", 14},
      {"lines after the last block", "N8G01\r\nM2\r\n\r\nG01N30\r\n", 10},
      {"blanks before the N", "N2\r\n \t N16X1\r\n", 18},
      {"no line end at the end", "N2\r\nN20", 22},
      {"LF only", "N2\nN24G0\n", 26},
      {"N without digits", "N6\r\nNX5\r\nN\r\n", 8},
      {"lower case is no block", "N6\r\nn10\r\n", 8},
      {"garbled bytes", std::string(kGarbled, sizeof kGarbled - 1), 9},
      {"a number beyond 32 bits", "N2\r\nN99999999999G01\r\n", top},
      {"the largest number", "N2147483647\r\n", top},
      {"a line of 200000 digits", "N2\r\nN" + digits + "\r\n", top},
      {"a number across the window edge", filler + "\nN123456\r\n", 123458},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::file_delete(kProgram);
    if (!c.missing) {
      ASSERT_TRUE(plat::file_write_all(kProgram, c.text));
    }
    ed.block.n = 1000;
    cad::continue_block_numbering();
    EXPECT_EQ(ed.block.n, c.next);
    EXPECT_EQ(plat::file_exists(kProgram), !c.missing);  // nothing is created
  }
}

// Every append takes the number on from the file, whatever the counter
// held: a block written in between (by the outside editor, or by another
// editor on the same work file) is not numbered twice.
TEST_F(ProgramWriter, AnAppendGoesOnFromWhatTheFileHoldsNow) {
  ASSERT_TRUE(plat::file_write_all(kProgram, "%123\r\nN2G90\r\nN10G01X1\r\n"));
  ed.block.n = 4;
  cad::reset_program_and_redraw(3);
  std::string more = program() + "N30G01X2\r\n";
  ASSERT_TRUE(plat::file_write_all(kProgram, more));
  ASSERT_EQ(cad::open_program_for_append(), 0);
  std::string data = "G00", kind;
  cad::emit_block(data, kind);
  ASSERT_TRUE(cad::close_program_file());
  EXPECT_EQ(program(),
            "%123\r\nN2G90\r\nN10G01X1\r\nN12G90G17G54M3S1000F100\r\nN30G01X2\r\nN32G00\r\n");
  EXPECT_EQ(ed.block.n, 34);
}

// ------------------------------------------------------------- store ------

TEST_F(ProgramWriter, StoreNames) {
  for (const char* ok : {"ab", "ab1", "A_b-9", "abcdefg"})
    EXPECT_TRUE(cad::store_name_ok(ok)) << ok;
  for (const char* bad : {"", "a", "abcdefgh", "..\\x", "a.b", "a b", "a:b",
                          "a/b", "\x8f\xe0"})
    EXPECT_FALSE(cad::store_name_ok(bad)) << bad;
}

TEST_F(ProgramWriter, SaveAppendsTheEndBlockAndCopiesEveryLineExactly) {
  const std::string text =
      "%123\r\nN2G90G17G54M3S1000F100\r\n  N4G01,X1 Y2\r\n";
  ASSERT_TRUE(plat::file_write_all(kProgram, text));
  ed.block.n = 6;
  plat::testing::push_text("ab1");
  plat::testing::push_key('\r');
  cad::save_program_as();
  const std::string want = text + "N6M05M02\r\n";
  EXPECT_EQ(program(), want);
  std::string copy;
  ASSERT_TRUE(plat::file_read_all("c:\\sklad\\ab1.sof", copy));
  EXPECT_EQ(copy, want);
  EXPECT_EQ(ed.block.n, 8);
}

TEST_F(ProgramWriter, BadOrCancelledNamesWriteNothing) {
  ASSERT_TRUE(plat::file_write_all(kProgram, "%1\r\nN2G90\r\n"));
  struct Case {
    const char* typed;
    bool message;
  } cases[] = {{"..\\x", true}, {"a", false}, {"", false}};
  for (const auto& c : cases) {
    plat::testing::push_text(c.typed);
    plat::testing::push_key('\r');
    if (c.message) plat::testing::push_key(' ');
    cad::save_program_as();
    EXPECT_FALSE(plat::key_waiting()) << c.typed;
    EXPECT_EQ(program(), "%1\r\nN2G90\r\n") << c.typed;
  }
  plat::testing::push_text("ab1");
  plat::testing::push_key('\x1b');
  cad::save_program_as();
  EXPECT_EQ(program(), "%1\r\nN2G90\r\n");
  EXPECT_FALSE(plat::file_exists("c:\\sklad\\ab1.sof"));
  EXPECT_FALSE(plat::file_exists("c:\\kalniro\\x.sof"));
}

TEST_F(ProgramWriter, SaveBoxLeavesTheScreenAsItWas) {
  ASSERT_TRUE(plat::file_write_all(kProgram, "%1\r\n"));
  plat::print_at(10, 10, "under the box");
  const std::string before = plat::testing::row_text(10);
  plat::testing::push_key('\x1b');
  cad::save_program_as();
  EXPECT_EQ(plat::testing::row_text(10), before);
}

// ------------------------------------------------------------ window ------

// The window drains pending keys and then waits for the operator; the test
// looks at it while it waits (the platform gives up the wait when no input
// is queued).
std::string window_rows() {
  plat::testing::set_idle_limit(2000);
  try {
    cad::view_program(44, 328, 380, 120);
  } catch (const plat::testing::InputExhausted&) {
  }
  plat::testing::set_idle_limit(100000);
  std::string rows;
  for (int row = 21; row <= 28; ++row)
    rows += plat::testing::row_text(row).substr(6, 45) + "|\n";
  return rows;
}

std::string padded(std::string s) {
  s.resize(45, ' ');
  return s + "|\n";
}

// Rows 22..27, columns 7..51 for the file menu's window: the first lines of
// the program, whole lines exactly as they are in the file.
TEST_F(ProgramWriter, WindowShowsTheFirstLinesOfTheProgram) {
  std::string text = "%5\r\n";
  for (int n = 2; n <= 16; n += 2)
    text += "N" + std::to_string(n) + "G01X1,Y2\r\n";
  ASSERT_TRUE(plat::file_write_all(kProgram, text));
  plat::testing::push_key('x');  // pending keys are drained first
  const std::string rows = window_rows();
  EXPECT_EQ(rows, padded("") + padded("%5") + padded("N2G01X1,Y2") +
                      padded("N4G01X1,Y2") + padded("N6G01X1,Y2") +
                      padded("N8G01X1,Y2") + padded("N10G01X1,Y2") +
                      padded(""));
}

TEST_F(ProgramWriter, WindowOfAMissingOrEmptyProgramIsEmpty) {
  std::string blank;
  for (int row = 21; row <= 28; ++row) blank += padded("");
  EXPECT_EQ(window_rows(), blank);
  ASSERT_TRUE(plat::file_write_all(kProgram, ""));
  EXPECT_EQ(window_rows().substr(0, 47), padded(""));
}


// The window and the store copy take the work file a line at a time: a
// program of 16 MB (the generator writes such programs) costs them no more
// memory than a short one.  Each test runs in a process of its own, so the
// peak resident size before and after tells what the call needed.
long peak_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

std::int64_t write_long_program(int* last_block = nullptr) {
  plat::testing::LineWriter w;
  EXPECT_TRUE(plat::testing::open_lines(w, kProgram));
  plat::testing::add_line(w, "%5");
  int n = 2;
  for (; w.bytes < (16u << 20); n += 2)
    plat::testing::add_line(w, "N" + std::to_string(n) + "G01X123.456Y-789.012");
  if (last_block != nullptr) *last_block = n - 2;
  const auto bytes = static_cast<std::int64_t>(w.bytes);
  plat::testing::close_lines(w);
  return bytes;
}

TEST_F(ProgramWriter, ALongProgramIsShownAndStoredALineAtATime) {
  int last = 0;
  const std::int64_t bytes = write_long_program(&last);
  long before = peak_kib();
  const std::string rows = window_rows();
  EXPECT_LT(peak_kib() - before, 8 * 1024) << "KiB more for the window";
  EXPECT_EQ(rows.substr(0, 3 * 47), padded("") + padded("%5") + padded("N2G01X123.456Y-789.012"));

  ed.block.n = 6;
  plat::testing::push_text("ab1");
  plat::testing::push_key('\r');
  before = peak_kib();
  cad::save_program_as();
  EXPECT_LT(peak_kib() - before, 8 * 1024) << "KiB more for the store copy";
  ASSERT_EQ(plat::file_open("c:\\sklad\\ab1.sof", plat::OpenMode::Input, 5), 0);
  // And the end block, numbered on from the program's last block (the
  // counter's 6 is not used: the file already holds blocks up to `last`).
  const std::string end_block = "N" + std::to_string(last + 2) + "M05M02\r\n";
  EXPECT_EQ(plat::file_length(5), bytes + static_cast<std::int64_t>(end_block.size()));
  plat::file_close(5);
}

// A line is stored whole, whatever its ending; a last line without one
// gets CR LF.  The window shows the start of a line longer than its width.
TEST_F(ProgramWriter, StoredLinesEndInCrLfAndTheWindowCutsLongLines) {
  const std::string long_line(200, 'Y');
  ASSERT_TRUE(plat::file_write_all(kProgram, "%5\nN2X\r\r\n" + long_line + "\r\nN4"));
  ASSERT_TRUE(cad::copy_program_file(kProgram, "c:\\sklad\\ab2.sof"));
  std::string copy;
  ASSERT_TRUE(plat::file_read_all("c:\\sklad\\ab2.sof", copy));
  EXPECT_EQ(copy, "%5\r\nN2X\r\r\n" + long_line + "\r\nN4\r\n");
  EXPECT_FALSE(cad::copy_program_file("c:\\kalniro\\saprfrez\\none.dat", "c:\\sklad\\ab3.sof"));
  EXPECT_FALSE(plat::file_exists("c:\\sklad\\ab3.sof"));
  const std::string rows = window_rows();
  EXPECT_EQ(rows.substr(47, 47), padded("%5"));
  EXPECT_EQ(rows.substr(3 * 47, 2 * 47), padded(long_line) + padded("N4"));
}

}  // namespace
