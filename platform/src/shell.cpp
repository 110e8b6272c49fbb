// The command interpreter.  The programs hand a few DOS command lines to it;
// each is recognised in full and carried out natively, never through a
// shell:
//   DIR /O <dir>\*.*/B><file>   bare listing of <dir> written to <file>
//   set dircmd=...              accepted, nothing to do
//   <path>\edit.com [<file>]    the outside editor (on a UTF-8 copy of the
//                               file), waited for
// Any other line is refused; nothing is started for it.  Every line is
// logged to commands.log ("ran: ", "refused: " or "failed: "), after the
// argument vector of any program it started ("started: ").
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "internal.h"
#include "plat/platform.h"
#include "runtime.h"

namespace fs = std::filesystem;

namespace plat {
namespace {

bool g_screen_lost = false;
// A close request came to the window while the outside editor ran.
bool g_close_requested = false;

bool blank(char c) { return c == ' ' || c == '\t'; }

void skip_blanks(std::string_view s, std::size_t& i) {
  while (i < s.size() && blank(s[i])) ++i;
}

// Matches `word` (ASCII case ignored) at s[i]; advances past it.
bool take(std::string_view s, std::size_t& i, std::string_view word) {
  if (s.size() - i < word.size()) return false;
  if (ucase(s.substr(i, word.size())) != ucase(word)) return false;
  i += word.size();
  return true;
}

struct Entry {
  bool dir = false;
  std::string name, ext;  // upper case
};

// "DIR /O <dir>\*.*/B><file>": the listing of <dir> (directories first, then
// files, each by name and extension as DOS sorts them), bare upper-case 8.3
// names ended by CR LF, written to <file>, which is made empty first and so
// lists itself when it lies in <dir>.
int run_dir(std::string_view dir_dos, std::string_view out_dos) {
  const std::string dir = detail::map_dos_path(dir_dos);
  const std::string out = detail::map_dos_path(out_dos);
  if (dir.empty() || out.empty() || !detail::host_is_dir(dir)) return 1;
  if (!file_write_all(out_dos, "")) return 1;

  // Each entry is looked up by the directory's host names where they make
  // a DOS path: a spelling that differs from them in case would have every
  // entry's lookup read each directory above it again, whatever their size.
  std::string dir_prefix(dir_dos);
  while (!dir_prefix.empty() && (dir_prefix.back() == '\\' || dir_prefix.back() == '/'))
    dir_prefix.pop_back();
  const std::string& root = dos_root();
  if (dir.compare(0, root.size(), root) == 0) {
    const std::string real = "c:" + dir.substr(root.size());
    std::vector<std::string> parts;
    if (detail::split_dos_path(real, parts)) dir_prefix = real;
  }
  std::vector<Entry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (!detail::valid_dos_name(n)) continue;
    // Only what the programs could open: a link leading out is not listed.
    const detail::Place p = detail::resolve_dos(dir_prefix + "\\" + n);
    if (p.err || (p.kind != detail::Place::Kind::Dir && p.kind != detail::Place::Kind::File))
      continue;
    const std::string u = ucase(n);
    const auto dot = u.find('.');
    Entry e;
    e.dir = p.kind == detail::Place::Kind::Dir;
    e.name = u.substr(0, dot);
    e.ext = dot == std::string::npos ? std::string() : u.substr(dot + 1);
    entries.push_back(std::move(e));
  }
  auto key = [](const Entry& e) { return std::tuple(!e.dir, e.name, e.ext); };
  std::sort(entries.begin(), entries.end(),
            [&](const Entry& a, const Entry& b) { return key(a) < key(b); });
  // Host names that differ only in case are one DOS name.
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const Entry& a, const Entry& b) {
                              return a.name == b.name && a.ext == b.ext;
                            }),
                entries.end());
  std::string text;
  for (const Entry& e : entries) {
    text += e.name;
    if (!e.ext.empty()) text += "." + e.ext;
    text += "\r\n";
  }
  return file_write_all(out_dos, text) ? 0 : 1;
}

// The argv template of the outside editor, split on blanks.  Without a
// setting a windowed session opens a terminal with the system's editor; a
// headless one starts nothing.
std::vector<std::string> editor_argv() {
  const std::string fallback = detail::headless() ? "" : "x-terminal-emulator -e editor";
  const std::string tmpl = detail::user_setting("CNC_EDITOR", fallback);
  std::vector<std::string> argv;
  std::size_t i = 0;
  while (i < tmpl.size()) {
    while (i < tmpl.size() && blank(tmpl[i])) ++i;
    const std::size_t start = i;
    while (i < tmpl.size() && !blank(tmpl[i])) ++i;
    if (i > start) argv.push_back(tmpl.substr(start, i - start));
  }
  return argv;
}

// The argument vector as the log shows it: each argument in double quotes,
// '"' and '\' escaped by a '\'.
std::string argv_text(const std::vector<std::string>& argv) {
  std::string out;
  for (const std::string& a : argv) {
    if (!out.empty()) out += ' ';
    out += '"';
    for (char c : a) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out;
}

// Runs argv (no shell) and waits for it; its exit status, or -1.  While it
// runs, the window keeps being repainted and input to it is dropped; a
// close request made meanwhile sets g_close_requested.
int spawn_and_wait(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::execvp(argv[0], argv.data());
    // Said on standard error as well, since the screen shows only that the
    // editor did not start.
    ::dprintf(2, "%s: cannot start %s: %s\n", program_name().c_str(), argv[0],
              std::strerror(errno));
    ::_exit(127);
  }
  const rt::WindowBackend* w = rt::mode() == rt::Mode::Window ? rt::window_backend() : nullptr;
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, w ? WNOHANG : 0);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return -1;
    if (r == 0 && w->hold(20)) g_close_requested = true;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The outside editor edits a UTF-8 copy of the file, in a directory of its
// own under the per-user runtime directory; the copy keeps the file's name
// and its line ends.
struct EditorCopy {
  std::string dir, path;
  std::string utf8;       // what the copy held when the editor started
  bool original = false;  // the file existed

  EditorCopy() = default;
  EditorCopy(const EditorCopy&) = delete;
  EditorCopy& operator=(const EditorCopy&) = delete;
  ~EditorCopy() {
    if (dir.empty()) return;
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  bool make(std::string_view file_dos, const std::string& host) {
    std::string bytes;
    original = detail::host_exists(host);
    if (original && !file_read_all(file_dos, bytes)) return false;
    std::string templ = detail::runtime_dir() + "/cnc-edit-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) return false;
    dir = templ;
    path = dir + "/" + host.substr(host.rfind('/') + 1);
    utf8 = to_utf8(bytes);
    if (!original) return true;  // the editor makes the file, or not
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(utf8.data(), 1, utf8.size(), f) == utf8.size();
    return std::fclose(f) == 0 && ok;
  }

  // What the copy holds now; false when there is none.
  bool read(std::string& text) const {
    text.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[8192];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return true;
  }
};

// The copy comes back: unchanged (or never made, when the file was
// missing), nothing is written; otherwise its code page 866 form replaces
// the file.  A text with a character code page 866 has no byte for leaves
// the file as it was: false, with `why` the operator's message.
bool write_back(std::string_view file_dos, const EditorCopy& copy, std::string& note,
                std::string_view& why) {
  std::string utf8;
  if (!copy.read(utf8)) return true;
  if (copy.original && utf8 == copy.utf8) return true;
  // Some editors mark a UTF-8 file with a byte order mark: no part of the text.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (utf8.starts_with(kBom) && !copy.utf8.starts_with(kBom)) utf8.erase(0, kBom.size());
  std::string bytes;
  if (!from_utf8_exact(utf8, bytes)) {
    note += " (not written back: a character with no code page 866 form)";
    why = "Файл не изменён: в тексте есть знак не из кодовой страницы 866!"_cp;
    return false;
  }
  if (!file_write_all(file_dos, bytes)) {
    note += " (not written back: the file cannot be written)";
    why = "Файл не изменён: записать его не удалось!"_cp;
    return false;
  }
  return true;
}

// Tells the operator that the edit was not kept, over whatever the screen
// shows (the program sets its screen up again after the outside editor),
// and waits for a key.
void show_not_kept(std::string_view why) {
  reset_viewport();
  const int keep = color();
  fill_box(8, 208, 631, 255, 0);
  box(8, 208, 631, 255, 15);
  set_color(15);
  print_at(14, 3, why);
  print_at(15, 3, "Нажмите клавишу"_cp);
  set_color(keep);
  (void)wait_key();
}

// A file name the outside editor may be given: letters, digits, '_', '-',
// '.', separators, the drive and code page 866 letters.  The other
// characters DOS allows ($ & ( ) ` ' ...) mean something to the shells that
// some terminal launchers hand their command to, so they are refused here.
bool plain_file_name(std::string_view dos) {
  for (char ch : dos) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 128 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      continue;
    if (std::string_view("_-.\\/:").find(ch) == std::string_view::npos) return false;
  }
  return true;
}

// "<path>\edit.com <file>": the file must map inside the root.  Without a
// file ("<path>\edit.com " alone) the editor starts with none.  The file is
// code page 866 text: the editor gets a UTF-8 copy, which is written back
// when it returns.
int run_editor(std::string_view file_dos, std::string& note) {
  std::string host;
  if (!file_dos.empty()) {
    if (!plain_file_name(file_dos)) return -1;
    host = detail::map_dos_path(file_dos);
    if (host.empty()) return -1;
    const auto slash = host.rfind('/');
    if (!detail::host_is_dir(host.substr(0, slash))) return -1;
  }
  detail::file_flush_all();
  std::vector<std::string> argv = editor_argv();
  g_screen_lost = true;
  if (argv.empty()) {
    note = " (no outside editor set)";
    return 0;
  }
  EditorCopy copy;
  if (!host.empty()) {
    if (!copy.make(file_dos, host)) {
      note = " (no copy of the file could be made)";
      return 1;
    }
    argv.push_back(copy.path);
  }
  detail::log_line("commands.log", "started: " + argv_text(argv));
  const int rc = spawn_and_wait(argv);
  if (rc != 0) note = " (editor status " + std::to_string(rc) + ")";
  std::string_view why;
  if (!host.empty() && !write_back(file_dos, copy, note, why) && !g_close_requested)
    show_not_kept(why);
  return rc == 0 ? 0 : 1;
}

// The next blank-free word of s from i.
std::string_view word(std::string_view s, std::size_t& i) {
  const std::size_t start = i;
  while (i < s.size() && !blank(s[i])) ++i;
  return s.substr(start, i - start);
}

// Recognises and carries out one line: 0 done, 1 failed, -1 not a command.
int interpret(std::string_view s, std::string& note) {
  std::size_t i = 0;
  skip_blanks(s, i);
  std::size_t e = s.size();
  while (e > i && blank(s[e - 1])) --e;
  s = s.substr(0, e);

  // set dircmd=...
  {
    std::size_t j = i;
    if (take(s, j, "set") && j < s.size() && blank(s[j])) {
      skip_blanks(s, j);
      if (take(s, j, "dircmd")) {
        skip_blanks(s, j);
        if (j < s.size() && s[j] == '=') return 0;
      }
      return -1;
    }
  }
  // DIR /O <dir>\*.*/B><file>
  {
    std::size_t j = i;
    if (take(s, j, "dir") && j < s.size() && blank(s[j])) {
      skip_blanks(s, j);
      if (!take(s, j, "/o")) return -1;
      skip_blanks(s, j);
      const std::size_t star = s.find("*.*", j);
      if (star == std::string_view::npos || star == j) return -1;
      std::string_view dir = s.substr(j, star - j);
      if (dir.back() != '\\' && dir.back() != '/') return -1;
      j = star + 3;
      skip_blanks(s, j);
      if (!take(s, j, "/b")) return -1;
      skip_blanks(s, j);
      if (j >= s.size() || s[j] != '>') return -1;
      ++j;
      skip_blanks(s, j);
      const std::string_view out = word(s, j);
      if (out.empty() || j != s.size()) return -1;
      if (detail::map_dos_path(dir).empty() || detail::map_dos_path(out).empty()) return -1;
      return run_dir(dir, out);
    }
  }
  // <path>\edit.com [<file>]
  {
    std::size_t j = i;
    const std::string_view prog = word(s, j);
    const auto sep = prog.find_last_of("\\/:");
    const std::string_view base = sep == std::string_view::npos ? prog : prog.substr(sep + 1);
    if (ucase(base) != "EDIT.COM" || detail::map_dos_path(prog).empty()) return -1;
    skip_blanks(s, j);
    const std::string_view file = word(s, j);
    if (j != s.size() || (!file.empty() && detail::map_dos_path(file).empty())) return -1;
    return run_editor(file, note);
  }
}

}  // namespace

int shell(std::string_view command_line) {
  std::string note;
  const int rc = interpret(command_line, note);
  const char* what = rc < 0 ? "refused: " : rc == 0 ? "ran: " : "failed: ";
  detail::log_line("commands.log", what + std::string(command_line) + note);
  if (g_close_requested) end_program();
  return rc == 0 ? 0 : 1;
}

bool screen_lost() {
  const bool lost = g_screen_lost;
  g_screen_lost = false;
  return lost;
}

}  // namespace plat
