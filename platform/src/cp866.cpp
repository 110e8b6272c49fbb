// Run-time conversions between code page 866 and UTF-8.
#include <string>

#include "plat/cp866.h"

namespace plat {

std::string to_utf8(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (char ch : cp866) {
    const char32_t cp = unicode_from_cp866(static_cast<unsigned char>(ch));
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string from_utf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const int b = cp866_from_unicode(utf8_next(utf8, i));
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

bool from_utf8_exact(std::string_view utf8, std::string& out) {
  out.clear();
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t at = i;
    const char32_t cp = utf8_next(utf8, i);
    // A bad sequence decodes as U+FFFD, which has no byte; an overlong one
    // is longer than its code point needs.
    const std::size_t shortest = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    const int b = cp866_from_unicode(cp);
    if (b < 0 || i - at != shortest) return false;
    out += static_cast<char>(b);
  }
  return true;
}

}  // namespace plat
