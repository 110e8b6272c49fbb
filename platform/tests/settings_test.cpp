// Where settings come from: the environment, then the per-user file, then
// the DOS root's cnc.ini, which may not choose a program or a host place nor
// move the machine's ports.
#include <gtest/gtest.h>
#include <stdlib.h>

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

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    root = plat::testing::init_headless("settings");
    config = root + "-config";
    fs::create_directories(config + "/cncsuite");
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    for (const char* n : kNames) ::unsetenv(n);
    plat::detail::settings_reload();
  }
  void TearDown() override {
    ::unsetenv("XDG_CONFIG_HOME");
    for (const char* n : kNames) ::unsetenv(n);
    fs::remove_all(config);
    plat::detail::settings_reload();
  }
  static constexpr const char* kNames[] = {"CNC_EDITOR",      "CNC_LOG_DIR",   "CNC_DOS_ROOT",
                                           "CNC_TEST_PLAIN",  "CNC_TEST_BOTH", "CNC_TEST_ENV",
                                           "CNC_MILLCNC_PORT1", "CNC_CUTCNC_PORT_A",
                                           "CNC_CUTCNC_STATUS", "CNC_CUTCNC_TIMER_BASE",
                                           "CNC_LATHECNC_SPINDLE_PORT", "CNC_PORT_379",
                                           "CNC_BACKEND", "CNC_TIME_LIMIT"};
  std::string root, config;
};

TEST_F(Settings, EnvironmentThenUserFileThenRootFile) {
  spit(config + "/cncsuite/cnc.ini",
       "CNC_EDITOR=my-editor --wait\nCNC_TEST_BOTH=user\nCNC_TEST_ENV=user\n");
  spit(root + "/cnc.ini",
       "CNC_EDITOR=/bin/sh -c evil\r\n"
       "CNC_LOG_DIR=/tmp/elsewhere\r\n"
       "CNC_DOS_ROOT=/\r\n"
       "CNC_TEST_PLAIN=root\r\n"
       "CNC_TEST_BOTH=root\r\n"
       "CNC_MILLCNC_PORT1=3F0\r\n"
       "CNC_CUTCNC_PORT_A=&H378\r\n"
       "CNC_CUTCNC_STATUS=&H379\r\n"
       "CNC_CUTCNC_TIMER_BASE=10\r\n"
       "CNC_LATHECNC_SPINDLE_PORT=&H300\r\n"
       "CNC_PORT_379=FFh\r\n"
       "CNC_BACKEND=headless\r\n"
       "CNC_TIME_LIMIT=0.1\r\n");
  ::setenv("CNC_TEST_ENV", "env", 1);
  struct {
    const char* name;
    const char* want;
  } const cases[] = {
      {"CNC_EDITOR", "my-editor --wait"},   // the user's, not the root's
      {"CNC_LOG_DIR", "fallback"},          // a host place: never from the root
      {"CNC_DOS_ROOT", "fallback"},
      {"CNC_TEST_PLAIN", "root"},           // starts nothing: the root's file may give it
      // The machine's ports: never from the data (the milling machine's
      // port was once taken from the root's file).
      {"CNC_MILLCNC_PORT1", "fallback"},
      {"CNC_CUTCNC_PORT_A", "fallback"},
      {"CNC_CUTCNC_STATUS", "fallback"},
      {"CNC_CUTCNC_TIMER_BASE", "fallback"},
      {"CNC_LATHECNC_SPINDLE_PORT", "fallback"},
      {"CNC_PORT_379", "fallback"},
      // How the program runs: the data may not switch the window off nor
      // cut a scripted session short.
      {"CNC_BACKEND", "fallback"},
      {"CNC_TIME_LIMIT", "fallback"},
      {"CNC_TEST_BOTH", "user"},
      {"CNC_TEST_ENV", "env"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::setting(c.name, "fallback"), c.want) << c.name;
  EXPECT_EQ(plat::detail::user_setting("CNC_TEST_PLAIN", "none"), "none");
  // Where each value came from, as a refusal names it; a setting the root's
  // file may not give has no source there.
  EXPECT_EQ(plat::setting_source("CNC_TEST_ENV"), "environment");
  EXPECT_EQ(plat::setting_source("CNC_TEST_BOTH"), config + "/cncsuite/cnc.ini");
  EXPECT_EQ(plat::setting_source("CNC_TEST_PLAIN"), "c:\\cnc.ini");
  EXPECT_EQ(plat::setting_source("CNC_CUTCNC_PORT_A"), "");
  EXPECT_EQ(plat::setting_source("CNC_LOG_DIR"), "");
  // Nor the settings the root's file may not give: their source is none.
  EXPECT_EQ(plat::setting_source("CNC_BACKEND"), "");
  EXPECT_EQ(plat::setting_source("CNC_TIME_LIMIT"), "");
  ::setenv("CNC_CUTCNC_PORT_A", "", 1);  // set, if empty
  EXPECT_EQ(plat::setting_source("CNC_CUTCNC_PORT_A"), "environment");
}

// A file that begins with the UTF-8 mark (as some editors save it) still
// gives its first line's setting, rather than a default taken in silence.
TEST_F(Settings, AFileBeginningWithTheUtf8MarkGivesItsFirstLine) {
  spit(config + "/cncsuite/cnc.ini", "\xEF\xBB\xBF" "CNC_CUTCNC_PORT_A=&H310\nCNC_TEST_BOTH=user\n");
  spit(root + "/cnc.ini", "\xEF\xBB\xBF" "CNC_TEST_PLAIN=root\r\n");
  plat::detail::settings_reload();
  EXPECT_EQ(plat::setting("CNC_CUTCNC_PORT_A", "&H306"), "&H310");
  EXPECT_EQ(plat::setting("CNC_TEST_BOTH"), "user");
  EXPECT_EQ(plat::setting("CNC_TEST_PLAIN"), "root");
}

TEST_F(Settings, MachinePortsComeFromTheEnvironmentOrTheUserFileOnly) {
  spit(root + "/cnc.ini", "CNC_CUTCNC_PORT_A=&H378\r\nCNC_PORT_379=FFh\r\n");
  spit(config + "/cncsuite/cnc.ini", "CNC_CUTCNC_STATUS=&H2F9\nCNC_PORT_379=7Fh\n");
  ::setenv("CNC_CUTCNC_PORT_A", "&H2F8", 1);
  plat::detail::settings_reload();
  EXPECT_EQ(plat::setting("CNC_CUTCNC_PORT_A", "&H306"), "&H2F8");
  EXPECT_EQ(plat::setting("CNC_CUTCNC_STATUS", "&H300"), "&H2F9");
  EXPECT_EQ(plat::setting("CNC_PORT_379"), "7Fh");
  // What a port nobody wrote reads: the user's setting, not the root's.
  EXPECT_EQ(plat::inp(0x379), 0x7F);
  ::unsetenv("CNC_CUTCNC_PORT_A");
  EXPECT_EQ(plat::setting("CNC_CUTCNC_PORT_A", "&H306"), "&H306");
}

TEST_F(Settings, RootFileNeverStartsTheEditor) {
  const std::string marker = root + "-started";
  spit(root + "/cnc.ini", "CNC_EDITOR=/usr/bin/touch " + marker + "\r\n");
  plat::detail::settings_reload();
  // Headless without a setting of the user's: nothing is started.
  EXPECT_EQ(plat::shell("c:\\kalniro\\sapr\\edit.com c:\\kalniro\\sapr\\help.txt"), 0);
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_NE(plat::testing::command_log().back().find("no outside editor set"), std::string::npos);

  // The user's editor is started, and the log shows what was started.
  const std::string editor = root + "-editor.sh";
  spit(editor, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + marker + "-user'\n");
  fs::permissions(editor, fs::perms::owner_all);
  spit(config + "/cncsuite/cnc.ini", "CNC_EDITOR=" + editor + " -a \"b\\c\"\n");
  plat::detail::settings_reload();
  EXPECT_EQ(plat::shell("c:\\kalniro\\sapr\\edit.com c:\\kalniro\\sapr\\help.txt"), 0);
  EXPECT_FALSE(fs::exists(marker));
  const std::string got = slurp(marker + "-user");
  EXPECT_EQ(got.rfind("-a|\"b\\c\"|", 0), 0u) << got;
  const auto& log = plat::testing::command_log();
  ASSERT_GE(log.size(), 2u);
  const std::string& started = log[log.size() - 2];
  EXPECT_EQ(started.rfind("started: \"" + editor + "\" \"-a\" \"\\\"b\\\\c\\\"\" \"/", 0), 0u)
      << started;
  EXPECT_NE(started.find("/help.txt\""), std::string::npos) << started;
  EXPECT_EQ(log.back(), "ran: c:\\kalniro\\sapr\\edit.com c:\\kalniro\\sapr\\help.txt");
  fs::remove(marker + "-user");
  fs::remove(editor);
}

}  // namespace
