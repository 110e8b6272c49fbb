// Code page 866 to and from UTF-8, and the compile-time literals.
#include <gtest/gtest.h>

#include <string>

#include "plat/cp866.h"

namespace {

TEST(Cp866, EveryByteGoesThroughUtf8AndBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = plat::to_utf8(all);
  EXPECT_EQ(plat::from_utf8(utf8), all);
  std::string back;
  ASSERT_TRUE(plat::from_utf8_exact(utf8, back));
  EXPECT_EQ(back, all);
}

TEST(Cp866, ExactConversionRefusesWhatHasNoByte) {
  const char* refused[] = {
      "caf\xC3\xA9",        // e with acute accent
      "\xE2\x82\xAC 5",    // euro sign
      "\xEF\xBB\xBFG90",   // byte order mark
      "ok \xFF",            // not UTF-8
      "\xD0",               // cut short
      "\xC1\x81",           // overlong 'A'
      "\xE0\x90\x90",       // overlong Cyrillic letter
  };
  for (const char* text : refused) {
    std::string out;
    EXPECT_FALSE(plat::from_utf8_exact(text, out)) << text;
  }
  std::string out;
  ASSERT_TRUE(plat::from_utf8_exact("\xD0\x90 \xE2\x95\x94\r\n", out));
  EXPECT_EQ(out, "\x80 \xC9\r\n");
}

TEST(Cp866, KnownCharacters) {
  struct {
    const char* utf8;
    const char* cp866;
  } const cases[] = {
      {"Выбирите", "\x82\xEB\xA1\xA8\xE0\xA8\xE2\xA5"},
      {"Ёё№", "\xF0\xF1\xFC"},
      {"░▒▓│┤╡", "\xB0\xB1\xB2\xB3\xB4\xB5"},
      {"└┘┌┐─", "\xC0\xD9\xDA\xBF\xC4"},
      {"°∙·√¤■", "\xF8\xF9\xFA\xFB\xFD\xFE"},
      {"\xC2\xA0", "\xFF"},  // no-break space
      {"G1 X10.5", "G1 X10.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::from_utf8(c.utf8), c.cp866) << c.utf8;
    EXPECT_EQ(plat::to_utf8(c.cp866), c.utf8) << c.utf8;
  }
}

TEST(Cp866, UnknownCharactersBecomeQuestionMarks) {
  EXPECT_EQ(plat::from_utf8("a€b"), "a?b");
  EXPECT_EQ(plat::from_utf8("x😀y"), "x?y");
  EXPECT_EQ(plat::from_utf8("\xFF\xFE"), "??");  // not UTF-8
  EXPECT_EQ(plat::from_utf8("\xD0"), "?");       // cut short
  EXPECT_EQ(plat::from_utf8("\xD0" "ab"), "?ab");  // the next characters are kept
  EXPECT_EQ(plat::from_utf8("Ä"), "?");          // Latin-1, not in this code page
}

TEST(Cp866, LiteralsAreConvertedAtCompileTime) {
  constexpr std::string_view s = "Сетка [мм]:"_cp;
  static_assert(s.size() == 11);
  EXPECT_EQ(s, plat::from_utf8("Сетка [мм]:"));
  // A Latin look-alike stays a Latin letter.
  EXPECT_EQ("cм"_cp, std::string("c\xAC"));
}

}  // namespace
