// The DXF reader and the import into the drawing file, in process: the
// records each entity gives, the token rules, damaged files, and the limit
// of the drawing buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "cad/drilling.h"
#include "cad/editor.h"
#include "dxf_sample.h"
#include "fresh_editor.h"
#include "geometry_session.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace cad {
namespace {

using test::dxf;
using test::four_entities;
using test::four_entities_records;
using test::new_drawing;
using test::zones;

// A full path, as import_dxf_file takes it. The listing tests work with bare names instead, which
// dxf_listing_name cuts out of a row of prome.doc.
const char* const kDxfFile = "c:\\kalniro\\DXF\\part.dxf";

// Gives each import test its own fresh editor. The idle limit is put back to 100000 afterwards, so
// that the 2000 used here does not carry over into tests outside the fixture.
class DxfImport : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_editor();
    plat::testing::set_idle_limit(2000);
  }
  void TearDown() override { plat::testing::set_idle_limit(100000); }
  // Reads the drawing from its file, not from ed.drawing. The tests compare the two separately,
  // because an import has to change both alike.
  static std::string drawing() {
    std::string bytes;
    plat::file_read_all(ed.files.drawing, bytes);
    return bytes;
  }
};

TEST_F(DxfImport, EachEntityAppendsTheRecordsOfItsKind) {
  ASSERT_TRUE(plat::file_write_all(kDxfFile, four_entities()));
  // Starts as true so that the check below proves the import itself cleared it.
  bool full = true;
  ASSERT_TRUE(import_dxf_file(kDxfFile, full));
  EXPECT_FALSE(full);
  EXPECT_EQ(drawing(), new_drawing() + four_entities_records());
  // The buffer holds what the file holds.
  EXPECT_EQ(ed.drawing.used, 15 + 14 * 5);
  EXPECT_FLOAT_EQ(ed.drawing.v[15 + 7 * 5 + 4], 1.570795f);  // the end angle
}

// values is the flat output, five numbers to a record. In the cases 0 0 x y 0 is a point, 2 0 x y
// r a circle and 5 x1 y1 x2 y2 a segment; a polyline is opened by 0 8 x y 8 and ended by 15 0 x y
// 15.
struct ReaderCase {
  const char* name;
  std::string text;
  std::vector<float> values;
};

TEST(DxfReader, TokenRulesAndIncompleteEntities) {
  // A value eaten by a token rule leaves its coordinate at 0. In the LINE case the 20 after 10 is
  // read as a group code, so x stays 0 and the later 5 becomes y. In the polyline with a bare 1,
  // that 1 sets the closed flag instead of x, which gives the first vertex (0, 2.5) and a closing
  // segment back to it. In the overflow case 3E38 + 3E38 exceeds the largest single, about 3.4E38,
  // so the arc goes but the circle after it is still read.
  const std::vector<ReaderCase> cases = {
      {"blanks anywhere in a line are left out, CR or not",
       "CIRCLE\n  1 0\n 1.5 \r\n2 0\n-2\n 40\n3\n",
       {0, 0, 1.5f, -2, 0, 2, 0, 1.5f, -2, 3}},
      {"a bare 20 where a value stands is taken for the group code",
       dxf({"LINE", "10", "20", "20", "5", "11", "1.5", "21", "2"}),
       {0, 0, 0, 5, 0, 0, 0, 1.5f, 2, 0, 5, 0, 5, 1.5f, 2}},
      {"1 and 70 are values outside a polyline's head",
       dxf({"CIRCLE", "10", "1", "20", "70", "40", "1"}),
       {0, 0, 1, 70, 0, 2, 0, 1, 70, 1}},
      {"an entity without its last code writes nothing",
       dxf({"CIRCLE", "10", "1", "20", "2", "0", "LINE", "10", "1", "20", "2", "11", "3"}),
       {}},
      {"a last line without a line feed is not read",
       "CIRCLE\n10\n1\n20\n2\n40\n3",
       {}},
      {"an open polyline has no closing segment",
       dxf({"POLYLINE", "70", "0", "VERTEX", "10", "1.5", "20", "1.5", "VERTEX", "10", "2", "20",
            "3", "SEQEND"}),
       {0, 8, 1.5f, 1.5f, 8, 5, 1.5f, 1.5f, 2, 3, 15, 0, 2, 3, 15}},
      {"before the first vertex a bare 1 is the closed flag, also where a value stands",
       dxf({"POLYLINE", "70", "VERTEX", "10", "1", "20", "2.5", "VERTEX", "10", "4", "20", "3",
            "SEQEND"}),
       {0, 8, 0, 2.5f, 8, 5, 0, 2.5f, 4, 3, 5, 4, 3, 0, 2.5f, 15, 0, 4, 3, 15}},
      {"a polyline cut off before its SEQEND is dropped",
       dxf({"POLYLINE", "70", "1", "VERTEX", "10", "1", "20", "1", "VERTEX", "10", "2", "20", "3"}),
       {}},
      {"a polyline without vertices writes nothing",
       dxf({"POLYLINE", "70", "1", "SEQEND", "CIRCLE", "10", "1", "20", "2", "40", "3"}),
       {0, 0, 1, 2, 0, 2, 0, 1, 2, 3}},
      {"text and NaN values read as 0",
       dxf({"CIRCLE", "10", "abc", "20", "NaN", "40", "5"}),
       {0, 0, 0, 0, 0, 2, 0, 0, 0, 5}},
      {"a value beyond a single is the largest single",
       dxf({"CIRCLE", "10", "1E999", "20", "-1E999", "40", "1"}),
       {0, 0, 3.4028235e38f, -3.4028235e38f, 0, 2, 0, 3.4028235e38f, -3.4028235e38f, 1}},
      {"an arc whose end points overflow is dropped",
       dxf({"ARC", "10", "3E38", "20", "0", "40", "3E38", "50", "0", "51", "90",
            "CIRCLE", "10", "1", "20", "2", "40", "3"}),
       {0, 0, 1, 2, 0, 2, 0, 1, 2, 3}},
  };
  for (const ReaderCase& c : cases) {
    const DxfRecords r = read_dxf(c.text, 6000);
    EXPECT_EQ(r.values, c.values) << c.name;
    // Shows that an empty result comes from the entity being incomplete, not from lack of room.
    EXPECT_FALSE(r.full) << c.name;
  }
}

TEST(DxfReader, ACutOffFileGivesTheWholeEntitiesBeforeTheCut) {
  const std::string text = four_entities();
  const std::vector<float> all = read_dxf(text, 6000).values;
  ASSERT_EQ(all.size(), 70u);
  // Cuts at every byte, also inside a number. A value of 40.0 cut to 4 must not be taken as 4; the
  // rule that a line without its line feed is not read ensures this.
  for (std::size_t n = 0; n <= text.size(); ++n) {
    const std::vector<float> part = read_dxf(std::string_view(text).substr(0, n), 6000).values;
    ASSERT_EQ(part.size() % 5, 0u) << n;
    // Must stay ahead of std::equal, which takes only the start of all and would read past its end
    // if part were longer.
    ASSERT_LE(part.size(), all.size()) << n;
    EXPECT_TRUE(std::equal(part.begin(), part.end(), all.begin())) << n;
  }
}

TEST(DxfReader, JunkGivesOnlyWholeRecordsOfFiniteValues) {
  const char* const tokens[] = {"LINE", "CIRCLE", "ARC",  "POLYLINE", "VERTEX", "SEQEND", "10",
                                "20",   "11",     "21",   "40",       "50",     "51",     "70",
                                "1",    "0",      "-3.5", "1E999",    "-1E38",  "NaN",    "",
                                "x\tq", "9e9",    "-",    ".",        "\x1a",   "3E38"};
  // A fixed seed makes every run produce the same texts, so the round number printed on a failure
  // is enough to find the case again.
  std::uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    // Takes the upper bits, since the low bits of such a generator repeat after short periods.
    return (seed >> 16) & 0x7fff;
  };
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (int i = 0; i < 300; ++i) {
      text += tokens[next() % (sizeof tokens / sizeof *tokens)];
      text += next() % 5 == 0 ? "\r\n" : "\n";
    }
    const DxfRecords r = read_dxf(text, 6000);
    ASSERT_EQ(r.values.size() % 5, 0u) << round;
    // The tokens include 1E999, which is clamped, and 3E38, whose sums in an arc can overflow;
    // neither may leave an infinity in the records.
    for (const float v : r.values) ASSERT_TRUE(std::isfinite(v)) << round;
  }
}

TEST(DxfReader, StopsBeforeTheFirstEntityThatDoesNotFit) {
  // Room for 20 values: the circle (10) fits, the line (15) does not, and
  // the circle after it is not read any more.
  const std::string text = dxf({"CIRCLE", "10", "1", "20", "2", "40", "3",
                                "LINE", "10", "1", "20", "2", "11", "3", "21", "4",
                                "CIRCLE", "10", "5", "20", "6", "40", "7"});
  // After the first circle 10 values are free. The second circle would fit there, yet it is not
  // taken: reading ends at the line, so the output is an unbroken beginning of the drawing.
  const DxfRecords r = read_dxf(text, 20);
  EXPECT_TRUE(r.full);
  EXPECT_EQ(r.values, (std::vector<float>{0, 0, 1, 2, 0, 2, 0, 1, 2, 3}));
  // A polyline is one entity: it goes in whole or not at all.
  const std::string poly = dxf({"POLYLINE", "VERTEX", "10", "1.5", "20", "1.5", "VERTEX", "10",
                                "2", "20", "3", "SEQEND"});
  // This open polyline needs 15 values: opening record, one segment, end record. Its first vertex
  // uses 1.5 because a bare 1 there would be read as the closed flag.
  EXPECT_TRUE(read_dxf(poly, 10).values.empty());
  EXPECT_EQ(read_dxf(poly, 15).values.size(), 15u);
}

TEST_F(DxfImport, AFullBufferStopsTheImportAfterTheLastWholeEntity) {
  std::string text;
  for (int i = 0; i < 600; ++i)
    text += dxf({"CIRCLE", "10", "1", "20", "2", "40", "3"});
  ASSERT_TRUE(plat::file_write_all(kDxfFile, text));
  bool full = false;
  // Running out of room is still a successful import; only full tells the two outcomes apart.
  ASSERT_TRUE(import_dxf_file(kDxfFile, full));
  EXPECT_TRUE(full);
  // The 598th circle ends at 5995; a 599th would need 6005, beyond the 6000 values of the buffer.
  EXPECT_EQ(ed.drawing.used, 15 + 598 * 10);
  // The file holds exactly the buffer: loaded again it is whole, and a
  // rewrite from the buffer keeps every value.
  load_drawing();
  EXPECT_EQ(ed.drawing.used, 5995);
  EXPECT_EQ(ed.drawing.partial, 0);
  ASSERT_TRUE(rewrite_drawing_file());
  load_drawing();
  EXPECT_EQ(ed.drawing.used, 5995);
  EXPECT_FLOAT_EQ(ed.drawing.v[5995], 3.0f);
  // A further import has no room for one more circle.
  ASSERT_TRUE(import_dxf_file(kDxfFile, full));
  EXPECT_TRUE(full);
  EXPECT_EQ(ed.drawing.used, 5995);
}

TEST_F(DxfImport, ADrawingLargerThanTheBufferIsNotAppendedTo) {
  std::string big = new_drawing();
  for (int i = 0; i < 1200; ++i) big += zones({" 0", " 0", " 1", " 1", " 0"});
  // 15 + 1200 * 5 = 6015 values, just over the limit.
  ASSERT_TRUE(plat::file_write_all(ed.files.drawing, big));
  ASSERT_TRUE(plat::file_write_all(kDxfFile, dxf({"CIRCLE", "10", "1", "20", "2", "40", "3"})));
  // Queued before the call, because the import waits for the key before it returns.
  plat::testing::push_key('\r');  // answers the refusal
  bool full = false;
  EXPECT_FALSE(import_dxf_file(kDxfFile, full));
  EXPECT_EQ(drawing(), big);
  // rfind with position 0 tests only the beginning of the row, so whatever follows the message
  // does not matter.
  EXPECT_EQ(plat::testing::row_text(29).rfind("Чертеж больше 6000 чисел", 0), 0u);
}

TEST_F(DxfImport, AMissingFileIsReportedAndNothingChanges) {
  load_drawing();
  // Taken after load_drawing, so only what the import does to the file can make a difference.
  const std::string before = drawing();
  plat::testing::push_key('\r');
  bool full = false;
  EXPECT_FALSE(import_dxf_file("c:\\kalniro\\DXF\\none.dxf", full));
  EXPECT_EQ(drawing(), before);
  EXPECT_EQ(plat::testing::row_text(29).rfind("Не удалось прочитать файл DXF!", 0), 0u);
}

TEST_F(DxfImport, AListingWithoutLinesIsReportedAndCancels) {
  load_drawing();
  const std::string before = drawing();
  // An empty listing, one whose only name lacks its line feed, and no listing at all (nullptr)
  // must end alike. The list type is spelled out because nullptr and the string literals give no
  // common type to deduce.
  for (const char* listing : std::initializer_list<const char*>{"", "part.dxf", nullptr}) {
    if (listing != nullptr)
      ASSERT_TRUE(plat::file_write_all("c:\\kalniro\\DXF\\prome.doc", listing));
    else
      plat::file_delete("c:\\kalniro\\DXF\\prome.doc");
    // Each pass shows one message and uses up one key.
    plat::testing::push_key('\r');
    load_dxf_drawing();  // returns: no page is ever opened
    EXPECT_EQ(plat::testing::row_text(29).rfind("Список файлов DXF (prome.doc) пуст", 0), 0u);
    EXPECT_EQ(drawing(), before);
  }
}

TEST(DxfNames, OnlyABareNameInTheDxfFolderIsTaken) {
  struct Case {
    const char* row;
    const char* name;
    bool ok;
  };
  // Cutting and judging are separate steps: dxf_listing_name keeps 12 characters and drops
  // trailing blanks but leaves any path in place, and dxf_name_ok then refuses it. The extension
  // is not required, so the shortened "verylongname" passes.
  const Case cases[] = {
      {"part.dxf", "part.dxf", true},
      {"part.dxf    ", "part.dxf", true},
      {"verylongname.dxf", "verylongname", true},  // the first 12 characters
      {"", "", false},
      {"      ", "", false},
      {"..\\x.dxf", "..\\x.dxf", false},
      {"../x.dxf", "../x.dxf", false},
      {"c:x.dxf", "c:x.dxf", false},
      {"sub\\a.dxf", "sub\\a.dxf", false},
      {"..", "..", false},
      {".", ".", false},
  };
  for (const Case& c : cases) {
    const std::string name = dxf_listing_name(c.row);
    EXPECT_EQ(name, c.name) << c.row;
    // The check gets the cut name, not the row, as the cut can change what is judged: six blanks
    // become an empty name and are refused.
    EXPECT_EQ(dxf_name_ok(name), c.ok) << c.row;
  }
}

}  // namespace
}  // namespace cad
