// DOS files: path mapping (case, 8.3 names, escapes), open modes and their
// end-of-file rules, the standard tree and the settings file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../src/internal.h"
#include "host_files.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace fs = std::filesystem;

namespace {

using host_files::slurp;
using host_files::spit;

// lstat looks at the link itself where stat would follow it, so a link whose target is gone still
// counts as one. A path that does not exist gives false, the same answer as a plain file.
bool is_link(const std::string& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Each test takes its root from init_headless and builds its host paths on it. TearDown closes
// every file number because a failed ASSERT leaves the test body early, and a number still open
// would answer 55 to the next test that opens it.
class DosFs : public ::testing::Test {
 protected:
  void SetUp() override { root = plat::testing::init_headless("dosfs"); }
  void TearDown() override { plat::file_close_all(); }
  std::string root;
};

// Mapping needs no file to exist: the path under new/dir is mapped although neither directory is
// there. A part that matches an existing host name in another case takes that name as it is
// spelled on disk; a part that matches nothing is put in lower case. So KALNIRO\dxf\PART.DXF gives
// kalniro/DXF/part.dxf, where DXF is on disk and the drawing is not.
TEST_F(DosFs, MapsDrivesSeparatorsAndCase) {
  spit(root + "/sklad/Prog.DAT", "x");
  struct {
    const char* dos;
    // An empty string stands for the root itself, which both "c:\" and "c:" name, with no slash at
    // the end.
    const char* host;  // relative to the root
  } const cases[] = {
      {"c:\\sklad\\a.txt", "/sklad/a.txt"},
      {"C:/SKLAD/A.TXT", "/sklad/a.txt"},
      {"sklad\\A.txt", "/sklad/a.txt"},
      {"\\sklad\\a.txt", "/sklad/a.txt"},
      {"c:\\sklad\\PROG.dat", "/sklad/Prog.DAT"},
      {"c:\\KALNIRO\\dxf\\PART.DXF", "/kalniro/DXF/part.dxf"},
      {"c:\\kalniro\\saprfrez\\", "/kalniro/saprfrez"},
      {"c:\\", ""},
      {"c:", ""},
      {"c:\\new\\dir\\f.txt", "/new/dir/f.txt"},
      {"c:\\sklad\\{a}~1$.#_!", "/sklad/{a}~1$.#_!"},
      {"c:\\sklad\\ФРЕЗА.ТХТ", "/sklad/ФРЕЗА.ТХТ"},  // cp866 bytes, not folded
  };
  for (const auto& c : cases) {
    // The table is written in UTF-8, while host_path works on the program's own bytes, so the DOS
    // path and the expected host path both go through from_utf8 before they are compared.
    const std::string dos = plat::from_utf8(c.dos);
    EXPECT_EQ(plat::host_path(dos), root + plat::from_utf8(c.host)) << c.dos;
  }
}

TEST_F(DosFs, RefusesBadNamesAndEscapes) {
  // Among the refused are names over the 8.3 limits ("toolongname" has 11 characters, "long" is a
  // 4-character extension), a second dot, an empty name or extension, an empty part between two
  // separators, "." and ".." as parts, a drive other than c:, wildcards, spaces and a control
  // character.
  const char* refused[] = {
      "c:\\..\\..\\etc\\passwd", "..\\..\\etc\\passwd", "c:\\sklad\\..\\..\\x", "c:\\sklad\\..",
      "c:\\.\\x",   "c:/../x",        "c:\\toolongname.txt", "c:\\a.long",   "c:\\a b.txt",
      "c:\\a*.txt", "c:\\a?.txt",     "c:\\sklad\\\\x",      "d:\\x",        "c:\\a.b.c",
      "c:\\.txt",   "c:\\a.",         "c:\\a+b",             "c:\\a;b",      "c:\\a,b",
      "c:\\a\"b",   "c:\\a|b",        "c:\\a<b",             "c:\\a>b",      "c:\\a=b",
      "c:\\a[b]",   "c:\\x\x01",      "c:\\sklad\\x y",      "c:x:\\y",      "\\\\host\\x",
      "",
  };
  // This is where "c:\sklad\..\..\x" would land if it were followed: up from sklad to the root,
  // then up to the root's parent. That directory does not belong to the test and may already hold
  // an "x", so the test compares before and after instead of expecting none.
  const fs::path outside = fs::path(root).parent_path() / "x";
  const bool outside_existed = fs::exists(outside);
  for (const char* p : refused) {
    // An empty result is how host_path refuses. It cannot be mistaken for the root, which maps to
    // a full host path.
    EXPECT_EQ(plat::host_path(p), "") << p;
    EXPECT_EQ(plat::file_open(p, plat::OpenMode::Output, 1), 64) << p;
  }
  // Nothing was created outside the root (nor inside it, by the refusals).
  EXPECT_EQ(fs::exists(outside), outside_existed);
}

TEST_F(DosFs, LinksInsideTheRootDoNotLeadOut) {
  // The name begins with the root's whole path as text, so a check that only compared the
  // beginnings of the two strings would take this directory for a part of the root.
  const std::string outside = root + "-outside";
  fs::create_directories(outside);
  spit(outside + "/secret.txt", "keep");
  // Here the link is a directory in the middle of the path and the last part is an ordinary name.
  // The open of new.txt below is the case where neither the link's own name nor an existing file
  // gives the escape away.
  fs::create_directory_symlink(outside, root + "/out");
  fs::create_symlink(outside + "/secret.txt", root + "/sklad/secret.txt");

  EXPECT_EQ(plat::host_path("c:\\out\\secret.txt"), "");
  // The name itself is well formed, so the status is 75 and not the 64 of a bad name.
  EXPECT_EQ(plat::file_open("c:\\out\\new.txt", plat::OpenMode::Output, 1), 75);
  EXPECT_EQ(plat::file_open("c:\\sklad\\secret.txt", plat::OpenMode::Output, 1), 75);
  EXPECT_EQ(plat::file_open("c:\\sklad\\secret.txt", plat::OpenMode::Append, 1), 75);
  EXPECT_EQ(plat::file_open("c:\\sklad\\secret.txt", plat::OpenMode::Binary, 1), 75);
  EXPECT_FALSE(plat::file_write_all("c:\\sklad\\secret.txt", "gone"));
  EXPECT_EQ(slurp(outside + "/secret.txt"), "keep");
  EXPECT_FALSE(fs::exists(outside + "/new.txt"));
  fs::remove_all(outside);
}

// The statuses seen here: 53 for a missing file in a directory that exists, 76 for a missing
// directory, 64 for a name that is not a DOS name, 52 for a file number outside 1 to 15, 75 for a
// directory opened as a file, 55 for a number already in use.
TEST_F(DosFs, OpenErrorsAreStatuses) {
  EXPECT_EQ(plat::file_open("c:\\sklad\\none.dat", plat::OpenMode::Input, 1), 53);
  EXPECT_EQ(plat::file_open("c:\\nodir\\none.dat", plat::OpenMode::Input, 1), 76);
  EXPECT_EQ(plat::file_open("c:\\nodir\\none.dat", plat::OpenMode::Output, 1), 76);
  EXPECT_EQ(plat::file_open("c:\\sklad\\bad name", plat::OpenMode::Input, 1), 64);
  EXPECT_EQ(plat::file_open("c:\\sklad\\a.dat", plat::OpenMode::Output, 0), 52);
  EXPECT_EQ(plat::file_open("c:\\sklad\\a.dat", plat::OpenMode::Output, 16), 52);
  EXPECT_EQ(plat::file_open("c:\\sklad", plat::OpenMode::Input, 1), 75);
  EXPECT_EQ(plat::file_open("c:\\sklad", plat::OpenMode::Output, 1), 75);
  // Opening for Output makes a file but not the directories above it.
  EXPECT_FALSE(fs::exists(root + "/nodir"));
  ASSERT_EQ(plat::file_open("c:\\sklad\\a.dat", plat::OpenMode::Output, 15), 0);
  // The number is what clashes: b.dat is another file, and 15 still holds a.dat. The refused open
  // leaves the first one as it was.
  EXPECT_EQ(plat::file_open("c:\\sklad\\b.dat", plat::OpenMode::Output, 15), 55);
  EXPECT_TRUE(plat::file_is_open(15));
  // Calls on a number that is not open do nothing.
  plat::file_write(3, "x");
  EXPECT_EQ(plat::file_get_char(3), -1);
  // A number that is not open reads as byte 0, which is also a legal byte value, so only file_eof
  // tells the two apart.
  EXPECT_EQ(plat::file_get_byte(3, 1), 0);
  EXPECT_TRUE(plat::file_eof(3));
  plat::file_close(3);
}

TEST_F(DosFs, OutputAppendAndInput) {
  ASSERT_EQ(plat::file_open("c:\\sklad\\t.txt", plat::OpenMode::Output, 1), 0);
  // Bytes go out as given, with no line-end translation; the mix of CR LF and lone LF is there for
  // the line reads further down.
  plat::file_write(1, "one\r\ntwo\n");
  plat::file_close(1);
  ASSERT_EQ(plat::file_open("c:\\SKLAD\\T.TXT", plat::OpenMode::Append, 2), 0);
  plat::file_write(2, "\r\nlast");
  plat::file_close(2);
  EXPECT_EQ(slurp(root + "/sklad/t.txt"), "one\r\ntwo\n\r\nlast");

  ASSERT_EQ(plat::file_open("c:\\sklad\\t.txt", plat::OpenMode::Input, 1), 0);
  // Peeking does not move the position: the next call gets the same "o", and the line read after
  // that starts at "ne".
  EXPECT_EQ(plat::file_peek_char(1), 'o');
  EXPECT_EQ(plat::file_get_char(1), 'o');
  std::string line;
  ASSERT_TRUE(plat::file_read_line(1, line));
  EXPECT_EQ(line, "ne");
  ASSERT_TRUE(plat::file_read_line(1, line));
  EXPECT_EQ(line, "two");
  ASSERT_TRUE(plat::file_read_line(1, line));
  // The text is "one\r\ntwo\n\r\nlast". The lone LF ends "two", so the CR LF after it is an empty
  // line of its own and not part of the previous ending.
  EXPECT_EQ(line, "");
  EXPECT_FALSE(plat::file_eof(1));
  ASSERT_TRUE(plat::file_read_line(1, line));
  EXPECT_EQ(line, "last");
  // A last line without a line end is still returned, and the end is reported straight after it.
  // Only the read after that one fails.
  EXPECT_TRUE(plat::file_eof(1));
  EXPECT_FALSE(plat::file_read_line(1, line));
  EXPECT_EQ(plat::file_get_char(1), -1);
  EXPECT_EQ(plat::file_peek_char(1), -1);
  plat::file_close(1);

  // Output empties an existing file; Append makes a missing one.
  ASSERT_EQ(plat::file_open("c:\\sklad\\t.txt", plat::OpenMode::Output, 1), 0);
  EXPECT_EQ(plat::file_length(1), 0);
  plat::file_close(1);
  EXPECT_EQ(slurp(root + "/sklad/t.txt"), "");
  ASSERT_EQ(plat::file_open("c:\\sklad\\new.txt", plat::OpenMode::Append, 1), 0);
  plat::file_write(1, "a");
  // Closing all files has to bring the written bytes to disk just as file_close does; the content
  // is checked below.
  plat::file_close_all();
  EXPECT_FALSE(plat::file_is_open(1));
  EXPECT_EQ(slurp(root + "/sklad/new.txt"), "a");

  // An empty file is at its end at once.
  ASSERT_EQ(plat::file_open("c:\\sklad\\t.txt", plat::OpenMode::Input, 1), 0);
  // In Input mode the end is known before any read. Binary mode differs: there an empty file is
  // not at its end until a read has missed.
  EXPECT_TRUE(plat::file_eof(1));
  EXPECT_FALSE(plat::file_read_line(1, line));
}

TEST_F(DosFs, BinaryReadsByPosition) {
  // A missing file is made empty.
  ASSERT_EQ(plat::file_open("c:\\kalniro\\saprfrez\\program.dat", plat::OpenMode::Binary, 1), 0);
  EXPECT_TRUE(fs::exists(root + "/kalniro/saprfrez/program.dat"));
  EXPECT_EQ(plat::file_length(1), 0);
  // In Binary mode file_eof tells how the last read went, not where the file ends, so it is false
  // until the read of byte 1 finds nothing.
  EXPECT_FALSE(plat::file_eof(1));
  EXPECT_EQ(plat::file_get_byte(1, 1), 0);
  EXPECT_TRUE(plat::file_eof(1));
  plat::file_close(1);

  // The length is given because the literal holds a zero byte; without it the string would stop
  // after two bytes.
  spit(root + "/sklad/b.bin", std::string("A\xFF\0Z", 4));
  ASSERT_EQ(plat::file_open("c:\\sklad\\b.bin", plat::OpenMode::Binary, 2), 0);
  EXPECT_EQ(plat::file_length(2), 4);
  // Positions count from 1, and the rows run in order on one open file. Position 3 holds a real
  // zero, so byte 0 comes with no end; position 5 is past the four bytes and gives 0 with the end
  // set. The next good read clears the flag again. Zero, negative and the largest 32-bit position
  // count as misses.
  struct {
    std::int32_t pos;
    int byte;
    bool eof;
  } const reads[] = {{1, 'A', false}, {2, 0xFF, false}, {3, 0, false}, {4, 'Z', false},
                     {5, 0, true},    {1, 'A', false},  {0, 0, true},  {-7, 0, true},
                     {4, 'Z', false}, {2147483647, 0, true}};
  for (const auto& r : reads) {
    EXPECT_EQ(plat::file_get_byte(2, r.pos), r.byte) << r.pos;
    EXPECT_EQ(plat::file_eof(2), r.eof) << r.pos;
  }
}

// Files open for reading are read through a window; lines, bytes and
// positions read the same across its edges, after a rewind and past the end.
TEST_F(DosFs, LargeFilesReadTheSameAcrossTheWindow) {
  // Line lengths run through 0 to 96 filler characters and every fifth line ends in a lone LF, so
  // line ends fall at shifting offsets. Over 200000 bytes is more than three windows of 65536, and
  // the closing "last" has no line end.
  std::string text;
  for (int i = 0; text.size() < 200000; ++i)
    text += "N" + std::to_string(i) + std::string(std::size_t(i % 97), 'x') +
            (i % 5 ? "\r\n" : "\n");
  text += "last";
  spit(root + "/sklad/big.txt", text);

  ASSERT_EQ(plat::file_open("c:\\sklad\\big.txt", plat::OpenMode::Input, 1), 0);
  EXPECT_EQ(plat::file_length(1), std::int32_t(text.size()));
  std::string joined, line;
  while (plat::file_read_line(1, line)) joined += line + "\n";
  // The expected lines are worked out from the text in memory without the reader under test: cut
  // at LF, then drop one CR. For the last line lf becomes the text's size, so at passes it and the
  // loop ends.
  std::string expected;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t lf = text.find('\n', at);
    if (lf == std::string::npos) lf = text.size();
    std::string l = text.substr(at, lf - at);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    expected += l + "\n";
    at = lf + 1;
  }
  EXPECT_EQ(joined, expected);
  EXPECT_TRUE(plat::file_eof(1));
  plat::file_close(1);

  ASSERT_EQ(plat::file_open("c:\\sklad\\big.txt", plat::OpenMode::Input, 1), 0);
  std::string by_char;
  // The end is -1 and bytes come back as 0 or more, so a byte value cannot stop the loop early.
  // Unlike line reads, this keeps every CR and LF.
  for (int c; (c = plat::file_get_char(1)) >= 0;) by_char.push_back(char(c));
  EXPECT_EQ(by_char, text);
  plat::file_close(1);

  ASSERT_EQ(plat::file_open("c:\\sklad\\big.txt", plat::OpenMode::Binary, 2), 0);
  const std::int32_t n = std::int32_t(text.size());
  // A 300-byte read at 65536 takes one byte before the first edge and the rest after it; 65537
  // starts just past it. Going from n - 3 to 2, and from n to 70000 and 1, moves backwards. At n -
  // 3 only the 4 bytes of "last" remain, and such a short result does not set the end.
  for (const std::int32_t pos : {1, 65536, 65537, 131000, n - 3, 2, n, 70000, 1}) {
    const std::string_view v = plat::file_bytes_at(2, pos, 300);
    EXPECT_EQ(v, std::string_view(text).substr(std::size_t(pos - 1), 300)) << pos;
    EXPECT_FALSE(plat::file_eof(2)) << pos;
    EXPECT_EQ(plat::file_get_byte(2, pos), (unsigned char)text[std::size_t(pos - 1)]) << pos;
  }
  EXPECT_TRUE(plat::file_bytes_at(2, n + 1, 10).empty());
  EXPECT_TRUE(plat::file_eof(2));
  EXPECT_TRUE(plat::file_bytes_at(2, 0, 10).empty());
  EXPECT_TRUE(plat::file_bytes_at(2, 5, 0).empty());
  // A result can be shorter than asked far from the end of the file, so a caller that needs more
  // has to go by the returned size and ask again.
  EXPECT_EQ(plat::file_bytes_at(2, 1, 100000).size(), 65536u);  // a window at most
  plat::file_close(2);
}

TEST_F(DosFs, WholeFileHelpers) {
  EXPECT_FALSE(plat::file_exists("c:\\sklad\\w.txt"));
  // The string is filled beforehand to show that a failed read empties it and does not leave old
  // content behind.
  std::string got = "stale";
  EXPECT_FALSE(plat::file_read_all("c:\\sklad\\w.txt", got));
  EXPECT_EQ(got, "");
  ASSERT_TRUE(plat::file_write_all("c:\\sklad\\W.TXT", "data"));
  EXPECT_TRUE(plat::file_exists("C:\\SKLAD\\w.txt"));
  EXPECT_FALSE(plat::file_exists("c:\\sklad"));  // a directory is no file
  ASSERT_TRUE(plat::file_read_all("c:\\sklad\\w.txt", got));
  EXPECT_EQ(got, "data");
  EXPECT_FALSE(plat::file_write_all("c:\\nodir\\w.txt", "x"));
  ASSERT_EQ(plat::file_open("c:\\sklad\\w.txt", plat::OpenMode::Input, 1), 0);
  // The refusal comes from the open file number alone: the same call succeeds once it is closed.
  EXPECT_FALSE(plat::file_delete("c:\\sklad\\w.txt"));  // open
  plat::file_close(1);
  EXPECT_TRUE(plat::file_delete("c:\\sklad\\w.txt"));
  EXPECT_FALSE(plat::file_exists("c:\\sklad\\w.txt"));
  EXPECT_FALSE(plat::file_delete("c:\\sklad\\w.txt"));
  EXPECT_FALSE(plat::file_delete("c:\\sklad"));
  EXPECT_TRUE(fs::is_directory(root + "/sklad"));
}

TEST_F(DosFs, StandardTreeIsLaidOut) {
  for (const char* d : {"kalniro/sapr", "kalniro/saprfrez", "kalniro/saprtok", "kalniro/saprrez",
                        "kalniro/DXF", "sklad", "stanok"})
    EXPECT_TRUE(fs::is_directory(root + "/" + d)) << d;
  EXPECT_EQ(plat::dos_root(), root);
}

// The tree: program links to the built binaries and the shipped files, laid
// out where missing and never over the operator's own files.
TEST_F(DosFs, TreeKeepsWhatExists) {
  const std::string bin = root + "-bin", share = root + "-share";
  fs::create_directories(bin);
  fs::create_directories(share + "/kalniro/sapr");
  fs::create_directories(share + "/sklad");
  // No lathecad is among them, so the check below can show that a program without a binary gets no
  // link.
  for (const char* b : {"millcad", "millcnc", "cutcnc", "cncmenu"}) {
    spit(bin + "/" + b, "#!/bin/sh\n");
    fs::permissions(bin + "/" + b, fs::perms::owner_all);
  }
  spit(share + "/kalniro/sapr/help.txt", "shipped help");
  spit(share + "/kalniro/sapr/new.txt", "shipped new");
  // Both halves break 8.3, a 14-character name and a 4-character extension, so the programs could
  // not open it and it is not copied.
  spit(share + "/sklad/not-a-dos-name.text", "x");

  // The operator's own: an edited help file, a real file where a link would
  // go, a stale link, and the DXF directory in lower case.
  fs::remove(root + "/kalniro/DXF");
  fs::create_directory(root + "/kalniro/dxf");
  // The host keeps HELP.TXT and help.txt apart, but to the programs they are one name. The shipped
  // copy must therefore be held back although no host file has exactly its spelling.
  spit(root + "/kalniro/sapr/HELP.TXT", "my notes");
  spit(root + "/kalniro/sapr/millcnc.exe", "my own");
  // The target does not exist, so a check that follows links would see nothing here. The lay-out
  // has to notice the link itself to replace it, while a real file in such a place, like
  // millcnc.exe above, stays.
  fs::create_symlink("/nonexistent/cutcnc", root + "/stanok/cutcnc.exe");

  plat::detail::lay_out_tree(root, bin, share);

  EXPECT_EQ(fs::read_symlink(root + "/kalniro/saprfrez/millcad.exe"), bin + "/millcad");
  EXPECT_EQ(fs::read_symlink(root + "/kalniro/cncmenu.exe"), bin + "/cncmenu");
  EXPECT_EQ(fs::read_symlink(root + "/stanok/cutcnc.exe"), bin + "/cutcnc");  // refreshed
  // Checked apart from the content, since reading through a link would show the target's bytes and
  // not that the file had been replaced.
  EXPECT_FALSE(is_link(root + "/kalniro/sapr/millcnc.exe"));
  EXPECT_EQ(slurp(root + "/kalniro/sapr/millcnc.exe"), "my own");
  EXPECT_FALSE(fs::exists(root + "/kalniro/saprtok/lathecad.exe"));  // no binary built
  EXPECT_EQ(slurp(root + "/kalniro/sapr/HELP.TXT"), "my notes");
  EXPECT_FALSE(fs::exists(root + "/kalniro/sapr/help.txt"));
  EXPECT_EQ(slurp(root + "/kalniro/sapr/new.txt"), "shipped new");
  EXPECT_FALSE(fs::exists(root + "/sklad/not-a-dos-name.text"));
  // Making DXF as well would leave two host directories for one DOS name.
  EXPECT_FALSE(fs::exists(root + "/kalniro/DXF"));
  EXPECT_TRUE(fs::is_directory(root + "/kalniro/dxf"));

  // A second lay-out changes nothing.
  spit(root + "/kalniro/sapr/new.txt", "edited");
  // The file edited here was shipped by the first lay-out, so what was copied once counts as the
  // operator's own from then on.
  plat::detail::lay_out_tree(root, bin, share);
  EXPECT_EQ(slurp(root + "/kalniro/sapr/new.txt"), "edited");
  EXPECT_EQ(fs::read_symlink(root + "/kalniro/saprfrez/millcad.exe"), bin + "/millcad");
  fs::remove_all(bin);
  fs::remove_all(share);
}

TEST_F(DosFs, SettingsFromEnvironmentThenFile) {
  // The file has to be in place before the first call of setting, which reads it. It mixes CR LF
  // and LF, both comment signs, blanks around "=" and a line without "=", which must not stop the
  // entries around it from being found.
  spit(root + "/cnc.ini",
       "; comment\r\nCNC_TEST_A = from file\r\nCNC_TEST_B=b\nbroken line\n# CNC_TEST_C=x\n");
  ::unsetenv("CNC_TEST_A");
  ::setenv("CNC_TEST_B", "env", 1);
  // Blanks around the name and the value are dropped, and so is the CR; the blank inside "from
  // file" stays.
  EXPECT_EQ(plat::setting("CNC_TEST_A"), "from file");
  EXPECT_EQ(plat::setting("CNC_TEST_B"), "env");
  // The entry behind "#" does not count, so the caller's fallback comes back.
  EXPECT_EQ(plat::setting("CNC_TEST_C", "fallback"), "fallback");
  ::unsetenv("CNC_TEST_B");
  // Only the file is kept from the first read. The environment is asked at each call, so removing
  // the variable uncovers the file's value.
  EXPECT_EQ(plat::setting("CNC_TEST_B"), "b");
  // Read once: a later change to the file is seen by the next start.
  spit(root + "/cnc.ini", "CNC_TEST_A=changed\n");
  EXPECT_EQ(plat::setting("CNC_TEST_A"), "from file");
}

}  // namespace
