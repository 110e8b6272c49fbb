// The keyboard model: the 15-key buffer, extended keys, port 60h scan bytes
// and the interrupt mask bit of port 21h, line input.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "plat/platform.h"
#include "plat/testing.h"

namespace {

namespace pt = plat::testing;

// The NUL is built with a count because std::string("\0") would stop at the terminator and come
// out empty. Up, code 72, becomes the two bytes 00 48.
std::string ext(int code) { return std::string(1, '\0') + static_cast<char>(code); }

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override { pt::init_headless("kbd"); }
};

// The two numbers agree for most of these keys (Up is 72, which is 0x48) but not for F11 and F12:
// F11 enters 133 while port 60h shows 0x57. Neither may be derived from the other.
struct ExtCase {
  const char* name;
  int code;  // extended code the programs compare
  int make;  // set-1 make code at port 60h
};

void PrintTo(const ExtCase& c, std::ostream* os) { *os << c.name; }

class ExtendedKeys : public Keyboard, public ::testing::WithParamInterface<ExtCase> {};

TEST_P(ExtendedKeys, ArriveAsNulAndCodeAndShowTheirScanBytes) {
  const ExtCase& c = GetParam();
  pt::push_ext_key(c.code);
  // Queuing a key counts as a press and a release, so the port already holds the break code, for
  // Up 0x48 | 0x80 = 0xC8.
  EXPECT_EQ(plat::inp(0x60), c.make | 0x80) << "released last";
  EXPECT_EQ(plat::inkey(), ext(c.code));
  // The NUL and the code come out in one read; nothing of the key is left for a second one.
  EXPECT_EQ(plat::inkey(), "");

  pt::key_press(c.make);
  EXPECT_EQ(plat::inp(0x60), c.make);
  EXPECT_EQ(plat::inkey(), ext(c.code)) << "a press of the key enters the same code";
  pt::key_release(c.make);
  EXPECT_EQ(plat::inp(0x60), c.make | 0x80);
}

INSTANTIATE_TEST_SUITE_P(
    All, ExtendedKeys,
    ::testing::Values(ExtCase{"Up", 72, 0x48}, ExtCase{"Down", 80, 0x50},
                      ExtCase{"Left", 75, 0x4B}, ExtCase{"Right", 77, 0x4D},
                      ExtCase{"Home", 71, 0x47}, ExtCase{"End", 79, 0x4F},
                      ExtCase{"PgUp", 73, 0x49}, ExtCase{"PgDn", 81, 0x51},
                      ExtCase{"Ins", 82, 0x52}, ExtCase{"Del", 83, 0x53},
                      ExtCase{"F1", 59, 0x3B}, ExtCase{"F5", 63, 0x3F},
                      ExtCase{"F10", 68, 0x44}, ExtCase{"F11", 133, 0x57},
                      ExtCase{"F12", 134, 0x58}),
    [](const auto& info) { return std::string(info.param.name); });

struct PressCase {
  int make;
  std::string key;  // what the press puts into the buffer
};

TEST_F(Keyboard, PressesOfOrdinaryKeysEnterTheirCharacters) {
  const std::vector<PressCase> cases = {
      {0x01, "\x1b"}, {0x1C, "\r"}, {0x0E, "\b"}, {0x0F, "\t"}, {0x39, " "},
      {0x1E, "a"},    {0x10, "q"},  {0x2C, "z"},  {0x02, "1"},  {0x0B, "0"},
      {0x2A, ""},     {0x1D, ""},  // Shift and Ctrl alone type nothing
  };
  for (const PressCase& c : cases) {
    pt::key_press(c.make);
    pt::key_release(c.make);
    // The key is read after its release, so this also shows that a release adds nothing to the
    // buffer. The read empties the buffer for the next case.
    EXPECT_EQ(plat::inkey(), c.key) << std::hex << c.make;
    EXPECT_EQ(plat::inp(0x60), c.make | 0x80);
  }
}

TEST_F(Keyboard, TypedCharactersSetTheScanByteOfTheirKey) {
  const std::vector<std::pair<std::string, int>> cases = {
      // US layout, and the Russian letters on the same keys
      {"a", 0x1E}, {"A", 0x1E}, {"q", 0x10}, {"!", 0x02}, {"\r", 0x1C},
      {std::string("ф"_cp), 0x1E}, {std::string("Я"_cp), 0x2C}};
  for (const auto& [text, make] : cases) {
    // Only the first byte is pushed, so a case must be a single character in the program's code
    // page. Upper and lower case share a key: "a" and "A" both leave 0x9E.
    pt::push_key(text[0]);
    EXPECT_EQ(plat::inp(0x60), make | 0x80) << text;
    EXPECT_EQ(plat::inkey(), text.substr(0, 1));
  }
}

TEST_F(Keyboard, BufferHoldsFifteenKeysAndDropsTheSixteenth) {
  // Pushes 'a' to 'p'. The newest key, 'p', is the one lost; the fifteen already queued stay in
  // order.
  for (int i = 0; i < 16; ++i) pt::push_key(static_cast<char>('a' + i));
  std::string got;
  for (std::string k = plat::inkey(); !k.empty(); k = plat::inkey()) got += k;
  EXPECT_EQ(got, "abcdefghijklmno");

  // Room again once keys are read; extended keys take one place each.
  for (int i = 0; i < 15; ++i) pt::push_ext_key(72);
  // Dropped, since fifteen extended keys fill the buffer. The read below frees one place, which
  // 'y' takes: 14 extended keys and 'y' make the 15 counted.
  pt::push_key('x');
  EXPECT_TRUE(plat::key_waiting());
  EXPECT_EQ(plat::inkey(), ext(72));
  pt::push_key('y');
  int n = 0;
  std::string last;
  for (std::string k = plat::inkey(); !k.empty(); k = plat::inkey()) {
    ++n;
    last = k;
  }
  EXPECT_EQ(n, 15);
  EXPECT_EQ(last, "y");
}

TEST_F(Keyboard, KeyWaitingDoesNotTakeTheKey) {
  EXPECT_FALSE(plat::key_waiting());
  pt::push_key('k');
  EXPECT_TRUE(plat::key_waiting());
  EXPECT_TRUE(plat::key_waiting());
  EXPECT_EQ(plat::inkey(), "k");
  EXPECT_FALSE(plat::key_waiting());
}

TEST_F(Keyboard, MaskBitOneOfPort21KeepsPressesOutOfTheBuffer) {
  struct Case {
    int mask;
    bool buffered;
  };
  // Only bit 1 decides: 0xFD sets every other bit and still lets keys through.
  const std::vector<Case> cases = {{0x02, false}, {0xFF, false}, {0xFD, true}, {0x00, true}};
  for (const Case& c : cases) {
    plat::outp(0x21, c.mask);
    pt::key_press(0x48);
    EXPECT_EQ(plat::inp(0x60), 0x48) << "the port shows the press either way";
    pt::key_release(0x48);
    EXPECT_EQ(plat::inp(0x60), 0xC8);
    // The mask holds back queued characters as well as presses, so with bit 1 set this 'a' is
    // missing from the result too.
    pt::push_key('a');
    EXPECT_EQ(plat::inp(0x21), c.mask);
    std::string got;
    // Emptying the buffer keeps one mask's keys out of the next case. An extended key does not end
    // the loop, as its string has length 2 despite the leading NUL.
    for (std::string k = plat::inkey(); !k.empty(); k = plat::inkey()) got += k;
    EXPECT_EQ(got, c.buffered ? ext(72) + "a" : "") << "mask " << c.mask;
  }
}

TEST_F(Keyboard, HeldKeyKeepsItsMakeCodeUntilReleased) {
  // The jog loops read port 60h while a key is held and stop on its release.
  plat::outp(0x21, plat::inp(0x21) | 0x02);
  pt::key_press(0x48);
  // Reading the port does not use up the byte, so a loop may poll it as often as it likes.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(plat::inp(0x60), 0x48);
  pt::key_release(0x48);
  EXPECT_EQ(plat::inp(0x60), 0xC8);
  pt::key_press(0x2A);
  pt::key_release(0x2A);
  EXPECT_EQ(plat::inp(0x60), 0xAA) << "left Shift released";
  // Clears bit 1 and keeps the other mask bits. Keys pressed while it was set are lost, not
  // delivered late, so the buffer is still empty.
  plat::outp(0x21, plat::inp(0x21) & 0xFD);
  EXPECT_EQ(plat::inkey(), "");
}

TEST_F(Keyboard, WritingPort60LeavesTheScanByte) {
  pt::key_press(0x1C);
  plat::outp(0x60, 0xED);
  EXPECT_EQ(plat::inp(0x60), 0x1C);
}

struct LineCase {
  const char* name;
  std::vector<std::string> keys;
  std::string result;
  std::string shown;  // row 3 from column 5
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineInput : public Keyboard, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineInput, EchoesEditsAndEndsOnEnter) {
  const LineCase& c = GetParam();
  plat::screen_mode();
  // The filler shows which cells the input wrote: those it leaves alone still read 'z'.
  plat::print_at(3, 5, "zzzzzzzz");
  plat::locate(3, 5);
  for (const std::string& k : c.keys) {
    // The cast keeps codes above 127 positive where char is signed. All keys are queued before
    // line_input runs, so a case must fit in the fifteen places and end with Enter.
    if (k.size() == 2 && k[0] == '\0') pt::push_ext_key(static_cast<unsigned char>(k[1]));
    else pt::push_text(k);
  }
  EXPECT_EQ(plat::line_input(), c.result);
  // Column 5 is index 4. The length is in bytes: the Russian case types three code page bytes but
  // is compared as UTF-8, 11 bytes for 8 cells.
  EXPECT_EQ(pt::row_text(3).substr(4, c.shown.size()), c.shown);
}

// Backspace writes a blank over the cell it goes back to: "abc" and one backspace leave "ab
// zzzzz". In "ab\bc" the 'c' then fills that blank, giving "aczzzzzz". At the start of the input
// it does nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineInput,
    ::testing::Values(
        LineCase{"Plain", {"abc\r"}, "abc", "abczzzzz"},
        LineCase{"Backspace", {"ab\bc\r"}, "ac", "aczzzzzz"},
        LineCase{"BackspaceLeavesABlank", {"abc\b\r"}, "ab", "ab zzzzz"},
        LineCase{"BackspaceAtStart", {"\b\bx\r"}, "x", "xzzzzzzz"},
        LineCase{"ExtendedKeysIgnored", {"a", ext(75), ext(83), "b\r"}, "ab", "abzzzzzz"},
        LineCase{"EscAndTabIgnored", {"a\x1b\tb\r"}, "ab", "abzzzzzz"},
        LineCase{"Empty", {"\r"}, "", "zzzzzzzz"},
        LineCase{"Russian", {"\xE2\xA5\xAA\r"}, "\xE2\xA5\xAA", "текzzzzz"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Keyboard, LineInputBackspaceReturnsOverAWrappedRow) {
  plat::screen_mode();
  // With 80 columns 'a' and 'b' fill row 4 and 'c' lands in column 1 of row 5. The first backspace
  // blanks 'c', the second must go back up to blank 'b' in column 80.
  plat::locate(4, 79);
  pt::push_text("abc\b\b\r");
  EXPECT_EQ(plat::line_input(), "a");
  EXPECT_EQ(pt::row_text(4).substr(78), "a ");
  EXPECT_EQ(pt::row_text(5).substr(0, 1), " ");
}

TEST_F(Keyboard, WaitingWithNothingQueuedEndsAnInProcessTest) {
  // With the limit set, a wait that no key can end throws instead of hanging the test. The
  // keyboard stays usable afterwards.
  pt::set_idle_limit(50);
  EXPECT_THROW(plat::wait_key(), pt::InputExhausted);
  pt::push_key('a');
  EXPECT_EQ(plat::wait_key(), "a");
}

}  // namespace

namespace {

TEST_F(Keyboard, SleepOrKeyEndsAtTheTimeOrAtAKey) {
  plat::screen_mode();
  pt::set_time(1000.0);
  // The wait is in milliseconds and the timer in seconds: 1000 takes the clock from 1000.0 to
  // 1001.0.
  EXPECT_FALSE(plat::sleep_or_key(1000));
  EXPECT_NEAR(plat::timer(), 1001.0, 0.05);

  pt::push_key('a');
  const double before = plat::timer();
  EXPECT_TRUE(plat::sleep_or_key(1000));
  EXPECT_LT(plat::timer() - before, 0.05);
  EXPECT_EQ(plat::inkey(), "a") << "the key stays in the buffer";
}

TEST_F(Keyboard, SleepOrKeyAcrossMidnight) {
  plat::screen_mode();
  // The timer counts seconds since midnight and wraps at 86400, so 86399.5 plus one second reads
  // 0.5. A wait that compared with an unwrapped end time would never finish.
  pt::set_time(86399.5);
  EXPECT_FALSE(plat::sleep_or_key(1000));
  EXPECT_NEAR(plat::timer(), 0.5, 0.05);
}

TEST_F(Keyboard, LineInputAtPrintsThePromptAndReadsBehindIt) {
  plat::screen_mode();
  pt::push_text("36\r");
  EXPECT_EQ(plat::line_input_at(9, 67, "X="), "36");
  // Column 67 is index 66; the prompt takes two cells and the typed text follows directly.
  EXPECT_EQ(pt::row_text(9).substr(66, 4), "X=36");
}

struct NumberCase {
  const char* typed;
  double value;
};

class NumberInput : public Keyboard, public ::testing::WithParamInterface<NumberCase> {};

// A wrong answer is asked for again; the number of the answer that is
// taken comes back.
TEST_P(NumberInput, AsksAgainUntilANumber) {
  plat::screen_mode();
  // All answers are queued at once, because number_input_at does not return between a wrong one
  // and the next.
  pt::push_text(GetParam().typed);
  EXPECT_DOUBLE_EQ(plat::number_input_at(10, 67, "Z="), GetParam().value);
}

// An empty answer is accepted as 0. The check is stricter than plat::val, which reads "1.2.3" as
// 1.2: here that answer is refused and "-.5" is taken.
INSTANTIATE_TEST_SUITE_P(
    Answers, NumberInput,
    ::testing::Values(NumberCase{"12.5\r", 12.5}, NumberCase{"-3\r", -3},
                      NumberCase{"\r", 0}, NumberCase{"  7 \r", 7},
                      NumberCase{"abc\r4\r", 4}, NumberCase{"1.2.3\r-.5\r", -0.5},
                      NumberCase{"-\r+2\r", 2}));

TEST_F(Keyboard, NumberInputBlanksAWrongAnswerBeforeAskingAgain) {
  plat::screen_mode();
  pt::push_text("xyz\r");
  pt::push_text("5\r");
  EXPECT_DOUBLE_EQ(plat::number_input_at(10, 67, "Z="), 5);
  // The two blanks are where "yz" stood; without the blanking the row would read "Z=5yz".
  EXPECT_EQ(pt::row_text(10).substr(66, 5), "Z=5  ");
}

}  // namespace
