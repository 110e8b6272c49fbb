// The controller's start over its machine parameters and its port
// settings: a first start lays the sample out; a root whose file was
// deleted or spoilt is refused (the reason on the screen and on standard
// error, a key awaited, a non-zero exit status, the valves off) and nothing
// is laid out in its place; port settings that put a valve where it cannot
// be are refused as well, before any port is written.
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "session_support.h"

namespace {

using namespace cutcnc_test;

std::string cp(const char* utf8) { return plat::from_utf8(utf8); }

// A program that runs the controller with its standard error alone in
// `errors` (its standard output goes nowhere).
std::string stderr_wrapper(const std::string& errors) {
  const std::string wrapper = ps::make_temp_dir() + "/cutcnc";
  write_file(wrapper, "#!/bin/sh\nexec '" + ps::bin_path("cutcnc") + "' 2>'" + errors +
                          "' >/dev/null\n");
  fs::permissions(wrapper, fs::perms::owner_all);
  return wrapper;
}

struct Fresh {
  // A root that does not exist yet: the controller makes it.
  std::string root = ps::make_temp_dir() + "/fresh";
  std::string parameter_file() const { return root + "/stanok/parametr.dat"; }
  ps::SessionResult run(std::string_view script) const {
    return ps::run_session("cutcnc", script, root);
  }
  // The same with the controller's standard error alone in `errors` (its
  // standard output goes nowhere).
  ps::SessionResult run_apart(std::string_view script, const std::string& errors) const {
    return ps::run_session(stderr_wrapper(errors), script, root);
  }
};

TEST(ControllerStart, AFirstStartLaysOutTheSampleParameters) {
  const Fresh fresh;
  const auto r = fresh.run("sync\nsnap start\nend\n");
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  const std::string sample = sample_parameters();
  ASSERT_FALSE(sample.empty());
  EXPECT_EQ(ps::read_file(fresh.parameter_file()), sample);
  // The controller runs on it: its status header is up.
  EXPECT_EQ(cells(ps::snap_grid(r.dir, "start"), 1, 2, 8), cp("F1_Коман"));
}

// A DOS editor may end the file with its end-of-file byte: the file is as
// good as without it.
TEST(ControllerStart, AFileEndedByADosEndOfFileByteStarts) {
  const Fresh fresh;
  ASSERT_EQ(fresh.run("sync\nend\n").status, 0);  // the first start
  write_file(fresh.parameter_file(), sample_parameters() + "\x1a");
  const auto r = fresh.run("sync\nsnap start\nend\n");
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_EQ(cells(ps::snap_grid(r.dir, "start"), 1, 2, 8), cp("F1_Коман"));
}

TEST(ControllerStart, DeletedOrBadParametersRefuseTheStart) {
  struct Case {
    const char* what;
    const char* file;  // nullptr: deleted
    const char* message;
  };
  const Case cases[] = {
      {"deleted", nullptr, "Нет файла c:\\stanok\\parametr.dat!"},
      {"Fmax 0", "0 0 0 0 0 10 0 0 100 100 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n",
       "Ошибка в c:\\stanok\\parametr.dat, число 8 (Fmax)!"},
      {"short", "0 0 0 0 0 10 0 4000 100\r\n",
       "Ошибка в c:\\stanok\\parametr.dat, число 10 (нет числа)!"},
      {"letter O", "0, 0, 0, 0, 0, 10, 0, 4000\r\n1OO, 100, 0, 0, 0, 0, 0, 0, 0, 0\r\n"
                   "0, 0, 0, 0, 0\r\n0, 0, 0, 0, 0\r\n",
       "Ошибка в c:\\stanok\\parametr.dat, число 9 (не число)!"},
      {"decimal comma", "0, 0, 0, 0, 0, 10, 0, 4000\r\n100,5, 100, 0, 0, 0, 0, 0, 0, 0, 0\r\n"
                        "0, 0, 0, 0, 0\r\n0, 0, 0, 0, 0\r\n",
       "Ошибка в c:\\stanok\\parametr.dat, число 29 (лишнее число)!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Fresh fresh;
    ASSERT_EQ(fresh.run("sync\nend\n").status, 0);  // the first start
    if (c.file)
      write_file(fresh.parameter_file(), c.file);
    else
      fs::remove(fresh.parameter_file());
    const std::string errors = ps::make_temp_dir() + "/stderr.txt";
    const auto r = fresh.run_apart("sync\nsnap refused\nkey Enter\nsync\nend\n", errors);
    EXPECT_EQ(r.status, 1);
    const std::string g = ps::snap_grid(r.dir, "refused");
    const std::string m = cp(c.message);
    EXPECT_EQ(cells(g, 6, 15, int(m.size())), m);
    EXPECT_EQ(cells(g, 7, 15, 15), cp("Нажмите клавишу"));
    EXPECT_NE(ps::read_file(errors).find(c.message), std::string::npos)
        << "standard error: " << ps::read_file(errors);
    // Nothing is laid out in the deleted file's place.
    EXPECT_EQ(fs::exists(fresh.parameter_file()), c.file != nullptr);
    // The valves are left off: set up FFh, and FFh again on the way out.
    const auto w = writes(port_log(r.dir), {kPortA, kPortB});
    ASSERT_GE(w.size(), 2u);
    for (const PortAccess& a : w) EXPECT_EQ(a.value, 0xFF) << a.port;
    EXPECT_EQ(w.back().port, kPortB);
  }
}

// A refused start that is ended while it waits for its key, not by the
// key, is still refused: a script that runs out or says "end", and a
// headless run with no script at all, end with status 1, not 0.
TEST(ControllerStart, ARefusalEndedWhileItWaitsIsStillRefused) {
  const Fresh fresh;
  ASSERT_EQ(fresh.run("sync\nend\n").status, 0);  // the first start
  fs::remove(fresh.parameter_file());
  for (const char* script : {"sync\nsnap refused\n", "sync\nend\n"}) {
    SCOPED_TRACE(script);
    EXPECT_EQ(fresh.run(script).status, 1);
  }
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::unsetenv("CNC_SESSION");
    ::setenv("CNC_BACKEND", "headless", 1);
    ::setenv("CNC_DOS_ROOT", fresh.root.c_str(), 1);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    const std::string bin = ps::bin_path("cutcnc");
    ::execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// A session with the per-user settings file `user` (none when empty) and
// the environment `env`; the controller's standard error alone in
// `errors`.
ps::SessionResult run_with_settings(const std::string& root, const std::string& user,
                                    const std::vector<std::string>& env, std::string_view script,
                                    const std::string& errors) {
  const std::string dir = ps::make_temp_dir();
  if (!user.empty()) write_file(dir + "/config/cncsuite/cnc.ini", user);
  return ps::run_session(stderr_wrapper(errors), script, root, dir, 60, env);
}

// A port setting that does not parse, two of the table's ports on one
// address, a port of the keyboard, or a timer base count out of its range:
// the start is refused naming the setting and where it came from, and no
// port is written at all (where the valves are is not known).
TEST(ControllerStart, BadPortSettingsRefuseTheStart) {
  struct Case {
    const char* what;
    std::string user;              // the per-user file's lines
    std::vector<std::string> env;  // the environment
    std::string message;           // UTF-8; "<user>" stands for the file's path
  };
  const Case cases[] = {
      {"valve A on valve B's port", "", {"CNC_CUTCNC_PORT_A=0x308"},
       "Настройка CNC_CUTCNC_PORT_A=0x308: порт 308h уже у CNC_CUTCNC_PORT_B (из окружения)!"},
      {"valve B moved onto valve A", "CNC_CUTCNC_PORT_B=&H306\n", {},
       "Настройка CNC_CUTCNC_PORT_B=&H306: порт 306h уже у CNC_CUTCNC_PORT_A (из <user>)!"},
      {"two settings on one port", "CNC_CUTCNC_STATUS=0x310\n", {"CNC_CUTCNC_TIMER=784"},
       "Настройка CNC_CUTCNC_TIMER=784: порт 310h уже у CNC_CUTCNC_STATUS (из окружения)!"},
      {"the keyboard port", "CNC_CUTCNC_PORT_A=0x60\n", {},
       "Настройка CNC_CUTCNC_PORT_A=0x60: порт 60h занят клавиатурой (из <user>)!"},
      {"the interrupt mask", "", {"CNC_CUTCNC_CONTROL2=&H21"},
       "Настройка CNC_CUTCNC_CONTROL2=&H21: порт 21h занят клавиатурой (из окружения)!"},
      {"not a number", "CNC_CUTCNC_PORT_A=zzz\n", {},
       "Настройка CNC_CUTCNC_PORT_A=zzz: не номер порта (из <user>)!"},
      {"empty", "CNC_CUTCNC_PORT_A=\n", {},
       "Настройка CNC_CUTCNC_PORT_A=: не номер порта (из <user>)!"},
      {"negative", "", {"CNC_CUTCNC_PORT_A=-1"},
       "Настройка CNC_CUTCNC_PORT_A=-1: не номер порта (из окружения)!"},
      {"beyond 7FFFh", "", {"CNC_CUTCNC_STATUS=0x8000"},
       "Настройка CNC_CUTCNC_STATUS=0x8000: не номер порта (из окружения)!"},
      {"timer base 0", "CNC_CUTCNC_TIMER_BASE=0\n", {},
       "Настройка CNC_CUTCNC_TIMER_BASE=0: нужно целое от 1 до 8191 (из <user>)!"},
      {"timer base 8192", "", {"CNC_CUTCNC_TIMER_BASE=8192"},
       "Настройка CNC_CUTCNC_TIMER_BASE=8192: нужно целое от 1 до 8191 (из окружения)!"},
      {"timer base not a number", "", {"CNC_CUTCNC_TIMER_BASE=1e3"},
       "Настройка CNC_CUTCNC_TIMER_BASE=1e3: нужно целое от 1 до 8191 (из окружения)!"},
  };
  const std::string root = ps::make_temp_dir();
  lay_out_parameters(root);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string errors = ps::make_temp_dir() + "/stderr.txt";
    const auto r =
        run_with_settings(root, c.user, c.env, "sync\nsnap refused\nkey Enter\nsync\nend\n", errors);
    EXPECT_EQ(r.status, 1);
    std::string message = c.message;
    if (const auto at = message.find("<user>"); at != std::string::npos)
      message.replace(at, 6, r.dir + "/config/cncsuite/cnc.ini");
    EXPECT_NE(ps::read_file(errors).find("cutcnc: " + message), std::string::npos)
        << "standard error: " << ps::read_file(errors);
    // The message line shows as much as fits from column 15 on.
    const std::string g = ps::snap_grid(r.dir, "refused");
    const std::string m = plat::from_utf8(message).substr(0, 80 - 14);
    EXPECT_EQ(cells(g, 6, 15, int(m.size())), m);
    EXPECT_EQ(cells(g, 7, 15, 15), cp("Нажмите клавишу"));
    for (const PortAccess& a : port_log(r.dir)) EXPECT_NE(a.dir, "out") << std::hex << a.port;
  }
}

// A free port is taken: valve A's writes go there, none to 306h, and the
// all-off at the end writes it too.  The timer base at its top is taken.
TEST(ControllerStart, AFreePortIsTaken) {
  const std::string root = ps::make_temp_dir();
  lay_out_parameters(root);
  const std::string errors = ps::make_temp_dir() + "/stderr.txt";
  const auto r = run_with_settings(root, "CNC_CUTCNC_PORT_A=0x310\n", {"CNC_CUTCNC_TIMER_BASE=8191"},
                                   "sync\nkey Ins\nsync\nkey End\nsync\nkey Enter\nsync\n"
                                   "type \"-\"\nsync\nkey Home\nsync\nkey Enter\nsync\nend\n",
                                   errors);
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  const auto log = port_log(r.dir);
  EXPECT_EQ(writes(log, {kPortA}).size(), 0u);
  const auto a = writes(log, {0x310});
  ASSERT_GE(a.size(), 3u);  // set up, gas on, all off
  EXPECT_EQ(a.front().value, 0xFF);
  EXPECT_NE(a[1].value, 0xFF);
  EXPECT_EQ(a.back().value, 0xFF);
  // "-": the count 8191 x 1.05 = 8601, low byte first.
  const auto t = writes(log, {kTimer});
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[t.size() - 2].value, 8601 % 256);
  EXPECT_EQ(t.back().value, 8601 / 256);
}

}  // namespace
