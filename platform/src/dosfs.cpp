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
// ".." are refused, and every path is resolved beneath the root (see
// beneath.cpp): a symbolic link leading out of it, dangling or not, is
// refused as a forbidden file, one that stays inside works.
//
// Writing: a file opened for Output, and file_write_all, write a temporary
// file in the same directory that replaces the old file only when it has
// been written whole and flushed (the rename at close); on any failure the
// old file stays as it was and the caller is told.  An append that fails is
// cut back to the file's length before the failed write and reported.
// Failures stick: every later write and the close report them.
//
// The temporary file is named ".~<NAME>.<pid>-<serial>", the writer's
// process id in it: one left by a save that was killed is removed at the
// next start, once its writer is gone (remove_stale_saves).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "internal.h"
#include "plat/platform.h"

namespace plat {
namespace {

constexpr int kMaxFiles = 15;
constexpr int kErrBadFileNumber = 52;
constexpr int kErrNotFound = 53;
constexpr int kErrAlreadyOpen = 55;
constexpr int kErrAccess = 75;
constexpr std::size_t kWriteBuffer = 64 * 1024;
constexpr std::size_t kWindow = 64 * 1024;

using detail::Place;
using Kind = detail::Place::Kind;

// A file being written: Output writes `temp` in `dir` and renames it over
// `name` at close; Append writes the file itself.
struct Writer {
  int fd = -1;
  int dir = -1;
  std::string name, temp;
  std::string pending;      // written at the next flush
  off_t length = 0;         // bytes in the file after the last flush
  bool failed = false;
  bool append = false;
};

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
  Writer w;                // Output, Append
};

struct DosFiles {
  std::array<OpenFile, kMaxFiles + 1> files{};  // [0] unused
  std::int64_t write_budget = -1;               // testing: bytes before writes fail
  unsigned temp_serial = 0;
};

DosFiles& F() {
  static DosFiles f;
  return f;
}

bool read_fd(int fd, std::string& out) {
  out.clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buf, static_cast<std::size_t>(n));
  }
}

// Reads the regular file `p` names; false when it is none or cannot be read.
bool read_place(const Place& p, std::string& out) {
  out.clear();
  if (p.err || p.kind != Kind::File) return false;
  const int fd = ::openat(p.dir, p.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read_fd(fd, out);
  ::close(fd);
  return ok;
}

// Ready for writing: an existing regular file or a missing name in an
// existing directory.  0 or an error number.
int writable(const Place& p) {
  if (p.err) return p.err;
  return p.kind == Kind::File || p.kind == Kind::Missing ? 0 : kErrAccess;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Starts writing `p`: a temporary file beside it (replace) or the file
// itself at its end (append).  Takes over p.dir.
bool writer_open(Place& p, bool append, Writer& w) {
  w = Writer{};
  w.append = append;
  w.name = p.name;
  if (append) {
    w.fd = ::openat(p.dir, p.name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                    0666);
    struct stat st {};
    if (w.fd < 0 || ::fstat(w.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close_fd(w.fd);
      return false;
    }
    w.length = st.st_size;
  } else {
    // The temporary name starts with a dot: no DOS path can name it and no
    // listing shows it.
    for (int tries = 0; tries < 100 && w.fd < 0; ++tries) {
      w.temp = ".~" + p.name + "." + std::to_string(::getpid()) + "-" +
               std::to_string(++F().temp_serial);
      w.fd = ::openat(p.dir, w.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0666);
      if (w.fd < 0 && errno != EEXIST) break;
    }
    if (w.fd < 0) return false;
    struct stat st {};
    if (::fstatat(p.dir, p.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::fchmod(w.fd, st.st_mode & 07777);
  }
  w.dir = std::exchange(p.dir, -1);
  return true;
}

bool writer_flush(Writer& w) {
  if (w.failed || w.fd < 0) return false;
  if (w.pending.empty()) return true;
  if (!detail::write_fully(w.fd, w.pending.data(), w.pending.size())) {
    w.failed = true;
    // An append keeps only what was written whole before.
    if (w.append) {
      const int rc = ::ftruncate(w.fd, w.length);
      (void)rc;
    }
    w.pending.clear();
    return false;
  }
  w.length += static_cast<off_t>(w.pending.size());
  w.pending.clear();
  return true;
}

bool writer_write(Writer& w, std::string_view bytes) {
  if (w.failed || w.fd < 0) return false;
  if (w.pending.empty() && bytes.size() >= kWriteBuffer) {
    // Large whole-file texts go straight to the file.
    if (detail::write_fully(w.fd, bytes.data(), bytes.size())) {
      w.length += static_cast<off_t>(bytes.size());
      return true;
    }
    w.failed = true;
    if (w.append) {
      const int rc = ::ftruncate(w.fd, w.length);
      (void)rc;
    }
    return false;
  }
  w.pending.append(bytes);
  return w.pending.size() < kWriteBuffer || writer_flush(w);
}

// Ends the writing; for a replacement the temporary file takes the old
// file's place only when everything was written and flushed to the disk.
bool writer_close(Writer& w) {
  if (w.fd < 0) return false;
  bool ok = writer_flush(w);
  if (!w.append) ok = ok && ::fsync(w.fd) == 0;
  ok = (::close(w.fd) == 0) && ok;
  w.fd = -1;
  if (!w.append) {
    if (ok) ok = ::renameat(w.dir, w.temp.c_str(), w.dir, w.name.c_str()) == 0;
    if (ok)
      ::fsync(w.dir);
    else
      ::unlinkat(w.dir, w.temp.c_str(), 0);
  }
  close_fd(w.dir);
  w.failed = w.failed || !ok;
  return ok;
}

OpenFile* file(int fileno) {
  if (fileno < 1 || fileno > kMaxFiles) return nullptr;
  OpenFile& f = F().files[static_cast<std::size_t>(fileno)];
  return f.open ? &f : nullptr;
}

// Opens the file `p` names for reading: 0, or an error number.
int open_for_reading(const Place& p, OpenFile& f) {
  f.fd = ::openat(p.dir, p.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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

// The writer's process id when `name` is one of the temporary files that
// writer_open names (".~" + a DOS name + "." + pid + "-" + serial), else 0.
long temp_writer(std::string_view name) {
  auto digits = [](std::string_view d) {
    if (d.empty() || d.size() > 9) return false;
    for (char c : d)
      if (c < '0' || c > '9') return false;
    return true;
  };
  if (name.size() < 2 || name.substr(0, 2) != ".~") return 0;
  const auto dash = name.rfind('-');
  if (dash == std::string_view::npos || !digits(name.substr(dash + 1))) return 0;
  const auto dot = name.rfind('.', dash);
  if (dot == std::string_view::npos || dot < 2) return 0;
  const std::string_view pid = name.substr(dot + 1, dash - dot - 1);
  if (!digits(pid) || !detail::valid_dos_name(name.substr(2, dot - 2))) return 0;
  return std::stol(std::string(pid));
}

// True while process `pid` may still be writing: this process, or any that
// exists (one of another user's included).
bool may_be_writing(long pid) {
  if (pid == static_cast<long>(::getpid())) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace

namespace detail {

void remove_stale_saves(std::string_view dos_dir) {
  const Place p = resolve_dos(dos_dir);
  if (p.err || p.kind != Kind::Dir) return;
  const int fd = ::openat(p.dir, p.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  std::vector<std::string> stale;
  if (const int list_fd = ::dup(fd); list_fd >= 0) {
    if (DIR* d = ::fdopendir(list_fd)) {
      while (const dirent* e = ::readdir(d)) {
        const long pid = temp_writer(e->d_name);
        if (pid > 0 && !may_be_writing(pid)) stale.emplace_back(e->d_name);
      }
      ::closedir(d);
    } else {
      ::close(list_fd);
    }
  }
  // Only regular files, never what a link there names.
  for (const std::string& n : stale) {
    struct stat st {};
    if (::fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(fd, n.c_str(), 0);
  }
  ::close(fd);
}

bool write_fully(int fd, const char* data, std::size_t size) {
  std::int64_t& budget = F().write_budget;
  while (size > 0) {
    std::size_t chunk = size;
    if (budget >= 0) {
      if (budget == 0) {
        errno = ENOSPC;
        return false;
      }
      chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(budget));
    }
    const ssize_t n = ::write(fd, data, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (budget >= 0) budget -= n;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void set_write_budget(std::int64_t bytes) { F().write_budget = bytes < 0 ? -1 : bytes; }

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

bool same_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

bool host_is_dir(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool host_exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string map_dos_path(std::string_view dos_path) {
  const Place p = resolve_dos(dos_path);
  return p.err == 0 || p.err == 76 ? p.host : std::string();
}

}  // namespace detail

int file_open(std::string_view dos_path, OpenMode mode, int fileno) {
  if (fileno < 1 || fileno > kMaxFiles) return kErrBadFileNumber;
  OpenFile& f = F().files[static_cast<std::size_t>(fileno)];
  if (f.open) return kErrAlreadyOpen;
  Place p = detail::resolve_dos(dos_path);
  if (p.err) return p.err;

  OpenFile nf;
  nf.mode = mode;
  nf.host = p.host;
  switch (mode) {
    case OpenMode::Input:
      if (p.kind == Kind::Missing) return kErrNotFound;
      if (p.kind != Kind::File) return kErrAccess;
      if (const int e = open_for_reading(p, nf)) return e;
      break;
    case OpenMode::Binary:
      if (const int e = writable(p)) return e;
      if (p.kind == Kind::Missing) {
        const int c = ::openat(p.dir, p.name.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (c < 0) return kErrAccess;
        ::close(c);
        p.kind = Kind::File;
      }
      if (const int e = open_for_reading(p, nf)) return e;
      break;
    case OpenMode::Output:
    case OpenMode::Append:
      if (const int e = writable(p)) return e;
      if (!writer_open(p, mode == OpenMode::Append, nf.w)) return kErrAccess;
      break;
  }
  nf.open = true;
  f = std::move(nf);
  return 0;
}

bool file_close(int fileno) {
  OpenFile* f = file(fileno);
  if (!f) return false;
  const bool ok = f->w.fd < 0 || writer_close(f->w);
  if (f->fd >= 0) ::close(f->fd);
  *f = OpenFile{};
  return ok;
}

void file_close_all() {
  for (int i = 1; i <= kMaxFiles; ++i) file_close(i);
}

namespace detail {
void file_flush_all() {
  for (int i = 1; i <= kMaxFiles; ++i)
    if (OpenFile* f = file(i); f && f->w.fd >= 0) writer_flush(f->w);
}
}  // namespace detail

bool file_is_open(int fileno) { return file(fileno) != nullptr; }

bool file_write(int fileno, std::string_view bytes) {
  OpenFile* f = file(fileno);
  if (!f || f->w.fd < 0) return false;
  return writer_write(f->w, bytes);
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
    // The rest of the window from the position on (read again only once
    // the position has passed its end).
    const std::string_view b = bytes_at(*f, f->pos, 1);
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
  // A byte inside the window is the common case: programs read a byte at a
  // time.
  if (OpenFile* f = file(fileno); f && f->mode == OpenMode::Binary) {
    const std::int64_t at = std::int64_t(pos) - 1 - f->win_start;
    if (pos >= 1 && at >= 0 && at < static_cast<std::int64_t>(f->win.size())) {
      f->past_end = false;
      return static_cast<unsigned char>(f->win[static_cast<std::size_t>(at)]);
    }
  }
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
  if (f->w.fd >= 0) {
    const off_t n = f->w.length + static_cast<off_t>(f->w.pending.size());
    return static_cast<std::int32_t>(std::min<long long>(n, INT32_MAX));
  }
  return static_cast<std::int32_t>(std::min<std::int64_t>(f->size, INT32_MAX));
}

bool file_exists(std::string_view dos_path) {
  const Place p = detail::resolve_dos(dos_path);
  return !p.err && p.kind == Kind::File;
}

bool file_delete(std::string_view dos_path) {
  const Place p = detail::resolve_dos(dos_path);
  if (p.err || p.kind != Kind::File) return false;
  for (int i = 1; i <= kMaxFiles; ++i)
    if (OpenFile* f = file(i); f && f->host == p.host) return false;  // DOS: file already open
  return ::unlinkat(p.dir, p.name.c_str(), 0) == 0;
}

bool file_read_all(std::string_view dos_path, std::string& bytes) {
  bytes.clear();
  return read_place(detail::resolve_dos(dos_path), bytes);
}

bool file_write_all(std::string_view dos_path, std::string_view bytes) {
  Place p = detail::resolve_dos(dos_path);
  return detail::replace_file(p, bytes);
}

namespace detail {
bool replace_file(Place& p, std::string_view bytes) {
  Writer w;
  if (writable(p) != 0 || !writer_open(p, false, w)) return false;
  writer_write(w, bytes);
  return writer_close(w);
}
}  // namespace detail

std::string host_path(std::string_view dos_path) { return detail::map_dos_path(dos_path); }

}  // namespace plat
