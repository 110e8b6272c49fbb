// The contour file's record form: one record per line in 14-column zones,
// read back item by item, so a file rewritten one value per line reads the
// same; the redraw of an (almost) empty file draws nothing.
#include <gtest/gtest.h>

#include <string>

#include "cad/editor.h"
#include "plat/platform.h"
#include "plat/testing.h"
#include "fresh_editor.h"

namespace {

using cad::ContourRecord;
using cad::ed;

TEST(ContourFile, RecordLineUsesFourZones) {
  EXPECT_EQ(cad::contour_record_line({0, 10, 0, 0}),
            " 0" + std::string(12, ' ') + " 10" + std::string(11, ' ') +
                " 0" + std::string(12, ' ') + " 0 \r\n");
  EXPECT_EQ(cad::contour_record_line({3, 20.5f, -10, 10}),
            " 3" + std::string(12, ' ') + " 20.5" + std::string(9, ' ') +
                "-10" + std::string(11, ' ') + " 10 \r\n");
}

TEST(ContourFile, BothLayoutsReadTheSameRecords) {
  const ContourRecord recs[] = {{0, 10, 0, 0}, {1, 20, 0, 0}, {3, 20, 10, 10},
                                {0, -1.5f, 2.25f, 0}};
  std::string zoned, per_value;
  for (const auto& r : recs) {
    zoned += cad::contour_record_line(r);
    per_value += cad::number_text(static_cast<std::int32_t>(r.kind)) + " \r\n";
    for (float v : {r.x, r.y, r.r}) per_value += cad::number_text(v) + " \r\n";
  }
  for (const std::string& bytes : {zoned, per_value}) {
    cad::ItemReader reader(bytes);
    ContourRecord got;
    for (const auto& want : recs) {
      ASSERT_TRUE(cad::read_contour_record(reader, got));
      EXPECT_EQ(got.kind, want.kind);
      EXPECT_EQ(got.x, want.x);
      EXPECT_EQ(got.y, want.y);
      EXPECT_EQ(got.r, want.r);
    }
    EXPECT_FALSE(cad::read_contour_record(reader, got));
  }
}

TEST(ContourFile, ShortFileDrawsNothing) {
  cad::test::fresh_editor();
  ASSERT_TRUE(plat::file_write_all(ed.files.contour, " 0 5 5 0"));
  ed.el.x = 77;
  cad::redraw_contour();
  EXPECT_EQ(ed.el.x, 77);  // no record was read into the current element
  for (int x = 0; x < 640; ++x)
    for (int y = 20; y < 446; ++y) ASSERT_EQ(plat::point(x, y), 0);
}

}  // namespace
