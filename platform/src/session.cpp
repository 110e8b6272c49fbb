// Scripted sessions: a program runs headless from <dir>/script.txt, one
// command a line, each taking effect at a poll of the program once the one
// before it has been seen.  The state kept in <dir>/state lets the script go
// on in the program that a start in place brings up (same process id).
//
// Commands:
//   key <name>|"c"        press and release one key
//   type "<text>"         one character per poll that finds the buffer empty
//   press <name>|"c"      press (port 60h make code; the key enters the buffer)
//   release <name>|"c"    release (port 60h make code + 80h)
//   mouse <x> <y>         move the pointer
//   down left|right       press a button
//   up left|right         release a button
//   click <x> <y> [left|right]   move, press, hold until the program has seen
//                         the button down, release
//   wait <ms>             until the virtual clock has moved on by ms
//   sync                  until the program waits for input, nothing pending
//   wait_text <row> <col> "<text>" [ms]   until the grid reads the text there
//   wait_program <name> [ms]              until the named program runs
//   port_in <port> <value>                what inp() gives for the port
//   time <hh:mm:ss>       sets the clock
//   snap <name>           <dir>/snaps/<name>.txt, .grid, .png
//   end                   ends the run with status 0
// Blank lines and lines starting with '#' are ignored.  Key names: Esc Enter
// Tab Backspace Space Up Down Left Right Home End PgUp PgDn Ins Del F1-F12,
// LShift RShift Ctrl Alt, the letters A-Z (typing lower case) and 0-9.
// Quoted texts are UTF-8 with the escapes \" \\ \n (Enter, code 13) \r \t.
// Ports and values are decimal, or hexadecimal written 0x3FB, &H3FB or 3FBh.
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "internal.h"
#include "plat/platform.h"
#include "runtime.h"

namespace plat::rt {
namespace {

enum Op : std::int16_t {
  kKey = 1, kType, kPress, kRelease, kMouse, kDown, kUp, kClick, kWait, kSync,
  kWaitText, kWaitProgram, kPortIn, kTime, kSnap, kEnd
};

constexpr std::int64_t kDefaultWaitMs = 5000;
constexpr std::int64_t kDefaultTimeLimitS = 120;

struct Session {
  bool active = false;
  bool finished = false;
  std::string dir;
  std::vector<Command> cmds;
  std::size_t next = 0;  // the command in hand (or the next one)
  bool running = false;  // the command in hand has taken effect
  std::int64_t key_seq = 0;
  std::size_t type_pos = 0;
  std::int64_t deadline = 0;
  std::int16_t phase = 0;
  std::int64_t reads_mark = 0;
  std::int64_t real_start = 0;  // CLOCK_MONOTONIC, survives execv
  std::int64_t limit_ns = kDefaultTimeLimitS * kNsPerSecond;
};

Session& S() {
  // Never destroyed: the exit handlers still use it.
  static Session* s = new Session;
  return *s;
}

ExitHook g_exit_hook = nullptr;

void slog(std::string_view text) {
  detail::log_line("session.log", log_time() + " " + std::string(text));
}

// ---------------------------------------------------------------- parsing --

struct Token {
  std::string text;
  bool quoted = false;
};

bool tokenize(std::string_view line, std::vector<Token>& out, std::string& error) {
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    Token t;
    if (c == '"') {
      t.quoted = true;
      if (!parse_quoted(line, i, t.text)) {
        error = "unterminated quoted text";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') t.text += line[i++];
    }
    out.push_back(std::move(t));
  }
  return true;
}

bool parse_number(const std::string& s, std::int64_t& v) {
  if (s.empty()) return false;
  std::string digits = s;
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits = digits.substr(2);
    base = 16;
  } else if (digits.size() > 2 && digits[0] == '&' && (digits[1] == 'H' || digits[1] == 'h')) {
    digits = digits.substr(2);
    base = 16;
  } else if (digits.size() > 1 && (digits.back() == 'h' || digits.back() == 'H')) {
    digits.pop_back();
    base = 16;
  }
  if (digits.empty() || digits.size() > 12) return false;
  char* end = nullptr;
  v = std::strtoll(digits.c_str(), &end, base);
  return end && *end == '\0' && digits[0] != '-' && digits[0] != '+';
}

bool parse_key(const Token& t, Command& c, std::string& error) {
  if (t.quoted) {
    const std::string b = from_utf8(t.text);
    if (b.size() != 1) {
      error = "a quoted key is one character";
      return false;
    }
    c.text = b;
    c.a = scan_for_char(static_cast<unsigned char>(b[0]));
    return true;
  }
  const KeyName* k = key_by_name(t.text);
  if (!k) {
    error = "unknown key name '" + t.text + "'";
    return false;
  }
  c.text = key_bytes(*k);
  c.a = k->make;
  return true;
}

bool parse_button(const Token* t, Command& c, std::string& error) {
  if (!t || t->text == "left") {
    c.c = 1;
  } else if (t->text == "right") {
    c.c = 2;
  } else {
    error = "button is left or right";
    return false;
  }
  return true;
}

bool parse_line(std::string_view line, Command& c, std::string& error) {
  std::vector<Token> tok;
  if (!tokenize(line, tok, error)) return false;
  if (tok.empty()) return true;  // op 0: nothing
  const std::string& w = tok[0].text;
  const std::size_t n = tok.size();
  auto arg = [&](std::size_t i) -> const Token* { return i < n ? &tok[i] : nullptr; };
  auto number = [&](std::size_t i, std::int64_t lo, std::int64_t hi, std::int64_t& v) {
    if (i >= n || tok[i].quoted || !parse_number(tok[i].text, v) || v < lo || v > hi) {
      error = "argument " + std::to_string(i) + " of '" + w + "' is not a number in " +
              std::to_string(lo) + ".." + std::to_string(hi);
      return false;
    }
    return true;
  };
  auto count = [&](std::size_t lo, std::size_t hi) {
    if (n - 1 < lo || n - 1 > hi) {
      error = "'" + w + "' takes " + std::to_string(lo) +
              (lo == hi ? "" : ".." + std::to_string(hi)) + " arguments";
      return false;
    }
    return true;
  };
  std::int64_t v = 0, v2 = 0;
  if (w == "key" || w == "press" || w == "release") {
    c.op = w == "key" ? kKey : w == "press" ? kPress : kRelease;
    return count(1, 1) && parse_key(tok[1], c, error);
  }
  if (w == "type") {
    c.op = kType;
    if (!count(1, 1)) return false;
    if (!tok[1].quoted) {
      error = "type takes a quoted text";
      return false;
    }
    c.text = from_utf8(tok[1].text);
    return true;
  }
  if (w == "mouse" || w == "click") {
    c.op = w == "mouse" ? kMouse : kClick;
    if (!count(2, w == "mouse" ? 2 : 3)) return false;
    if (!number(1, 0, kScreenW - 1, v) || !number(2, 0, kScreenH - 1, v2)) return false;
    c.a = static_cast<std::int32_t>(v);
    c.b = static_cast<std::int32_t>(v2);
    return c.op == kMouse || parse_button(arg(3), c, error);
  }
  if (w == "down" || w == "up") {
    c.op = w == "down" ? kDown : kUp;
    return count(1, 1) && parse_button(arg(1), c, error);
  }
  if (w == "wait") {
    c.op = kWait;
    if (!count(1, 1) || !number(1, 0, 86400000, v)) return false;
    c.ms = v;
    return true;
  }
  if (w == "sync") {
    c.op = kSync;
    return count(0, 0);
  }
  if (w == "wait_text") {
    c.op = kWaitText;
    if (!count(3, 4) || !number(1, 1, kRows, v) || !number(2, 1, kCols, v2)) return false;
    c.a = static_cast<std::int32_t>(v);
    c.b = static_cast<std::int32_t>(v2);
    if (!tok[3].quoted) {
      error = "wait_text takes a quoted text";
      return false;
    }
    c.text = from_utf8(tok[3].text);
    c.ms = kDefaultWaitMs;
    if (n == 5) {
      if (!number(4, 0, 86400000, v)) return false;
      c.ms = v;
    }
    return true;
  }
  if (w == "wait_program") {
    c.op = kWaitProgram;
    if (!count(1, 2)) return false;
    c.text = tok[1].text;
    c.ms = kDefaultWaitMs;
    if (n == 3) {
      if (!number(2, 0, 86400000, v)) return false;
      c.ms = v;
    }
    return true;
  }
  if (w == "port_in") {
    c.op = kPortIn;
    if (!count(2, 2) || !number(1, 0, 0xFFFF, v) || !number(2, 0, 255, v2)) return false;
    c.a = static_cast<std::int32_t>(v);
    c.b = static_cast<std::int32_t>(v2);
    return true;
  }
  if (w == "time") {
    c.op = kTime;
    if (!count(1, 1) || !parse_time_of_day(tok[1].text, v)) {
      if (error.empty()) error = "time takes hh:mm:ss";
      return false;
    }
    c.ms = v * 1000;
    return true;
  }
  if (w == "snap") {
    c.op = kSnap;
    if (!count(1, 1)) return false;
    c.text = tok[1].text;
    for (char ch : c.text) {
      const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                      (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == '.';
      if (!ok || c.text[0] == '.') {
        error = "snap name may hold letters, digits, '_', '-' and '.'";
        return false;
      }
    }
    return true;
  }
  if (w == "end") {
    c.op = kEnd;
    return count(0, 0);
  }
  error = "unknown command '" + w + "'";
  return false;
}

// --------------------------------------------------------------- running --

bool grid_reads(int row, int col, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (c > kCols) return false;
    if (screen_char(row, c) != static_cast<unsigned char>(text[i])) return false;
  }
  return true;
}

void type_next(Session& s, const Command& c) {
  if (s.type_pos >= c.text.size() || !key_buffer_empty() || keyboard_masked()) return;
  const unsigned char ch = static_cast<unsigned char>(c.text[s.type_pos++]);
  s.key_seq = keystroke(scan_for_char(ch), std::string(1, static_cast<char>(ch)));
  reset_idle();
}

void begin(Session& s, const Command& c) {
  slog("line " + std::to_string(c.line) + ": " + c.source);
  s.running = true;
  s.key_seq = 0;
  s.type_pos = 0;
  s.phase = 0;
  switch (c.op) {
    case kKey:
    case kPress:
    case kRelease:
    case kType:
    case kMouse:
    case kDown:
    case kUp:
    case kClick:
      reset_idle();
      break;
    default:
      break;
  }
  const std::int64_t now = now_ns();
  switch (c.op) {
    case kKey:
      s.key_seq = keystroke(static_cast<std::uint8_t>(c.a), c.text);
      break;
    case kPress:
      s.key_seq = press_key(static_cast<std::uint8_t>(c.a), c.text);
      break;
    case kRelease:
      release_key(static_cast<std::uint8_t>(c.a));
      break;
    case kType:
      type_next(s, c);
      break;
    case kMouse:
      mouse_move_to(c.a, c.b);
      break;
    case kDown:
      mouse_set_buttons(mouse_buttons() | c.c);
      s.reads_mark = mouse_reads();
      break;
    case kUp:
      mouse_set_buttons(mouse_buttons() & ~c.c);
      s.reads_mark = mouse_reads();
      break;
    case kClick:
      mouse_move_to(c.a, c.b);
      mouse_clear_seen();
      mouse_set_buttons(mouse_buttons() | c.c);
      s.phase = 1;
      break;
    case kWait:
    case kWaitText:
    case kWaitProgram:
      s.deadline = now + c.ms * 1000000;
      break;
    case kPortIn:
      port_set_input(c.a, c.b);
      break;
    case kTime:
      set_now_ns(c.ms * 1000000);
      break;
    case kSnap:
      if (!write_snap(s.dir, c.text)) slog("snap " + c.text + " could not be written");
      break;
    case kEnd:
      finish(status_of_end_while_waiting(), "end of script");
    default:
      break;
  }
}

// True when the command in hand has been seen and the next one may start.
bool seen(Session& s, const Command& c) {
  switch (c.op) {
    case kKey:
    case kPress:
      return s.key_seq == 0 || last_key_taken() >= s.key_seq;
    case kType:
      if (s.type_pos < c.text.size()) {
        type_next(s, c);
        return false;
      }
      return s.key_seq == 0 || last_key_taken() >= s.key_seq;
    case kDown:
    case kUp:
      return mouse_reads() > s.reads_mark;
    case kClick:
      // A click is held as a hand holds it: once the program has seen the
      // button down it stays down for a few more reads and at least 30 ms,
      // so that code reading the position (function 3) and then the press
      // (function 5) sees it both times; 300 ms after it was seen it is
      // let go in any case, for code that stops reading the mouse.
      if (s.phase == 1) {
        if (mouse_seen_down(c.c == 2 ? 1 : 0)) {
          s.phase = 3;
          s.reads_mark = mouse_reads();
          s.deadline = now_ns();
        }
        return false;
      }
      if (s.phase == 3) {
        const std::int64_t held = now_ns() - s.deadline;
        if ((mouse_reads() >= s.reads_mark + 3 && held >= 30'000'000) || held >= 300'000'000) {
          mouse_set_buttons(mouse_buttons() & ~c.c);
          s.phase = 2;
        }
        return false;
      }
      return true;
    case kWait:
      return now_ns() >= s.deadline;
    case kSync:
      return idle();
    case kWaitText:
      if (grid_reads(c.a, c.b, c.text)) return true;
      if (now_ns() >= s.deadline)
        finish(kStatusWaitTimeout, "line " + std::to_string(c.line) + ": " + c.source +
                                       ": timed out; row reads \"" +
                                       to_utf8(screen_row(c.a)) + "\"");
      return false;
    case kWaitProgram:
      if (program_name() == c.text) return true;
      if (now_ns() >= s.deadline)
        finish(kStatusWaitTimeout, "line " + std::to_string(c.line) + ": " + c.source +
                                       ": timed out in " + program_name());
      return false;
    default:
      return true;
  }
}

// The real-time limit's last resort, for a program that stops polling.
void on_alarm(int) {
  // A session past its limit ends at once, but never with a valve open:
  // the fault bytes and the port log go out first (async-signal-safe).
  rt::write_fault_port_bytes();
  static const char msg[] = "session: real-time limit reached\n";
  ssize_t r = ::write(2, msg, sizeof msg - 1);
  (void)r;
  ::_exit(kStatusTimeLimit);
}

void arm_alarm(const Session& s) {
  const std::int64_t left = s.limit_ns - (monotonic_ns() - s.real_start);
  const std::int64_t secs = left <= 0 ? 1 : left / kNsPerSecond + 2;
  struct sigaction sa{};
  sa.sa_handler = on_alarm;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGALRM, &sa, nullptr);
  ::alarm(static_cast<unsigned>(secs > 100000 ? 100000 : secs));
}

bool read_file(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  out = ss.str();
  return true;
}

// Resumes from <dir>/state when this process wrote it before an execv.
bool load_state(Session& s) {
  std::string text;
  if (!read_file(s.dir + "/state", text)) return false;
  std::vector<std::pair<std::string, std::string>> kv;
  std::istringstream in(text);
  std::string line;
  bool mine = false;
  while (std::getline(in, line)) {
    const auto sp = line.find(' ');
    if (sp == std::string::npos) continue;
    kv.emplace_back(line.substr(0, sp), line.substr(sp + 1));
    if (kv.back().first == "pid" && std::atoll(kv.back().second.c_str()) == ::getpid())
      mine = true;
    if (kv.back().first == "finished" && kv.back().second == "1") return false;
  }
  if (!mine) return false;
  for (const auto& [k, v] : kv) {
    const std::int64_t n = state_number(v);
    if (k == "next") s.next = static_cast<std::size_t>(n);
    else if (k == "running") s.running = n != 0;
    else if (k == "key_wait") s.key_seq = n;
    else if (k == "type_pos") s.type_pos = static_cast<std::size_t>(n);
    else if (k == "deadline") s.deadline = n;
    else if (k == "phase") s.phase = static_cast<std::int16_t>(n);
    else if (k == "mouse_read_seen") s.reads_mark = n ? -1 : 0;
    else if (k == "real_start") s.real_start = n;
    else if (k == "clock") set_now_ns(n);
    else {
      input_load(k, v);
      ports_load(k, v);
    }
  }
  return true;
}

}  // namespace

std::int64_t state_number(std::string_view text) {
  const std::string t(text);
  const long long n = std::strtoll(t.c_str(), nullptr, 10);  // saturates
  return std::clamp<long long>(n, 0, std::int64_t{1} << 62);
}

bool parse_quoted(std::string_view s, std::size_t& pos, std::string& out) {
  if (pos >= s.size() || s[pos] != '"') return false;
  ++pos;
  out.clear();
  while (pos < s.size()) {
    const char c = s[pos++];
    if (c == '"') return true;
    if (c == '\\' && pos < s.size()) {
      const char e = s[pos++];
      switch (e) {
        case 'n':
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        default: out += e; break;  // \" \\ and anything else: the character
      }
      continue;
    }
    out += c;
  }
  return false;
}

bool parse_script(std::string_view script, std::vector<Command>& out, std::string& error) {
  out.clear();
  std::size_t start = 0;
  std::int32_t line_no = 0;
  while (start <= script.size()) {
    std::size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    std::string_view line = script.substr(start, end - start);
    ++line_no;
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') {
      if (end == script.size()) break;
      continue;
    }
    Command c;
    std::string err;
    if (!parse_line(line.substr(first), c, err)) {
      error = "line " + std::to_string(line_no) + ": " + err;
      return false;
    }
    c.line = line_no;
    c.source = std::string(line.substr(first));
    out.push_back(std::move(c));
    if (end == script.size()) break;
  }
  return true;
}

void session_open(const std::string& dir) {
  Session& s = S();
  s = Session{};
  s.dir = dir;
  set_session_dir(dir);
  ::mkdir(dir.c_str(), 0755);
  const bool resumed = load_state(s);
  logs_open(dir, !resumed);
  set_end_note_log(dir + "/session.log");
  const std::int64_t real_now = monotonic_ns();
  if (!resumed || s.real_start <= 0 || s.real_start > real_now) s.real_start = real_now;
  std::int64_t limit = 0;
  const std::string lim = setting("CNC_TIME_LIMIT");
  if (!lim.empty() && parse_number(lim, limit) && limit > 0)
    s.limit_ns = limit * kNsPerSecond;
  s.active = true;
  slog(std::string(resumed ? "resumed in " : "started in ") + program_name());

  std::string script, error;
  if (!read_file(dir + "/script.txt", script)) {
    finish(kStatusBadScript, "cannot read " + dir + "/script.txt");
  }
  if (!parse_script(script, s.cmds, error)) finish(kStatusBadScript, "script.txt " + error);
  if (s.next >= s.cmds.size()) {  // a state that does not fit this script
    s.next = s.cmds.size();
    s.running = false;
  }
  if (mode() != Mode::InProcess) arm_alarm(s);
}

bool session_active() { return S().active; }

void session_close() {
  Session& s = S();
  if (s.active && mode() != Mode::InProcess) ::alarm(0);
  set_end_note_log("");
  s = Session{};
}

void session_step() {
  Session& s = S();
  if (!s.active || s.finished) return;
  if (monotonic_ns() - s.real_start > s.limit_ns)
    finish(kStatusTimeLimit, "real-time limit reached");
  if (s.running) {
    if (!seen(s, s.cmds[s.next])) return;
    s.running = false;
    ++s.next;
  }
  if (s.next >= s.cmds.size()) {
    if (idle())
      finish(status_of_end_while_waiting(), "script used up while the program waits for input");
    return;
  }
  begin(s, s.cmds[s.next]);
}

bool session_input_pending() {
  const Session& s = S();
  return s.active && s.running && s.next < s.cmds.size() && s.cmds[s.next].op == kClick &&
         (s.phase == 1 || s.phase == 3);
}

void session_save() {
  Session& s = S();
  if (!s.active) return;
  std::string out;
  out += "pid " + std::to_string(::getpid()) + "\n";
  out += std::string("finished ") + (s.finished ? "1" : "0") + "\n";
  out += "program " + program_name() + "\n";
  out += "next " + std::to_string(s.next) + "\n";
  out += std::string("running ") + (s.running ? "1" : "0") + "\n";
  out += "key_wait " + std::to_string(s.key_seq) + "\n";
  out += "type_pos " + std::to_string(s.type_pos) + "\n";
  out += "deadline " + std::to_string(s.deadline) + "\n";
  out += "phase " + std::to_string(s.phase) + "\n";
  out += std::string("mouse_read_seen ") + (mouse_reads() > s.reads_mark ? "1" : "0") + "\n";
  out += "real_start " + std::to_string(s.real_start) + "\n";
  out += "clock " + std::to_string(now_ns()) + "\n";
  input_save(out);
  ports_save(out);
  // Only a state written whole replaces the last one (a full disk or the
  // file-size limit leaves the last one as it was).
  const std::string tmp = s.dir + "/state.tmp";
  if (std::FILE* f = std::fopen(tmp.c_str(), "w")) {
    const bool whole = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fclose(f) == 0 && whole)
      std::rename(tmp.c_str(), (s.dir + "/state").c_str());
    else
      std::remove(tmp.c_str());
  }
}

void session_program_ended() {
  Session& s = S();
  if (!s.active || s.finished) return;
  if (const int sig = ending_signal(); sig != 0) {
    char name[16];
    signal_name(sig, name);
    slog(std::string("the program ended by signal ") + name);
  } else {
    slog("the program ended by itself");
  }
  s.finished = true;
}

[[noreturn]] void finish(int status, std::string_view why) {
  Session& s = S();
  const std::string msg = "finished with status " + std::to_string(status) + ": " +
                          std::string(why);
  if (s.active) {
    slog(msg);
    s.finished = true;
    session_save();
  }
  if (status != kStatusOk) std::fprintf(stderr, "%s: %s\n", program_name().c_str(), msg.c_str());
  if (g_exit_hook) {
    const ExitHook hook = g_exit_hook;
    s.active = false;
    hook(status);
  }
  file_close_all();
  at_exit();
  std::exit(status);
}

void set_exit_hook(ExitHook hook) { g_exit_hook = hook; }

bool write_snap(const std::string& dir, std::string_view name) {
  const std::string base = dir + "/snaps";
  ::mkdir(base.c_str(), 0755);
  const std::string stem = base + "/" + std::string(name);
  std::string text, grid;
  for (int r = 1; r <= kRows; ++r) {
    const std::string row = screen_row(r);
    grid += row;
    text += to_utf8(row);
    text += '\n';
  }
  bool ok = true;
  for (const auto& [ext, bytes] : {std::pair{".txt", &text}, std::pair{".grid", &grid}}) {
    std::FILE* f = std::fopen((stem + ext).c_str(), "wb");
    if (!f) {
      ok = false;
      continue;
    }
    ok = std::fwrite(bytes->data(), 1, bytes->size(), f) == bytes->size() && ok;
    ok = std::fclose(f) == 0 && ok;
  }
  ok = detail::write_png(stem + ".png", framebuffer(), detail::palette_rgb6(), kScreenW,
                         kScreenH) && ok;
  return ok;
}

}  // namespace plat::rt
