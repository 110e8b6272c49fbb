// Settings: the environment first, then the per-user settings file
// ($XDG_CONFIG_HOME/cncsuite/cnc.ini, else ~/.config/cncsuite/cnc.ini),
// then "<root>/cnc.ini" ("name=value" lines; blank lines and lines starting
// with ';' or '#' are ignored), each file read once (again when a new root
// is chosen).
//
// The root's file lies among the data, which may come from anywhere (an
// unpacked archive, a shared directory): a setting that chooses a program
// to run or a place on the host, and one that describes the machine's ports
// (where the valves, the status and the timer are, what an input port
// reads), and one that chooses how the program runs (a window or none, the
// bound of a scripted session), is taken only from the environment or the
// per-user file and is ignored in the root's file.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "internal.h"
#include "plat/platform.h"

namespace plat {
namespace {

using Values = std::map<std::string, std::string, std::less<>>;

struct Settings {
  bool user_loaded = false, root_loaded = false;
  Values user, root;
};

std::string trim_blanks(std::string_view s) {
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return {};
  const auto b = s.find_last_not_of(" \t\r");
  return std::string(s.substr(a, b - a + 1));
}

Settings& S() {
  static Settings s;
  return s;
}

void parse(std::string_view text, Values& out) {
  // A file saved by an editor that marks UTF-8 begins with the mark; it is
  // no part of the first line's name.
  constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark) text.remove_prefix(kUtf8Mark.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    const std::string line = trim_blanks(text.substr(pos, nl - pos));
    pos = nl + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = trim_blanks(std::string_view(line).substr(0, eq));
    if (!name.empty()) out[name] = trim_blanks(std::string_view(line).substr(eq + 1));
  }
}

const Values& user_values() {
  Settings& s = S();
  if (s.user_loaded) return s.user;
  s.user_loaded = true;
  const std::string path = detail::user_settings_path();
  std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!f) return s.user;
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  parse(text, s.user);
  return s.user;
}

const Values& root_values() {
  Settings& s = S();
  if (s.root_loaded) return s.root;
  s.root_loaded = true;
  std::string text;
  if (file_read_all("c:\\cnc.ini", text)) parse(text, s.root);
  return s.root;
}

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

namespace detail {

void settings_reload() { S() = Settings{}; }

std::string user_settings_path() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/cncsuite/cnc.ini";
  const char* home = std::getenv("HOME");
  std::string base;
  if (home && home[0] == '/') {
    base = home;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    base = pw->pw_dir;
  } else {
    return {};
  }
  return base + "/.config/cncsuite/cnc.ini";
}

bool trusted_setting(std::string_view name) {
  for (std::string_view t : {"_EDITOR", "_ROOT", "_DIR", "_PATH", "_PROGRAM", "_COMMAND", "_EXEC",
                             "_SESSION"})
    if (ends_with(name, t)) return true;
  return false;
}

bool machine_setting(std::string_view name) {
  return name.find("_PORT") != std::string_view::npos || name.rfind("CNC_CUTCNC_", 0) == 0;
}

bool run_setting(std::string_view name) {
  return name == "CNC_BACKEND" || name == "CNC_TIME_LIMIT";
}

// Where a setting is found, in order, and its value there.  The root's
// file is asked only for a setting it may give (`from_root`).
enum class Source { None, Environment, UserFile, RootFile };
struct Found {
  Source source = Source::None;
  std::string value;
};
Found find_setting(std::string_view name, bool from_root) {
  const std::string n(name);
  if (const char* env = std::getenv(n.c_str())) return {Source::Environment, env};
  const Values& u = user_values();
  if (auto it = u.find(name); it != u.end()) return {Source::UserFile, it->second};
  if (from_root && !trusted_setting(name) && !machine_setting(name) && !run_setting(name)) {
    const Values& r = root_values();
    if (auto it = r.find(name); it != r.end()) return {Source::RootFile, it->second};
  }
  return {};
}

std::string user_setting(std::string_view name, std::string_view fallback) {
  Found f = find_setting(name, false);
  return f.source == Source::None ? std::string(fallback) : std::move(f.value);
}

}  // namespace detail

std::string setting(std::string_view name, std::string_view fallback) {
  detail::Found f = detail::find_setting(name, true);
  return f.source == detail::Source::None ? std::string(fallback) : std::move(f.value);
}

std::string setting_source(std::string_view name) {
  switch (detail::find_setting(name, true).source) {
    case detail::Source::Environment: return "environment";
    case detail::Source::UserFile: return detail::user_settings_path();
    case detail::Source::RootFile: return "c:\\cnc.ini";
    case detail::Source::None: break;
  }
  return {};
}

}  // namespace plat
