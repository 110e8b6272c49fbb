// The turning editor's start-up and its main loop's own parts: the menu
// bar, the panel down to row 27, the Down key's limit, the real halving of
// "=", the letter keys, the free block on "k" and "K", and Space.  The loop
// itself is shared (millcad/shared/main_loop.cpp).
//
// Nothing here needs a fault trap: the statements that could fail while
// drawing (a sprite put at the screen edge, a square root of a negative
// number in an arc walk) are guarded where they are made.
#include <cstdint>
#include <string>

#include "lathecad/lathecad.h"
#include "plat/platform.h"

namespace lathe {

using namespace cad;

namespace {

// The ranges match the title columns that draw_main_frame prints; the
// machining title reacts only up to x 448.
constexpr MenuTitle kMenuBar[] = {
    {1, 36, file_menu},           // "файл"
    {60, 100, point_menu},        // "точка"
    {132, 177, line_menu},        // "линия"
    {196, 233, circle_menu},      // "круг"
    {260, 300, contour_menu},     // "контур"
    {325, 378, drilling_menu},    // "сверли"
    {396, 448, machining_menu},   // "обработка"
    {500, 546, editor_menu},      // "редактор"
};

// "t" the tool (saved only), "l" the blank length (saved, reloaded,
// redrawn), "d" the control-type answer (saved, reloaded, marker), in
// both cases.
constexpr LetterKey kLetterKeys[] = {
    {'t', 7, FollowUp::SaveOnly}, {'T', 7, FollowUp::SaveOnly},
    {'l', 8, FollowUp::Redraw},   {'L', 8, FollowUp::Redraw},
    {'d', 11, FollowUp::Marker},  {'D', 11, FollowUp::Marker},
};

// "k": "N" + the block number and 23 blanks to type the block into.
std::string free_block_text() { return "N" + short_text(ed.block.n) + std::string(23, ' '); }

// Space: the marker rebuilt twice around a wait of the animation delay
// (the lathe sprite has a fixed size: nothing changes on the screen).
void marker_preview() {
  i16 rebuild = 23;
  draw_element(rebuild);
  busy_delay(ed.sprite.animation_delay_ms);
  rebuild = 23;
  draw_element(rebuild);
}

}  // namespace

const MainLoop& main_loop() {
  static const MainLoop loop = [] {
    MainLoop l;
    l.menu_bar = kMenuBar;
    l.reset_operation_before_menu = true;
    l.right_button = edit_element_under_pointer;
    l.letter_keys = kLetterKeys;
    l.prompt_every_pass = true;
    l.panel_bottom = 446 - 16;  // rows 3..27
    l.pan_down_limit = 446;     // the axis line stays on the drawing area
    l.real_zoom_halving = true;
    l.free_block_keys = "kK";
    l.free_block_text = free_block_text;
    l.space_key = marker_preview;
    return l;
  }();
  return loop;
}

void build_tool_sprite() {
  plat::circle(100, 100, 4, 4);
  plat::paint(102, 102, 4, 4);
  if (!plat::get_image(96, 96, 104, 104, ed.sprite.image)) ed.sprite.image = plat::Image{};
}

void init_editor() {
  // The lathe ends its run at a block N0: blocks added to a work file that
  // holds no numbered block begin at the step.
  ed.block.none_begins_at_step = true;
  start_editor_screen();
  ed.view.lathe = 1;
  ed.view.grid_step = kStartGridStep;
  ed.view.origin_x = kStartOriginX;
  ed.view.origin_y = kStartOriginY;
  ed.motion_labels = {"G1", "G1", "G2", "G3"};
  ed.contour_entry = {"Выбирите начальную точку контура!"_cp, false};
  ed.words = {"T ", "Lg ", "Lv ", "L2T ", "LN ", "O ", false};
  ed.sprite.animation_delay_ms = 0;
  use_parameter_hints(parameter_hints());

  build_tool_sprite();

  parameter_table(0);
  load_drawing();
  draw_main_frame();
  draw_parameter_panel();
  i16 sprite_at_origin = 20;
  draw_element(sprite_at_origin);

  reset_program_and_redraw(2);
  show_prompt("Вибирите нужную опцию меню!"_cp);
  mouse_call(1);
}

void set_work_file_names() {
  WorkFileNames& f = ed.files;
  f.store_ext = ".sot";
  f.store_dir = "c:\\sklad\\";
  f.hotkey_help = "c:\\kalniro\\sapr\\klavish.dat";
  f.help = "c:\\kalniro\\sapr\\spravka.dat";
  f.editor_help.clear();  // the turning editor has no editor help file
  f.editor_command = "c:\\kalniro\\sapr\\edit.com ";
  f.drawing = "c:\\kalniro\\saprtok\\saprbuf.dat";
  f.contour = "c:\\kalniro\\saprtok\\kontbuf.dat";
  f.program = "c:\\kalniro\\saprtok\\program.dat";
  f.scratch = "c:\\kalniro\\saprtok\\vrembuf.dat";
  f.parameters = "c:\\kalniro\\saprtok\\tekpar.dat";
}

void run_editor() {
  set_work_file_names();
  init_editor();
  run_main_loop(main_loop());
}

}  // namespace lathe
