// The launcher: asks for the kind of machine and starts the matching editor
// in its own place.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace cncmenu {

// The launcher's menu texts (item 0 milling, 1 turning, 2 cutting).
extern std::array<std::string, 3> items;

// The launcher's menu box: items at text rows y \ 15 + 1 on, column
// x \ 8 + 2; the pointer picks an item only on those rows and within
// 200 < x < 500.  `count` goes in, the choice comes back in it: 0 to
// count - 1, or 27 for Esc.  The box is cleared on leaving (nothing under
// it is restored).
void popup_menu(std::int16_t& x, std::int16_t& y, std::int16_t& width,
                std::int16_t& height, std::int16_t& count);

// The whole run: the question, the menu, the start of the chosen editor.
[[noreturn]] void run_launcher();

}  // namespace cncmenu
