// Script steps and file readers for the turning editor's scripted
// sessions: a menu item, a click in the drawing, the numbers of a drawing
// or contour file.
#pragma once
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "plat/session_run.h"

namespace lathe::test {

// Item `item` of the menu under the title at x (item i on text row i + 2),
// the pointer on it before the button goes down.
inline std::string menu_item(int x, int item) {
  const std::string at = std::to_string(x + 20) + " " + std::to_string(25 + 16 * item);
  return "mouse " + std::to_string(x) + " 10\nsync\nmouse " + at + "\nsync\nclick " + at +
         "\nsync\n";
}

inline std::string click(int x, int y, const char* button = "left") {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "mouse " + at + "\nsync\nclick " + at + " " + button + "\nsync\n";
}

// The numbers of a work file (commas and blanks between them) in records
// of `size`, from value `skip` on.
inline std::vector<std::vector<float>> records(const std::string& text, std::size_t size,
                                               std::size_t skip = 0) {
  std::string t = text;
  for (char& c : t)
    if (c == ',') c = ' ';
  std::istringstream in(t);
  std::vector<float> v;
  for (std::string item; in >> item;) v.push_back(std::strtof(item.c_str(), nullptr));
  std::vector<std::vector<float>> out;
  for (std::size_t i = skip; i + size <= v.size(); i += size)
    out.push_back({v.begin() + static_cast<std::ptrdiff_t>(i),
                   v.begin() + static_cast<std::ptrdiff_t>(i + size)});
  return out;
}

}  // namespace lathe::test
