// The drilling pull-down ("сверли") and the DXF import: shared editor
// procedures (millcad calls them from its menus; cutcad links them as well,
// and in them emit_block, draw_element and pick_nearest_object are the
// calling editor's hook members).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cad {

// ------------------------------------------------------------- drilling ---

// The "сверли" pull-down: arbitrary drilling (a canned cycle, then hole
// positions picked one by one), drilling on a circle, a manual path.
void drilling_menu();
// Item 0: the cycle block, the hole positions of manual_path(1), "G80G46".
void arbitrary_drilling();
// Item 1: a canned cycle with its holes spaced on a picked circle.
void drill_on_circle();
// A path of picked or typed points written into the program work file:
// mode 0 G00/G01 blocks (keys 0 and 1 switch), mode 1 hole positions of an
// active canned cycle (X and Y words only).
void manual_path(std::int16_t mode);
// How an editor's manual path writes and draws its points (the defaults
// are the milling editor's).
struct ManualPathForm {
  std::string_view rapid = "G00", feed = "G01";  // motion words and labels
  std::int16_t rapid_marker = 16;  // draw_element mode of a rapid point
  // Mode 1 (hole positions): the marker mode, then the mode that shows the
  // drilling (0: none).
  std::int16_t hole_marker = 16, hole_drilling = 25;
  // Esc in the typed-coordinates field ends the whole path (otherwise it
  // drops only that point).
  bool esc_in_field_ends = false;
};
void manual_path(std::int16_t mode, const ManualPathForm& form);
// The cycle text that the drilling dialogs offer, made of P13, P14, P12,
// P15, P16, P8 and P7: " G83 Z-10 V2 R1 Q3 P0.5 G43 D1 T1".
std::string cycle_text();

// ------------------------------------------------------------- DXF --------

// The file menu's "Открыть AUTOCAD.dxf": a name is picked from the listing
// c:\kalniro\DXF\prome.doc, the drawing's LINE, CIRCLE, ARC and POLYLINE
// entities are appended to the drawing file and the editor is set up again
// from its work files.
void load_dxf_drawing();

// The records that a DXF text gives, whole records of five values, in the
// order they are written.  At most `room` values are taken: reading stops
// before the first entity whose records would not fit (`full` is then set).
struct DxfRecords {
  std::vector<float> values;
  bool full = false;
};
DxfRecords read_dxf(std::string_view bytes, int room);

// Appends the entities of the DXF file at `dos_path` to the drawing file and
// the drawing buffer (reloaded first from the file).  A file that cannot be
// read, or a drawing that cannot take more, is reported on row 29 and leaves
// the drawing as it was.  Returns false when nothing could be imported;
// `full` tells that the import stopped at the buffer's 6000 values.
bool import_dxf_file(std::string_view dos_path, bool& full);

// The name that a row of the DXF listing gives (at most its first 12
// characters, trailing blanks removed); "" for a row with no name.
std::string dxf_listing_name(std::string_view row);
// True when `name` is a bare file name inside c:\kalniro\DXF\ (no drive,
// no separator, no "..").
bool dxf_name_ok(std::string_view name);

}  // namespace cad
