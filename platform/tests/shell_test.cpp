// The command interpreter: the DIR listing bytes, "set dircmd", the outside
// editor (one argument, waited for, screen lost once, a UTF-8 copy of the
// code page 866 file written back when it changed) and refused lines that
// start nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "host_files.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace fs = std::filesystem;

namespace {

using host_files::slurp;
using host_files::spit;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return out;
}

// The outside editor is a script that records its arguments, one a line, in
// a marker file beside the root.
class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    root = plat::testing::init_headless("shell");
    marker = root + "-marker";
    editor = root + "-editor.sh";
    spit(editor, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + marker +
                     "'; done\nexit 0\n");
    fs::permissions(editor, fs::perms::owner_all);
    ::setenv("CNC_EDITOR", (editor + " --wait").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("CNC_EDITOR");
    fs::remove(marker);
    fs::remove(editor);
  }
  std::string root, marker, editor;
};

TEST_F(Shell, DirListingBytes) {
  const std::string d = root + "/sklad";
  spit(d + "/b.txt", "");
  spit(d + "/A.DAT", "");
  spit(d + "/c", "");
  spit(d + "/a-b.txt", "");
  spit(d + "/Long-Name.text", "");  // not a DOS name: left out
  spit(d + "/" + plat::from_utf8("ФРЕЗА.ТХТ"), "");  // code page 866 bytes on the host
  fs::create_directory(d + "/zz");
  fs::create_directory(d + "/Aa.d");
  spit(d + "/prome.doc", "old listing that is replaced");

  ASSERT_EQ(plat::shell("DIR /O c:\\sklad\\*.*/B>c:\\sklad\\PROME.DOC"), 0);
  const std::string expect = std::string("AA.D\r\nZZ\r\n") +  // directories first
                             "A.DAT\r\nA-B.TXT\r\nB.TXT\r\nC\r\nPROME.DOC\r\n" +
                             plat::from_utf8("ФРЕЗА.ТХТ\r\n");
  EXPECT_EQ(slurp(d + "/prome.doc"), expect);
  EXPECT_FALSE(fs::exists(d + "/PROME.DOC"));  // written in place, lower-case name kept
  ASSERT_FALSE(plat::testing::command_log().empty());
  EXPECT_EQ(plat::testing::command_log().back(), "ran: DIR /O c:\\sklad\\*.*/B>c:\\sklad\\PROME.DOC");
}

TEST_F(Shell, DirListingOfAnotherDirectoryAndCommandForms) {
  // A directory of its own: the standard ones hold shipped files.
  fs::create_directories(root + "/listing");
  spit(root + "/listing/p1.cnc", "");
  const char* forms[] = {
      "DIR /O c:\\listing\\*.*/B>c:\\sklad\\list.doc",
      "  dir   /o   C:\\LISTING\\*.*  /b  >  c:\\sklad\\list.doc  ",
      "Dir /O c:/listing/*.*/B>c:\\sklad\\list.doc",
  };
  for (const char* f : forms) {
    spit(root + "/sklad/list.doc", "x");
    ASSERT_EQ(plat::shell(f), 0) << f;
    EXPECT_EQ(slurp(root + "/sklad/list.doc"), "P1.CNC\r\n") << f;
  }
  // An empty directory gives an empty listing.
  ASSERT_EQ(plat::shell("DIR /O c:\\kalniro\\saprtok\\*.*/B>c:\\sklad\\list.doc"), 0);
  EXPECT_EQ(slurp(root + "/sklad/list.doc"), "");
  // A directory that is missing fails without a listing.
  EXPECT_NE(plat::shell("DIR /O c:\\nodir\\*.*/B>c:\\sklad\\none.doc"), 0);
  EXPECT_FALSE(fs::exists(root + "/sklad/none.doc"));
}

// A DOS spelling that differs from the host names in case costs no more than
// the exact one: each entry is not looked up again through the directories
// above, however large they are (here 20000 entries in the root and 2000
// listed; looking each entry up by the DOS spelling took a quarter of a
// minute).
TEST_F(Shell, DirListingTimeDoesNotGrowWithTheDirectoriesAbove) {
  constexpr int kFiles = 2000;
  for (int i = 0; i < 10 * kFiles; ++i) spit(root + "/r" + std::to_string(i) + ".txt", "");
  for (int i = 0; i < kFiles; ++i) spit(root + "/sklad/s" + std::to_string(i) + ".txt", "");
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(plat::shell("DIR /O C:\\SKLAD\\*.*/B>C:\\SKLAD\\PROME.DOC"), 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const std::vector<std::string> listed = lines(slurp(root + "/sklad/prome.doc"));
  EXPECT_GE(listed.size(), static_cast<std::size_t>(kFiles) + 1);  // PROME.DOC too
  EXPECT_LT(seconds, 5.0);
}

TEST_F(Shell, SetDircmdIsAccepted) {
  EXPECT_EQ(plat::shell("set dircmd=/O"), 0);
  EXPECT_EQ(plat::shell("SET DIRCMD = "), 0);
  EXPECT_EQ(plat::testing::command_log().back(), "ran: SET DIRCMD = ");
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(Shell, OutsideEditorGetsTheCopysPathAsOneArgument) {
  EXPECT_FALSE(plat::screen_lost());
  ASSERT_EQ(plat::shell("c:\\kalniro\\sapr\\edit.com c:\\kalniro\\saprfrez\\PROGRAM.DAT"), 0);
  std::vector<std::string> args = lines(slurp(marker));
  ASSERT_EQ(args.size(), 2u) << slurp(marker);
  EXPECT_EQ(args[0], "--wait");
  // The copy keeps the name the file has (or is given) on the host.
  EXPECT_TRUE(args[1].ends_with("/program.dat")) << args[1];
  EXPECT_EQ(args[1].find(root), std::string::npos) << args[1];
  EXPECT_FALSE(fs::exists(fs::path(args[1]).parent_path()));  // removed afterwards
  EXPECT_TRUE(plat::screen_lost());
  EXPECT_FALSE(plat::screen_lost());  // once
  fs::remove(marker);
  ASSERT_EQ(plat::shell("c:\\stanok\\edit.com c:\\stanok\\p1.cnc"), 0);
  args = lines(slurp(marker));
  ASSERT_EQ(args.size(), 2u);
  EXPECT_TRUE(args[1].ends_with("/p1.cnc")) << args[1];
  // The prefix alone (no program open): the editor starts without a file.
  fs::remove(marker);
  EXPECT_TRUE(plat::screen_lost());  // the run before
  ASSERT_EQ(plat::shell("c:\\stanok\\edit.com "), 0);
  EXPECT_EQ(slurp(marker), "--wait\n");
  EXPECT_TRUE(plat::screen_lost());
  EXPECT_EQ(plat::testing::command_log().back(), "ran: c:\\stanok\\edit.com ");
}

// The outside editor is a script that keeps what it was handed (seen.txt)
// and then edits it: appends `edit` (UTF-8) to the file, or does nothing
// when `edit` is empty.
class OutsideEditor : public Shell {
 protected:
  void use_editor(const std::string& edit, const char* touch = "") {
    seen = root + "-seen.txt";
    std::string script = "#!/bin/sh\ncat \"$1\" > '" + seen + "' 2>/dev/null\n";
    if (!edit.empty()) script += "printf '%s' '" + edit + "' >> \"$1\"\n";
    script += touch;
    script += "exit 0\n";
    spit(editor, script);
    ::setenv("CNC_EDITOR", editor.c_str(), 1);
  }
  void TearDown() override {
    fs::remove(seen);
    Shell::TearDown();
  }
  std::string seen;
};

constexpr const char* kHelp = "c:\\kalniro\\sapr\\edit.com c:\\kalniro\\sapr\\klavish.dat";

// A help text of the suite comes to the editor as UTF-8 with its CR LF line
// ends, and goes back as code page 866: the same bytes plus the edit.
TEST_F(OutsideEditor, HelpTextRoundTripsWithTheEdit) {
  const std::string help = root + "/kalniro/sapr/klavish.dat";
  const std::string before = slurp(help);
  ASSERT_NE(before.find("\r\n"), std::string::npos);
  ASSERT_NE(before.find(plat::from_utf8("Клавиши")), std::string::npos);
  use_editor("Ёлка ╔═╗ №5\r\n");
  ASSERT_EQ(plat::shell(kHelp), 0);
  EXPECT_EQ(slurp(seen), plat::to_utf8(before));
  EXPECT_EQ(slurp(help), before + plat::from_utf8("Ёлка ╔═╗ №5\r\n"));
  EXPECT_EQ(plat::testing::command_log().back(), std::string("ran: ") + kHelp);
}

// A file the editor leaves as it is, is not written: its time stays.
TEST_F(OutsideEditor, UnchangedCopyLeavesTheFileAlone) {
  const std::string help = root + "/kalniro/sapr/klavish.dat";
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(help, old_time);
  const std::string before = slurp(help);
  use_editor("");
  ASSERT_EQ(plat::shell(kHelp), 0);
  EXPECT_EQ(slurp(help), before);
  EXPECT_EQ(fs::last_write_time(help), old_time);
}

// A character code page 866 has no byte for: the file stays as it was, the
// operator is told and the message waits for a key.
TEST_F(OutsideEditor, CharacterWithoutCodePage866FormKeepsTheOldFile) {
  const std::string help = root + "/kalniro/sapr/klavish.dat";
  const std::string before = slurp(help);
  plat::screen_mode();
  plat::testing::push_key('x');
  use_editor("Цена 5 €\r\n");
  EXPECT_EQ(plat::shell(kHelp), 0);
  EXPECT_EQ(slurp(help), before);
  EXPECT_TRUE(plat::screen_row(14).find(plat::from_utf8("Файл не изменён")) != std::string::npos)
      << plat::to_utf8(plat::screen_row(14));
  EXPECT_FALSE(plat::key_waiting());  // the key was taken
  EXPECT_NE(plat::testing::command_log().back().find("no code page 866 form"), std::string::npos);
}

// A file that is not there yet: the editor makes it, and it comes back as
// code page 866; when the editor makes nothing, nothing is made.
TEST_F(OutsideEditor, MissingFileIsMadeOnlyWhenTheEditorMakesIt) {
  const std::string file = root + "/sklad/new.txt";
  use_editor("");
  ASSERT_EQ(plat::shell("c:\\kalniro\\sapr\\edit.com c:\\sklad\\new.txt"), 0);
  EXPECT_FALSE(fs::exists(file));
  use_editor("Деталь 1\r\n");
  ASSERT_EQ(plat::shell("c:\\kalniro\\sapr\\edit.com c:\\sklad\\new.txt"), 0);
  EXPECT_EQ(slurp(file), plat::from_utf8("Деталь 1\r\n"));
}

TEST_F(Shell, OutsideEditorFailureAndNoEditor) {
  ::setenv("CNC_EDITOR", "/nonexistent/editor", 1);
  ::testing::internal::CaptureStderr();
  EXPECT_NE(plat::shell("c:\\kalniro\\sapr\\edit.com c:\\sklad\\a.txt"), 0);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("shell: cannot start /nonexistent/editor: "), std::string::npos) << said;
  EXPECT_EQ(plat::testing::command_log().back().rfind("failed: ", 0), 0u);
  // Headless without a setting: nothing is started, the line is carried out.
  ::unsetenv("CNC_EDITOR");
  EXPECT_EQ(plat::shell("c:\\kalniro\\sapr\\edit.com c:\\sklad\\a.txt"), 0);
  EXPECT_TRUE(plat::screen_lost());
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(Shell, RefusedLinesStartNothing) {
  const char* refused[] = {
      "DIR /O c:\\sklad\\*.*/B>c:\\sklad\\x & rm -rf ~",
      "DIR /O c:\\sklad\\*.*/B>c:\\sklad\\x;touch y",
      "DIR /O c:\\sklad\\*.*/B>>c:\\sklad\\x",
      "DIR /O c:\\sklad\\*.*/B",
      "DIR c:\\sklad\\*.*/B>c:\\sklad\\x",
      "DIR /O c:\\..\\*.*/B>c:\\sklad\\x",
      "DIR /O c:\\sklad\\*.*/B>c:\\..\\x",
      "edit.com $(rm x)",
      "edit.com $(rm)",
      "c:\\kalniro\\sapr\\edit.com `touch`",
      "c:\\kalniro\\sapr\\edit.com c:\\sklad\\a.txt; touch /tmp/x",
      "c:\\kalniro\\sapr\\edit.com c:\\sklad\\a.txt c:\\sklad\\b.txt",
      "c:\\kalniro\\sapr\\edit.com c:\\..\\..\\etc\\passwd",
      "c:\\kalniro\\sapr\\edit.com /etc/passwd",
      "c:\\kalniro\\sapr\\notepad.com c:\\sklad\\a.txt",
      "c:\\..\\edit.com c:\\sklad\\a.txt",
      "format c:",
      "rm -rf /",
      "set path=c:\\",
      "set dircmd",
      "cmd /c c:\\kalniro\\sapr\\edit.com c:\\sklad\\a.txt",
      "",
  };
  const fs::path outside = fs::path(root).parent_path() / "x";
  const bool outside_existed = fs::exists(outside);
  for (const char* line : refused) {
    EXPECT_NE(plat::shell(line), 0) << line;
    EXPECT_EQ(plat::testing::command_log().back(), std::string("refused: ") + line);
  }
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_FALSE(plat::screen_lost());
  EXPECT_FALSE(fs::exists(root + "/sklad/x"));
  EXPECT_FALSE(fs::exists(root + "/x"));
  EXPECT_EQ(fs::exists(outside), outside_existed);
}

}  // namespace
