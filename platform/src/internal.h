// Contracts between the parts of the platform layer (not for programs).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::detail {

// ---- display.cpp
// Bumped on every change that alters a pixel, a grid cell or the palette.
std::uint64_t screen_generation();
// The palette as 16 x (r, g, b), 6 bits each.
const std::uint8_t* palette_rgb6();
// Clears display state to power-on (no mode set yet).
void display_reset();
// The framebuffer rows (1 = changed) whose pixels changed since the last
// call, pending text drawn first; the window presents only those.
void take_changed_rows(std::array<std::uint8_t, 480>& rows);
// Draws every printed glyph at once instead of when its pixels are needed
// (the two must give the same pixels; tests compare them).
void set_eager_text(bool eager);

// ---- png.cpp
// Writes a 640x480 framebuffer of attributes through the 6-bit palette as an
// 8-bit RGB PNG (no outside library).  The mouse pointer is not drawn.
bool write_png(const std::string& host_path, const std::uint8_t* fb,
               const std::uint8_t* palette6, int w, int h);

// ---- runtime (runtime.cpp, input.cpp, session.cpp)
// True when no window is used (headless back end, scripted or in-process).
bool headless();
// The scripted session's directory, "" when none.
const std::string& session_dir();
// Appends one line to a session log ("exec.log", "ports.log",
// "commands.log"); also kept in memory for the in-process test helpers.
void log_line(std::string_view log, std::string_view line);
// Called by every input poll (inkey, mouse driver, timer): lets the back end
// pump events, present a frame when due, advance the virtual clock and run
// the script.  `waiting` is true when the caller found nothing pending.
void poll(bool waiting);
// Saves what must survive a program start in place (session state) and
// closes the window; called by run_in_place just before execv.
void before_exec(std::string_view dos_path);
// Directory of the running executable.
const std::string& exe_dir();
// The per-user runtime directory: XDG_RUNTIME_DIR when it is one, else the
// temporary directory.
std::string runtime_dir();

// ---- dosfs.cpp, tree.cpp
// Chooses the DOS root (CNC_DOS_ROOT, else a per-user default) and lays out
// the standard tree where missing.  Called by start() and init_headless().
// "" when the root is a directory now, else why it cannot be made (the
// failing call's error text); then nothing is laid out.
std::string init_dos_root(const std::string& root_override = {});
// The message of a start refused for a DOS root that cannot be made.
std::string root_refusal(const std::string& why);
// Maps a DOS path (drive letter optional) to a host path inside the root,
// matching existing names without regard to case; "" when refused (a
// missing directory on the way is no refusal).
std::string map_dos_path(std::string_view dos_path);
// Splits a DOS path into its components; false when it is malformed.
bool split_dos_path(std::string_view dos_path, std::vector<std::string>& parts);
char ascii_lower(char c);
// Equal without regard to ASCII case.
bool same_folded(std::string_view a, std::string_view b);

// ---- beneath.cpp
// Where a DOS path lands beneath the root: the real directory holding the
// entry, opened, and the entry's host name in it.  Links on the way, and the
// last one too unless `follow_last` is false, are followed only while they
// stay inside the root (see beneath.cpp).
struct Place {
  enum class Kind : std::int16_t { Missing, File, Dir, Link, Other };
  int err = 0;       // 0, or 64 bad name, 75 leads out or forbidden, 76 path not found
  int dir = -1;      // descriptor of the directory holding the entry (owned)
  std::string name;  // the entry's name in `dir` ("." for the root itself)
  std::string host;  // the entry's host path (also with err 76)
  Kind kind = Kind::Missing;
  Place() = default;
  Place(Place&& o) noexcept;
  Place& operator=(Place&& o) noexcept;
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
  ~Place();
};
Place resolve_dos(std::string_view dos_path, bool follow_last = true);
// The entry of directory `dir` named `name`: the exact name when it exists,
// else the first one equal without regard to ASCII case, else "".
std::string find_entry_at(int dir, std::string_view name);
// Replaces the file `p` names (a regular file or a missing name) with
// `bytes`, atomically; false (nothing changed) on failure.
bool replace_file(Place& p, std::string_view bytes);
// Writes the whole buffer to a descriptor (retrying short writes); false on
// an error.  Every file write of the platform goes through it.
bool write_fully(int fd, const char* data, std::size_t size);
// Removes from the DOS directory `dos_dir` the temporary files that saves
// write (.~NAME.<pid>-<serial>, NAME a DOS name) whose writing process is
// gone: those of a save that was killed.  Nothing else is touched.
void remove_stale_saves(std::string_view dos_dir);
// Testing: file writes fail as on a full disk once `bytes` more bytes have
// been written (-1: never).
void set_write_budget(std::int64_t bytes);
// One path component as DOS allows it: NAME or NAME.EXT (1-8 and 1-3
// characters: letters, digits, ! # $ % & ' ( ) - @ ^ _ ` { } ~ and code page
// 866 bytes from 128 up).
bool valid_dos_name(std::string_view name);
bool host_is_dir(const std::string& path);       // follows links
bool host_exists(const std::string& path);       // the name itself (lstat)
// Forgets the settings files read so far (a new root was chosen).
void settings_reload();
// The per-user settings file ("" when there is no home).
std::string user_settings_path();
// A setting that chooses a program to run or a place on the host (its name
// ends in _EDITOR, _ROOT, _DIR, _PATH, _PROGRAM, _COMMAND, _EXEC or
// _SESSION): never taken from the settings file in the DOS root.
bool trusted_setting(std::string_view name);
// A setting that describes the machine's ports (its name holds _PORT, as in
// CNC_PORT_<hex>, CNC_MILLCNC_PORT1 and CNC_LATHECNC_SPINDLE_PORT, or starts
// with CNC_CUTCNC_): never taken from the settings file in the DOS root
// either.
bool machine_setting(std::string_view name);
// A setting that chooses how the program runs: CNC_BACKEND (a window or
// none) and CNC_TIME_LIMIT (the bound of a scripted session). Not data:
// never taken from the settings file in the DOS root.
bool run_setting(std::string_view name);
// A setting from the environment or the per-user file only.
std::string user_setting(std::string_view name, std::string_view fallback = {});
// Flushes the files open for writing (before another program reads them).
void file_flush_all();
// The installed binary's name ("millcnc") that the DOS path of one of the
// suite's programs names ("c:\\kalniro\\sapr\\millcnc.exe", case ignored),
// given as split_dos_path splits it; "" for any other path.  A start in
// place runs only these, from the directory of the running executable.
std::string program_binary(const std::vector<std::string>& parts);
// Lays out the standard tree under `root`, the DOS root (directories, program links to
// `bin_dir`, files copied from `share_dir` where missing).
void lay_out_tree(const std::string& root, const std::string& bin_dir,
                  const std::string& share_dir);

}  // namespace plat::detail
