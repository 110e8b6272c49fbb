// The cutting editor's first start in a new DOS root: it shares the milling
// editor's work files, and the sample parameter table reads as a cutting
// process with no canned cycle.
#include <gtest/gtest.h>

#include <string>

#include "cut_session.h"
#include "plat/session_run.h"

namespace cutcad::test {
namespace {

TEST(CutFirstStart, SampleTableIsACuttingProcess) {
  const std::string root = ps::make_temp_dir() + "/fresh";  // made by the editor
  const ps::SessionResult r =
      ps::run_session("cutcad", "sync\nsnap start\nmouse 340 10\nsync\nsnap process\nend\n", root);
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_EQ(cells(r, "start", 3, 1, 4), "G90 ");
  EXPECT_EQ(cells(r, "process", 2, 42, 22), "√ ГазПлазЛазерРезание ");
  EXPECT_EQ(cells(r, "process", 3, 42, 22), "  Cверление(расточка) ");
}

}  // namespace
}  // namespace cutcad::test
