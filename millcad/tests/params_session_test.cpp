// The parameter panel, the parameter letter keys, the header block and the
// contours as the operator uses them, driven through scripted sessions of
// the real editor; the work files are compared byte for byte.  The view is
// one world unit per pixel with the origin at pixel (320, 240).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry_session.h"
#include "plat/session_run.h"

namespace {

namespace ps = plat::support;

// A DOS root with a parameter file whose view width (P18) is 640 and a
// drawing of the two axis records with the origin at pixel (320, 240).
struct EditorJob {
  std::string root = ps::make_temp_dir();

  EditorJob() {
    std::filesystem::create_directories(root + "/kalniro/saprfrez");
    std::string params;
    for (const char* p :
         {"G90", "G17", "G54", "M3",  "S1000", "F200", "T1",  "D1",
          "W0",  "L5",  "D10", "R2",  "Z-10",  "V2",   "Q20", "P0",
          "M40", "L640", "Hne", "M20", "R10",  "A5",   "S2",  "R0",
          "%1",  " 2",  " 42", " 32", " 32",   "X0"})
      params += std::string(p) + "\r\n";
    write("kalniro/saprfrez/tekpar.dat", params);
    drawing("");
  }
  // The axis records and then `points`, one value per line.
  void drawing(const std::string& points) const {
    write("kalniro/saprfrez/saprbuf.dat",
          " 1 \r\n 0 \r\n 0 \r\n 0 \r\n 320 \r\n 1 \r\n 1 \r\n 0 \r\n 0 \r\n 240 \r\n" +
              points);
  }
  void write(const std::string& path, const std::string& bytes) const {
    std::ofstream(root + "/" + path, std::ios::binary) << bytes;
  }
  std::string read(const std::string& path) const {
    return ps::read_file(root + "/" + path);
  }
  ps::SessionResult run(const std::string& script) const {
    return ps::run_session("millcad", "sync\n" + script + "sync\nend\n", root);
  }
};

// A press held for a while and released: the editor reads the button state
// (mouse function 5) after the position (function 3), so the button stays
// down over several of its polls.
std::string press(int x, int y, const char* button = "left") {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "mouse " + at + "\nsync\ndown " + button + "\nwait 100\nup " + button +
         "\nwait 50\nsync\n";
}
std::string click(int x, int y, const char* button = "left") {
  return press(x, y, button);
}

// Item `item` of the menu under the title at x: the pointer on the title
// opens it, item i lies on text row i + 2.
std::string menu(int x, int item) {
  const std::string xs = std::to_string(x);
  return "mouse " + xs + " 10\nsync\n" + press(x, 25 + 16 * item);
}

const char* const kParams = "kalniro/saprfrez/tekpar.dat";
const char* const kContours = "kalniro/saprfrez/kontbuf.dat";
const char* const kProgram = "kalniro/saprfrez/program.dat";

// The parameter table of EditorJob as it is saved again: the machining
// options lose their leading blank when read back as text items.
std::vector<std::string> saved_table() {
  return {"G90", "G17", "G54", "M3",  "S1000", "F200", "T1",  "D1",
          "W0",  "L5",  "D10", "R2",  "Z-10",  "V2",   "Q20", "P0",
          "M40", "L640", "Hne", "M20", "R10",  "A5",   "S2",  "R0",
          "%1",  "2",   "42",  "32",  "32",    "X0"};
}

std::string lines_of(const std::vector<std::string>& texts) {
  std::string s;
  for (const auto& t : texts) s += t + "\r\n";
  return s;
}

void expect_ran(const ps::SessionResult& r) {
  EXPECT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
}

// A panel row is edited in place: text row r spans pixel rows 16 (r - 1)
// .. 16 r - 1; the field starts empty over the old text, which Del clears.
std::string panel_row(int row, const std::string& text) {
  std::string s = press(10, 16 * row - 8);
  for (int i = 0; i < 7; ++i) s += "key Del\n";
  return s + "type \"" + text + "\"\nkey Enter\nsync\n";
}

TEST(ParamsSession, PanelRowsAndLetterKeysAreSavedWholeAndCommasRefused) {
  EditorJob job;
  const std::string script =
      "mouse 10 200\nsync\nsnap hint\n" +          // row 13: P11's hint
      panel_row(13, "D12") +
      "mouse 300 300\nsync\nsnap edited\n" +
      "key \"z\"\nsync\ntype \"5\"\nkey Enter\nsync\n" +  // P13 Z-10 -> Z-105
      "key \"w\"\nsync\ntype \",5\"\nkey Enter\nsync\nsnap refused\n" +
      "key Space\nsync\n";
  const ps::SessionResult r = job.run(script);
  expect_ran(r);
  EXPECT_EQ(ps::snap_row(r.dir, "hint", 13).substr(8).rfind("11.Диаметр фрезы", 0), 0u);
  EXPECT_EQ(ps::snap_row(r.dir, "edited", 13).substr(0, 6), "D12   ");
  EXPECT_EQ(ps::snap_row(r.dir, "refused", 29).rfind("Запятая в тексте параметра", 0), 0u);
  auto want = saved_table();
  want[10] = "D12";
  want[12] = "Z-105";
  EXPECT_EQ(job.read(kParams), lines_of(want));
}

TEST(ParamsSession, PlaneEditAppendsAHeaderBlockAndNumbersGoOn) {
  EditorJob job;
  job.write(kProgram, "%1\r\nN2G90G17G54M3S1000F200\r\nN4G01X1Y2\r\n");
  const std::string script = panel_row(4, "G18") +
                             "mouse 300 300\nsync\nkey \"k\"\nsync\n" +
                             "type \"G01X5\"\nkey Enter\nsync\n";
  const ps::SessionResult r = job.run(script);
  expect_ran(r);
  // The numbers go on from the work file's last block, N4 (they no longer
  // begin again at N0 after a start, which numbered two blocks N2).
  EXPECT_EQ(job.read(kProgram),
            "%1\r\nN2G90G17G54M3S1000F200\r\nN4G01X1Y2\r\n"
            "N6G90G18G54M3S1000F200\r\n"
            "N8G01X5\r\n");
  auto want = saved_table();
  want[1] = "G18";
  EXPECT_EQ(job.read(kParams), lines_of(want));
}

// "Удалить программу" starts the program anew, a plane edit appends a
// header block, and the program is saved into the store: the end block is
// appended and the store copy is the work file byte for byte.  A name that
// would lead out of the store is refused on row 29 and writes nothing.
// The DOS root has no c:\sklad\ beforehand.
TEST(ParamsSession, NewProgramHeaderBlockAndTheStoreCopy) {
  EditorJob job;
  job.write(kProgram, "%9\r\nN2G91\r\nN4G01X7Y7\r\n");
  const std::string idle = "wait_text 29 3 \"бирите нужную опцию меню!\"\n";
  const std::string script =
      menu(420, 13) + idle +                         // "Удалить программу"
      panel_row(4, "G18") + "mouse 300 300\nsync\n" + idle +
      menu(20, 2) + "sync\ntype \"ab1\"\nkey Enter\nsync\n" + "mouse 300 300\nsync\n" + idle +
      menu(20, 2) + "sync\ntype \"..\\\\x\"\nkey Enter\n" +
      "wait_text 29 1 \"Имя файла: от 2 до 7\"\nsnap refused\nkey Enter\n" +
      "mouse 300 300\nsync\n" + idle;
  const ps::SessionResult r = job.run(script);
  expect_ran(r);
  const std::string want =
      "%1\r\nN2G90G17G54M3S1000F200\r\nN4G90G18G54M3S1000F200\r\nN6M05M02\r\n";
  EXPECT_EQ(job.read(kProgram), want);
  EXPECT_EQ(job.read("sklad/ab1.sof"), want);
  EXPECT_EQ(ps::snap_row(r.dir, "refused", 29)
                .rfind("Имя файла: от 2 до 7 букв, цифр, _ или -! Нажмите клавишу", 0),
            0u);
  std::vector<std::string> stored;
  for (const auto& e : std::filesystem::directory_iterator(job.root + "/sklad"))
    stored.push_back(e.path().filename().string());
  EXPECT_EQ(stored, std::vector<std::string>{"ab1.sof"});
  EXPECT_FALSE(std::filesystem::exists(job.root + "/kalniro/x.sof"));
}

// ------------------------------------------------------------ contours ----

// Three points of the drawing: A (-100, -50), B (50, -50), C (150, 50).
struct ContourJob : EditorJob {
  ContourJob() {
    drawing(" 0  0 -100 -50  0\r\n 0  0  50 -50  0\r\n 0  0  150  50  0\r\n");
  }
};

// Contour records as the contour file holds them: four 14-column zones.
const char* const kStartA = " 0            -100          -50            0 \r\n";
const char* const kLineB = " 1             50           -50            0 \r\n";
const char* const kArcC = " 3             150           50            100 \r\n";

// The contour A -> B (line) -> C (counter-clockwise arc of radius 100).
std::string contour_abc() { return std::string(kStartA) + kLineB + kArcC; }

const int kContourMenu = 280;

TEST(ParamsSession, DrawingAContourOfALineAndAnArcWritesItsRecords) {
  ContourJob job;
  const std::string script = menu(kContourMenu, 0) +  // "Нарисовать"
                             click(220, 290) +         // start at A
                             click(370, 290) +         // line to B
                             "key \"3\"\nsync\n" +      // counter-clockwise
                             click(470, 190) +         // arc to C
                             "sync\nkey Enter\nsync\n" +  // radius R100
                             click(600, 400, "right") + "snap drawn\n";
  const ps::SessionResult r = job.run(script);
  expect_ran(r);
  EXPECT_EQ(job.read(kContours), contour_abc());
  EXPECT_EQ(ps::snap_row(r.dir, "drawn", 28).substr(1, 3), "G03");
}

TEST(ParamsSession, EndingAContourAfterItsStartWritesNothing) {
  ContourJob job;
  const ps::SessionResult r = job.run(menu(kContourMenu, 0) + click(220, 290) +
                                      click(600, 400, "right"));
  expect_ran(r);
  EXPECT_EQ(job.read(kContours), "");
}

TEST(ParamsSession, DraggingMovesEveryRecordByTargetMinusRoundedStart) {
  ContourJob job;
  job.write(kContours, contour_abc());
  const std::string script = menu(kContourMenu, 2) +  // "Перетащить"
                             click(220, 290) +         // the contour at A
                             click(300, 260) +         // target (-20, -20)
                             "sync\nkey Enter\nsync\n";  // as proposed
  const ps::SessionResult r = job.run(script);
  expect_ran(r);
  EXPECT_EQ(job.read(kContours),
            " 0            -20           -20            0 \r\n"
            " 1             130          -20            0 \r\n"
            " 3             230           80            100 \r\n");
}

// Numbers of a contour file, item by item.
std::vector<double> numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> v;
  double d;
  while (in >> d) v.push_back(d);
  return v;
}

TEST(ParamsSession, RotatingTurnsEveryPointAboutTheCentre) {
  ContourJob job;
  job.write(kContours, contour_abc());
  std::string script = menu(kContourMenu, 3) +  // "Повернуть"
                       click(220, 290) +         // the contour at A
                       click(320, 240) +         // centre (0, 0)
                       "sync\nkey Enter\nsync\n" +  // as proposed
                       "key Backspace\nkey Backspace\ntype \"90\"\nkey Enter\nsync\n";
  const ps::SessionResult r = job.run(script);
  expect_ran(r);
  const std::string text = job.read(kContours);
  const std::vector<double> want = {0, 50, -100, 0, 1, 50, 50, 0, 3, -50, 150, 100};
  const std::vector<double> got = numbers(text);
  ASSERT_EQ(got.size(), want.size()) << text;
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.01) << i;
  // Still one record per line in four zones.
  EXPECT_EQ(ps::lines(text).size(), 3u);
  for (const std::string& line : ps::lines(text)) {
    ASSERT_GE(line.size(), 44u) << line;
    for (std::size_t zone : {0u, 14u, 28u, 42u})
      EXPECT_TRUE(line[zone] == ' ' || line[zone] == '-') << line;  // sign column
    EXPECT_NE(line[43], ' ') << line;  // the radius 100 in the last zone
  }
}

TEST(ParamsSession, DeletingAContourKeepsTheOthersAndAFollowingHoleMark) {
  ContourJob job;
  const std::string hole = " 0             200          -150           0 \r\n";
  job.write(kContours, contour_abc() + hole);
  const std::string script = menu(kContourMenu, 1) +  // "Удалить"
                             click(220, 290) + "key Del\nsync\n";
  const ps::SessionResult r = job.run(script);
  expect_ran(r);
  EXPECT_EQ(job.read(kContours), hole);
}

// Contours that the selection cannot address: one that starts past the
// 32767th record of the file (the record number is 16 bits), and, for
// machining only, one longer than the generator's 2500 records (here the
// first contour of the file, 2501 records).  Each is
// refused on row 29 and the files stay as they were; the long one can
// still be deleted.
TEST(ParamsSession, ContoursBeyondTheSelectionsReachAreRefused) {
  ContourJob job;
  using cad::test::zones;
  std::string marks;
  const std::string mark = zones({" 0", " 900", " 900", " 0"});
  for (int k = 0; k < 32767; ++k) marks += mark;
  std::string long_contour = zones({" 0", " 200", " 0", " 0"});
  for (int k = 0; k < 2500; ++k)
    long_contour += zones({" 1", k % 2 == 0 ? " 210" : " 200", " 0", " 0"});
  const std::string contours = long_contour + marks + contour_abc();
  job.write(kContours, contours);
  const std::string idle = "wait_text 29 3 \"бирите нужную опцию меню!\"\n";
  const std::string script =
      menu(kContourMenu, 1) + click(220, 290) +  // delete the contour at A
      "wait_text 29 1 \"Контур за 32767-й записью\"\nsnap far\nkey Enter\n" + idle +
      menu(420, 12) + "sync\nkey Enter\nsync\n" +  // the grid text as offered
      click(520, 240) +                          // machine the long one at (200, 0)
      "wait_text 29 1 \"Контур длиннее 2500 записей\"\nsnap long\nkey Enter\n" + idle;
  const ps::SessionResult r = job.run(script);
  expect_ran(r);
  EXPECT_EQ(ps::snap_row(r.dir, "far", 29)
                .rfind("Контур за 32767-й записью файла контуров не выбирается! Нажмите клавишу",
                       0),
            0u);
  EXPECT_EQ(ps::snap_row(r.dir, "long", 29)
                .rfind("Контур длиннее 2500 записей не обрабатывается! Нажмите клавишу", 0),
            0u);
  EXPECT_EQ(job.read(kContours), contours);
  EXPECT_EQ(job.read(kProgram), "");

  const ps::SessionResult del =
      job.run(menu(kContourMenu, 1) + click(520, 240) + "key Del\nsync\n" + idle);
  expect_ran(del);
  EXPECT_EQ(job.read(kContours), marks + contour_abc());
}

TEST(ParamsSession, DeleteCancelledByAnotherKeyLeavesTheFile) {
  ContourJob job;
  job.write(kContours, contour_abc());
  const ps::SessionResult r =
      job.run(menu(kContourMenu, 1) + click(220, 290) + "key \"S\"\nsync\n");
  expect_ran(r);
  EXPECT_EQ(job.read(kContours), contour_abc());
}

}  // namespace
