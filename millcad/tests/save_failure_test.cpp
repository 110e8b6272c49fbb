// Saves on a full disk: the ways the editor writes a work or store file,
// with the disk filling before or during the write, leave the old file byte
// for byte and say so on the prompt row.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cad/editor.h"
#include "fresh_editor.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace {

using cad::ed;

const char* const kProgram = "c:\\kalniro\\saprfrez\\program.dat";
const char* const kDrawing = "c:\\kalniro\\saprfrez\\saprbuf.dat";
const char* const kParams = "c:\\kalniro\\saprfrez\\tekpar.dat";
// The name typed as "ab1" in the two store cases leads to this path, so those saves meet an
// existing file.
const char* const kStored = "c:\\sklad\\ab1.sof";

std::string read(const char* dos) {
  std::string bytes;
  plat::file_read_all(dos, bytes);
  return bytes;
}

struct SaveCase {
  const char* name;
  // Kept as a callable so that it runs only after the work files are laid down and the write limit
  // is set.
  std::function<void()> save;
  std::int64_t budget;         // bytes written before the disk is full
  // Lists just the files the failing step must not touch; a file that an earlier, successful step
  // may extend is left out.
  std::vector<const char*> kept;  // files that must be as they were
  const char* message;         // the start of row 29 afterwards
};

// gtest finds this by argument lookup and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class SaveFailure : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveFailure, OldFilesStayAndTheFailureIsShown) {
  const SaveCase& c = GetParam();
  cad::test::fresh_editor();
  const char* head[] = {"G90", "G17", "G54", "M3", "S1000", "F100"};
  // The table is used from index 1: k = 0..5 fills p[1]..p[6], and the next loop goes on at 7.
  // These are the words of the N2 block written below.
  for (int k = 0; k < 6; ++k) ed.params.p[k + 1] = head[k];
  for (int k = 7; k <= cad::kParameterCount; ++k) ed.params.p[k] = "P" + std::to_string(k);
  ASSERT_TRUE(plat::file_write_all(kProgram, "%1\r\nN2G90G17G54M3S1000F100\r\n"));
  ASSERT_TRUE(plat::file_write_all(kDrawing, "1,0,0,0,320,1,1,0,0,240,0,0,0,0,0\r\n"
                                             " 1 \r\n 0 \r\n 5 \r\n 5 \r\n 0 \r\n"));
  ASSERT_TRUE(plat::file_write_all(kParams, "OLD TABLE\r\n"));
  // All four files are written before the limit is set, as their bytes would otherwise use up the
  // budget.
  ASSERT_TRUE(plat::file_write_all(kStored, "OLD STORED PROGRAM\r\n"));
  cad::load_drawing();
  ed.block.n = 4;
  std::vector<std::string> before;
  // Entries line up with `c.kept` by index, which the comparison loop relies on.
  for (const char* f : c.kept) before.push_back(read(f));
  const int used = ed.drawing.used;

  plat::testing::fail_writes_after(c.budget);
  plat::testing::set_idle_limit(50);  // the message waits for a key: none comes
  EXPECT_THROW(c.save(), plat::testing::InputExhausted);
  plat::testing::fail_writes_after(-1);
  // The exception cuts the save short, so files it may still hold open are closed before they are
  // read back.
  plat::file_close_all();

  for (std::size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(read(c.kept[i]), before[i]) << c.kept[i];
  // Position 0 means the row begins with the message; further text may follow it.
  EXPECT_EQ(plat::testing::row_text(29).find(c.message), 0u) << plat::testing::row_text(29);
  // A failed save must leave the drawing in memory at its old length too.
  EXPECT_EQ(ed.drawing.used, used);
}

const float kLine[5] = {1, 0, 9, 9, 0};

INSTANTIATE_TEST_SUITE_P(
    Saves, SaveFailure,
    ::testing::Values(
        SaveCase{"store_end_block",
                 [] {
                   // Input is queued before the call because the save reads the name from the
                   // keyboard.
                   plat::testing::push_text("ab1");
                   plat::testing::push_key('\r');
                   cad::save_program_as();
                 },
                 0, {kProgram, kStored}, "Не удалось дописать кадр в файл программы!"},
        SaveCase{"store_copy",
                 [] {
                   // The budget of 20 gets past the end block, so the copy fails: the program was
                   // already 28 bytes long before it. That is why `kProgram` is not among the kept
                   // files.
                   plat::testing::push_text("ab1");
                   plat::testing::push_key('\r');
                   cad::save_program_as();
                 },
                 20, {kStored}, "Не удалось записать программу в склад!"},
        SaveCase{"header_block", [] { cad::append_header_block(); }, 3, {kProgram},
                 "Не удалось дописать кадр в файл программы!"},
        SaveCase{"drawing_rewrite", [] { cad::rewrite_drawing_file(); }, 10, {kDrawing},
                 "Не удалось записать файл чертежа!"},
        SaveCase{"drawing_append", [] { cad::append_drawing_records(kLine, 5); }, 4, {kDrawing},
                 "Не удалось записать файл чертежа!"},
        SaveCase{"parameter_table",
                 [] {
                   cad::save_parameter_texts(30);
                   // Supplies the wait that ends in `InputExhausted` should the save return after
                   // showing its message.
                   plat::wait_key();
                 },
                 7, {kParams}, "Не удалось записать файл параметров!"}),
    [](const ::testing::TestParamInfo<SaveCase>& i) { return std::string(i.param.name); });

}  // namespace
