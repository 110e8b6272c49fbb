// Keyboard and mouse as the programs see them: the 15-key buffer, the
// keyboard data port 60h and the interrupt mask bit that keeps presses out of
// the buffer, and the mouse driver with its hide counter and press counts.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "internal.h"
#include "plat/platform.h"
#include "runtime.h"

namespace plat {
namespace {

// ------------------------------------------------------------ key tables --

constexpr rt::KeyName kKeys[] = {
    {"Esc", 0x01, 0, 27},       {"Backspace", 0x0E, 0, 8}, {"Tab", 0x0F, 0, 9},
    {"Enter", 0x1C, 0, 13},     {"Space", 0x39, 0, ' '},   {"Ctrl", 0x1D, 0, 0},
    {"LShift", 0x2A, 0, 0},     {"Shift", 0x2A, 0, 0},     {"RShift", 0x36, 0, 0},
    {"Alt", 0x38, 0, 0},        {"CapsLock", 0x3A, 0, 0},  {"NumLock", 0x45, 0, 0},
    {"Up", 0x48, 72, 0},        {"Down", 0x50, 80, 0},     {"Left", 0x4B, 75, 0},
    {"Right", 0x4D, 77, 0},     {"Home", 0x47, 71, 0},     {"End", 0x4F, 79, 0},
    {"PgUp", 0x49, 73, 0},      {"PgDn", 0x51, 81, 0},     {"Ins", 0x52, 82, 0},
    {"Del", 0x53, 83, 0},       {"F1", 0x3B, 59, 0},       {"F2", 0x3C, 60, 0},
    {"F3", 0x3D, 61, 0},        {"F4", 0x3E, 62, 0},       {"F5", 0x3F, 63, 0},
    {"F6", 0x40, 64, 0},        {"F7", 0x41, 65, 0},       {"F8", 0x42, 66, 0},
    {"F9", 0x43, 67, 0},        {"F10", 0x44, 68, 0},      {"F11", 0x57, 133, 0},
    {"F12", 0x58, 134, 0},      {"1", 0x02, 0, '1'},       {"2", 0x03, 0, '2'},
    {"3", 0x04, 0, '3'},        {"4", 0x05, 0, '4'},       {"5", 0x06, 0, '5'},
    {"6", 0x07, 0, '6'},        {"7", 0x08, 0, '7'},       {"8", 0x09, 0, '8'},
    {"9", 0x0A, 0, '9'},        {"0", 0x0B, 0, '0'},       {"Minus", 0x0C, 0, '-'},
    {"Equals", 0x0D, 0, '='},   {"A", 0x1E, 0, 'a'},       {"B", 0x30, 0, 'b'},
    {"C", 0x2E, 0, 'c'},        {"D", 0x20, 0, 'd'},       {"E", 0x12, 0, 'e'},
    {"F", 0x21, 0, 'f'},        {"G", 0x22, 0, 'g'},       {"H", 0x23, 0, 'h'},
    {"I", 0x17, 0, 'i'},        {"J", 0x24, 0, 'j'},       {"K", 0x25, 0, 'k'},
    {"L", 0x26, 0, 'l'},        {"M", 0x32, 0, 'm'},       {"N", 0x31, 0, 'n'},
    {"O", 0x18, 0, 'o'},        {"P", 0x19, 0, 'p'},       {"Q", 0x10, 0, 'q'},
    {"R", 0x13, 0, 'r'},        {"S", 0x1F, 0, 's'},       {"T", 0x14, 0, 't'},
    {"U", 0x16, 0, 'u'},        {"V", 0x2F, 0, 'v'},       {"W", 0x11, 0, 'w'},
    {"X", 0x2D, 0, 'x'},        {"Y", 0x15, 0, 'y'},       {"Z", 0x2C, 0, 'z'},
};

bool same_name(std::string_view a, const char* b) {
  std::size_t i = 0;
  for (; b[i]; ++i) {
    if (i >= a.size()) return false;
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return i == a.size();
}

// Set-1 make codes of the keys of the main block, by the character they type
// without and with Shift (US layout), and by the Russian letters they type.
struct CharKey {
  std::uint8_t make;
  const char* plain;
  const char* shifted;
  const char* russian;  // UTF-8, lower case then upper case
};
constexpr CharKey kCharKeys[] = {
    {0x02, "1", "!", ""},   {0x03, "2", "@", ""},   {0x04, "3", "#", ""},
    {0x05, "4", "$", ""},   {0x06, "5", "%", ""},   {0x07, "6", "^", ""},
    {0x08, "7", "&", ""},   {0x09, "8", "*", ""},   {0x0A, "9", "(", ""},
    {0x0B, "0", ")", ""},   {0x0C, "-", "_", ""},   {0x0D, "=", "+", ""},
    {0x10, "q", "Q", "йЙ"}, {0x11, "w", "W", "цЦ"}, {0x12, "e", "E", "уУ"},
    {0x13, "r", "R", "кК"}, {0x14, "t", "T", "еЕ"}, {0x15, "y", "Y", "нН"},
    {0x16, "u", "U", "гГ"}, {0x17, "i", "I", "шШ"}, {0x18, "o", "O", "щЩ"},
    {0x19, "p", "P", "зЗ"}, {0x1A, "[", "{", "хХ"}, {0x1B, "]", "}", "ъЪ"},
    {0x1E, "a", "A", "фФ"}, {0x1F, "s", "S", "ыЫ"}, {0x20, "d", "D", "вВ"},
    {0x21, "f", "F", "аА"}, {0x22, "g", "G", "пП"}, {0x23, "h", "H", "рР"},
    {0x24, "j", "J", "оО"}, {0x25, "k", "K", "лЛ"}, {0x26, "l", "L", "дД"},
    {0x27, ";", ":", "жЖ"}, {0x28, "'", "\"", "эЭ"}, {0x29, "`", "~", "ёЁ"},
    {0x2B, "\\", "|", ""},  {0x2C, "z", "Z", "яЯ"}, {0x2D, "x", "X", "чЧ"},
    {0x2E, "c", "C", "сС"}, {0x2F, "v", "V", "мМ"}, {0x30, "b", "B", "иИ"},
    {0x31, "n", "N", "тТ"}, {0x32, "m", "M", "ьЬ"}, {0x33, ",", "<", "бБ"},
    {0x34, ".", ">", "юЮ"}, {0x35, "/", "?", ""},   {0x39, " ", " ", ""},
    {0x1C, "\r", "\r", ""}, {0x0F, "\t", "\t", ""}, {0x0E, "\b", "\b", ""},
    {0x01, "\x1b", "\x1b", ""},
};

std::array<std::uint8_t, 256> build_char_scan() {
  std::array<std::uint8_t, 256> t{};
  for (const CharKey& k : kCharKeys) {
    t[static_cast<unsigned char>(k.plain[0])] = k.make;
    t[static_cast<unsigned char>(k.shifted[0])] = k.make;
    for (char c : from_utf8(k.russian)) t[static_cast<unsigned char>(c)] = k.make;
  }
  return t;
}

// ---------------------------------------------------------------- state --

struct Key {
  std::string bytes;
  std::int64_t seq = 0;
};

struct Input {
  std::deque<Key> buffer;
  std::int64_t next_seq = 1;
  std::int64_t last_taken = 0;
  std::uint8_t port60 = 0;
  // Mouse.
  int x = 320, y = 240, buttons = 0;
  int hide = 1;  // 0: the pointer shows
  std::array<int, 2> presses{}, releases{};
  std::array<int, 2> press_x{}, press_y{}, release_x{}, release_y{};
  std::array<bool, 2> seen_down{};
  std::int64_t reads = 0;
};

Input& I() {
  // Never destroyed: the exit handlers still use it.
  static Input* s = new Input;
  return *s;
}

std::int16_t i16(int v) {
  return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

std::string hex_bytes(std::string_view s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X", c);
    out += b;
  }
  return out;
}

std::string unhex(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    const std::string two(s.substr(i, 2));
    out += static_cast<char>(std::strtoul(two.c_str(), nullptr, 16));
  }
  return out;
}

}  // namespace

// -------------------------------------------------------------- rt side --

namespace rt {

const KeyName* key_by_name(std::string_view name) {
  for (const KeyName& k : kKeys)
    if (same_name(name, k.name)) return &k;
  return nullptr;
}

std::string key_bytes(const KeyName& k) {
  if (k.ext) return std::string(1, '\0') + static_cast<char>(k.ext);
  if (k.ch) return std::string(1, k.ch);
  return {};
}

std::uint8_t scan_for_char(unsigned char c) {
  static const std::array<std::uint8_t, 256> table = build_char_scan();
  return table[c];
}

std::string key_for_scan(std::uint8_t make) {
  for (const KeyName& k : kKeys)
    if (k.make == make) return key_bytes(k);
  for (const CharKey& k : kCharKeys)
    if (k.make == make) return k.plain;
  return {};
}

void input_reset() { I() = Input{}; }

std::int64_t press_key(std::uint8_t make, std::string_view bytes) {
  Input& s = I();
  if (make) s.port60 = make;
  if (bytes.empty() || keyboard_masked() || s.buffer.size() >= kKeyBufferSize) return 0;
  s.buffer.push_back(Key{std::string(bytes), s.next_seq});
  return s.next_seq++;
}

void release_key(std::uint8_t make) {
  if (make) I().port60 = static_cast<std::uint8_t>(make | 0x80);
}

std::int64_t keystroke(std::uint8_t make, std::string_view bytes) {
  const std::int64_t seq = press_key(make, bytes);
  release_key(make);
  return seq;
}

bool key_buffer_empty() { return I().buffer.empty(); }
std::size_t key_buffer_size() { return I().buffer.size(); }
std::int64_t last_key_taken() { return I().last_taken; }
std::uint8_t port60() { return I().port60; }

void mouse_move_to(int x, int y) {
  I().x = std::clamp(x, 0, kScreenW - 1);
  I().y = std::clamp(y, 0, kScreenH - 1);
}

void mouse_set_buttons(int buttons) {
  Input& s = I();
  buttons &= 3;
  for (int b = 0; b < 2; ++b) {
    const int bit = 1 << b;
    if ((buttons & bit) && !(s.buttons & bit)) {
      if (s.presses[b] < 32767) ++s.presses[b];
      s.press_x[b] = s.x;
      s.press_y[b] = s.y;
    } else if (!(buttons & bit) && (s.buttons & bit)) {
      if (s.releases[b] < 32767) ++s.releases[b];
      s.release_x[b] = s.x;
      s.release_y[b] = s.y;
    }
  }
  s.buttons = buttons;
}

int mouse_x() { return I().x; }
int mouse_y() { return I().y; }
int mouse_buttons() { return I().buttons; }
int mouse_hide_count() { return I().hide; }
bool mouse_pointer_shown() { return I().hide == 0; }
bool mouse_seen_down(int bit) { return I().seen_down[bit & 1]; }
void mouse_clear_seen() { I().seen_down = {}; }
std::int64_t mouse_reads() { return I().reads; }

void input_save(std::string& out) {
  const Input& s = I();
  char b[160];
  std::snprintf(b, sizeof b, "key_seq %lld\nkey_taken %lld\nport60 %d\n",
                static_cast<long long>(s.next_seq), static_cast<long long>(s.last_taken),
                s.port60);
  out += b;
  for (const Key& k : s.buffer)
    out += "key_buffered " + std::to_string(k.seq) + ":" + hex_bytes(k.bytes) + "\n";
  std::snprintf(b, sizeof b, "mouse %d %d %d\n", s.x, s.y, s.buttons);
  out += b;
  for (int i = 0; i < 2; ++i) {
    std::snprintf(b, sizeof b, "mouse_button%d %d %d %d %d %d %d\n", i, s.presses[i],
                  s.press_x[i], s.press_y[i], s.releases[i], s.release_x[i],
                  s.release_y[i]);
    out += b;
  }
}

void input_load(std::string_view name, std::string_view value) {
  Input& s = I();
  const std::string v(value);
  if (name == "key_seq") {
    s.next_seq = state_number(v);
  } else if (name == "key_taken") {
    s.last_taken = state_number(v);
  } else if (name == "port60") {
    s.port60 = static_cast<std::uint8_t>(std::atoi(v.c_str()));
  } else if (name == "key_buffered") {
    const auto colon = v.find(':');
    if (colon == std::string::npos || s.buffer.size() >= kKeyBufferSize) return;
    const std::string bytes = unhex(std::string_view(v).substr(colon + 1));
    if (bytes.empty() || bytes.size() > 2) return;
    s.buffer.push_back(Key{bytes, state_number(v.substr(0, colon))});
  } else if (name == "mouse") {
    int x = 0, y = 0, b = 0;
    if (std::sscanf(v.c_str(), "%d %d %d", &x, &y, &b) == 3) {
      mouse_move_to(x, y);
      s.buttons = b & 3;
    }
  } else if (name == "mouse_button0" || name == "mouse_button1") {
    const int i = name.back() - '0';
    int a[6];
    if (std::sscanf(v.c_str(), "%d %d %d %d %d %d", &a[0], &a[1], &a[2], &a[3], &a[4],
                    &a[5]) == 6) {
      s.presses[i] = std::clamp(a[0], 0, 32767);
      s.press_x[i] = a[1];
      s.press_y[i] = a[2];
      s.releases[i] = std::clamp(a[3], 0, 32767);
      s.release_x[i] = a[4];
      s.release_y[i] = a[5];
    }
  }
}

}  // namespace rt

// ------------------------------------------------------------- keyboard --

std::string inkey() {
  rt::poll(rt::PollKind::Waiting);
  Input& s = I();
  if (s.buffer.empty()) return {};
  Key k = std::move(s.buffer.front());
  s.buffer.pop_front();
  s.last_taken = k.seq;
  return std::move(k.bytes);
}

bool key_waiting() {
  rt::poll(rt::PollKind::Waiting);
  return !I().buffer.empty();
}

std::string wait_key() {
  for (;;) {
    std::string k = inkey();
    if (!k.empty()) return k;
  }
}

std::string line_input() {
  constexpr std::size_t kMaxLine = 255;
  std::string text;
  // Where each echoed character went, so that Backspace can blank it even
  // after the echo wrapped to the next row.
  std::vector<std::pair<int, int>> at;
  for (;;) {
    const std::string k = wait_key();
    if (k.size() != 1) continue;  // extended keys do not edit the line
    const unsigned char c = static_cast<unsigned char>(k[0]);
    if (c == 13) return text;
    if (c == 8) {
      if (text.empty()) continue;
      text.pop_back();
      const auto [r, col] = at.back();
      at.pop_back();
      print_at(r, col, " ");
      locate(r, col);
      continue;
    }
    if (c < 32 || text.size() >= kMaxLine) continue;
    const int r = cursor_row(), col = cursor_col();
    if (r > kRows) continue;  // past the last cell nothing shows
    at.emplace_back(r, col);
    text += static_cast<char>(c);
    print(k);
  }
}

// ---------------------------------------------------------------- mouse --

void mouse_driver(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx,
                  std::int16_t& dx) {
  Input& s = I();
  switch (ax) {
    case 0:  // reset: driver present, two buttons, pointer hidden
      s.hide = 1;
      ax = -1;
      bx = 2;
      break;
    case 1:
      if (s.hide > 0) --s.hide;
      break;
    case 2:
      if (s.hide < 32767) ++s.hide;
      break;
    case 3: {
      // A button held is a state, not new input: whether the program is
      // busy with it shows on the screen (the idle rule).
      rt::poll(rt::PollKind::Waiting);
      ++s.reads;
      bx = i16(s.buttons);
      cx = i16(s.x);
      dx = i16(s.y);
      for (int b = 0; b < 2; ++b)
        if (s.buttons & (1 << b)) s.seen_down[b] = true;
      break;
    }
    case 4:
      rt::mouse_move_to(cx, dx);
      break;
    case 5:
    case 6: {
      const bool press = ax == 5;
      const int b = bx;
      const bool pending = b >= 0 && b < 2 && (press ? s.presses[b] : s.releases[b]) > 0;
      rt::poll(pending ? rt::PollKind::Busy : rt::PollKind::Waiting);
      ++s.reads;
      ax = i16(s.buttons);
      if (b < 0 || b > 1) {
        bx = 0;
        break;
      }
      int& count = press ? s.presses[b] : s.releases[b];
      if (press && (count > 0 || (s.buttons & (1 << b)))) s.seen_down[b] = true;
      bx = i16(count);
      cx = i16(press ? s.press_x[b] : s.release_x[b]);
      dx = i16(press ? s.press_y[b] : s.release_y[b]);
      count = 0;
      for (int k = 0; k < 2; ++k)
        if (s.buttons & (1 << k)) s.seen_down[k] = true;
      break;
    }
    default:
      break;
  }
}

// ------------------------------------------------------ waits and answers --

bool sleep_or_key(int ms) {
  // In steps of 10 ms, so that a key ends the wait within a step.
  constexpr int kStep = 10;
  if (rt::waits_left_out() && !rt::virtual_clock()) {
    sleep_ms(ms);  // takes its events only
    return key_waiting();
  }
  const double start = timer();
  for (int left = ms; left > 0; left -= kStep) {
    if (key_waiting()) return true;
    sleep_ms(left < kStep ? left : kStep);
    // The clock of seconds since midnight may pass midnight meanwhile: a
    // reading before the start counts on into the next day.
    double gone = timer() - start;
    if (gone < 0) gone += 86400.0;
    if (gone * 1000.0 >= ms) break;
  }
  return key_waiting();
}

std::string line_input_at(int row, int col, std::string_view prompt) {
  print_at(row, col, prompt);
  return line_input();
}

namespace {

bool is_number_text(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') digits = true;
    else if (t[i] == '.' && !point) point = true;
    else return false;
  }
  return digits;
}

}  // namespace

double number_input_at(int row, int col, std::string_view prompt) {
  for (;;) {
    const std::string answer = line_input_at(row, col, prompt);
    const std::string t = ltrim(rtrim(answer));
    if (t.empty()) return 0;
    if (is_number_text(t)) return val(t);
    // Asked again on a clean line.
    std::size_t n = prompt.size() + answer.size();
    if (col >= 1 && col <= kCols && n > std::size_t(kCols + 1 - col)) n = std::size_t(kCols + 1 - col);
    print_at(row, col, std::string(n, ' '));
  }
}

}  // namespace plat
