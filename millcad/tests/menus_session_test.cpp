// The file menu and the editor menu as the operator uses them, through
// scripted sessions of the real editor: the new form, the hand-over to the
// milling machine (and a hand-over that cannot be made), the end of the
// editor, and the seven files in the outside editor, which the test
// replaces by a small script that records what it was given and edits the
// contour and drawing files as an operator would.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "geometry_session.h"
#include "plat/session_run.h"

namespace {

namespace ps = plat::support;
using cad::test::zones;

const char* const kParams = "kalniro/saprfrez/tekpar.dat";
const char* const kContours = "kalniro/saprfrez/kontbuf.dat";
const char* const kDrawing = "kalniro/saprfrez/saprbuf.dat";
const char* const kProgram = "kalniro/saprfrez/program.dat";

constexpr int kFile = 20, kMachining = 420, kEditor = 520;

// Item `item` of the menu under the title at x (item i on text row i + 2).
// A click: the button is let go after the program has seen it, also when
// the item's action reads no more of the mouse (it waits for a key).
// The pointer is on the item before the button goes down, so that the menu
// has taken the item under it when it sees the press.
std::string item(int x, int item) {
  const std::string at = std::to_string(x) + " " + std::to_string(25 + 16 * item);
  return "mouse " + at + "\nsync\nclick " + at + "\nsync\n";
}
std::string menu(int x, int i) { return "mouse " + std::to_string(x) + " 10\nsync\n" + item(x, i); }

// The main loop's prompt (the one of the start-up and the idle one differ
// in their second letter).
std::string idle_prompt() { return "wait_text 29 3 \"бирите нужную опцию меню!\"\n"; }

const std::vector<std::string>& table() {
  static const std::vector<std::string> t = {
      "G90", "G17", "G54", "M3", "S1000", "F200", "T1", "D1",  "W0", "L5",
      "D10", "R2",  "Z-10", "V2", "Q20",  "P0",   "M40", "L640", "Hne", "M20",
      "R10", "A5",  "S2",  "R0", "%1",   " 2",   " 42", " 251", " 32", "X0"};
  return t;
}

std::string lines_of(const std::vector<std::string>& texts) {
  std::string s;
  for (const std::string& t : texts) s += t + "\r\n";
  return s;
}

// One contour: a start at (-100, -100) and a line to (-50, -100).
const std::string kContour =
    zones({" 0", "-100", "-100", " 0"}) + zones({" 1", "-50", "-100", " 0"});
const std::string kProgramText = "%7\r\nN2G90G17G54M3S500F100\r\nN4G01X1Y2\r\n";

struct MenuJob {
  std::string root = ps::make_temp_dir();

  MenuJob() {
    std::filesystem::create_directories(root + "/kalniro/saprfrez");
    write(kParams, lines_of(table()));
    write(kDrawing, cad::test::new_drawing() + zones({" 0", " 0", " 30", " 30", " 0"}));
    write(kContours, kContour);
    write(kProgram, kProgramText);
  }
  void write(const std::string& path, const std::string& bytes) const {
    std::ofstream(root + "/" + path, std::ios::binary) << bytes;
  }
  std::string read(const std::string& path) const { return ps::read_file(root + "/" + path); }
  ps::SessionResult run(const std::string& script, const std::vector<std::string>& env = {}) const {
    return ps::run_session("millcad", "sync\n" + script + "sync\nend\n", root, {}, 60, env);
  }
};

void expect_ran(const ps::SessionResult& r) {
  EXPECT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
}

// ------------------------------------------------------------ new form ----

TEST(MenusSession, NewFormAnsweredYesLeavesOnlyTheAxesAndANewProgram) {
  MenuJob job;
  const ps::SessionResult r =
      job.run(menu(kFile, 0) + "wait_text 29 1 \"Вы хотите удалить ВСЕ\"\nkey \"y\"\n" +
              idle_prompt());
  expect_ran(r);
  const std::string drawing = job.read(kDrawing);
  EXPECT_EQ(drawing, cad::test::new_drawing());
  EXPECT_EQ(drawing.size(), 199u + 2u);
  EXPECT_EQ(job.read(kContours), "");
  EXPECT_EQ(job.read(kProgram), "%1\r\nN2G90G17G54M3S1000F200\r\n");
}

TEST(MenusSession, NewFormAnsweredOtherwiseKeepsEverything) {
  MenuJob job;
  const std::string drawing = job.read(kDrawing);
  const ps::SessionResult r =
      job.run(menu(kFile, 0) + "wait_text 29 1 \"Вы хотите удалить ВСЕ\"\nkey \"n\"\n" +
              idle_prompt());
  expect_ran(r);
  EXPECT_EQ(job.read(kDrawing), drawing);
  EXPECT_EQ(job.read(kContours), kContour);
  EXPECT_EQ(job.read(kProgram), kProgramText);
}

// ------------------------------------------------------------ hand-over ---

// The machining menu's choices: G41, allowance steps, the grid; the pointer
// then leaves the box.
std::string machining_choices() {
  return "mouse " + std::to_string(kMachining) + " 10\nsync\n" + item(kMachining, 0) +
         item(kMachining, 4) + item(kMachining, 10) + "mouse 300 300\nsync\n" + idle_prompt();
}

std::vector<std::string> table_with_choices() {
  std::vector<std::string> t = table();
  t[25] = " 3";
  t[26] = " 41";
  t[27] = " 32";
  t[28] = " 32";
  return t;
}

TEST(MenusSession, HandOverSavesTheParametersAndStartsTheMachineInPlace) {
  MenuJob job;
  const ps::SessionResult r = job.run(machining_choices() + menu(kFile, 4) +
                                      "wait_program millcnc 10000\nsync\n");
  expect_ran(r);
  EXPECT_NE(ps::read_log(r.dir, "exec.log").find("millcad c:\\kalniro\\sapr\\millcnc.exe"),
            std::string::npos)
      << ps::read_log(r.dir, "exec.log");
  EXPECT_EQ(job.read(kParams), lines_of(table_with_choices()));
}

// An executable planted where the machine's program is listed in the root
// is never run: the start runs the machine installed beside the editor.
TEST(MenusSession, AProgramPlantedInTheRootIsNotRunByTheMachineItem) {
  MenuJob job;
  std::filesystem::create_directories(job.root + "/kalniro/sapr");
  const std::string marker = job.root + "/planted-ran";
  job.write("kalniro/sapr/millcnc.exe", "#!/bin/sh\ntouch '" + marker + "'\n");
  ::chmod((job.root + "/kalniro/sapr/millcnc.exe").c_str(), 0755);
  const ps::SessionResult r = job.run(menu(kFile, 4) + "wait_program millcnc 10000\nsync\n");
  expect_ran(r);
  EXPECT_EQ(ps::read_log(r.dir, "exec.log"), "millcad c:\\kalniro\\sapr\\millcnc.exe\n");
  EXPECT_NE(ps::read_log(r.dir, "session.log").find("resumed in millcnc"), std::string::npos)
      << ps::read_log(r.dir, "session.log");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(MenusSession, AHandOverThatCannotStartLeavesTheEditorWithAMessage) {
  MenuJob job;
  // An editor installed without the machine's program beside it: the start
  // fails.  (A file in the root where the machine's program is listed
  // makes no difference, see above.)
  const std::string editor = ps::lone_copy("millcad");
  ASSERT_FALSE(editor.empty());
  const ps::SessionResult r = ps::run_session(
      editor,
      "sync\n" + menu(kFile, 4) + "wait_text 29 1 \"Не удалось запустить\"\nsnap refused\n" +
          "key Enter\n" + idle_prompt() + "snap after\nsync\nend\n",
      job.root);
  expect_ran(r);
  EXPECT_EQ(ps::snap_row(r.dir, "refused", 29)
                .rfind("Не удалось запустить виртуальный станок millcnc.exe! Нажмите клавишу", 0),
            0u);
  // The editor goes on: its idle prompt comes back.
  EXPECT_EQ(ps::snap_row(r.dir, "after", 29).rfind("Выбирите нужную опцию меню!", 0), 0u);
  EXPECT_NE(ps::read_log(r.dir, "exec.log").find("failed"), std::string::npos);
  std::vector<std::string> saved = table();
  for (int k = 25; k < 29; ++k) saved[static_cast<std::size_t>(k)].erase(0, 1);  // read back
  EXPECT_EQ(job.read(kParams), lines_of(saved));
}

TEST(MenusSession, ExitSavesTheParametersAndEndsTheEditor) {
  MenuJob job;
  const ps::SessionResult r = job.run(machining_choices() + menu(kFile, 5) + "wait 1000\n");
  expect_ran(r);
  EXPECT_NE(ps::read_log(r.dir, "session.log").find("the program ended by itself"), std::string::npos)
      << ps::read_log(r.dir, "session.log");
  EXPECT_EQ(ps::read_log(r.dir, "exec.log"), "");
  EXPECT_EQ(job.read(kParams), lines_of(table_with_choices()));
}

TEST(MenusSession, ViewShowsTheProgramInItsWindow) {
  MenuJob job;
  const ps::SessionResult r =
      job.run(menu(kFile, 3) + "sync\nsnap view\nkey Esc\n" + idle_prompt());
  expect_ran(r);
  EXPECT_EQ(ps::snap_row(r.dir, "view", 22).substr(6, 4), "%7  ");
  EXPECT_EQ(ps::snap_row(r.dir, "view", 23).substr(6, 22), "N2G90G17G54M3S500F100 ");
  EXPECT_EQ(job.read(kProgram), kProgramText);
}

// ---------------------------------------------------------- editor menu ---

// The outside editor: records its argument, and, like an operator, adds a
// one-record contour at (20 n, 50) after its n-th run to the contour file,
// a point at (100, 100) to a drawing file, and changes the cutter
// diameter in a parameter file.
std::string editor_script(const std::string& root, const std::string& log) {
  const std::string contours = root + "/" + kContours;
  return "#!/bin/sh\n"
         "echo \"$1\" >> '" + log + "'\n"
         "n=$(wc -l < '" + log + "')\n"
         "printf ' 0 \\r\\n %d \\r\\n 50 \\r\\n 0 \\r\\n' $((n * 20)) >> '" + contours + "'\n"
         "case \"$1\" in\n"
         "  *saprbuf.dat) printf ' 0 \\r\\n 0 \\r\\n 100 \\r\\n 100 \\r\\n 0 \\r\\n' >> \"$1\" ;;\n"
         "  *tekpar.dat) sed -i 's/^D10/D99/' \"$1\" ;;\n"
         "esac\n";
}

TEST(MenusSession, EachEditorItemOpensItsFileAndTheScreenIsRedrawnAfterwards) {
  MenuJob job;
  const std::string tools = ps::make_temp_dir();
  const std::string log = tools + "/edited.txt";
  const std::string script = tools + "/editor.sh";
  std::ofstream(script) << editor_script(job.root, log);
  ::chmod(script.c_str(), 0755);

  std::string s = "snap before\n";
  for (int k = 0; k < 7; ++k)
    s += menu(kEditor, k) + idle_prompt() + "sync\nsnap item" + std::to_string(k) + "\n";
  const ps::SessionResult r = job.run(s, {"CNC_EDITOR=" + script});
  expect_ran(r);

  const char* const files[7] = {"saprfrez/program.dat", "sapr/klavish.dat", "sapr/spravka.dat",
                                "sapr/edit.hlp",        "saprfrez/tekpar.dat",
                                "saprfrez/kontbuf.dat", "saprfrez/saprbuf.dat"};
  const char* const dos[7] = {"saprfrez\\program.dat", "sapr\\klavish.dat",
                              "sapr\\spravka.dat",     "sapr\\edit.hlp",
                              "saprfrez\\tekpar.dat",  "saprfrez\\kontbuf.dat",
                              "saprfrez\\saprbuf.dat"};
  const std::vector<std::string> edited = ps::lines(ps::read_file(log));
  ASSERT_EQ(edited.size(), 7u) << ps::read_file(log);
  const std::string commands = ps::read_log(r.dir, "commands.log");
  for (int k = 0; k < 7; ++k) {
    // The editor gets a copy of the file under the file's own name.
    const std::string name = files[k];
    const std::string tail = name.substr(name.find('/'));
    EXPECT_EQ(edited[static_cast<std::size_t>(k)].size() >= tail.size() &&
                  edited[static_cast<std::size_t>(k)].compare(
                      edited[static_cast<std::size_t>(k)].size() - tail.size(), tail.size(),
                      tail) == 0,
              true)
        << edited[static_cast<std::size_t>(k)];
    EXPECT_NE(commands.find(std::string("ran: c:\\kalniro\\sapr\\edit.com c:\\kalniro\\") +
                            dos[k]),
              std::string::npos)
        << commands;
  }

  // The start ring of the contour that was there from the start gives the
  // contour colour; after the n-th run the ring the editor added at
  // (20 n, 50), pixel (320 + 20 n, 190), is drawn at once, the next not yet.
  const ps::SnapImage before = ps::snap_image(r.dir, "before");
  ASSERT_TRUE(before.ok());
  const ps::SnapRgb contour = before.at(220, 340);
  for (int k = 0; k < 7; ++k) {
    const ps::SnapImage img = ps::snap_image(r.dir, "item" + std::to_string(k));
    ASSERT_TRUE(img.ok());
    EXPECT_EQ(img.at(320 + 20 * (k + 1), 190), contour) << "item " << k;
    if (k < 6) {
      EXPECT_NE(img.at(320 + 20 * (k + 2), 190), contour) << "item " << k;
    }
    // The frame and the panel are back.
    EXPECT_EQ(ps::snap_row(r.dir, "item" + std::to_string(k), 3).substr(0, 3), "G90");
  }
  // The point added to the drawing file is drawn (the drawing was read
  // again) at pixel (420, 140), a ring of radius 2; it was not before.
  const ps::SnapImage item5 = ps::snap_image(r.dir, "item5");
  const ps::SnapImage item6 = ps::snap_image(r.dir, "item6");
  EXPECT_NE(item6.at(422, 140), item5.at(422, 140));
  // The edited parameter file counts from the next start: the panel shows
  // the diameter held in memory.
  EXPECT_EQ(ps::snap_row(r.dir, "item6", 13).substr(0, 3), "D10");
  EXPECT_NE(job.read(kParams).find("D99"), std::string::npos);
}

// A cnc.ini among the data that names a program as the outside editor, and
// a log directory: the editor item starts the user's own editor, nothing
// else, and the command log shows what was started.
TEST(MenusSession, HostileSettingsInTheRootStartNothing) {
  MenuJob job;
  const std::string tools = ps::make_temp_dir();
  const std::string marker = tools + "/hostile-ran";
  job.write("cnc.ini", "CNC_EDITOR=/usr/bin/touch " + marker + "\r\nCNC_LOG_DIR=" + tools +
                           "/logs\r\n");
  const std::string log = tools + "/edited.txt";
  const std::string script = tools + "/editor.sh";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log + "'\n";
  ::chmod(script.c_str(), 0755);
  std::filesystem::create_directories(tools + "/config/cncsuite");
  std::ofstream(tools + "/config/cncsuite/cnc.ini") << "CNC_EDITOR=" + script + " --user\n";

  const ps::SessionResult r =
      job.run(menu(kEditor, 0) + idle_prompt(), {"XDG_CONFIG_HOME=" + tools + "/config"});
  expect_ran(r);
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_FALSE(std::filesystem::exists(tools + "/logs"));
  const std::vector<std::string> args = ps::lines(ps::read_file(log));
  ASSERT_EQ(args.size(), 2u) << ps::read_file(log);
  EXPECT_EQ(args[0], "--user");
  const std::string commands = ps::read_log(r.dir, "commands.log");
  EXPECT_NE(commands.find("started: \"" + script + "\" \"--user\" \"" + args[1] + "\"\n"),
            std::string::npos)
      << commands;
  EXPECT_NE(commands.find("ran: c:\\kalniro\\sapr\\edit.com c:\\kalniro\\saprfrez\\program.dat"),
            std::string::npos)
      << commands;
}

}  // namespace
