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
