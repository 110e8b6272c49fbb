// The three editors started over a program work file they did not write in
// this run, as after a start from the launcher or a return from a machine:
// the blocks they generate go on from the file's last block number.  Esc at
// a pick prompt (the contour choice, the start of a contour entry, the
// cutting editor's machining start) gives the choice up as the right
// button does, writing nothing.  Each editor machines one contour of its
// own fixture (one world unit per pixel for the milling and the cutting
// editor; the turning editor's cone at pixel (600, 46)).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "geometry_session.h"
#include "plat/session_run.h"

namespace {

namespace ps = plat::support;
using cad::test::click;
using cad::test::menu;
using cad::test::zones;

std::string prompt(const std::string& text) { return "wait_text 29 1 \"" + text + "\"\n"; }
// The idle prompt of all three ("Выбирите" or, just after a start,
// "Вибирите").
std::string idle() { return "wait_text 29 3 \"бирите нужную опцию меню!\"\n"; }
const char* const kChoose = "Левой кнопкой выбирите начало нужного контура!";

std::string lines_of(const std::vector<std::string>& texts) {
  std::string s;
  for (const std::string& t : texts) s += t + "\r\n";
  return s;
}

struct Editor {
  const char* name;
  const char* program;   // the editor's program
  const char* dir;       // the work directory under c:\kalniro
  std::vector<std::string> params;
  std::string drawing, contours;
  std::string head;      // the work file as the new form writes it
  int head_next;         // the block number after it
  std::string whole;     // a whole program of an earlier run
  int whole_next;        // the block number after it
  std::string start;     // the machining started, up to the contour prompt
  int x, y;              // the contour's start pixel
  bool confirm;          // the choice is confirmed with Enter
  bool repeats;          // the choice of contours goes on after a cut
};

// The parameter file of the milling and the cutting editor: P10 to P13
// (the tool and the depths) and P21 to P24 (the editor's own) as given,
// the rest the same for both.
std::vector<std::string> milling_params(const std::array<const char*, 4>& p10,
                                        const std::array<const char*, 4>& p21) {
  std::vector<std::string> p = {"G90", "G17", "G54", "M3",  "S1000", "F200", "T1",   "D1",
                                "W0",  "",    "",    "",    "",      "V2",   "Q20",  "P0",
                                "M40", "L640", "Hne", "M20", "",     "",     "",     "",
                                "%1",  " 2",  " 42", " 251", " 32",  "X0"};
  std::copy(p10.begin(), p10.end(), p.begin() + 9);
  std::copy(p21.begin(), p21.end(), p.begin() + 20);
  return p;
}

std::vector<Editor> editors() {
  const std::string axes = cad::test::new_drawing();
  const std::string milling_head = "%1\r\nN2G90G17G54M3S1000F200\r\n";
  const std::string milling_whole = milling_head + "N4G00X0Y0\r\nN6G01X10Y0\r\nN8M05M02\r\n";
  const std::string lathe_head = "%\r\nN4G90G94M40M3S500F100\r\n";
  return {
      // An L from (0, 0) to (40, 0) and up to (40, 30), milled in two
      // passes (kind 2, R0 to Z-4 in steps of 2).
      {"Milling", "millcad", "saprfrez",
       milling_params({"L1", "D10", "R0", "Z-4"}, {"R10", "A45", "S2", "R0"}),
       axes,
       zones({" 0", " 0", " 0", " 0"}) + zones({" 1", " 40", " 0", " 0"}) +
           zones({" 1", " 40", " 30", " 0"}),
       milling_head, 4, milling_whole, 10, menu(420, 12), 320, 240, true, true},
      // A square of 100 from the origin, cut with the kerf 2.
      {"Cutting", "cutcad", "saprfrez",
       milling_params({"L5", "D2", "R2", "Z-10"}, {"G0", "P0", "S1", "G71"}),
       axes,
       zones({" 0", " 0", " 0", " 0"}) + zones({" 1", " 100", " 0", " 0"}) +
           zones({" 1", " 100", " 100", " 0"}) + zones({" 1", " 0", " 100", " 0"}) +
           zones({" 1", " 0", " 0", " 0"}),
       milling_head, 4, milling_whole, 10, menu(420, 7), 320, 240, false, true},
      // The cone from (Z 0, X 10) to (Z -40, X 20), roughed outside.
      {"Turning", "lathecad", "saprtok",
       {"G90", "G94", "M40", "M3",  "S500", "F100", "T1",  "L100", "X1",  "X2",
        "da",  "R2",  "Z-30", "V-5", "Q5",  "P0.5", "G33", "K1.5", "Hne", "M20",
        "L10", "M22", "S100", "G97", "A60", "",     "",    "",     ""},
       zones({" 1", " 0", " 0", " 0", " 600", " 1", " 1", " 0", " 0", " 40", " 0", " 0", " 0",
              " 0", " 0"}),
       zones({" 0", " 0", " 10", " 0"}) + zones({" 1", "-40", " 20", " 0"}), lathe_head, 6,
       lathe_head + "N6G0Z0X42\r\nN8G1Z-40X40\r\nN10M5M2\r\n", 12,
       menu(420, 0) + "sync\n" + menu(420, 11), 600, 46, true, false},
  };
}

void PrintTo(const Editor& e, std::ostream* os) { *os << e.name; }

struct Job {
  const Editor& editor;
  std::string root = ps::make_temp_dir();

  Job(const Editor& e, const std::string& program) : editor(e) {
    std::filesystem::create_directories(root + "/kalniro/" + e.dir);
    write("tekpar.dat", lines_of(e.params));
    write("saprbuf.dat", e.drawing);
    write("kontbuf.dat", e.contours);
    write("program.dat", program);
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(root + "/kalniro/" + editor.dir + "/" + name, std::ios::binary) << bytes;
  }
  std::string program() const {
    return ps::read_file(root + "/kalniro/" + editor.dir + "/program.dat");
  }
  std::string contours() const {
    return ps::read_file(root + "/kalniro/" + editor.dir + "/kontbuf.dat");
  }
  ps::SessionResult run(const std::string& script) const {
    return ps::run_session(editor.program, "sync\n" + script + "sync\nend\n", root, {}, 60);
  }
  // The machining started and the contour chosen and cut once; the
  // prompt then asks for the next contour when the choice repeats.
  std::string cut_once() const {
    const Editor& e = editor;
    std::string s = e.start + prompt(kChoose) + click(e.x, e.y);
    if (e.confirm) s += prompt("Обработать_ENTER  Отмена_ESC") + "key Enter\n";
    return s + (e.repeats ? prompt(kChoose) : idle());
  }
  // The choice of contours ended with the right button (nothing more to
  // end when it does not repeat).
  std::string end_choice() const {
    return (editor.repeats ? click(600, 400, "right") : std::string()) + idle();
  }
};

// The numbers of the blocks of a text, one a line ("N<n>...").
std::vector<int> block_numbers(const std::string& text) {
  std::vector<int> out;
  for (const std::string& line : ps::lines(text)) {
    EXPECT_EQ(line.rfind('N', 0), 0u) << line;
    out.push_back(std::atoi(line.c_str() + 1));
  }
  return out;
}

class ThreeEditors : public ::testing::TestWithParam<Editor> {};

// Over the new form's head and over a whole program with its end block: the
// first block written is numbered after the file's last block, and the
// numbers go on in steps of 2.
TEST_P(ThreeEditors, GeneratedBlocksGoOnFromTheLastBlockOfTheFile) {
  const Editor& e = GetParam();
  struct Start {
    const char* name;
    std::string program;
    int next;
  };
  for (const Start& s :
       {Start{"head", e.head, e.head_next}, Start{"whole", e.whole, e.whole_next}}) {
    SCOPED_TRACE(s.name);
    const Job job(e, s.program);
    const ps::SessionResult r = job.run(job.cut_once() + job.end_choice());
    ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
    const std::string program = job.program();
    ASSERT_EQ(program.rfind(s.program, 0), 0u) << program;
    const std::vector<int> numbers = block_numbers(program.substr(s.program.size()));
    ASSERT_GE(numbers.size(), 3u) << program;
    for (std::size_t i = 0; i < numbers.size(); ++i)
      EXPECT_EQ(numbers[i], s.next + 2 * int(i)) << program;
  }
}

// One contour cut, then Esc at the prompt for the next one with the
// pointer on that contour's start again (the turning editor asks once per
// machining: its machining is started again for the Esc): the program is
// the one that the right button leaves, and the editor is back at its
// menu prompt.
TEST_P(ThreeEditors, EscAtTheContourPromptWritesNothingAndEndsTheChoice) {
  const Editor& e = GetParam();
  const Job by_button(e, e.head);
  const ps::SessionResult a = by_button.run(by_button.cut_once() + by_button.end_choice());
  ASSERT_EQ(a.status, 0) << ps::read_log(a.dir, "session.log");
  ASSERT_GT(by_button.program().size(), e.head.size());

  const Job by_esc(e, e.head);
  std::string script = by_esc.cut_once();
  if (!e.repeats) script += e.start + prompt(kChoose);
  script += "mouse " + std::to_string(e.x) + " " + std::to_string(e.y) + "\nsync\nkey Esc\n" +
            idle() + "snap after\n";
  const ps::SessionResult b = by_esc.run(script);
  ASSERT_EQ(b.status, 0) << ps::read_log(b.dir, "session.log");
  EXPECT_EQ(by_esc.program(), by_button.program());
  EXPECT_NE(ps::snap_row(b.dir, "after", 29).find("бирите нужную опцию меню!"), std::string::npos)
      << ps::snap_text(b.dir, "after");
}

INSTANTIATE_TEST_SUITE_P(Editors, ThreeEditors, ::testing::ValuesIn(editors()),
                         [](const auto& info) { return std::string(info.param.name); });

// Esc at the other pick prompts, with the pointer where a click would
// take something: the start of a contour entry in each editor and the
// cutting editor's machining start (a right click near the square's start,
// then the pointer on its first line).  The contour file stays as it was,
// and the editor is back at its menu prompt.
TEST(ThreeEditorsEsc, EscAtAStartPromptChangesNoContour) {
  const std::vector<Editor> all = editors();
  struct Case {
    const char* name;
    std::size_t editor;  // 0 milling, 1 cutting, 2 turning
    std::string open;    // up to the prompt
    std::string prompt;
    int x, y;            // the pointer at the Esc
  } const cases[] = {
      {"milling entry", 0, menu(280, 0), "Левой кнопкой выбирите начальную точку контура!", 320,
       240},
      {"cutting entry", 1, menu(280, 0), "Левой кнопкой выбирите начальную точку контура!", 330,
       240},
      {"cutting machining start", 1, click(320, 240, "right"),
       "Левой кнопкой выбирите начало обработки!", 370, 240},
      {"turning entry", 2, menu(280, 0), "Выбирите начальную точку контура!", 600, 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Editor& e = all[c.editor];
    const Job job(e, e.head);
    const ps::SessionResult r =
        job.run(c.open + prompt(c.prompt) + "mouse " + std::to_string(c.x) + " " +
                std::to_string(c.y) + "\nsync\nkey Esc\n" + idle() + "snap after\n");
    if (r.status != 0) {
      ADD_FAILURE() << "status " << r.status << "\n" << ps::read_log(r.dir, "session.log");
      continue;
    }
    EXPECT_EQ(job.contours(), e.contours);
    EXPECT_EQ(job.program(), e.head);
    EXPECT_NE(ps::snap_row(r.dir, "after", 29).find("бирите нужную опцию меню!"),
              std::string::npos)
        << ps::snap_text(r.dir, "after");
  }
}

}  // namespace
