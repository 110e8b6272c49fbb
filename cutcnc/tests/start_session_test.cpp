// The controller's start over its machine parameters: a first start lays
// the sample out; a root whose file was deleted or spoilt is refused (the
// reason on the screen and on standard error, a key awaited, a non-zero
// exit status, the valves off) and nothing is laid out in its place.
#include "session_support.h"

namespace {

using namespace cutcnc_test;

std::string cp(const char* utf8) { return plat::from_utf8(utf8); }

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
    const std::string wrapper = ps::make_temp_dir() + "/cutcnc";
    write_file(wrapper, "#!/bin/sh\nexec '" + ps::bin_path("cutcnc") + "' 2>'" + errors +
                            "' >/dev/null\n");
    fs::permissions(wrapper, fs::perms::owner_all);
    return ps::run_session(wrapper, script, root);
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

}  // namespace
