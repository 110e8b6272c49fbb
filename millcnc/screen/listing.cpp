#include "millcnc/cnc_screen.h"

namespace cnc {

namespace {

constexpr int kFirstRow = 5, kLastRow = 27;  // rows of the listing window
constexpr int kFirstCol = 67, kWidth = 12;   // columns 67..78
constexpr int kPage = 23;                    // lines listed before a pause

}  // namespace

bool read_text_line(int fileno, std::string& line) {
  line.clear();
  int b = plat::file_get_char(fileno);
  if (b < 0) return false;
  for (; b >= 0 && b != '\n'; b = plat::file_get_char(fileno))
    if (b != '\r') line.push_back(static_cast<char>(b));
  return true;
}

void list_in_window(std::string_view path, int fileno) {
  if (plat::file_open(path, plat::OpenMode::Input, fileno) != 0) return;
  int lines = 0;
  std::string line;
  while (read_text_line(fileno, line)) {
    scroll_text_rows(kFirstRow, kLastRow, kFirstCol, kFirstCol + kWidth - 1);
    plat::print_at(kLastRow, kFirstCol, std::string(kWidth + 1, ' '));
    plat::print_at(kLastRow, kFirstCol, plat::ucase(line.substr(0, kWidth)));
    if (++lines % kPage == 0 && wait_read_key() != std::string(1, kEnter)) break;
  }
  plat::file_close(fileno);
}

bool is_bare_file_name(std::string_view name) {
  if (name.empty() || name.find_first_of("\\/:") != std::string_view::npos) return false;
  if (name.find("..") != std::string_view::npos || name == ".") return false;
  return true;
}

bool missing_from_store(std::string_view store_dir, std::string_view picked) {
  return is_bare_file_name(picked) &&
         !plat::file_exists(std::string(store_dir) + std::string(picked));
}

}  // namespace cnc

namespace cnc {

void take_typed_block(int row, int col, int count, char* cells, int size) {
  for (int i = 0; i < size; ++i) cells[i] = ' ';
  int n = 0;
  for (int c = col; c < col + count; ++c) {
    const int ch = plat::screen_char(row, c);
    if (ch != ' ' && n < size - 1) cells[n++] = static_cast<char>(ch);
  }
  cells[n] = '\n';
}

bool take_sign(const char* cells, int size, std::int16_t& p) {
  if (p < 0 || p >= size) return false;
  if (cells[p] == '-') {
    ++p;
    return true;
  }
  if (cells[p] == '+') ++p;
  return false;
}

}  // namespace cnc
