// The program work file seen from the file menu: a scrolling window that
// shows it, and saving it into the program store c:\sklad\ under a typed
// name (the end block appended first).  Shared by the milling and the
// cutting editor; the store extension is the editor's own (WorkFileNames).
// The block counter of the three editors: every append to the work file
// goes on from the last block number the file holds.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {
namespace {

// A text file open for reading, its lines taken one at a time as they are
// needed, so that a program of any size costs the same memory.  Closed when
// it goes out of scope.
struct LineSource {
  int fileno = 0;
  explicit LineSource(std::string_view dos_path) {
    const int n = free_file_number();
    if (n != 0 && plat::file_open(dos_path, plat::OpenMode::Input, n) == 0) fileno = n;
  }
  ~LineSource() {
    if (fileno != 0) plat::file_close(fileno);
  }
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;
  bool open() const { return fileno != 0; }
  // The next line without its CR LF; false at the end.
  bool next(std::string& line) { return open() && plat::file_read_line(fileno, line); }
  // The next line as the window shows it, its first `width` characters (a
  // CR just before the LF left out); false at the end.  The rest of a
  // longer line is passed over, never held.
  bool next_shown(std::string& line, std::size_t width) {
    line.clear();
    if (!open() || plat::file_peek_char(fileno) < 0) return false;
    bool cut = false;
    for (int c = plat::file_get_char(fileno); c >= 0 && c != '\n';
         c = plat::file_get_char(fileno)) {
      if (line.size() <= width)
        line.push_back(static_cast<char>(c));
      else
        cut = true;
    }
    if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > width) line.resize(width);
    return true;
  }
};

// Waits for a key while the coordinate read-out follows the mouse.
std::string key_with_readout() {
  for (;;) {
    show_coordinates(0);
    std::string k = plat::inkey();
    if (!k.empty()) return k;
  }
}

// The text area of the program window.
struct TextArea {
  int first_row, first_col, last_row, width;
};

void print_area_line(const TextArea& a, int row, std::string_view text) {
  std::string s(text.substr(0, static_cast<std::size_t>(a.width)));
  s.resize(static_cast<std::size_t>(a.width), ' ');
  plat::print_at(row, a.first_col, s);
}

// Moves the text area up by one row (what the screen shows), leaving the
// last row blank.
void scroll_area(const TextArea& a) {
  for (int row = a.first_row; row < a.last_row; ++row) {
    std::string s;
    for (int c = 0; c < a.width; ++c)
      s += static_cast<char>(plat::screen_char(row + 1, a.first_col + c));
    plat::print_at(row, a.first_col, s);
  }
  print_area_line(a, a.last_row, "");
}

// The number of the last numbered block of a program file (a line whose
// first character after blanks is "N" followed by digits; a number too
// large for 32 bits counts as the largest); none when the file is missing
// or holds no numbered block.
std::optional<i32> last_block_number(std::string_view dos_path) {
  // (Binary would make a missing file.)
  if (!plat::file_exists(dos_path)) return std::nullopt;
  const int f = free_file_number();
  if (f == 0 || plat::file_open(dos_path, plat::OpenMode::Binary, f) != 0) return std::nullopt;
  // The file is read a window at a time and no line is held, whatever its
  // length.
  enum class At { LineStart, Digits, Rest } at = At::LineStart;
  std::int64_t value = 0;
  bool digits = false;
  std::optional<i32> last;
  const auto number_ends = [&] {
    if (digits) last = static_cast<i32>(value);
  };
  constexpr std::int32_t kChunk = 1 << 15;
  for (std::int32_t pos = 1; pos > 0;) {
    const std::string_view bytes = plat::file_bytes_at(f, pos, kChunk);
    if (bytes.empty()) break;
    // (A file beyond the 32-bit positions is read up to their end.)
    pos = bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - pos)
              ? 0
              : pos + static_cast<std::int32_t>(bytes.size());
    for (const char c : bytes) {
      if (at == At::Digits) {
        if (c >= '0' && c <= '9') {
          digits = true;
          value = std::min<std::int64_t>(value * 10 + (c - '0'),
                                         std::numeric_limits<std::int32_t>::max());
          continue;
        }
        number_ends();
        at = At::Rest;
      }
      if (c == '\n') {
        at = At::LineStart;
      } else if (at == At::LineStart && c == 'N') {
        at = At::Digits;
        value = 0;
        digits = false;
      } else if (at == At::LineStart && c != ' ' && c != '\t') {
        at = At::Rest;
      }
    }
  }
  if (at == At::Digits) number_ends();
  plat::file_close(f);
  return last;
}

}  // namespace

void advance_block_number() {
  const i32 step = ed.block.step;
  if (ed.block.n > std::numeric_limits<i32>::max() - step)
    ed.block.n = std::numeric_limits<i32>::max();
  else
    ed.block.n += step;
}

void continue_block_numbering() {
  const std::optional<i32> last = last_block_number(ed.files.program);
  ed.block.n = last.value_or(0);
  if (last || ed.block.none_begins_at_step) advance_block_number();
}

int open_program_for_append() {
  continue_block_numbering();
  return plat::file_open(ed.files.program, plat::OpenMode::Append, 2);
}

void write_numbered_block(const std::string& body, bool read_out) {
  if (body.empty()) {
    plat::print_at(30, 1, std::string(50, ' '));
    return;
  }
  const std::string block = "N" + short_text(ed.block.n) + body;
  std::string echo = "  " + block;
  if (echo.size() < 52) echo.resize(52, ' ');
  plat::print_at(30, 1, echo);
  plat::file_write(2, block + "\r\n");
  advance_block_number();
  if (read_out) show_coordinates(1);
}

void block_step_pause(bool esc_releases) {
  BlockWriterState& w = ed.writer;
  if (w.step_flag == 1) {
    for (;;) {
      const std::string k = plat::wait_key();
      if (k == "\r" || (esc_releases && k == "\x1b")) break;
      if (k == " ") {
        w.step_flag = 0;
        break;
      }
    }
    return;
  }
  if (plat::inkey() == "\r") w.step_flag = 1;
  busy_delay(ed.sprite.animation_delay_ms);
}

std::string header_words() {
  const auto& p = ed.params.p;
  return p[1] + p[2] + p[3] + p[4] + p[5] + p[6];
}

void append_header_block() {
  if (open_program_for_append() != 0) {
    prompt_until_key("Не удалось дописать кадр в файл программы! Нажмите клавишу"_cp);
    return;
  }
  std::string words = header_words(), kind;
  emit_block(words, kind);
  close_program_file();
}

bool close_program_file() {
  if (plat::file_close(2)) return true;
  prompt_until_key("Не удалось дописать кадр в файл программы! Нажмите клавишу"_cp);
  return false;
}

bool store_name_ok(std::string_view name, std::size_t longest) {
  if (name.size() < 2 || name.size() > longest) return false;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 128 || !(std::isalnum(u) || c == '_' || c == '-')) return false;
  }
  return true;
}

bool copy_program_file(std::string_view from, std::string_view to) {
  LineSource source(from);
  if (!source.open()) return false;
  const int out = free_file_number();
  if (out == 0 || plat::file_open(to, plat::OpenMode::Output, out) != 0) return false;
  // An Output file replaces the old one only when all of it was written.
  bool written = true;
  std::string line;
  while (written && source.next(line)) {
    line += "\r\n";
    written = plat::file_write(out, line);
  }
  return plat::file_close(out) && written;
}

void save_program_as() { save_program_as(StoreForm{}); }

void save_program_as(const StoreForm& form) {
  mouse_call(2);
  const bool saved = open_framed_box(96, 128, 276, 188);
  plat::print_at(11, form.column, "  Введите имя файла"_cp);
  plat::box(98, 142, 176, 160, ed.colors.text);
  plat::line(98, 160, 176, 160, 7);
  plat::line(176, 142, 176, 160, 7);
  plat::fill_box(99, 143, 175, 159, ed.colors.background);
  mouse_call(1);

  std::string name;
  i16 col = form.column, row = 10, width = static_cast<i16>(form.longest_name + form.field_lead);
  edit_field(col, row, width, name);

  close_framed_box(96, 128, 276, 188, saved);

  // A cancelled or too short name does nothing.
  if (name == kEscText || name.size() < 2) return;
  // The name becomes part of a path: only a bare name of the store is
  // taken, never one that could lead out of it.
  if (!store_name_ok(name, static_cast<std::size_t>(form.longest_name))) {
    prompt_until_key(std::string("Имя файла: от 2 до "_cp) + std::to_string(form.longest_name) +
                     std::string(" букв, цифр, _ или -! Нажмите клавишу"_cp));
    return;
  }

  if (open_program_for_append() != 0) {
    prompt_until_key("Не удалось дописать файл программы! Нажмите клавишу"_cp);
    return;
  }
  plat::file_write(2, "N" + short_text(ed.block.n) + std::string(form.end_words) + "\r\n");
  // A program without its end block is not stored.
  if (!close_program_file()) return;
  advance_block_number();

  const std::string target = ed.files.store_dir + name + ed.files.store_ext;
  if (!copy_program_file(ed.files.program, target))
    prompt_until_key("Не удалось записать программу в склад! Нажмите клавишу"_cp);
}

void view_program(std::int16_t x, std::int16_t y, std::int16_t w,
                  std::int16_t h, std::int16_t unused) {
  (void)unused;
  while (!plat::inkey().empty()) {
  }
  const int x2 = x + w, y2 = y + h;
  mouse_call(2);
  const bool saved = open_framed_box(x, y, x2, y2);

  TextArea a{};
  a.first_row = y / 15 + 1;
  a.first_col = x / 8 + 2;
  a.last_row = a.first_row + h / 15 - 3;
  a.width = w / 8 - 2;

  // A missing or empty work file shows an empty window.
  LineSource source(ed.files.program);
  const auto width = static_cast<std::size_t>(a.width < 0 ? 0 : a.width);
  std::string line;
  bool more = source.next_shown(line, width);
  plat::set_color(ed.colors.text);
  for (int row = a.first_row; row <= a.last_row && more; ++row) {
    print_area_line(a, row, line);
    more = source.next_shown(line, width);
  }
  mouse_call(1);

  bool closed = false;
  while (more) {
    if (key_with_readout() == "\x1b") {
      closed = true;
      break;
    }
    mouse_call(2);
    scroll_area(a);
    print_area_line(a, a.last_row, line);
    mouse_call(1);
    more = source.next_shown(line, width);
  }
  // After the end: every key moves the text up until Esc, until the first
  // row no longer shows a block, or until the area has been emptied.
  const int rows = a.last_row - a.first_row + 1;
  for (int scrolls = 0; !closed && scrolls < rows - 1; ++scrolls) {
    if (plat::wait_key() == "\x1b") break;
    mouse_call(2);
    scroll_area(a);
    mouse_call(1);
    if (plat::screen_char(a.first_row, a.first_col) != 'N') break;
  }

  close_framed_box(x, y, x2, y2, saved);
}

}  // namespace cad
