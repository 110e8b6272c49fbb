// The controller's screen as the operator sees it: header, soft keys, key
// panel, status inputs, scale figures, the plot's origins.
#include "session_support.h"

namespace {

using namespace cutcnc_test;

// One byte per character comes back, so size() of a converted text is also the number of grid
// cells it fills.
std::string cp(const char* utf8) { return plat::from_utf8(utf8); }

TEST_F(CutSession, HeaderSoftKeysAndPanelRightAfterStart) {
  const auto r = run("time 09:15:30\nsync\nsnap start\nend\n");
  const std::string g = grid(r, "start");
  struct Text {
    // Both count from 1, because cells() subtracts 1 from each.
    int row, col;
    std::string text;
  };
  const Text expected[] = {
      {1, 2, cp("F1_Коман  F2_Назад  F3_Впере  F4_Рисун  F5_Ввод   F6_Корре  F7_Позиц  F8_Редак")},
      {3, 6, "S"},
      {3, 25, "W 0.5"},
      {3, 49, cp("F [мм\\мин]")},
      {4, 4, " 30"},
      {4, 20, "M9   G91  G1 "},
      {4, 41, "dF100  1000"},
      {7, 2, "Y    0.00"},
      {7, 50, "X    0.00"},
      {8, 20, " 4800 : 2400 : 100   "},
      {7, 68, cp("Привод готов")},
      {10, 68, cp("Режущ. кисл")},
      {12, 66, cp("S время прогрев")},
      {29, 66, cp("M99 выход ДОС")},
      {27, 1, "dX= 0    "},
      {28, 1, "dY= 0    "},
      {29, 1, "N"},
      {30, 64, "09:15:30"},
  };
  // The length compared is the text's own, so the trailing blanks in the table are checked too.
  for (const Text& t : expected)
    EXPECT_EQ(cells(g, t.row, t.col, int(t.text.size())), t.text) << t.row << ":" << t.col;
}

TEST_F(CutSession, ScaleFiguresForTheDigitKeys) {
  // The first two figures are 48 and 24 times the third: key 5 gives 120, hence 5760 and 2880.
  const auto r = run("sync\nkey 1\nsync\nsnap s1\nkey 5\nsync\nsnap s5\nkey 9\nsync\nsnap s9\nend\n");
  EXPECT_EQ(cells(grid(r, "s1"), 8, 20, 21), " 9600 : 4800 : 200   ");
  EXPECT_EQ(cells(grid(r, "s5"), 8, 20, 21), " 5760 : 2880 : 120   ");
  // 19 cells here, not 21: 960 and 40 are each a digit shorter.
  EXPECT_EQ(cells(grid(r, "s9"), 8, 20, 19), " 1920 : 960 : 40   ");
}

TEST_F(CutSession, StatusRowsFollowTheStatusInput) {
  // Byte 251 is the check mark in code page 866.
  const std::string check(1, char(251));
  // A set bit shows "?": 50h sets 40h and 10h (rows 7 and 8), 20h marks row 9. The second byte
  // replaces the first, so rows 7 and 8 return to check marks.
  const auto r = run("port_in 0x300 0x50\nsync\nsnap faults\nport_in 0x300 0x20\nsync\nsnap preheat\nend\n");
  const std::string f = grid(r, "faults"), p = grid(r, "preheat");
  EXPECT_EQ(cells(f, 7, 66, 1), "?");
  EXPECT_EQ(cells(f, 8, 66, 1), "?");
  EXPECT_EQ(cells(f, 9, 66, 1), check);
  EXPECT_EQ(cells(p, 7, 66, 1), check);
  EXPECT_EQ(cells(p, 8, 66, 1), check);
  EXPECT_EQ(cells(p, 9, 66, 1), "?");
}

TEST_F(CutSession, ACutRunNeedsTheOriginFixed) {
  const auto r = run("sync\nkey F3\nkey Enter\nsync\nsnap refused\nend\n");
  const std::string m = cp("Не фиксировано начало координат!");
  EXPECT_EQ(cells(grid(r, "refused"), 6, 15, int(m.size())), m);
}

TEST_F(CutSession, TheNinthOriginKeyComesBackToTheFirst) {
  std::string script = "sync\nsnap first\n";
  // The ninth press must land on the first origin again; the tenth, below, shows the second.
  for (int i = 0; i < 9; ++i) script += "key K\nsync\n";
  script += "snap again\nkey K\nsync\nsnap second\nend\n";
  const auto r = run(script);
  // The origin cross: its right arm ends 10 pixels right of the origin
  // (10, 240) of the plot (screen (20, 370)); the second origin is (10, 125).
  const auto first = ps::snap_image(r.dir, "first"), again = ps::snap_image(r.dir, "again"),
             second = ps::snap_image(r.dir, "second");
  ASSERT_TRUE(first.ok() && again.ok() && second.ok());
  // Pixel 25 lies on the right arm, which runs from 20 to 30. The second origin is 240 - 125 = 115
  // pixels higher, at 370 - 115 = 255.
  const ps::SnapRgb cross = first.at(25, 370);
  // Without this difference, a blank plot would satisfy the two equality checks below.
  EXPECT_NE(cross, first.at(25, 255));
  EXPECT_EQ(again.at(25, 370), cross);
  EXPECT_EQ(second.at(25, 255), cross);
  // The cross has to leave its old place, not just appear at the new one.
  EXPECT_NE(second.at(25, 370), cross);
}

}  // namespace
