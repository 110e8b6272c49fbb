// Code page 866 texts.
//
// Every text of the suite is held as code page 866 bytes: in memory, on the
// screen grid and in the work files.  Literals are written in UTF-8 in the
// source and turned into code page 866 at compile time with the `_cp` suffix:
//
//     plat::print("Выбирите нужную опцию меню!"_cp);
//
// A character that code page 866 cannot hold is a compile-time error.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The Unicode code point of each code page 866 byte 128..255.
inline constexpr std::array<char32_t, 128> kCp866High = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// Code page 866 byte for a code point, or -1 when it has none.
constexpr int cp866_from_unicode(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  for (std::size_t i = 0; i < kCp866High.size(); ++i)
    if (kCp866High[i] == cp) return static_cast<int>(0x80 + i);
  return -1;
}

constexpr char32_t unicode_from_cp866(unsigned char b) {
  return b < 0x80 ? char32_t(b) : kCp866High[b - 0x80];
}

// Decodes one UTF-8 sequence at s[i]; advances i.  Returns U+FFFD on a bad
// one, having consumed only its lead byte and the continuation bytes that
// follow it (the next character is not swallowed).
constexpr char32_t utf8_next(std::string_view s, std::size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = (c >= 0xF8) ? -1 : (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

// Run-time conversions (the harness writes UTF-8 snapshots, scripts type UTF-8).
std::string to_utf8(std::string_view cp866);
std::string from_utf8(std::string_view utf8);  // unknown characters become '?'
// The same, refusing instead: false (out undefined) when the text is not
// well-formed UTF-8 or holds a character code page 866 has no byte for.
bool from_utf8_exact(std::string_view utf8, std::string& out);

namespace detail {
template <std::size_t N>
struct Utf8Literal {
  char data[N]{};
  constexpr Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) data[i] = s[i];
  }
};

template <std::size_t N>
struct Cp866Bytes {
  char data[N]{};
  std::size_t size = 0;
};

template <Utf8Literal S>
consteval auto convert_literal() {
  constexpr std::size_t N = sizeof(S.data);
  Cp866Bytes<N> out{};
  std::string_view in(S.data, N - 1);
  std::size_t i = 0;
  while (i < in.size()) {
    const int b = cp866_from_unicode(utf8_next(in, i));
    if (b < 0) throw "character not in code page 866";
    out.data[out.size++] = static_cast<char>(b);
  }
  return out;
}

template <Utf8Literal S>
struct Cp866Holder {
  static constexpr auto value = convert_literal<S>();
};
}  // namespace detail

// "текст"_cp : the literal as code page 866 bytes (static storage).
template <detail::Utf8Literal S>
constexpr std::string_view operator""_cp() {
  return std::string_view(detail::Cp866Holder<S>::value.data,
                          detail::Cp866Holder<S>::value.size);
}

}  // namespace plat

using plat::operator""_cp;
