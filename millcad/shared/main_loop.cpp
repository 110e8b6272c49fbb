// The editors' start-up and main loop, shared by the milling and the
// cutting editor.
//
// Each editor's run_editor sets the work-file names, init_editor sets up the
// screen and the state and draws everything, then one endless loop polls the
// mouse and the keyboard without waiting and dispatches, in this order of
// screen regions: the menu bar (a menu opens when the pointer moves onto its
// title), the parameter panel (x < 48), the drawing area (everything else),
// and then the hot keys.  The editor leaves the loop only through its file
// menu (end of program, or the milling machine started in its place).
//
// What differs between the editors is passed in as a MainLoop: the menu-bar
// table, whether the contour operation is reset before a menu opens, what
// the right button does in the drawing area and the parameter letter keys.
#include <cstdint>
#include <string>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

namespace {

void open_menu_at(const MainLoop& editor, int x) {
  for (const MenuTitle& title : editor.menu_bar)
    if (x >= title.x_first && x <= title.x_last && title.open != nullptr) {
      title.open();
      return;
    }
}

// ------------------------------------------------------------ loop state --

struct LoopState {
  i16 hint_flag = 0;        // a parameter hint is showing
  i16 clicks = 0;           // left clicks of a double click so far
  double first_click = 0;   // clock at the first of them
};
LoopState loop;

// ------------------------------------------------------------- hot keys ---

// Scan codes of the extended keys the loop answers.
constexpr int kUp = 72, kDown = 80, kLeft = 75, kRight = 77;

struct Key {
  int code = -1;          // character code, or the scan code when extended
  bool extended = false;  // NUL + scan code
};

Key read_key() {
  const std::string k = plat::inkey();
  if (k.empty()) return {};
  if (k.size() == 2 && k[0] == '\0')
    return {static_cast<unsigned char>(k[1]), true};
  return {static_cast<unsigned char>(k[0]), false};
}

// World x under the screen centre (column 320), as a whole number.
i16 centre_world_x() { return plat::cint(view_world_x(320.0f)); }

// New view width; the height follows it and the origin moves so that the
// world x `centre` stays under the screen centre.
void set_view_width(i16 width, i16 centre) {
  ViewTransform& v = ed.view;
  v.width = width;
  v.height = plat::cint(static_cast<float>(width) * 480.0f / 640.0f);
  v.width_copy = width;
  v.origin_x = plat::cint(320.0f - static_cast<float>(centre) /
                                       static_cast<float>(width) * 640.0f);
}

// Integer halving of the grid step, never below 1 (a step of 0 could not
// be drawn).
float halved_grid_step(float step) {
  const std::int32_t half = plat::idiv(plat::clng(step), 2);
  return half < 1 ? 1.0f : static_cast<float>(half);
}

void zoom_out() {
  if (ed.view.width >= 8000) return;
  const i16 centre = centre_world_x();
  ed.view.grid_step *= 2.0f;
  set_view_width(static_cast<i16>(ed.view.width * 2), centre);
  reset_program_and_redraw(2);
}

void zoom_in(bool real_halving) {
  if (ed.view.width <= 32) return;
  const i16 centre = centre_world_x();
  ViewTransform& v = ed.view;
  v.grid_step = real_halving ? v.grid_step / 2.0f : halved_grid_step(v.grid_step);
  const i16 width = real_halving ? plat::cint(static_cast<float>(v.width) / 2.0f)
                                 : static_cast<i16>(v.width / 2);
  set_view_width(width, centre);
  reset_program_and_redraw(2);
}

void finer_grid() {
  ViewTransform& v = ed.view;
  v.grid_step = halved_grid_step(v.grid_step);
  if (static_cast<float>(v.width) / v.grid_step > 100.0f) v.grid_step *= 2.0f;
  reset_program_and_redraw(2);
}

// Panning: the origin moves by 100 pixels.  Up and down stop at their
// limits (the menu bar bottom + 5, and the editor's, by default twice the
// drawing area bottom); left and right move only while the origin is
// inside theirs.
void pan(const MainLoop& editor, int scan) {
  ViewTransform& v = ed.view;
  const int up_limit = ed.layout.menu_bottom + 5;
  const int down_limit =
      editor.pan_down_limit != 0 ? editor.pan_down_limit : 2 * ed.layout.area_bottom;
  switch (scan) {
    case kUp:
      v.origin_y = static_cast<i16>(v.origin_y - 100 < up_limit ? up_limit
                                                                : v.origin_y - 100);
      break;
    case kDown:
      v.origin_y = static_cast<i16>(v.origin_y + 100 > down_limit
                                        ? down_limit
                                        : v.origin_y + 100);
      break;
    case kLeft:
      if (v.origin_x > -200) v.origin_x = static_cast<i16>(v.origin_x - 100);
      break;
    case kRight:
      if (v.origin_x < 1000) v.origin_x = static_cast<i16>(v.origin_x + 100);
      break;
    default:
      return;
  }
  reset_program_and_redraw(2);
}

// The free block field holds "N<n>" and room for a whole block as the
// milling machine reads one (61 characters): the edit box's field is 7
// columns wider than its text, 8 cells more.
constexpr std::size_t kFreeBlockText = 61 - 8;

// "k": a block typed by the operator is appended to the program work file
// as it was typed (blanks left out) and the block number moves on; the box
// offers the number the file goes on with.
void free_block(const MainLoop& editor) {
  continue_block_numbering();
  std::string text;
  if (editor.free_block_text != nullptr) {
    text = editor.free_block_text();
  } else {
    text = "N" + short_text(ed.block.n);
    if (text.size() < kFreeBlockText) text.resize(kFreeBlockText, ' ');
  }
  edit_box(text);
  if (text == kEscText) return;
  // The number was taken on from the file above, for the box.
  const int status = plat::file_open(ed.files.program, plat::OpenMode::Append, 2);
  if (status != 0) {
    prompt_until_key("Не удалось дописать кадр в файл программы! Нажмите клавишу"_cp);
    return;
  }
  plat::file_write(2, text + "\r\n");
  if (!close_program_file()) return;  // the block was not written
  advance_block_number();
}

// Space: the tool marker shown for a moment with a cutter diameter of 10.
void marker_preview() {
  const float diameter = ed.num.cutter_diameter;
  std::int16_t rebuild = 23;
  ed.num.cutter_diameter = 10;
  draw_element(rebuild);
  busy_delay(100);
  ed.num.cutter_diameter = diameter;
  rebuild = 23;
  draw_element(rebuild);
}

void hot_key(const MainLoop& editor, const Key& key) {
  if (key.extended) {
    pan(editor, key.code);
    return;
  }
  switch (key.code) {
    case '-': zoom_out(); break;
    case '=': zoom_in(editor.real_zoom_halving); break;
    case '+':
      ed.view.grid_step *= 2.0f;
      reset_program_and_redraw(2);
      break;
    case '_': finer_grid(); break;
    default:
      if (key.code > 0 && editor.free_block_keys.find(static_cast<char>(key.code)) !=
                              std::string_view::npos) {
        free_block(editor);
        break;
      }
      // The parameter letter keys of the editor.
      if (parameter_letter_key(std::string(1, static_cast<char>(key.code)),
                               editor.letter_keys))
        break;
      if (key.code == ' ') {
        if (editor.space_key != nullptr)
          editor.space_key();
        else
          marker_preview();
      }
      break;
  }
}

// ------------------------------------------------------------ one pass ----

void drawing_area_click(const MainLoop& editor) {
  mouse_call(5);
  const i16 buttons = mouse.ax;
  if (buttons == 2) {
    if (editor.right_button != nullptr) editor.right_button();
  } else if (buttons == 1) {
    wait_no_button();
    const double now = plat::timer();
    if (loop.clicks == 0) {
      loop.clicks = 1;
      loop.first_click = now;
    } else {
      // In time or not, the pair is over: a late second click starts
      // nothing, and the next click begins a new pair.
      loop.clicks = 0;
      if (elapsed_seconds(loop.first_click, now) < 0.5) {
        mouse_call(2);
        ed.el.x = mouse.world_x;
        ed.el.y = mouse.world_y;
        ed.el.kind = 0;
        std::int16_t move = 24;
        draw_element(move);
        mouse_call(1);
      }
    }
  }
}

}  // namespace

void edit_element_under_pointer() {
  while (!plat::inkey().empty()) {
  }
  mouse_call(2);
  ed.contour.pick_only = 0;
  pick_and_edit_element(0);
  mouse_call(1);
}

void main_loop_pass(const MainLoop& editor) {
  // The idle prompt: the codes at columns 12 and 26 of both prompt texts
  // sum to 404; anything else on the row means it was overwritten.
  if (editor.prompt_every_pass ||
      plat::screen_char(29, 12) + plat::screen_char(29, 26) != 404)
    show_prompt("Выбирите нужную опцию меню!"_cp);

  show_coordinates(0);
  const int x = mouse.cx, y = mouse.dx;

  // The hint goes when the pointer leaves the panel upwards or to the right.
  if (loop.hint_flag != 0 && (y <= 20 || x >= 48)) {
    show_parameter_hint(2, 0);
    loop.hint_flag = 0;
  }

  if (y < ed.layout.menu_bottom) {
    if (editor.reset_operation_before_menu) ed.contour.operation_mode = 0;
    open_menu_at(editor, x);
    wait_no_button();
  } else if (y > ed.layout.menu_bottom &&
             y < (editor.panel_bottom != 0 ? editor.panel_bottom : ed.layout.area_bottom - 8) &&
             x < ed.layout.panel_right) {
    // Hint and in-place edit of the panel rows 3..28 (or up to the
    // editor's bottom).
    parameter_panel_mouse(static_cast<i16>(x), static_cast<i16>(y),
                          loop.hint_flag);
  } else {
    drawing_area_click(editor);
  }

  const Key key = read_key();
  if (key.code >= 0) hot_key(editor, key);
}

void start_editor_screen() {
  // Graphics mode, palette (0 grey, 7 light grey, 2 near black), colour
  // roles and the text colour.
  set_up_editor_screen();
  calibrate_delay();
  ed.layout.panel_right = 48;
  ed.layout.menu_bottom = 20;
  ed.layout.area_bottom = 446;
  ed.block.step = 2;
  continue_block_numbering();
}

void init_editor() {
  start_editor_screen();
  ed.view.grid_step = 10.0f;
  ed.view.origin_x = 320;
  ed.view.origin_y = 240;

  // Work files and the whole screen, in this order.
  parameter_table(0);  // parameters, axis letters, view width
  load_drawing();
  draw_main_frame();
  draw_parameter_panel();
  redraw_drawing(2);
  redraw_contour();

  show_prompt("Вибирите нужную опцию меню!"_cp);
  mouse_call(1);
}

void set_work_file_names() {
  WorkFileNames& f = ed.files;
  f.store_ext = ".sof";
  f.store_dir = "c:\\sklad\\";
  f.hotkey_help = "c:\\kalniro\\sapr\\klavish.dat";
  f.help = "c:\\kalniro\\sapr\\spravka.dat";
  f.editor_help = "c:\\kalniro\\sapr\\edit.hlp";
  f.editor_command = "c:\\kalniro\\sapr\\edit.com ";
  f.drawing = "c:\\kalniro\\saprfrez\\saprbuf.dat";
  f.contour = "c:\\kalniro\\saprfrez\\kontbuf.dat";
  f.program = "c:\\kalniro\\saprfrez\\program.dat";
  f.scratch = "c:\\kalniro\\saprfrez\\vrembuf.dat";
  f.parameters = "c:\\kalniro\\saprfrez\\tekpar.dat";
}

void run_main_loop(const MainLoop& editor) {
  for (;;) main_loop_pass(editor);
}

}  // namespace cad
