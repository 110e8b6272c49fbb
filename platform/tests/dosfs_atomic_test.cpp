// Whole-file writes replace a file only when the new one is whole: a write
// that fails part-way (a full disk, made here by the platform's write
// budget) or a program killed during a save leaves the old file byte for
// byte, and an append that fails keeps only the writes made whole before it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

class DosAtomic : public ::testing::Test {
 protected:
  void SetUp() override {
    root = plat::testing::init_headless("atomic");
    dir = root + "/sklad";
    fs::remove_all(dir);
    fs::create_directory(dir);
    spit(dir + "/job.sof", old_bytes);
  }
  void TearDown() override {
    plat::testing::fail_writes_after(-1);
    plat::file_close_all();
  }
  std::string root, dir;
  const std::string old_bytes = "N1G00X0Y0\r\nN2G01X10\r\nN3M05M02\r\n";
  const std::string new_bytes = std::string(200000, 'x');
};

TEST_F(DosAtomic, OutputReplacesTheFileAtClose) {
  ::chmod((dir + "/job.sof").c_str(), 0640);
  ASSERT_EQ(plat::file_open("c:\\sklad\\job.sof", plat::OpenMode::Output, 1), 0);
  EXPECT_TRUE(plat::file_write(1, "N1"));
  EXPECT_TRUE(plat::file_write(1, new_bytes));
  EXPECT_EQ(plat::file_length(1), static_cast<std::int32_t>(new_bytes.size() + 2));
  EXPECT_EQ(slurp(dir + "/job.sof"), old_bytes);  // not yet
  EXPECT_TRUE(plat::file_close(1));
  EXPECT_EQ(slurp(dir + "/job.sof"), "N1" + new_bytes);
  EXPECT_EQ(names_in(dir), std::set<std::string>{"job.sof"});  // no temporary file left
  struct stat st {};
  ASSERT_EQ(::stat((dir + "/job.sof").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions kept
}

// A full disk at every point of the writing: before the first byte, in the
// middle of the buffer, at its last byte.
TEST_F(DosAtomic, FailedWritesLeaveTheOldFile) {
  for (const std::int64_t budget : {0LL, 1LL, 70000LL, 199999LL}) {
    SCOPED_TRACE(budget);
    plat::testing::fail_writes_after(budget);
    EXPECT_FALSE(plat::file_write_all("c:\\sklad\\job.sof", new_bytes));
    EXPECT_EQ(slurp(dir + "/job.sof"), old_bytes);

    plat::testing::fail_writes_after(budget);
    ASSERT_EQ(plat::file_open("c:\\sklad\\job.sof", plat::OpenMode::Output, 1), 0);
    plat::file_write(1, new_bytes.substr(0, 100));
    plat::file_write(1, new_bytes.substr(100));
    EXPECT_FALSE(plat::file_write(1, "more"));  // the failure sticks
    EXPECT_FALSE(plat::file_close(1));
    EXPECT_EQ(slurp(dir + "/job.sof"), old_bytes);
    EXPECT_EQ(names_in(dir), std::set<std::string>{"job.sof"});

    // A new file that cannot be written is not made at all.
    plat::testing::fail_writes_after(budget);
    EXPECT_FALSE(plat::file_write_all("c:\\sklad\\new.sof", new_bytes));
    EXPECT_FALSE(fs::exists(dir + "/new.sof"));
  }
  plat::testing::fail_writes_after(-1);
  EXPECT_TRUE(plat::file_write_all("c:\\sklad\\job.sof", new_bytes));
  EXPECT_EQ(slurp(dir + "/job.sof"), new_bytes);
}

TEST_F(DosAtomic, FailedAppendKeepsTheWholeWritesBefore) {
  const std::string block(1000, 'b');
  // Buffered blocks reach the disk 64 KiB at a time: the disk fills during
  // the second flush.
  plat::testing::fail_writes_after(100000);
  ASSERT_EQ(plat::file_open("c:\\sklad\\job.sof", plat::OpenMode::Append, 2), 0);
  bool ok = true;
  int written = 0;
  for (int i = 0; i < 200 && ok; ++i, ++written) ok = plat::file_write(2, block);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(plat::file_write(2, "N9M02\r\n"));
  EXPECT_FALSE(plat::file_close(2));
  const std::string now = slurp(dir + "/job.sof");
  ASSERT_GE(now.size(), old_bytes.size());
  EXPECT_EQ(now.substr(0, old_bytes.size()), old_bytes);
  const std::size_t added = now.size() - old_bytes.size();
  EXPECT_EQ(added % block.size(), 0u) << "a block cut off";
  EXPECT_GT(added, 0u);
  EXPECT_LT(added, 100000u);

  // An append that fits reports success.
  plat::testing::fail_writes_after(-1);
  ASSERT_EQ(plat::file_open("c:\\sklad\\job.sof", plat::OpenMode::Append, 2), 0);
  EXPECT_TRUE(plat::file_write(2, "N9M02\r\n"));
  EXPECT_TRUE(plat::file_close(2));
  EXPECT_EQ(slurp(dir + "/job.sof"), now + "N9M02\r\n");
}

// The program killed in the middle of a large save: the old file is there,
// whole.
TEST_F(DosAtomic, KilledSaveLeavesTheOldFile) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (plat::file_open("c:\\sklad\\job.sof", plat::OpenMode::Output, 1) == 0) {
      plat::file_write(1, new_bytes);
      plat::file_write(1, new_bytes);
    }
    ::kill(::getpid(), SIGKILL);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(slurp(dir + "/job.sof"), old_bytes);
  // What the killed save left is invisible to the programs.
  ASSERT_EQ(plat::shell("DIR /O c:\\sklad\\*.*/B>c:\\sklad\\list.txt"), 0);
  std::string listing;
  ASSERT_TRUE(plat::file_read_all("c:\\sklad\\list.txt", listing));
  EXPECT_EQ(listing, "JOB.SOF\r\nLIST.TXT\r\n");
}

// A process id that no process has any more.
pid_t gone_pid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

// The temporary file of a killed save is removed at the next start; the one
// of a save still being written stays, and so does everything that is not
// of the saves' own naming, a link of that name included.
TEST_F(DosAtomic, TheNextStartRemovesWhatKilledSavesLeft) {
  // A save killed half-way, as above.
  const pid_t killed = ::fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    if (plat::file_open("c:\\sklad\\job.sof", plat::OpenMode::Output, 1) == 0)
      plat::file_write(1, new_bytes);
    ::kill(::getpid(), SIGKILL);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(killed, &status, 0), killed);
  std::set<std::string> left = names_in(dir);
  left.erase("job.sof");
  ASSERT_EQ(left.size(), 1u);
  const std::string temp = *left.begin();
  EXPECT_EQ(temp.rfind(".~job.sof." + std::to_string(killed) + "-", 0), 0u) << temp;

  // A save in progress in another process: it writes, then waits for a byte.
  int go[2], ready[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    char c = 0;
    bool ok = plat::file_open("c:\\kalniro\\saprfrez\\program.dat", plat::OpenMode::Output, 1) == 0 &&
              plat::file_write(1, "N1M02\r\n") && ::write(ready[1], "r", 1) == 1 &&
              ::read(go[0], &c, 1) == 1 && plat::file_close(1);
    ::_exit(ok ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);

  const std::string gone = std::to_string(gone_pid());
  const std::string outside = root + "-outside.txt";
  spit(outside, "keep");
  // Not of the saves' naming, though a gone process's id is in most.
  const std::string kept[] = {
      ".~notes",
      "job.sof." + gone + "-1",            // no leading ".~"
      ".~job.sof." + gone + "x-1",         // no process id
      ".~job.sof." + gone,                 // no serial
      ".~not a dos name." + gone + "-1",
      ".~" + gone + "-1",                  // no name
  };
  for (const std::string& n : kept) spit(dir + "/" + n, "x");
  const std::string stale = ".~A.SOF." + gone + "-7";
  spit(dir + "/" + stale, "x");
  fs::create_symlink(outside, dir + "/.~LINK.SOF." + gone + "-1");
  fs::create_directory(dir + "/.~DIR.SOF." + gone + "-1");
  spit(root + "/kalniro/sapr/.~TEKPAR.DAT." + gone + "-3", "x");

  plat::detail::init_dos_root(root);  // the next start

  EXPECT_FALSE(fs::exists(dir + "/" + temp));
  EXPECT_FALSE(fs::exists(dir + "/" + stale));
  EXPECT_FALSE(fs::exists(root + "/kalniro/sapr/.~TEKPAR.DAT." + gone + "-3"));
  for (const std::string& n : kept) EXPECT_TRUE(fs::exists(dir + "/" + n)) << n;
  EXPECT_TRUE(fs::is_symlink(dir + "/.~LINK.SOF." + gone + "-1"));
  EXPECT_EQ(slurp(outside), "keep");
  EXPECT_TRUE(fs::is_directory(dir + "/.~DIR.SOF." + gone + "-1"));
  EXPECT_EQ(slurp(dir + "/job.sof"), old_bytes);

  // The running save is left alone and completes.
  std::set<std::string> saving;
  for (const std::string& n : names_in(root + "/kalniro/saprfrez"))
    if (n.rfind(".~", 0) == 0) saving.insert(n);
  EXPECT_EQ(saving.size(), 1u);
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(slurp(root + "/kalniro/saprfrez/program.dat"), "N1M02\r\n");
  for (int fd : {go[0], go[1], ready[0], ready[1]}) ::close(fd);
  fs::remove(outside);
}

}  // namespace
