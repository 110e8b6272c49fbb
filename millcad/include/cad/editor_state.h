// The shared state of one editor.  millcad, cutcad and lathecad each have one
// `EditorState` (the global `ed`), with the same members and meanings; every
// shared editor procedure reads and writes it.
//
// Widths follow the work files and the screen: int16 for flags, modes, screen
// positions and counts; single-precision reals for geometry and parameters.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cad/base.h"
#include "plat/platform.h"

namespace cad {

using i16 = std::int16_t;
using i32 = std::int32_t;

struct ScreenColors {
  i16 text = 2;
  i16 background = 0;
  i16 drawing = 1;
  i16 contour = 15;
};

struct CurrentElement {
  i16 kind = 0;
  float sub = 0;
  float x = 0, y = 0, r = 0;
  i16 sx = 0, sy = 0, sr = 0;  // screen x, y, radius
  float i = 0, j = 0;          // arc centre
  float z = 0;                 // current Z
  i16 record = 0;              // picked record number
  float start_angle = 0, end_angle = 0;  // picked arc angles
};

struct ViewTransform {
  i16 origin_x = 320, origin_y = 240;  // screen position of the world origin
  i16 width = 1000, height = 750;      // world units across 640 / 480 pixels
  i16 width_copy = 1000;
  float screen_w = 640.0f, screen_h = 480.0f;
  float grid_step = 10.0f;
  // 1 in the lathe view: world y (the radius X) grows downward from the
  // axis line, and a sloped line steps to the whole unit below (not the
  // nearest) at each world unit.
  i16 lathe = 0;
};

struct AxisLetters {
  std::array<std::string, 6> letter{"X", "Y", "Z", "I", "J", "K"};
};

struct ScreenLayout {
  i16 panel_right = 48;   // right edge of the parameter panel
  i16 menu_bottom = 20;   // bottom of the menu bar
  i16 area_bottom = 446;  // bottom of the drawing area
};

struct ContourSelection {
  i16 pick_only = 0;
  i16 operation_mode = 0;  // OperationMode
  i16 first_record = 0;
  i16 count = 0;
};

struct BlockCounter {
  i32 n = 0;     // next block number (kept in 32 bits: it never wraps)
  i16 step = 2;  // block number step
  // A work file holding no numbered block is continued at the step rather
  // than at 0 (the turning editor: the lathe ends a run at a block N0).
  bool none_begins_at_step = false;
};

struct OffsetState {
  i16 side = 41;  // 41 left, 42 right
  float width = 0;
};

// The machining menu's choices, kept for the whole run and saved in P26 to
// P29 (the offset side is OffsetState::side).
struct MachiningMenuState {
  i16 kind = 0;  // MachiningKind 2..5; 0 until the menu is first opened
  std::array<i16, 4> kind_mark{32, 32, 32, 32};  // 251 for the chosen kind
  std::array<i16, 3> pattern_mark{32, 32, 32};   // 251 for the chosen pattern
  i16 pattern = 0;  // RepeatPattern 1 single, 2 around a circle, 3 grid
  // The turning editor's passes: 251 on the chosen one of longitudinal
  // (along Z) and transverse (along X).
  i16 longitudinal_mark = 32, transverse_mark = 32;
};

// Numeric copies of parameters derived from the ParameterTable (each the
// number its text holds from the second character on).
struct ParameterNumbers {
  float abs_code = 0;         // P1: 90 absolute, anything else incremental
  float allowance = 0;        // P9 (W)
  float depth_per_pass = 0;   // P10 (L)
  float cutter_diameter = 0;  // P11 (also the tool marker's diameter)
  float start_z = 0;          // P12 (R)
  float end_z = 0;            // P13 (Z)
  float z_step = 0;           // P14 (V)
  float safe_z = 0;           // P15 (Q)
  float pause = 0;            // P16 (cutting editor; the turning editor's drilling pause, s)
  float blank_length = 0;     // P18 (view width)
  float cycle_code = 0;       // P21 canned cycle, 81..89 (cutting editor)
  float process_kind = 0;     // P22 ProcessKind (cutting editor)
  float safe_distance = 0;    // P23
  float lowering_code = 0;    // P24 (cutting editor; nothing reads it)
};

// The block writer's memory: the unrounded point of the last coordinate
// block and the absolute/incremental code in force there.
struct BlockWriterState {
  i16 step_flag = 0;   // 1: wait for a key after every block
  float last_x = 0, last_y = 0;
  float last_z = 0;
  float last_code = 0;
};

inline constexpr int kDrawingCapacity = 6000;  // values (1200 records)

struct DrawingBuffer {
  i16 used = 0;  // values in use
  std::array<float, kDrawingCapacity + 1> v{};  // v[1] .. v[6000]; v[0] unused
  // 1 when the drawing file holds more values than the buffer: the buffer is
  // then not written back (that would drop the rest of the file).
  i16 partial = 0;
};

struct WorkFileNames {
  std::string store_ext;        // ".sof"
  std::string store_dir;        // "c:\sklad\"
  std::string hotkey_help;      // klavish.dat
  std::string help;             // spravka.dat
  std::string editor_help;      // edit.hlp
  std::string editor_command;   // "c:\kalniro\sapr\edit.com "
  std::string drawing;          // saprbuf.dat
  std::string contour;          // kontbuf.dat
  std::string program;          // program.dat
  std::string scratch;          // vrembuf.dat
  std::string parameters;       // tekpar.dat
};

inline constexpr int kMaxPopupItems = 16;

struct PopupItems {
  std::array<std::string, kMaxPopupItems + 1> item{};  // items, then the title
};

inline constexpr int kParameterCount = 30;

struct ParameterTable {
  std::array<std::string, kParameterCount + 1> p{};  // p[1] .. p[30]
};

struct ToolSprite {
  float x = 0, y = 0;       // marker position on the screen
  i16 r = 1;                // radius in pixels
  plat::Image image;        // captured marker square
  bool shown = false;       // the image is on the screen
  float prev_x = 0, prev_y = 0;  // previous point (world)
  float animation_delay_ms = 0;
};

// What a contour entry over the drawing's points says and does that differs
// between the editors.
struct ContourEntry {
  std::string_view start_prompt = "Левой кнопкой выбирите начальную точку контура!"_cp;
  // No radius typed and no circle near: the radius is asked again (else
  // the arc keeps the radius the current element holds).
  bool ask_radius_again = true;
};

// The words describe_object begins its descriptions with.
struct ElementWords {
  std::string_view point = "Toc ", horizontal = "Lgor ", vertical = "Lver ";
  std::string_view two_points = "L2Toc ", at_angle = "LNakl ", circle = "Okru ";
  bool segments_and_arcs = true;  // "Otrez" and "Duga" (else "???")
};

struct EditorState {
  ScreenColors colors;
  CurrentElement el;
  ViewTransform view;
  AxisLetters axes;
  i16 not_found = 0;  // 1: nothing found, or the operation was cancelled
  ScreenLayout layout;
  ContourSelection contour;
  BlockCounter block;
  BlockWriterState writer;
  OffsetState offset;
  MachiningMenuState machining;
  ParameterNumbers num;
  DrawingBuffer drawing;
  WorkFileNames files;
  PopupItems popup;
  ParameterTable params;
  ToolSprite sprite;
  ElementWords words;
  // The motion labels of the panel's row 28 and of contour entry, by move
  // kind (1 line, 2 and 3 arcs; 0 shows the line's).
  std::array<std::string_view, 4> motion_labels{"G01", "G01", "G02", "G03"};
  ContourEntry contour_entry;
};

// The mouse registers (`cad::mouse`) and the delay calibration
// (`cad::delay_calibration`) are globals of cad/base.h, because the launcher
// and the machine programs share them without an EditorState.

// The one editor state of the running program.
extern EditorState ed;

}  // namespace cad
