// Lines of the work files as the programs write them, and items read back
// from them.
#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>

#include "cad/base.h"
#include "plat/platform.h"

namespace cad {

namespace {

constexpr std::size_t kZone = 14;  // columns of a print zone
constexpr char kEndOfText = 0x1A;  // a DOS editor's end-of-file mark

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// The end of an item: one comma or one line end (CR LF, CR or LF), if any.
void skip_item_end(const std::string& data, std::size_t& pos) {
  const std::size_t size = data.size();
  if (pos < size && data[pos] == ',') {
    ++pos;
  } else if (pos < size && data[pos] == '\r') {
    ++pos;
    if (pos < size && data[pos] == '\n') ++pos;
  } else if (pos < size && data[pos] == '\n') {
    ++pos;
  }
}

}  // namespace

PrintLine& PrintLine::num(float v) {
  text += number_text(v);
  text += ' ';
  return *this;
}

PrintLine& PrintLine::num(std::int32_t v) {
  text += number_text(v);
  text += ' ';
  return *this;
}

PrintLine& PrintLine::str(std::string_view s) {
  text += s;
  return *this;
}

PrintLine& PrintLine::comma() {
  text.append(kZone - text.size() % kZone, ' ');
  return *this;
}

std::string PrintLine::end() const { return text + "\r\n"; }

bool ItemReader::at_end() const {
  return pos >= data.size() || data[pos] == kEndOfText;
}

std::string_view ItemReader::number_item() {
  const std::size_t size = data.size();
  while (pos < size && (is_blank(data[pos]) || is_line_end(data[pos]))) ++pos;
  const std::size_t start = pos;
  while (pos < size && !is_blank(data[pos]) && !is_line_end(data[pos]) &&
         data[pos] != ',' && data[pos] != kEndOfText)
    ++pos;
  const std::string_view item = std::string_view(data).substr(start, pos - start);
  // The separator: blanks, then one comma or one line end.
  while (pos < size && is_blank(data[pos])) ++pos;
  skip_item_end(data, pos);
  return item;
}

float ItemReader::number() {
  const double v = plat::val(number_item());
  // A number beyond the range of a single reads as the largest one.
  if (std::isnan(v)) return 0;
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

std::string ItemReader::text() {
  const std::size_t size = data.size();
  while (pos < size && is_blank(data[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < size && data[pos] != ',' && !is_line_end(data[pos]) &&
         data[pos] != kEndOfText)
    ++pos;
  std::string item = data.substr(start, pos - start);
  skip_item_end(data, pos);
  return item;
}

bool open_reader(std::string_view dos_path, ItemReader& reader) {
  std::string bytes;
  if (!plat::file_read_all(dos_path, bytes)) return false;
  reader = ItemReader(std::move(bytes));
  return true;
}

}  // namespace cad
