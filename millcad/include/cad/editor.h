// Shared editor procedures: declared here, defined once in millcad/, linked
// by millcad, cutcad and lathecad.  The hook members are in cad/hooks.h.
#pragma once
#include <array>
#include <cstdint>
#include <span>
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
// A message on the prompt row (show_prompt) until a key is pressed: the
// editors' refusals and failures.
void prompt_until_key(std::string_view text);
// `text` at (row, column), then blanks up to `width` characters in all (a
// longer text is printed whole).
void print_padded(int row, int column, std::string_view text, std::size_t width);
// One coordinate read-out: the axis letter at (row, column) in `colour`,
// then the value as "#####.###".
void print_read_out(int colour, int row, int column, std::string_view letter, float value);
// Waits for a click (after the buttons are up) and for the buttons to go
// up again: 1 left, 2 right, 3 both buttons or Esc.
void wait_click(std::int16_t& result);
// wait_click for a pick prompt, where Esc gives up the choice as the right
// button does: 1 left, 2 right or Esc, 3 both buttons.
void wait_pick(std::int16_t& result);
// Waits until no mouse button is down (mouse function 5 until it reports 0).
void wait_no_button();
// The mark characters of pull-down items: the check and none.
inline constexpr std::int16_t kMark = 251, kNoMark = 32;
// A pull-down item: its mark character (kMark or kNoMark), then its text.
std::string mark_item(std::int16_t mark, std::string_view text);
// A parameter text as a whole number (VAL, then CINT): the machining menus
// keep their state in P26 to P29 this way.
std::int16_t number_of(const std::string& text);
// What the milling and cutting "обработка" menus do each time before they
// show: P26 to P29 keep the menu's state (the kind, the side and the first
// two repetition marks) for the parameter file, the current element is a
// line, and items 0 to 2 are the sides G41 and G42 with their marks and a
// blank.
void begin_machining_menu();
// A framed box of the editors (menus, edit box, windows): the screen under
// (x1, y1)-(x2, y2) saved into screen_image, a dark outline with light top
// and left edges, the inside cleared to the background.  False when the
// screen could not be saved (the box then crosses the screen edge).  The
// caller hides the pointer first.
bool open_framed_box(int x1, int y1, int x2, int y2);
// Clears the box and puts back what was under it (when `saved`), with the
// pointer hidden meanwhile.
void close_framed_box(int x1, int y1, int x2, int y2, bool saved);
// The same without touching the pointer, for a caller that keeps it hidden
// over the whole box (the edit box).
void restore_framed_box(int x1, int y1, int x2, int y2, bool saved);

// Text fields and typed coordinates.
void edit_box(std::string& text);
void enter_point(std::string& text);
// The field cursor: a bar 8 pixels wide and 2 high on the last pixel line of
// cell (row, column) and the first of the row below, in `colour` (4 shows
// it, the background colour removes it).
// `lift` raises the bar by that many pixel rows.
void draw_cursor_bar(std::int16_t row, std::int16_t column, std::int16_t colour, int lift = 0);
// The in-place field of the edit_field members: edits the cells column ..
// column + width of a text row (`text` printed there first) and returns, on
// Enter, what they show with the blanks left out; right button or Esc
// cancels (the Esc text).
struct FieldStyle {
  int start = -1;    // cursor position at the start (-1: after the text)
  int bar_lift = 0;  // the cursor bar that many pixel rows higher
};
void edit_text_field(std::int16_t column, std::int16_t row, std::int16_t width,
                     std::string& text, const FieldStyle& style);

// The Esc text that a cancelled field returns.
inline const std::string kEscText(1, '\x1b');

// Parameter panel and hints.
void draw_parameter_panel();
// Mode 1 shows the hint of a panel row (3..28), any other mode removes it.
void show_parameter_hint(std::int16_t mode, std::int16_t row);
// The parameter file behind every editor's parameter_table member: modes 0
// (load, then the common numbers and `derive`'s own), 1 (save 30 lines), 2
// (the panel read back from the screen, 25 lines saved), 3 (panel redrawn)
// and 4 (redrawn, 25 lines saved).
void run_parameter_table(std::int16_t mode, void (*derive)());
// The numbers every editor takes from the table: P1, P11 (also the offset
// width), P12..P15, P18 and P23, the axis letters from P2 and the view size.
void derive_common_numbers();
// P1..P`count` written to the parameter file one per line (the file
// rewritten; a failure is shown on the prompt row).
void save_parameter_texts(int count);
// Takes a drilling-cycle text apart into P12..P16 (start flag 0: the text
// begins with its "G" word somewhere after a lead).
void parse_cycle_text(std::string text, std::int16_t start_flag);
// The panel under the mouse (x < 48): hint for rows 3..28, a left click
// edits the row in place.  `hint_flag` is the main loop's hint flag.
void parameter_panel_mouse(std::int16_t x, std::int16_t y,
                           std::int16_t& hint_flag);
// A parameter letter key of the main loop: the parameter shown in the edit
// box and, unless cancelled, stored and followed up; the panel redrawn.
enum class FollowUp {
  Marker,    // save, reload, rebuild the tool marker
  SaveOnly,  // save only
  Redraw,    // save, reload, redraw the screen keeping the view
};
struct LetterKey {
  char key;
  int parameter;  // 1..30
  FollowUp then;
};
// millcad's keys ("g", "s", "f", "t", "T", "D", "w", "l", "d", "r", "z",
// "v", "q", "p").
std::span<const LetterKey> milling_letter_keys();
// False when `key` is none of `keys` (by default millcad's).
bool parameter_letter_key(std::string_view key, std::span<const LetterKey> keys);
bool parameter_letter_key(std::string_view key);
// The hint texts of the panel rows 3..27 (P1..P25) that the panel shows from
// now on; millcad's until an editor sets its own.
void use_parameter_hints(std::span<const std::string_view, 25> hints);
// The number a parameter text holds from its second character on (the
// address letter skipped); 0 when there is none.
float parameter_number(std::string_view text);
// True when a typed parameter text can be stored (no comma: the parameter
// file is read item by item and a comma would split the line).
bool parameter_text_ok(std::string_view text);

// Part-program writer and program store.
// Shows the program work file in a scrolling window.
void view_program(std::int16_t x, std::int16_t y, std::int16_t w,
                  std::int16_t h, std::int16_t unused = 0);
// What the name box and the end block of save_program_as look like in an
// editor's dialect (the defaults are the milling and the cutting editor's).
struct StoreForm {
  i16 column = 14;        // text column of the title and the name field
  i16 longest_name = 7;   // the field's width and the longest name taken
  std::string_view end_words = "M05M02";  // the end block after "N<n>"
  // Cells of the field before the cursor's start (an editor whose field
  // starts typing at its third cell): the field is that much wider.
  i16 field_lead = 0;
};
// Asks for a store name, appends the end block and copies the work file
// into the program store.
void save_program_as();
void save_program_as(const StoreForm& form);
// The block number moves on by the step (32 bits; at the top of the range
// it stays there rather than wrap).
void advance_block_number();
// The block number goes on from the program work file: its last block
// number plus the step; when it holds no numbered block, 0, or the step
// with BlockCounter::none_begins_at_step (a line whose first character
// after blanks is "N" followed by digits is a numbered block; a number too
// large for 32 bits counts as the largest).
void continue_block_numbering();
// The program work file opened for appending as file 2 (0, or the DOS
// error of the open), the block number first taken on from it
// (continue_block_numbering).
int open_program_for_append();
// True for a store name of 2 to `longest` letters, digits, "_" or "-".
bool store_name_ok(std::string_view name, std::size_t longest = 7);
// The block writers' common end: "N<n>" + body written through channel 2 as
// one line, echoed on row 30 ("  " + block, padded to 52 columns), the
// number advanced and the current point shown (unless not `read_out`: the
// cutting editor shows none); an empty body only clears the echo row.
void write_numbered_block(const std::string& body, bool read_out = true);
// The pause after every block: in step mode a wait for Enter (or Esc when
// `esc_releases`; Space also leaves step mode, other keys are ignored);
// otherwise one look at the keyboard (Enter enters step mode) and the
// animation delay.
void block_step_pause(bool esc_releases);
// P1 + P2 + ... + P6: the words of a header block.
std::string header_words();
// A header block appended to the program work file through emit_block
// (numbered, echoed and paused like any block); a file that cannot be
// opened is reported on row 29.
void append_header_block();
// Closes the program work file (file 2) after blocks were appended to it.
// When a write failed (a full disk) the file keeps the blocks written whole
// before the failure and row 29 says so until a key: false.
bool close_program_file();
// Copies a DOS text file line by line (every line ends in CR LF), a line
// at a time; false on failure (the target then keeps what it had).
bool copy_program_file(std::string_view from, std::string_view to);
// The lowest file number (1..15) that is not open; 0 when all are.
int free_file_number();

// Equidistant offset point: replaces (x1, y1), the end of the current
// element, by the corner of the offset path on the side ed.offset.side at
// half of ed.offset.width.  The current arc's centre is ed.el.i, ed.el.j.
void offset_point(float& x0, float& y0, float& x1, float& y1, float& x2,
                  float& y2, float& xc2, float& yc2, std::int16_t& kind1,
                  std::int16_t& kind2);

// Contours.
struct ContourRecord {
  std::int16_t kind = 0;  // 0 start, 1 line, 2 clockwise, 3 counter-clockwise
  float x = 0, y = 0, r = 0;
};
// The most records of one contour that a program keeps in memory.
inline constexpr int kMaxContourRecords = 2500;
void contour_menu();
// The "контур" pull-down with the first `items` of its six items (the sixth
// takes a DXF polyline) in a box `width` pixels wide.
void run_contour_menu(std::int16_t width, std::int16_t items);
void enter_contour(std::int16_t mode);
void select_contour();
// The same with the operation given (0 delete, 2 machine, 12 drag, 13
// rotate; any other only finds and highlights the contour and leaves it
// highlighted).  The right button or Esc at the prompt chooses nothing and
// sets the not-found flag.  With `cancel_ends`, a click near no contour
// start, and a delete answered otherwise than by DEL, set it too, so that a
// repeated choice ends.
void select_contour_in_mode(std::int16_t mode, bool cancel_ends);
// Contour records appended to the contour file (a missing file starts
// empty); false when it cannot be written.
bool append_contour_record(const ContourRecord& rec);
// A contour taken from a polyline of an imported drawing: the start picked
// with pick_nearest_object(`search`) (asked again until something is found
// or the operator gives up), then the segment records after it up to the
// polyline's end record.
void enter_polyline_contour(std::int16_t search);
void redraw_contour();
// The line of one record in the contour file (comma-zone form, CR LF).
std::string contour_record_line(const ContourRecord& rec);
// Reads the next record; false at the end of the data.
bool read_contour_record(ItemReader& reader, ContourRecord& rec);

// View transform, grid and the drawing on the screen.
// World to screen (unrounded, and rounded to the nearest pixel, saturating)
// and screen to world, through ed.view.
float view_screen_xf(float x);
float view_screen_yf(float y);
i16 view_screen_x(float x);
i16 view_screen_y(float y);
i16 view_screen_r(float r);
float view_world_x(float sx);
float view_world_y(float sy);
// An infinite sloped line through (x, y) as the drawing shows it: one pixel
// per whole world unit of x across the drawing area.
void draw_sloped_line(float x, float y, float slope, int colour);
// The axes through the origin pixel (two lines and a ring of radius 4).
void draw_axes(int colour);
void draw_grid();
// The sunken frame of the drawing area (48, 20)-(639, 447): dark top and
// left, light bottom and right.
void draw_area_frame();
// Repaints the drawing area from the drawing buffer; mode 2 then places the
// tool marker at the previous point, any other mode re-captures it where it
// is.  In the lathe view the grid is left to the caller, only points, lines
// and circles are drawn and the sprite is always shown again at its point.
void redraw_drawing(std::int16_t mode);
// The origin pixel from the axis records of the drawing buffer (values 5
// and 10); a buffer without them keeps the view's origin.
void origin_from_drawing();
// Every record of the drawing buffer after the axes, of a kind up to
// `last_kind`, drawn in the view (0 point, 1 line, 2 circle, 5 segment,
// 6 arc angles, 7 arc); each passes through ed.el, which keeps the last.
void draw_drawing_records(std::int16_t last_kind);
// Rotates ed.el.x/y (and, for arcs, ed.el.i/j) about the world origin by
// `angle` degrees, counter-clockwise for positive angles.
void rotate_point(float angle);

// Drawing file and element picking.
// Fills the drawing buffer from the drawing file (a missing file, or one
// without its two axis records, is started anew).
void load_drawing();
// True when `values` more values fit into the drawing buffer and the buffer
// holds the whole drawing file; otherwise the refusal is shown on row 29
// (after a key press) and false is returned.
bool drawing_has_room(int values);
// The origin pixel into the axis records of the drawing buffer (values 5 and
// 10), where the redraw takes it from.
void keep_origin_in_drawing();
// The whole screen drawn again: frame, panel, drawing (redraw_drawing with
// `mode`), contours, with the pointer hidden meanwhile.
void redraw_editor_screen(std::int16_t mode);
// Appends `count` values (whole records of five) to the drawing file, one
// record per line, and to the buffer; false (nothing written) when
// drawing_has_room refuses or the file cannot be written.
bool append_drawing_records(const float* values, int count);
// Rewrites the drawing file from the buffer, one value per line.
bool rewrite_drawing_file();
// Records 1 and 2 of every drawing: the axes (never deleted).
inline constexpr int kAxisRecords = 2;
// Removes the picked record (ed.el.record, of kind ed.el.kind) from the
// buffer and rewrites the file: a field-of-points header takes its points
// with it, an arc its angle record.  False when nothing was removed.
bool delete_picked_record();
// The element under the pointer: mode 0 highlight, describe and offer to
// delete it (or, for a point, to make it the origin); mode 1 select only.
// Alone in millcad/shared/pick_and_edit.cpp: an editor may supply its own.
void pick_and_edit_element(std::int16_t mode);
// The same with the searches of pick_nearest_object in `order` (the first
// that finds a record wins).
void pick_and_edit_in_order(std::int16_t mode, std::span<const std::int16_t> order);

// How an editor's draw_element draws (element_drawing.cpp).
struct DrawStyle {
  bool ring_trace = true;     // a feed move with an offset width leaves rings
  bool blinking_hole = true;  // the hole mark (mode 25) blinks first
};
void draw_element_as(std::int16_t& mode, const DrawStyle& style);
// What an editor's pick_nearest_object accepts (nearest_record.cpp): below
// `point` world units for the point searches (0, 3), below `other` for the
// rest; a segment's midpoint coordinate is x1 (y1) when x1 and x2 (y1 and
// y2) differ by less than `same_coordinate`.
struct PickLimits {
  float point = 5.0f;
  float other = 10.0f;
  float same_coordinate = 0.001f;
};
void pick_nearest_as(std::int16_t& kind, const PickLimits& limits);
// The description of ed.el as an element of `kind` and `sub`, on row 30.
void describe_object(std::int16_t kind, float sub);
// Mode 1: the point in ed.el becomes the world origin; every drawing and
// contour record is shifted to match.
void move_origin(std::int16_t mode);
// The world shift that the last move_origin gave every stored point (0, 0
// when it moved nothing).
void last_origin_shift(float& dx, float& dy);

// Construction menus ("точка", "линия", "круг").
// One construction pull-down: its box, four methods with their first
// prompts, and the element kind handed to construct_element.
struct ConstructionMenu {
  i16 kind;
  i16 x, y, w, h;
  std::array<std::string_view, 4> items;
  std::string_view title;
  std::array<std::string_view, 4> prompts;
};
void run_construction_menu(const ConstructionMenu& menu);
// The construction behind the construct_element members: elements of one
// kind and method one after another until a click on the menu bar, the
// right button or Esc, or a pick that finds nothing.  What differs between
// the editors:
struct ConstructionStyle {
  // Esc in a typed field ends the construction with nothing stored (the
  // vertical line keeps its clicked position instead); else the field's
  // values stay as they were.
  bool esc_cancels = false;
  // A segment can be the second line of a two-line intersection.
  bool segments_as_lines = true;
  // The circle method whose circle record is followed by its centre point.
  i16 centre_record_method = 2;
  std::string_view second_line_point = "Выбирите вторую точку прямой! "_cp;
  std::string_view circle_point = "Выбирите точку, которая должна находиться на окружности!"_cp;
  std::string_view two_point_second =
      "Выбирите вторую точку, которая должна находиться на окружности! "_cp;
};
void construct_with(std::int16_t kind, float method, std::string_view prompt,
                    const ConstructionStyle& style);
void point_menu();
void line_menu();
void circle_menu();

// File and editor menus.  run_file_menu is the "файл" pull-down of the
// milling and the cutting editor, which differ only in the origin pixel of
// a new form; each editor's file_menu calls it with its own.
void run_file_menu(std::int16_t new_form_x, std::int16_t new_form_y);
// The new form: empty contour file, a drawing of only the axes with the
// origin at (x, y), a new program, the screen redrawn.
void start_new_form(std::int16_t origin_x, std::int16_t origin_y);
// The file menu's question "delete everything?"; "y" or "Y" makes the new
// form, any other key nothing.
void ask_new_form(std::int16_t origin_x, std::int16_t origin_y);
// The "Редактор" pull-down: a work or help file in the outside editor.
void editor_menu();
// An editor's "Редактор" pull-down (box at x 500, y 15, 117 pixels wide):
// each item opens its file in the outside editor; afterwards the screen is
// set up and redrawn (the drawing read again when its file was the one
// edited).
struct EditorMenuItem {
  std::string_view text;
  const std::string* file;  // one of ed.files
};
void run_editor_menu(std::span<const EditorMenuItem> items, std::int16_t height);
// Graphics mode, palette, colour roles and text colour as at start-up.
void set_up_editor_screen();

// The milling editor's own menus and generator (millcad/src).
void file_menu();
void machining_menu();
void generate_toolpath(std::int16_t kind, std::int16_t pattern);

// Start-up and main loop.
void init_editor();
// The start of every editor's init_editor: the screen set up, the delay
// calibrated, the layout (panel edge 48, menu bar bottom 20, drawing area
// bottom 446), the block number step 2 and the block number the program
// work file goes on with (continue_block_numbering; the work-file names are
// set before).
void start_editor_screen();
[[noreturn]] void run_editor();
// The work-file names (WorkFileNames) of the milling editor, as run_editor
// sets them before init_editor; the cutting editor changes the store
// extension only.
void set_work_file_names();

// A title of the menu bar: moving the pointer onto x_first..x_last
// (inclusive) inside the bar opens `open` (nothing when it is null).
struct MenuTitle {
  i16 x_first, x_last;
  void (*open)();
};
// What makes one editor's main loop its own.
struct MainLoop {
  std::span<const MenuTitle> menu_bar;
  // The contour operation (OperationMode) is set to 0 before a menu opens.
  bool reset_operation_before_menu = true;
  // The right button in the drawing area (null: nothing).
  void (*right_button)() = nullptr;
  std::span<const LetterKey> letter_keys;
  // The idle prompt written at every pass (else only when the prompt row
  // no longer shows it).
  bool prompt_every_pass = false;
  // The parameter panel reacts above this pixel row (0: 8 rows above the
  // drawing area bottom, so that row 28 is part of it).
  i16 panel_bottom = 0;
  // The Down key stops the origin at this pixel row (0: twice the drawing
  // area bottom).
  i16 pan_down_limit = 0;
  // "=" halves the view width to the nearest whole number and the grid
  // step as a real (else both as integer quotients, the step at least 1).
  bool real_zoom_halving = false;
  // The keys of the free block and the text it offers (null: "N<n>" and
  // room for a whole milling block).
  std::string_view free_block_keys = "k";
  std::string (*free_block_text)() = nullptr;
  // Space (null: the tool marker shown for a moment with a diameter of 10).
  void (*space_key)() = nullptr;
};
// The right button of the milling and the turning editor: the element under
// the pointer is described and may be deleted, or a point made the origin
// (pick_and_edit_element 0); keys typed before are dropped.
void edit_element_under_pointer();
// One pass of the main loop; run_main_loop repeats it for ever.
void main_loop_pass(const MainLoop& editor);
[[noreturn]] void run_main_loop(const MainLoop& editor);
// The screen frame of an editor: message rows and menu bar cleared, the
// drawing area's frame, the eight menu titles with `sixth` at row 1,
// column 43.
void draw_editor_frame(std::string_view sixth);

}  // namespace cad
