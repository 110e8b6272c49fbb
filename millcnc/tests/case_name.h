// Names of parameterised cases, built from the case's own values.  A test
// name takes letters, digits and underscores only, so every other character
// of a case's text is spelt out as a word; the names stay the same from one
// build to the next.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace millcnc::test_support {

// `text` as a test name: letters and digits kept, other characters spelt out
// between underscores ("-3,25" is "minus3_comma_25"); "empty" for "".
inline std::string case_name(std::string_view text) {
  std::string name;
  auto word = [&name](const char* w) {
    if (!name.empty() && name.back() != '_') name += '_';
    name += w;
    name += '_';
  };
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) {
      name += c;
      continue;
    }
    switch (c) {
      case '-': name += name.empty() || name.back() == '_' ? "minus" : "_minus"; break;
      case '+': name += name.empty() || name.back() == '_' ? "plus" : "_plus"; break;
      case '.': word("dot"); break;
      case ',': word("comma"); break;
      case ' ': word("space"); break;
      case '/': word("slash"); break;
      case '\\': word("backslash"); break;
      case ':': word("colon"); break;
      case '\'': word("quote"); break;
      case '\r': word("cr"); break;
      case '\n': word("lf"); break;
      default: {
        char hex[8];
        std::snprintf(hex, sizeof hex, "x%02X", u);
        word(hex);
      }
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "empty" : name;
}

// A whole number as a test name: "-75" is "minus75".
inline std::string case_number(std::int32_t v) {
  return v < 0 ? "minus" + std::to_string(-std::int64_t(v)) : std::to_string(v);
}

// A number as a test name: "12.5" is "12p5", "-0.003" is "minus0p003".
inline std::string case_number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  std::string name;
  for (const char* p = text; *p; ++p) {
    if (*p == '-') name += "minus";
    else if (*p == '.') name += 'p';
    else if (*p == '+') continue;
    else name += *p;
  }
  return name;
}

}  // namespace millcnc::test_support
