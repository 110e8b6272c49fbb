// The cycles: their checks in order and the moves they make, counter by
// counter (in drawing mode, so that every move is one step of the path).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lathe_fixture.h"
#include "plat/cp866.h"

namespace lathecnc {
namespace {

using test_support::cells;
using test_support::LatheTest;
using test_support::path;

constexpr std::int32_t mm(float v) { return std::int32_t(v * 250.0f + (v < 0 ? -0.5f : 0.5f)); }

class Cycles : public LatheTest {
 protected:
  // Runs one cycle block from (x, z) mm (x a radius) in drawing mode.
  void cycle(std::string_view text, float x = 0, float z = 0, bool drawing = true) {
    ctl.counters = {mm(x), mm(z)};
    ctl.spindle.s = 500;
    load(std::string(text) + "\r\n");
    ctl.flags.drawing = drawing ? 1 : 0;
    execute_block();
    path().clear();
    record();
    dispatch_motion();
  }
  std::vector<PositionCounters> expect(std::initializer_list<std::pair<float, float>> pts) {
    std::vector<PositionCounters> v;
    for (const auto& [x, z] : pts) v.push_back({mm(x), mm(z)});
    return v;
  }
  std::string message() { return plat::rtrim(cells(6, 15, 62)); }
};

}  // namespace
void PrintTo(const PositionCounters& p, std::ostream* os) {
  *os << "(" << p.x / 250.0 << ", " << p.z / 250.0 << ")";
}
namespace {

TEST_F(Cycles, StraightTurningWithARestPass) {
  cycle("G71X40I30Z-50K-50W2A0.5F100", 25, 0);
  // To radius 20; passes at 18 and 16; the rest 0.5 at 15.5; finishing.
  const auto want = expect({{20, 0},
                            {18, 0}, {18, -50}, {20, -50}, {20, 0}, {18, 0},
                            {16, 0}, {16, -50}, {18, -50}, {18, 0}, {16, 0},
                            {15.5f, 0}, {15.5f, -50}, {16, -50}, {16, 0}, {15.5f, 0},
                            {15, 0}, {15, -50}, {20, -50}, {20, 0}});
  EXPECT_EQ(path(), want);
  EXPECT_EQ(ctl.stop_code, 0);
  EXPECT_EQ(ctl.modal.motion, 1);
}

TEST_F(Cycles, TurningWithoutAllowanceFinishesWithTheRest) {
  cycle("G71X40I30Z-50K-50W2F100", 20, 0);
  ASSERT_EQ(path().size(), 1u + 10u + 4u);
  EXPECT_EQ(path()[11], (PositionCounters{mm(15), 0})) << "infeed 1 to the final radius";
}

TEST_F(Cycles, TaperTurningCutsShorterTowardsTheStartRadius) {
  cycle("G71X40I30Z-40K-20W2F100", 20, 0);
  // Passes at 18 and 16: 20 + (r - 15) * 20 / 5 long.
  EXPECT_EQ(path()[2], (PositionCounters{mm(18), mm(-32)}));
  EXPECT_EQ(path()[7], (PositionCounters{mm(16), mm(-24)}));
  // Finishing: K along the final radius, the taper, back to the start.
  const std::size_t n = path().size();
  EXPECT_EQ(path()[n - 3], (PositionCounters{mm(15), mm(-20)}));
  EXPECT_EQ(path()[n - 2], (PositionCounters{mm(20), mm(-40)}));
  EXPECT_EQ(path()[n - 1], (PositionCounters{mm(20), 0}));
}

TEST_F(Cycles, ArcTurningFollowsTheProfile) {
  cycle("G72X40I30Z-10K0R5W2F100", 20, 0);
  // The arc from (15, 0) to (20, -10) of radius 5: centre (15, -5)... the
  // finishing pass ends on the profile end and the cycle at its start.
  ASSERT_GE(path().size(), 5u);
  EXPECT_EQ(path().back(), (PositionCounters{mm(20), 0}));
  bool reached_end = false;
  for (const auto& p : path()) reached_end = reached_end || p == PositionCounters{mm(20), mm(-10)};
  EXPECT_TRUE(reached_end);
  EXPECT_EQ(ctl.stop_code, 0);
}

TEST_F(Cycles, FacingTheFullWidth) {
  cycle("G81X40I10Z-6K-6W2F100", 20, 0);
  // K = Z: INT((6 - 0) / 2) = 3 passes across from radius 20 to 5.
  ASSERT_GE(path().size(), 16u);
  EXPECT_EQ(path()[1], (PositionCounters{mm(20), mm(-2)}));
  EXPECT_EQ(path()[2], (PositionCounters{mm(5), mm(-2)}));
  EXPECT_EQ(path()[15], (PositionCounters{mm(20), mm(-6)}));
  EXPECT_EQ(path().back(), (PositionCounters{mm(20), 0}));
}

TEST_F(Cycles, FacingWithAProfileAndAnArc) {
  cycle("G81X40I10Z-8K-4W2F100", 20, 0);
  EXPECT_EQ(path().back(), (PositionCounters{mm(20), 0}));
  cycle("G82X40I10Z-8K-4R20W2F100", 20, 0);
  EXPECT_EQ(path().back(), (PositionCounters{mm(20), 0}));
  EXPECT_EQ(ctl.stop_code, 0);
}

struct CheckCase {
  const char* block;
  bool drawing;
  const char* message;
};

class CycleChecks : public Cycles, public ::testing::WithParamInterface<CheckCase> {};

// Each block lacks one word more than the one after it; nothing moves
// before the check that fails, except the first positioning move.
TEST_P(CycleChecks, RefuseInOrder) {
  const CheckCase& c = GetParam();
  ctl.feed.programmed = 0;
  cycle(c.block, 10, 0, c.drawing);
  EXPECT_EQ(ctl.stop_code, 5);
  EXPECT_EQ(message(), plat::rtrim(c.message));
}

const CheckCase kChecks[] = {
    {"S0G71X40I30Z-50W2", false, "Шпиндель не вращатся или S=0"_cp.data()},
    {"G71X40I30Z-50W2", false, "Не задана подача!"_cp.data()},
    {"G81X40I30W2F100", true, "Не заданa длина Z!"_cp.data()},
    {"G71X40I30Z-50F100", true, "Не задана глубина реза под W!"_cp.data()},
    {"G71X40I30Z-50W0.4F100", true, "Не задана глубина реза под W!"_cp.data()},
    {"G71X40I30Z-50W-2F100", true, "Не задана глубина реза под W!"_cp.data()},
    {"G71X40I30Z-10K-20W2F100", true, "Не задана глубина реза под W!"_cp.data()},
    {"G71I30Z-50W2F100", true, "Не задан радиус под Х!"_cp.data()},
    {"G71X40I40Z-50W2F100", true, "Неверно заданы радиусы I=X !"_cp.data()},
    {"S0G34Z-10", false, "Шпиндель не вращатся или S=0"_cp.data()},
    {"G34U3", true, "Не заданнa глубина!"_cp.data()},
    {"G33X20U1W0.5K2", true, "Не задана длина резьбы!"_cp.data()},
    {"G33Z-20W0.5K2", true, "Не задана глубина!"_cp.data()},
    {"G33Z-20U1K2", true, "Не задана глубина реза!"_cp.data()},
    {"G33Z-20U1W0.5", true, "Не задан шаг резьбы!"_cp.data()},
    // Passes, or the profile radius, beyond the counters' range.
    {"G71X40I30Z-50W32767A-10000000F100", true, "Ошибка задания кадра!"_cp.data()},
    {"G72X40I20000000Z-50W32767R5F100", true, "Ошибка задания кадра!"_cp.data()},
    {"G81X40I30Z-50W32767A-10000000F100", true, "Ошибка задания кадра!"_cp.data()},
    {"G82X40I30Z-50K-50W32767A-10000000F100", true, "Ошибка задания кадра!"_cp.data()},
};

INSTANTIATE_TEST_SUITE_P(Messages, CycleChecks, ::testing::ValuesIn(kChecks));

TEST_F(Cycles, RadiiCheckComesAfterTheFirstMove) {
  cycle("G71X40I40Z-50W2F100", 10, 0);
  ASSERT_EQ(path().size(), 1u);
  EXPECT_EQ(path()[0], (PositionCounters{mm(20), 0}));
}

TEST_F(Cycles, PeckDrillingWithDwells) {
  plat::testing::set_time(36000);
  ctl.flags.drawing = 1;
  const double before = plat::timer();
  cycle("G34Z-10U3P0.5", 0, 0);
  const double waited = plat::timer() - before;
  const auto want = expect({{0, -3}, {0, 0}, {0, -2}, {0, -3},
                            {0, -6}, {0, 0}, {0, -5}, {0, -6},
                            {0, -9}, {0, 0}, {0, -8}, {0, -9},
                            {0, -10}, {0, 0}});
  EXPECT_EQ(path(), want);
  EXPECT_GE(waited, 1.5) << "three dwells of 0.5 s";
  EXPECT_LT(waited, 1.7);
}

// A dwell between pecks of up to a day: Esc ends it into the pause dialog,
// Enter goes on with the cycle, within moments rather than a day.
TEST_F(Cycles, EscEndsADwellBetweenPecksAndEnterGoesOn) {
  plat::testing::set_time(36000);
  const double before = plat::timer();
  plat::testing::push_key('\x1b');
  plat::testing::push_key('\r');
  cycle("G34Z-4U3P86399", 0, 0);
  const double waited = plat::timer() - before;
  EXPECT_EQ(path(), expect({{0, -3}, {0, 0}, {0, -2}, {0, -3}, {0, -4}, {0, 0}}));
  EXPECT_GE(waited, 0);
  EXPECT_LT(waited, 60);
  EXPECT_EQ(ctl.stop_code, 0);
}

TEST_F(Cycles, PeckDrillingWithAnEvenSplitAndWithoutU) {
  cycle("G34Z9U3", 0, 0);
  EXPECT_EQ(path().size(), 14u);
  EXPECT_EQ(path()[12], (PositionCounters{0, mm(-9)})) << "a peck of 0 mm";
  EXPECT_EQ(path()[13], (PositionCounters{0, 0}));
  ctl.cycle = CycleParameters{};  // U is kept from block to block
  cycle("G34Z-10", 0, 0);
  const auto want = expect({{0, -10}, {0, 0}, {0, -9}, {0, -10}, {0, -10}, {0, 0}});
  EXPECT_EQ(path(), want);
}

TEST_F(Cycles, StraightThreadWithTheDepthPerPassFromW) {
  ctl.spindle.s = 500;
  cycle("G33Z-20U1W0.5K2", 10, 0);
  // Depths 0.5, 0.707, 0.866, 1 (full), 1 (full again): five passes.
  ASSERT_EQ(path().size(), 25u);
  EXPECT_EQ(path()[1], (PositionCounters{mm(9.5f), mm(-20 - 0.5f * 0.57735f)}));
  for (std::size_t i = 4; i < path().size(); i += 5)
    EXPECT_EQ(path()[i], (PositionCounters{mm(10), 0})) << "pass " << i / 5;
  EXPECT_EQ(path()[20].x, mm(9));
}

std::vector<std::int16_t> feeds;
void record_feed() { feeds.push_back(ctl.feed.current); }

TEST_F(Cycles, ThreadFeedIsOnePitchPerRevolution) {
  feeds.clear();
  ctl.counters = {mm(10), 0};
  ctl.spindle.s = 500;
  ctl.flags.drawing = 1;
  load("G33Z-20U1W0.5K2\r\n");
  execute_block();
  ctl.move_observer = record_feed;
  dispatch_motion();
  ASSERT_EQ(feeds.size(), 25u);
  EXPECT_EQ(feeds[1], 1000);
  EXPECT_EQ(feeds[3], ctl.constants.fmax) << "the return";
  EXPECT_EQ(ctl.feed.current, ctl.feed.programmed);
}

TEST_F(Cycles, TaperThreadEndsEachPassAtTheStart) {
  cycle("G33X24Z-20U-1W0.5K1.5A60", 10, 0);
  ASSERT_EQ(path().size(), 25u);
  EXPECT_EQ(path().back(), (PositionCounters{mm(10), 0}));
  EXPECT_GT(path()[1].x, mm(10)) << "an inside thread feeds in towards plus X";
}

}  // namespace
}  // namespace lathecnc
