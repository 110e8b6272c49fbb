// DOS files: the C: drive mapped onto a host directory, file numbers 1..15
// and the open modes of the programs (sequential input, output, append and
// byte-addressed binary reading).  Files open for reading are read through
// a window of 64 KiB filled by block reads, so that a program of any size
// costs the same memory and a byte costs no host call.
//
// Mapping rules: "c:\a\b.txt", "C:/a/b.txt" and "a\b.txt" (relative to the
// root) name the same file; every component must be a DOS 8.3 name of the
// allowed characters; each one matches an existing host entry without
// regard to ASCII case and is created lower-case when none exists.  "." and
// ".." are refused, so no path can leave the root; a directory on the way
// that is a symbolic link leading out of the root is refused too.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "internal.h"
#include "plat/platform.h"

namespace fs = std::filesystem;

namespace plat {
namespace {

constexpr int kMaxFiles = 15;
constexpr int kErrBadFileNumber = 52;
constexpr int kErrNotFound = 53;
constexpr int kErrAlreadyOpen = 55;
constexpr int kErrBadFileName = 64;
constexpr int kErrAccess = 75;
constexpr int kErrPathNotFound = 76;

constexpr std::size_t kWindow = 64 * 1024;

struct OpenFile {
  bool open = false;
  OpenMode mode = OpenMode::Input;
  std::string host;
  // Input, Binary: the host file, its length when it was opened and the
  // window of it read last (bytes [win_start, win_start + win.size())).
  int fd = -1;
  std::int64_t size = 0;
  std::string win;
  std::int64_t win_start = 0;
  std::int64_t pos = 0;    // Input: next byte (0-based)
  bool past_end = false;   // Binary: the last read went past the end
  std::FILE* out = nullptr;  // Output, Append
};

struct DosFiles {
  std::array<OpenFile, kMaxFiles + 1> files{};  // [0] unused
};

DosFiles& F() {
  static DosFiles f;
  return f;
}

using detail::host_exists;
using detail::host_is_dir;

bool is_regular(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_symlink(const std::string& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// True when `p` (resolved through symbolic links) lies inside the root.
bool resolves_inside_root(const std::string& p) {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(fs::path(p), ec);
  if (ec) return false;
  const std::string& root = dos_root();
  const std::string s = real.string();
  return s == root || (s.size() > root.size() && s.compare(0, root.size(), root) == 0 &&
                       s[root.size()] == '/');
}

std::string parent_of(const std::string& host) {
  const auto slash = host.rfind('/');
  return slash == std::string::npos ? std::string(".") : host.substr(0, slash);
}

// Ready for writing: the directory exists inside the root and the name is not
// a link leading out of it.  0 or an error number.
int check_writable(const std::string& host) {
  if (!host_is_dir(parent_of(host))) return kErrPathNotFound;
  if (!resolves_inside_root(parent_of(host))) return kErrAccess;
  if (is_symlink(host) && !resolves_inside_root(host)) return kErrAccess;
  if (host_is_dir(host)) return kErrAccess;
  return 0;
}

bool read_host_file(const std::string& host, std::string& out) {
  out.clear();
  std::FILE* f = std::fopen(host.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

OpenFile* file(int fileno) {
  if (fileno < 1 || fileno > kMaxFiles) return nullptr;
  OpenFile& f = F().files[static_cast<std::size_t>(fileno)];
  return f.open ? &f : nullptr;
}

// Opens a host file for reading: 0, or an error number.
int open_for_reading(const std::string& host, OpenFile& f) {
  f.fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (f.fd < 0) return kErrAccess;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(f.fd);
    f.fd = -1;
    return kErrAccess;
  }
  f.size = st.st_size;
  return 0;
}

// The bytes of the file from offset `at` on, at least `want` of them (fewer
// only at the end), as a view into the window; the window is read anew
// when it does not hold them.  A file found shorter than it was is taken
// to end where the read ended.
std::string_view bytes_at(OpenFile& f, std::int64_t at, std::size_t want) {
  if (at < 0 || at >= f.size) return {};
  want = std::min<std::size_t>({want, kWindow, static_cast<std::size_t>(f.size - at)});
  const std::int64_t end = f.win_start + static_cast<std::int64_t>(f.win.size());
  if (at < f.win_start || at + static_cast<std::int64_t>(want) > end) {
    f.win.resize(std::min<std::size_t>(kWindow, static_cast<std::size_t>(f.size - at)));
    std::size_t got = 0;
    while (got < f.win.size()) {
      const ssize_t n = ::pread(f.fd, f.win.data() + got, f.win.size() - got,
                                static_cast<off_t>(at) + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    f.win.resize(got);
    f.win_start = at;
    if (got < want) f.size = at + static_cast<std::int64_t>(got);
  }
  return std::string_view(f.win).substr(static_cast<std::size_t>(at - f.win_start));
}

}  // namespace

namespace detail {

// One path component checked the DOS way: NAME or NAME.EXT, 1-8 and 1-3
// characters of letters, digits, ! # $ % & ' ( ) - @ ^ _ ` { } ~ and code
// page 866 bytes from 128 up.
bool valid_dos_name(std::string_view name) {
  const auto dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
  auto ok = [](std::string_view part) {
    for (char ch : part) {
      const auto c = static_cast<unsigned char>(ch);
      if (c >= 128) continue;
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) continue;
      if (std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos)
        continue;
      return false;
    }
    return true;
  };
  return ok(base) && ok(ext);
}

// Splits a DOS path into its components; false when it is malformed.
bool split_dos_path(std::string_view dos_path, std::vector<std::string>& parts) {
  parts.clear();
  if (dos_path.empty()) return false;
  std::string_view p = dos_path;
  if (p.size() >= 2 && p[1] == ':') {
    if (p[0] != 'c' && p[0] != 'C') return false;
    p.remove_prefix(2);
  }
  if (!p.empty() && (p.front() == '\\' || p.front() == '/')) p.remove_prefix(1);
  if (!p.empty() && (p.back() == '\\' || p.back() == '/')) p.remove_suffix(1);
  if (p.empty()) return true;  // the root itself
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = p.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = p.size();
    const std::string_view comp = p.substr(start, end - start);
    if (!valid_dos_name(comp)) return false;
    parts.emplace_back(comp);
    start = end + 1;
  }
  return true;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool host_is_dir(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool host_exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string find_host_entry(const std::string& dir, std::string_view name) {
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
  };
  std::error_code ec;
  std::string best;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n == name) return n;
    if (same(n, name) && (best.empty() || n < best)) best = n;
  }
  return best;
}

// The host name of one component inside `dir`: the existing entry, else the
// name in lower case.
std::string host_component(const std::string& dir, const std::string& comp) {
  std::string n = find_host_entry(dir, comp);
  if (n.empty()) {
    n = comp;
    for (char& c : n) c = ascii_lower(c);
  }
  return n;
}

std::string map_dos_path(std::string_view dos_path) {
  std::vector<std::string> parts;
  if (!split_dos_path(dos_path, parts)) return {};
  std::string host = dos_root();
  if (host.empty()) return {};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    host += '/';
    host += host_component(host.substr(0, host.size() - 1), parts[i]);
    // A directory on the way, or the one named, must not lead out of the
    // root (a link to a program's binary is a file and may).
    if ((i + 1 < parts.size() || host_is_dir(host)) && host_exists(host) &&
        !resolves_inside_root(host))
      return {};
  }
  return host;
}

}  // namespace detail

int file_open(std::string_view dos_path, OpenMode mode, int fileno) {
  if (fileno < 1 || fileno > kMaxFiles) return kErrBadFileNumber;
  OpenFile& f = F().files[static_cast<std::size_t>(fileno)];
  if (f.open) return kErrAlreadyOpen;
  const std::string host = detail::map_dos_path(dos_path);
  if (host.empty()) return kErrBadFileName;

  OpenFile nf;
  nf.mode = mode;
  nf.host = host;
  switch (mode) {
    case OpenMode::Input:
      if (!host_is_dir(parent_of(host))) return kErrPathNotFound;
      if (!host_exists(host)) return kErrNotFound;
      if (!is_regular(host)) return kErrAccess;
      if (const int e = open_for_reading(host, nf)) return e;
      break;
    case OpenMode::Binary:
      if (const int e = check_writable(host)) return e;
      if (!host_exists(host)) {
        std::FILE* c = std::fopen(host.c_str(), "wb");
        if (!c) return kErrAccess;
        std::fclose(c);
      }
      if (!is_regular(host)) return kErrAccess;
      if (const int e = open_for_reading(host, nf)) return e;
      break;
    case OpenMode::Output:
    case OpenMode::Append:
      if (const int e = check_writable(host)) return e;
      nf.out = std::fopen(host.c_str(), mode == OpenMode::Output ? "wb" : "ab");
      if (!nf.out) return kErrAccess;
      break;
  }
  nf.open = true;
  f = std::move(nf);
  return 0;
}

void file_close(int fileno) {
  OpenFile* f = file(fileno);
  if (!f) return;
  if (f->out) std::fclose(f->out);
  if (f->fd >= 0) ::close(f->fd);
  *f = OpenFile{};
}

void file_close_all() {
  for (int i = 1; i <= kMaxFiles; ++i) file_close(i);
}

namespace detail {
void file_flush_all() {
  for (int i = 1; i <= kMaxFiles; ++i)
    if (OpenFile* f = file(i); f && f->out) std::fflush(f->out);
}
}  // namespace detail

bool file_is_open(int fileno) { return file(fileno) != nullptr; }

void file_write(int fileno, std::string_view bytes) {
  OpenFile* f = file(fileno);
  if (!f || !f->out || bytes.empty()) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f->out);
}

namespace {
OpenFile* input_file(int fileno) {
  OpenFile* f = file(fileno);
  return f && f->mode == OpenMode::Input ? f : nullptr;
}
}  // namespace

int file_get_char(int fileno) {
  const int c = file_peek_char(fileno);
  if (c >= 0) ++file(fileno)->pos;
  return c;
}

int file_peek_char(int fileno) {
  OpenFile* f = input_file(fileno);
  if (!f) return -1;
  const std::string_view b = bytes_at(*f, f->pos, 1);
  return b.empty() ? -1 : static_cast<unsigned char>(b[0]);
}

bool file_read_line(int fileno, std::string& line) {
  line.clear();
  OpenFile* f = input_file(fileno);
  if (!f || f->pos >= f->size) return false;
  bool any = false;
  for (;;) {
    const std::string_view b = bytes_at(*f, f->pos, kWindow);
    if (b.empty()) break;
    any = true;
    const std::size_t lf = b.find('\n');
    line.append(b.substr(0, lf));
    if (lf != std::string_view::npos) {
      f->pos += static_cast<std::int64_t>(lf) + 1;
      break;
    }
    f->pos += static_cast<std::int64_t>(b.size());
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

bool file_eof(int fileno) {
  OpenFile* f = file(fileno);
  if (!f) return true;
  switch (f->mode) {
    case OpenMode::Input: return bytes_at(*f, f->pos, 1).empty();
    case OpenMode::Binary: return f->past_end;
    default: return false;
  }
}

int file_get_byte(int fileno, std::int32_t pos) {
  const std::string_view b = file_bytes_at(fileno, pos, 1);
  return b.empty() ? 0 : static_cast<unsigned char>(b[0]);
}

std::string_view file_bytes_at(int fileno, std::int32_t pos, std::int32_t count) {
  OpenFile* f = file(fileno);
  if (!f || f->mode != OpenMode::Binary) return {};
  const std::string_view b =
      pos < 1 || count < 1 ? std::string_view{}
                           : bytes_at(*f, pos - 1, static_cast<std::size_t>(count));
  f->past_end = b.empty();
  return b.substr(0, static_cast<std::size_t>(std::max(count, 0)));
}

std::int32_t file_length(int fileno) {
  OpenFile* f = file(fileno);
  if (!f) return 0;
  if (f->out) {
    std::fflush(f->out);
    struct stat st {};
    if (::stat(f->host.c_str(), &st) != 0) return 0;
    return static_cast<std::int32_t>(std::min<long long>(st.st_size, INT32_MAX));
  }
  return static_cast<std::int32_t>(std::min<std::int64_t>(f->size, INT32_MAX));
}

bool file_exists(std::string_view dos_path) {
  const std::string host = detail::map_dos_path(dos_path);
  return !host.empty() && is_regular(host);
}

bool file_delete(std::string_view dos_path) {
  const std::string host = detail::map_dos_path(dos_path);
  if (host.empty() || !host_exists(host) || host_is_dir(host)) return false;
  if (!resolves_inside_root(parent_of(host))) return false;
  for (int i = 1; i <= kMaxFiles; ++i)
    if (OpenFile* f = file(i); f && f->host == host) return false;  // DOS: file already open
  return ::unlink(host.c_str()) == 0;
}

bool file_read_all(std::string_view dos_path, std::string& bytes) {
  bytes.clear();
  const std::string host = detail::map_dos_path(dos_path);
  if (host.empty() || !is_regular(host)) return false;
  return read_host_file(host, bytes);
}

bool file_write_all(std::string_view dos_path, std::string_view bytes) {
  const std::string host = detail::map_dos_path(dos_path);
  if (host.empty() || check_writable(host) != 0) return false;
  std::FILE* f = std::fopen(host.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return (std::fclose(f) == 0) && ok;
}

std::string host_path(std::string_view dos_path) { return detail::map_dos_path(dos_path); }

}  // namespace plat
