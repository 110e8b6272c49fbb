// Shared editor procedures: declared here, defined once in millcad/, linked
// by millcad, cutcad and lathecad.  The hook members are in cad/hooks.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "cad/base.h"
#include "cad/editor_state.h"
#include "cad/hooks.h"

namespace cad {

// Screen frame, menus and message lines.
// The shared screen-image buffer that menus and boxes save the screen into.
extern plat::Image screen_image;
void popup_menu(std::int16_t& x, std::int16_t& y, std::int16_t& w,
                std::int16_t& h, std::int16_t& count);
void show_status(std::string_view text);
void wait_click(std::int16_t& result);

// Text fields and typed coordinates.
void edit_box(std::string& text);
void enter_point(std::string& text);

// The Esc text that a cancelled field returns.
inline const std::string kEscText(1, '\x1b');

// Start-up and main loop.
void init_editor();
[[noreturn]] void run_editor();

}  // namespace cad
