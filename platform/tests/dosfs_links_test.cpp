// Symbolic links in the DOS root: every way in which a link could lead a
// read, a write, an append, a binary open, a listing, a delete or the start-up
// lay-out out of the root is refused and leaves the outside untouched; a
// link that stays inside works as the file it names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "../src/internal.h"
#include "host_files.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace fs = std::filesystem;

namespace {

using host_files::slurp;
using host_files::spit;

// Every name under `dir`, recursively, with each file's bytes.
std::set<std::string> snapshot(const std::string& dir) {
  std::set<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string rel = it->path().string().substr(dir.size());
    out.insert(rel + (it->is_regular_file() ? "=" + slurp(it->path().string()) : ""));
  }
  return out;
}

class DosLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    root = plat::testing::init_headless("links");
    outside = root + "-outside";
    fs::remove_all(outside);
    fs::create_directories(outside);
    spit(outside + "/secret.txt", "keep");
    spit(root + "/kalniro/inside.txt", "inside");
    before = snapshot(outside);
  }
  void TearDown() override {
    plat::file_close_all();
    fs::remove_all(outside);
  }
  std::string root, outside;
  std::set<std::string> before;
};

struct LinkCase {
  const char* name;
  const char* link;    // host path under the root
  std::string target;  // "@" stands for the root, "!" for the outside directory
  const char* dos;     // the DOS path used
};

std::string expand(const std::string& t, const std::string& root, const std::string& outside) {
  if (!t.empty() && t[0] == '@') return root + t.substr(1);
  if (!t.empty() && t[0] == '!') return outside + t.substr(1);
  return t;
}

// "@" in a target stands for the root, "!" for the outside directory, "^"
// for the outside directory reached relatively from sklad/.
const LinkCase kLeadingOut[] = {
    {"dangling absolute", "sklad/job.sof", "!/none.txt", "c:\\sklad\\job.sof"},
    {"dangling relative", "sklad/job.sof", "^/none.txt", "c:\\sklad\\job.sof"},
    {"existing outside file", "sklad/job.sof", "!/secret.txt", "c:\\sklad\\job.sof"},
    {"existing, relative", "sklad/job.sof", "^/secret.txt", "c:\\sklad\\job.sof"},
    {"chain inside then out", "sklad/job.sof", "../kalniro/hop", "c:\\sklad\\job.sof"},
    {"linked directory", "sklad/sub", "!", "c:\\sklad\\sub\\secret.txt"},
    {"linked directory, new file", "sklad/sub", "!", "c:\\sklad\\sub\\new.txt"},
    {"linked directory, relative", "sklad/sub", "^", "c:\\sklad\\SUB\\NEW.TXT"},
    {"climbing past the root", "sklad/job.sof", "../../../../../../../../etc/passwd",
     "c:\\sklad\\job.sof"},
    {"root prefix only", "sklad/job.sof", "@-outside/secret.txt", "c:\\sklad\\job.sof"},
};

TEST_F(DosLinks, LinksLeadingOutAreRefusedForEveryUse) {
  const std::string up = "../../" + fs::path(outside).filename().string();
  fs::create_symlink(outside + "/secret.txt", root + "/kalniro/hop");
  for (const LinkCase& c : kLeadingOut) {
    SCOPED_TRACE(c.name);
    std::string target = c.target;
    if (target[0] == '^') target = up + target.substr(1);
    fs::create_symlink(expand(target, root, outside), root + "/" + c.link);

    using plat::OpenMode;
    EXPECT_EQ(plat::host_path(c.dos), "");
    EXPECT_EQ(plat::file_open(c.dos, OpenMode::Input, 1), 75);
    EXPECT_EQ(plat::file_open(c.dos, OpenMode::Output, 1), 75);
    EXPECT_EQ(plat::file_open(c.dos, OpenMode::Append, 1), 75);
    EXPECT_EQ(plat::file_open(c.dos, OpenMode::Binary, 1), 75);
    std::string bytes = "x";
    EXPECT_FALSE(plat::file_read_all(c.dos, bytes));
    EXPECT_EQ(bytes, "");
    EXPECT_FALSE(plat::file_write_all(c.dos, "gone"));
    EXPECT_FALSE(plat::file_exists(c.dos));
    EXPECT_FALSE(plat::file_delete(c.dos));
    // Neither listed nor listed into.
    EXPECT_NE(plat::shell(std::string("DIR /O c:\\sklad\\*.*/B>") + c.dos), 0);
    ASSERT_EQ(plat::shell("DIR /O c:\\sklad\\*.*/B>c:\\sklad\\list.txt"), 0);
    std::string listing;
    ASSERT_TRUE(plat::file_read_all("c:\\sklad\\list.txt", listing));
    EXPECT_NE(listing.find("LIST.TXT\r\n"), std::string::npos);
    EXPECT_EQ(listing.find("JOB.SOF"), std::string::npos);
    EXPECT_EQ(listing.find("SUB"), std::string::npos);
    EXPECT_NE(plat::shell("DIR /O c:\\sklad\\sub\\*.*/B>c:\\sklad\\list.txt"), 0);
    plat::file_close_all();
    EXPECT_EQ(snapshot(outside), before);
    fs::remove(root + "/" + c.link);
  }
}

TEST_F(DosLinks, LinksInsideTheRootWorkAsTheirTargets) {
  struct {
    const char* name;
    const char* link;
    std::string target;
    const char* dos;
    const char* file;  // the host file that is really used
  } const cases[] = {
      {"relative", "sklad/job.sof", "../kalniro/inside.txt", "c:\\sklad\\JOB.SOF",
       "kalniro/inside.txt"},
      {"absolute", "sklad/job.sof", "@/kalniro/inside.txt", "c:\\sklad\\job.sof",
       "kalniro/inside.txt"},
      {"chain", "sklad/job.sof", "hop.lnk", "c:\\sklad\\job.sof", "kalniro/inside.txt"},
      {"directory", "sklad/sub", "../kalniro", "c:\\sklad\\SUB\\inside.txt",
       "kalniro/inside.txt"},
      {"dangling inside", "sklad/job.sof", "../stanok/made.txt", "c:\\sklad\\job.sof",
       "stanok/made.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string r = plat::testing::init_headless("links");
    spit(r + "/kalniro/inside.txt", "inside");
    fs::create_symlink("../kalniro/inside.txt", r + "/sklad/hop.lnk");
    fs::create_symlink(expand(c.target, r, outside), r + "/" + c.link);
    const std::string real = r + "/" + c.file;
    const bool existed = fs::exists(real);

    EXPECT_EQ(plat::host_path(c.dos), real);
    std::string bytes;
    EXPECT_EQ(plat::file_read_all(c.dos, bytes), existed);
    if (existed) {
      EXPECT_EQ(bytes, "inside");
      ASSERT_EQ(plat::file_open(c.dos, plat::OpenMode::Binary, 2), 0);
      EXPECT_EQ(plat::file_get_byte(2, 1), 'i');
      plat::file_close(2);
    }
    ASSERT_EQ(plat::file_open(c.dos, plat::OpenMode::Output, 1), 0);
    EXPECT_TRUE(plat::file_write(1, "new"));
    EXPECT_TRUE(plat::file_close(1));
    ASSERT_EQ(plat::file_open(c.dos, plat::OpenMode::Append, 1), 0);
    EXPECT_TRUE(plat::file_write(1, "+more"));
    EXPECT_TRUE(plat::file_close(1));
    EXPECT_EQ(slurp(real), "new+more");
    // The link is still the link.
    EXPECT_TRUE(fs::is_symlink(r + "/" + c.link));
    EXPECT_TRUE(plat::file_exists(c.dos));
  }
  EXPECT_EQ(snapshot(outside), before);
}

// A directory reached through a link inside the root is listed as itself,
// its entries' links followed from where they lie, whether its own host name
// is a DOS name or not.
TEST_F(DosLinks, DirListingThroughALinkedDirectory) {
  for (const char* real : {"kalniro/saprtok", "kalniro/Long Name"}) {
    SCOPED_TRACE(real);
    const std::string r = plat::testing::init_headless("links");
    fs::create_directories(r + "/" + real);
    spit(r + "/" + real + "/p1.cnc", "");
    fs::create_symlink("p1.cnc", r + "/" + real + "/p2.cnc");  // stays inside
    fs::create_symlink(outside + "/secret.txt", r + "/" + real + "/p3.cnc");  // leads out
    fs::create_symlink(r + "/" + real, r + "/sklad/sub");
    ASSERT_EQ(plat::shell("DIR /O C:\\SKLAD\\SUB\\*.*/B>c:\\sklad\\list.txt"), 0);
    EXPECT_EQ(slurp(r + "/sklad/list.txt"), "P1.CNC\r\nP2.CNC\r\n");
  }
  EXPECT_EQ(snapshot(outside), before);
}

TEST_F(DosLinks, LinkLoopsAreRefused) {
  fs::create_symlink("b.lnk", root + "/sklad/a.lnk");
  fs::create_symlink("a.lnk", root + "/sklad/b.lnk");
  EXPECT_EQ(plat::file_open("c:\\sklad\\a.lnk", plat::OpenMode::Input, 1), 75);
  EXPECT_FALSE(plat::file_write_all("c:\\sklad\\a.lnk", "x"));
}

// A tree directory or file that is a link leading out: the start-up lay-out
// makes nothing outside and leaves the link alone.
TEST_F(DosLinks, LayOutNeverLeadsOut) {
  const std::string bin = root + "-bin", share = root + "-share";
  fs::create_directories(bin);
  fs::create_directories(share + "/kalniro/sapr");
  fs::create_directories(share + "/sklad");
  spit(bin + "/millcad", "#!/bin/sh\n");
  spit(bin + "/cutcnc", "#!/bin/sh\n");
  fs::permissions(bin + "/millcad", fs::perms::owner_all);
  fs::permissions(bin + "/cutcnc", fs::perms::owner_all);
  spit(share + "/kalniro/sapr/help.txt", "shipped");
  spit(share + "/sklad/demo.sof", "shipped");
  spit(share + "/cnc.txt", "shipped");

  fs::remove_all(root + "/kalniro");
  fs::create_directory_symlink(outside, root + "/kalniro");
  fs::remove_all(root + "/stanok");
  fs::create_directory_symlink(outside + "/stanok", root + "/stanok");  // dangling
  fs::create_symlink(outside + "/demo.sof", root + "/sklad/demo.sof");   // dangling
  fs::create_symlink("../" + fs::path(outside).filename().string() + "/cnc.txt",
                     root + "/cnc.txt");

  plat::detail::lay_out_tree(root, bin, share);
  EXPECT_EQ(snapshot(outside), before);
  EXPECT_TRUE(fs::is_symlink(root + "/kalniro"));
  EXPECT_TRUE(fs::is_symlink(root + "/sklad/demo.sof"));
  EXPECT_FALSE(fs::exists(root + "/-outside"));
  EXPECT_FALSE(fs::exists(fs::path(root).parent_path() / "cnc.txt"));
  fs::remove_all(bin);
  fs::remove_all(share);
}

}  // namespace
