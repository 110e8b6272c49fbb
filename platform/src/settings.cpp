// Settings: the environment first, then "<root>/cnc.ini" ("name=value"
// lines; blank lines and lines starting with ';' or '#' are ignored), read
// once (again when a new root is chosen).
#include <cstdlib>
#include <map>
#include <string>

#include "internal.h"
#include "plat/platform.h"

namespace plat {
namespace {

struct Settings {
  bool loaded = false;
  std::map<std::string, std::string, std::less<>> values;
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

const Settings& load() {
  Settings& s = S();
  if (s.loaded) return s;
  s.loaded = true;
  std::string text;
  if (!file_read_all("c:\\cnc.ini", text)) return s;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    const std::string line = trim_blanks(std::string_view(text).substr(pos, nl - pos));
    pos = nl + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = trim_blanks(std::string_view(line).substr(0, eq));
    if (!name.empty()) s.values[name] = trim_blanks(std::string_view(line).substr(eq + 1));
  }
  return s;
}

}  // namespace

namespace detail {
void settings_reload() { S() = Settings{}; }
}  // namespace detail

std::string setting(std::string_view name, std::string_view fallback) {
  const std::string n(name);
  if (const char* env = std::getenv(n.c_str())) return env;
  const Settings& s = load();
  if (auto it = s.values.find(name); it != s.values.end()) return it->second;
  return std::string(fallback);
}

}  // namespace plat
