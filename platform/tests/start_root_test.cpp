// A DOS root that cannot be made refuses the start: the program names
// itself, the root and the reason on standard error, ends with status 1 and
// runs nothing (headless and without a session it would otherwise wait for
// input until ended).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "plat/session_run.h"
#include "plat/xserver.h"

namespace {

namespace fs = std::filesystem;
namespace ps = plat::support;

// `program` started headless over a plain environment with `env` added.
int run(const std::string& program, const std::vector<std::string>& env, std::string& output) {
  std::vector<std::string> all = {"CNC_SESSION",     "DISPLAY",       "WAYLAND_DISPLAY",
                                  "CNC_DOS_ROOT",    "CNC_LOG_DIR",   "XDG_DATA_HOME",
                                  "XDG_CONFIG_HOME", "CNC_BACKEND=headless"};
  all.insert(all.end(), env.begin(), env.end());
  return ps::run_command({ps::bin_path(program)}, all, &output, 10);
}

// The table: where the root cannot be made, and why.
struct Case {
  const char* what;
  bool read_only_home;  // else the root is a file, or (root_mode) a directory
  const char* reason;
  // The root is a directory that exists with these permission bits: it
  // cannot be laid out (no write) or not even looked into (no search).
  mode_t root_mode = 0;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class StartRoot : public ::testing::TestWithParam<Case> {};

TEST_P(StartRoot, RefusesTheStart) {
  const Case& c = GetParam();
  if ((c.read_only_home || c.root_mode) && ::geteuid() == 0)
    GTEST_SKIP() << "running as root, which permission bits do not stop";
  for (const char* program : {"millcad", "cutcnc"}) {
    SCOPED_TRACE(program);
    const std::string dir = fs::weakly_canonical(ps::make_temp_dir()).string();
    std::vector<std::string> env;
    std::string root;
    if (c.read_only_home) {
      env.push_back("HOME=" + dir);
      root = dir + "/.local/share/cncsuite/dos";
      ::chmod(dir.c_str(), 0555);
    } else if (c.root_mode) {
      root = dir + "/dos";
      fs::create_directory(root);
      ::chmod(root.c_str(), c.root_mode);
      env.push_back("CNC_DOS_ROOT=" + root);
    } else {
      root = dir + "/dos";
      std::FILE* f = std::fopen(root.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fputs("data", f);
      std::fclose(f);
      env.push_back("CNC_DOS_ROOT=" + root);
    }
    std::string output;
    const int status = run(program, env, output);
    ::chmod(dir.c_str(), 0755);
    if (c.root_mode) ::chmod(root.c_str(), 0755);
    EXPECT_EQ(status, 1);  // ended by itself at once, not still waiting
    EXPECT_EQ(output, std::string(program) + ": the DOS root " + root + " cannot be made: " +
                          c.reason + "\n");
    // Nothing laid out: the file is as it was, the home as empty.
    if (c.read_only_home)
      EXPECT_TRUE(fs::is_empty(dir));
    else if (c.root_mode)
      EXPECT_TRUE(fs::is_empty(root));
    else
      EXPECT_EQ(ps::read_file(root), "data");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Roots, StartRoot,
    ::testing::Values(Case{"RootIsAFile", false, "Not a directory"},
                      Case{"ReadOnlyHome", true, "Permission denied"},
                      Case{"RootNotWritable", false, "Permission denied", 0555},
                      Case{"RootNotSearchable", false, "Permission denied", 0666}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.what); });

}  // namespace
