// The turning editor: the milling editor's shared procedures (cad/editor.h)
// over the same cad::ed state, with the lathe view (Z across the screen, X
// as a radius growing downward from the axis line), lathecad's own members
// of the hook families (lathecad/hooks) and its own menus and start-up
// (lathecad/src, namespace lathe).
//
// The lathe's world point (Z, X) is kept in the shared fields of the
// current element as (el.x, el.y) = (Z, X), an arc centre (K, I) as
// (el.i, el.j); drawing records carry Z in f2 and X in f3.
//
// lathecad's own procedures live in namespace `lathe`, so that a lathe
// procedure may carry the name of a milling one (file_menu, editor_menu,
// save_program_as ...) without meeting it at link time.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cad/editor.h"
#include "lathecad/gen.h"

namespace lathe {

using cad::i16;

// The start view: origin pixel (600, 40), grid step 20.
inline constexpr i16 kStartOriginX = 600;
inline constexpr i16 kStartOriginY = 40;
inline constexpr float kStartGridStep = 20.0f;
// The lathe view is always 1000 world units across (the parameter table
// sets it on every load).
inline constexpr i16 kViewWidth = 1000;

// Start-up and main loop.
// lathecad's work-file names (c:\kalniro\saprtok\..., store ".sot").
void set_work_file_names();
// Screen, delay calibration, layout, tool sprite and work files, then the
// whole screen drawn.
void init_editor();
// What makes the main loop the turning editor's (cad::main_loop_pass).
const cad::MainLoop& main_loop();
// The hints of the panel rows 3..27 (P1..P25).
std::span<const std::string_view, 25> parameter_hints();
[[noreturn]] void run_editor();

// The lathe tool sprite: a disc of radius 4 in colour 4, 9 x 9 pixels.
void build_tool_sprite();

// The menus of the menu bar that the turning editor has of its own.
void file_menu();
void editor_menu();
void contour_menu();
void circle_menu();

}  // namespace lathe
