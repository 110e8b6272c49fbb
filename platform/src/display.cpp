// The display: one 640x480 framebuffer of palette attributes, the 80x30 text
// grid kept beside it (what the programs read back), the palette, the text
// and graphics cursors and the clipping viewport.  Everything draws into
// memory only; the back ends present the framebuffer when they see that
// screen_generation() has moved.
//
// Text goes into the grid at once and into the pixels only when they are
// needed: a printed cell is marked pending and its glyph is drawn when the
// framebuffer is handed out (present, snapshot), when its pixels are read
// (point, capture, put, fill) or when a primitive draws over them.  A cell
// whose pixels still show the glyph it is given again costs nothing.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "internal.h"
#include "plat/platform.h"

namespace plat::detail {
// Generated at build time from the installed code page 866 console font.
extern const unsigned char kFont8x16[256][16];
}  // namespace plat::detail

namespace plat {
namespace {

constexpr int W = kScreenW, H = kScreenH;
constexpr int kCellW = 8, kCellH = 16;
constexpr std::uint8_t kBlank = 32;

// The standard 16-colour palette, 6 bits per component.
constexpr std::array<std::uint8_t, 48> kDefaultPalette = {
    0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42, 42, 0,  0,  42,
    0,  42, 42, 21, 0,  42, 42, 42, 21, 21, 21, 21, 21, 63, 21, 63,
    21, 21, 63, 63, 63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63};

constexpr std::array<std::uint8_t, kCols * kRows> blank_grid() {
  std::array<std::uint8_t, kCols * kRows> a{};
  for (auto& c : a) c = kBlank;
  return a;
}

struct Display {
  std::array<std::uint8_t, W * H> fb{};
  std::array<std::uint8_t, kCols * kRows> grid = blank_grid();
  // Each cell's last known state: the code it was given by a print, a fill or
  // a restoring put, and the pixels it showed then.  An exclusive-or put that
  // brings those pixels back (a sprite taken away again) brings the code back.
  std::array<std::uint8_t, kCols * kRows> ref_code = blank_grid();
  std::array<std::uint8_t, W * H> ref_px{};
  // Lazy text: per cell a state (kPending, kValid, kListed), the glyph key
  // (code | colour << 8) its pixels show while kValid and the one waiting to
  // be drawn while kPending; the pending cells are listed.
  std::array<std::uint8_t, kCols * kRows> cell_state{};
  std::array<std::uint16_t, kCols * kRows> shown_key{};
  std::array<std::uint16_t, kCols * kRows> pending_key{};
  std::array<std::uint16_t, kCols * kRows> pending_list{};
  int pending_count = 0;
  bool eager_text = false;  // glyphs drawn at once (tests compare the two)
  // Framebuffer rows changed since the window last took them.
  std::array<std::uint8_t, H> changed_rows{};
  std::array<std::uint8_t, 48> pal = kDefaultPalette;
  // Viewport, screen coordinates, inclusive.
  int vx1 = 0, vy1 = 0, vx2 = W - 1, vy2 = H - 1;
  // Text cursor (1-based; row kRows + 1 once the last cell has been passed).
  int row = 1, col = 1;
  int fg = 15;
  // Colour of strokes: -1 follows the foreground colour until C sets one.
  int draw_color = -1;
  // Graphics cursor, viewport coordinates.
  int gx = W / 2, gy = H / 2;
  std::uint64_t generation = 0;
};

constinit Display g{};

// ---------------------------------------------------------------- helpers

int clamp_int(long long v) {
  constexpr long long lim = 1000000000LL;
  return static_cast<int>(std::clamp(v, -lim, lim));
}

constexpr std::uint8_t kPending = 1, kValid = 2, kListed = 4;
constexpr std::uint16_t kBlankKey = kBlank;  // no glyph pixel set

inline std::size_t cell_of(int sx, int sy) {
  return static_cast<std::size_t>(sy / kCellH) * kCols + static_cast<std::size_t>(sx / kCellW);
}

void draw_glyph(std::size_t cell, std::uint16_t key);

// Draws a pending cell's glyph.
inline void flush_cell(std::size_t cell) {
  if (g.cell_state[cell] & kPending) draw_glyph(cell, g.pending_key[cell]);
}

void flush_all() {
  for (int i = 0; i < g.pending_count; ++i) {
    const std::size_t cell = g.pending_list[static_cast<std::size_t>(i)];
    flush_cell(cell);
    g.cell_state[cell] &= static_cast<std::uint8_t>(~kListed);
  }
  g.pending_count = 0;
}

// Draws the pending cells that the screen rectangle touches.
void flush_rect(int sx1, int sy1, int sx2, int sy2) {
  if (g.pending_count == 0) return;
  for (int r = sy1 / kCellH; r <= sy2 / kCellH; ++r)
    for (int c = sx1 / kCellW; c <= sx2 / kCellW; ++c)
      flush_cell(static_cast<std::size_t>(r) * kCols + static_cast<std::size_t>(c));
}

inline void set_px(int sx, int sy, std::uint8_t c) {
  const std::size_t cell = cell_of(sx, sy);
  flush_cell(cell);
  std::uint8_t& p = g.fb[static_cast<std::size_t>(sy) * W + sx];
  if (p != c) {
    p = c;
    g.cell_state[cell] &= static_cast<std::uint8_t>(~kValid);
    g.changed_rows[static_cast<std::size_t>(sy)] = 1;
    ++g.generation;
  }
}

inline void set_cell(int r0, int c0, std::uint8_t code) {  // 0-based
  std::uint8_t& cell = g.grid[static_cast<std::size_t>(r0) * kCols + c0];
  if (cell != code) {
    cell = code;
    ++g.generation;
  }
}

// Gives cell (r0, c0) the code `code` and records its current pixels as the
// ones that go with it.
void establish(int r0, int c0, std::uint8_t code) {
  set_cell(r0, c0, code);
  g.ref_code[static_cast<std::size_t>(r0) * kCols + c0] = code;
  for (int y = 0; y < kCellH; ++y) {
    const std::size_t at = static_cast<std::size_t>(r0 * kCellH + y) * W + c0 * kCellW;
    std::memcpy(g.ref_px.data() + at, g.fb.data() + at, kCellW);
  }
}

// Pixel in viewport coordinates, clipped to the viewport.
inline void plot(long long x, long long y, std::uint8_t c) {
  const long long sx = x + g.vx1, sy = y + g.vy1;
  if (sx < g.vx1 || sx > g.vx2 || sy < g.vy1 || sy > g.vy2) return;
  set_px(static_cast<int>(sx), static_cast<int>(sy), c);
}

std::uint8_t attr(int c) { return static_cast<std::uint8_t>(c & 15); }

// Cells (0-based, inclusive ranges) lying wholly inside the screen rectangle
// (sx1, sy1)-(sx2, sy2); false when there is none.
bool covered_cells(int sx1, int sy1, int sx2, int sy2, int& r0, int& c0,
                   int& r1, int& c1) {
  c0 = (sx1 + kCellW - 1) / kCellW;
  r0 = (sy1 + kCellH - 1) / kCellH;
  c1 = (sx2 + 1) / kCellW - 1;
  r1 = (sy2 + 1) / kCellH - 1;
  c1 = std::min(c1, kCols - 1);
  r1 = std::min(r1, kRows - 1);
  return c0 <= c1 && r0 <= r1;
}

// Fills a screen rectangle (already inside the screen) and blanks the cells
// it covers wholly.
void fill_screen_rect(int sx1, int sy1, int sx2, int sy2, std::uint8_t c) {
  // Pending glyphs of cells covered wholly are never seen; those of the
  // cells at the edges are drawn first, since part of them stays.
  int r0, c0, r1, c1;
  const bool any_covered = covered_cells(sx1, sy1, sx2, sy2, r0, c0, r1, c1);
  const auto covered = [&](int r, int k) {
    return any_covered && r >= r0 && r <= r1 && k >= c0 && k <= c1;
  };
  for (int r = sy1 / kCellH; r <= sy2 / kCellH; ++r)
    for (int k = sx1 / kCellW; k <= sx2 / kCellW; ++k) {
      const std::size_t cell = static_cast<std::size_t>(r) * kCols + static_cast<std::size_t>(k);
      std::uint8_t& st = g.cell_state[cell];
      if (covered(r, k)) {
        st = static_cast<std::uint8_t>((st & kListed) | (c == 0 ? kValid : 0));
        g.shown_key[cell] = kBlankKey;
      } else {
        flush_cell(cell);
        st &= static_cast<std::uint8_t>(~kValid);
      }
    }
  std::array<std::uint8_t, W> row;
  row.fill(c);
  const std::size_t n = static_cast<std::size_t>(sx2 - sx1 + 1);
  for (int y = sy1; y <= sy2; ++y) {
    std::uint8_t* p = g.fb.data() + static_cast<std::size_t>(y) * W + sx1;
    if (std::memcmp(p, row.data(), n) != 0) {
      std::memset(p, c, n);
      g.changed_rows[static_cast<std::size_t>(y)] = 1;
      ++g.generation;
    }
  }
  if (!any_covered) return;
  for (int r = r0; r <= r1; ++r)
    for (int k = c0; k <= c1; ++k) {
      set_cell(r, k, kBlank);
      g.ref_code[static_cast<std::size_t>(r) * kCols + k] = kBlank;
    }
  const std::size_t x0 = static_cast<std::size_t>(c0) * kCellW;
  const std::size_t len = static_cast<std::size_t>(c1 - c0 + 1) * kCellW;
  for (int y = r0 * kCellH; y < (r1 + 1) * kCellH; ++y)
    std::memset(g.ref_px.data() + static_cast<std::size_t>(y) * W + x0, c, len);
}

// Each glyph row byte as 8 pixel bytes (0xFF where a bit is set), bit 7 first.
constexpr std::array<std::uint64_t, 256> make_expand() {
  std::array<std::uint64_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    std::uint64_t v = 0;
    for (unsigned x = 0; x < 8; ++x)
      if (b & (0x80u >> x)) v |= std::uint64_t{0xFF} << (8 * x);  // little-endian
    t[b] = v;
  }
  return t;
}
constexpr auto kExpand = make_expand();
static_assert(std::endian::native == std::endian::little,
              "the glyph expansion assumes little-endian pixel order");

// What a cell's pixels look like: code and colour, one key for a blank and
// for any glyph in colour 0 (no glyph pixel shows).
inline std::uint16_t glyph_key(std::uint8_t code, std::uint8_t fg) {
  if (fg == 0 || code == kBlank) return kBlankKey;
  return static_cast<std::uint16_t>(code | fg << 8);
}

// Draws one glyph cell, opaque: glyph in its colour, the rest in attribute
// 0; its pixels become the ones that go with its code.
void draw_glyph(std::size_t cell, std::uint16_t key) {
  const unsigned char* glyph = detail::kFont8x16[key & 0xFF];
  const std::uint64_t colour = std::uint64_t{static_cast<std::uint8_t>(key >> 8)} *
                               0x0101010101010101ULL;
  const std::size_t x0 = (cell % kCols) * kCellW, y0 = (cell / kCols) * kCellH;
  for (int y = 0; y < kCellH; ++y) {
    const std::size_t at = (y0 + static_cast<std::size_t>(y)) * W + x0;
    const std::uint64_t v = kExpand[glyph[y]] & colour;
    std::memcpy(g.fb.data() + at, &v, 8);
    std::memcpy(g.ref_px.data() + at, &v, 8);
    g.changed_rows[y0 + static_cast<std::size_t>(y)] = 1;
  }
  g.shown_key[cell] = key;
  g.cell_state[cell] = static_cast<std::uint8_t>((g.cell_state[cell] & kListed) | kValid);
}

// One printed cell: the grid takes the code now, the pixels when they are
// needed.
void draw_cell(int r0, int c0, std::uint8_t code, std::uint8_t fg) {
  set_cell(r0, c0, code);
  const std::size_t cell = static_cast<std::size_t>(r0) * kCols + static_cast<std::size_t>(c0);
  g.ref_code[cell] = code;
  const std::uint16_t key = glyph_key(code, fg);
  if (g.eager_text) {
    draw_glyph(cell, key);
    ++g.generation;
    return;
  }
  std::uint8_t& st = g.cell_state[cell];
  if ((st & kValid) && g.shown_key[cell] == key) {
    st &= static_cast<std::uint8_t>(~kPending);  // it shows that glyph already
    return;
  }
  if ((st & kPending) && g.pending_key[cell] == key) return;
  g.pending_key[cell] = key;
  st |= kPending;
  if (!(st & kListed)) {
    st |= kListed;
    g.pending_list[static_cast<std::size_t>(g.pending_count++)] = static_cast<std::uint16_t>(cell);
  }
  ++g.generation;
}

inline void rotate(std::uint16_t& mask) {
  mask = static_cast<std::uint16_t>((mask << 1) | (mask >> 15));
}

// Bresenham from (x1, y1) to (x2, y2), both inclusive, viewport coordinates.
// The style mask is tested from bit 15 and rotated once per pixel stepped.
void raster_line(long long x1, long long y1, long long x2, long long y2,
                 std::uint8_t c, std::uint16_t& mask) {
  long long dx = x2 - x1, dy = y2 - y1;
  const long long steps = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
  constexpr long long kMaxSteps = 1LL << 16;
  if (steps > kMaxSteps) {
    // Far beyond the screen: clip to (a margin around) the viewport first so
    // that the walk stays short; keep the style's phase.
    const double xmin = -2, ymin = -2, xmax = (g.vx2 - g.vx1) + 2.0,
                 ymax = (g.vy2 - g.vy1) + 2.0;
    double t0 = 0, t1 = 1;
    const double fdx = static_cast<double>(dx), fdy = static_cast<double>(dy);
    const double p[4] = {-fdx, fdx, -fdy, fdy};
    const double q[4] = {static_cast<double>(x1) - xmin, xmax - static_cast<double>(x1),
                         static_cast<double>(y1) - ymin, ymax - static_cast<double>(y1)};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
    }
    if (t0 > t1) return;
    const long long skipped = static_cast<long long>(t0 * static_cast<double>(steps));
    for (long long i = 0; i < skipped % 16; ++i) rotate(mask);
    const long long nx1 = std::llround(static_cast<double>(x1) + t0 * fdx);
    const long long ny1 = std::llround(static_cast<double>(y1) + t0 * fdy);
    const long long nx2 = std::llround(static_cast<double>(x1) + t1 * fdx);
    const long long ny2 = std::llround(static_cast<double>(y1) + t1 * fdy);
    x1 = nx1, y1 = ny1, x2 = nx2, y2 = ny2;
    dx = x2 - x1, dy = y2 - y1;
  }
  const long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const long long sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  long long err = adx - ady;
  long long x = x1, y = y1;
  for (;;) {
    const bool on = (mask & 0x8000u) != 0;
    rotate(mask);
    if (on) plot(x, y, c);
    if (x == x2 && y == y2) break;
    const long long e2 = 2 * err;
    if (e2 > -ady) {
      err -= ady;
      x += sx;
    }
    if (e2 < adx) {
      err += adx;
      y += sy;
    }
  }
}

void set_gcursor(long long x, long long y) {
  g.gx = clamp_int(x);
  g.gy = clamp_int(y);
}

// Walks the midpoint circle of radius r about (0, 0) and calls f(dx, dy) for
// every point (points on the octant borders may come twice).
constexpr int kMaxRadius = 1 << 20;
template <class F>
void walk_circle(int r, F&& f) {
  if (r == 0) {
    f(0, 0);
    return;
  }
  int x = r, y = 0, err = 1 - r;
  while (x >= y) {
    f(x, y), f(y, x), f(-y, x), f(-x, y);
    f(-x, -y), f(-y, -x), f(y, -x), f(x, -y);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

constexpr double kTwoPi = 6.283185307179586476925286766559;

double norm_angle(double a) {
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  if (r >= kTwoPi) r = 0;
  return r;
}

std::vector<std::uint8_t>& paint_marks() {
  static std::vector<std::uint8_t> marks;
  return marks;
}

}  // namespace

// ------------------------------------------------------------ mode, palette

void screen_mode() {
  fill_screen_rect(0, 0, W - 1, H - 1, 0);
  if (g.pal != kDefaultPalette) {
    g.pal = kDefaultPalette;
    ++g.generation;
  }
  g.vx1 = 0, g.vy1 = 0, g.vx2 = W - 1, g.vy2 = H - 1;
  g.row = 1, g.col = 1;
  g.fg = 15;
  g.draw_color = -1;
  g.gx = W / 2, g.gy = H / 2;
}

void set_palette(int a, int r, int gr, int b) {
  if (a < 0 || a > 15) return;
  const std::uint8_t v[3] = {static_cast<std::uint8_t>(std::clamp(r, 0, 63)),
                             static_cast<std::uint8_t>(std::clamp(gr, 0, 63)),
                             static_cast<std::uint8_t>(std::clamp(b, 0, 63))};
  for (int i = 0; i < 3; ++i) {
    if (g.pal[a * 3 + i] != v[i]) {
      g.pal[a * 3 + i] = v[i];
      ++g.generation;
    }
  }
}

void get_palette(int a, int& r, int& gr, int& b) {
  if (a < 0 || a > 15) {
    r = gr = b = 0;
    return;
  }
  r = g.pal[a * 3], gr = g.pal[a * 3 + 1], b = g.pal[a * 3 + 2];
}

// ------------------------------------------------------------------- text

void set_color(int fg) {
  g.fg = fg & 15;
  g.draw_color = -1;
}
int color() { return g.fg; }

void locate(int row, int col) {
  g.row = std::clamp(row, 1, kRows);
  g.col = std::clamp(col, 1, kCols);
}
int cursor_row() { return g.row; }
int cursor_col() { return g.col; }

void print(std::string_view text) {
  const std::uint8_t fg = attr(g.fg);
  for (const char ch : text) {
    if (g.row > kRows) return;  // past the last cell: dropped, no scrolling
    if (ch == '\n') {
      ++g.row;
      g.col = 1;
      continue;
    }
    draw_cell(g.row - 1, g.col - 1, static_cast<std::uint8_t>(ch), fg);
    if (++g.col > kCols) {
      g.col = 1;
      ++g.row;
    }
  }
}

void print_at(int row, int col, std::string_view text) {
  locate(row, col);
  print(text);
}

int screen_char(int row, int col) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return 0;
  return g.grid[static_cast<std::size_t>(row - 1) * kCols + (col - 1)];
}

std::string screen_row(int row) {
  if (row < 1 || row > kRows) return {};
  const auto* p = g.grid.data() + static_cast<std::size_t>(row - 1) * kCols;
  return std::string(reinterpret_cast<const char*>(p), kCols);
}

// ------------------------------------------------------------------ shapes

void pset(int x, int y, int c) {
  plot(x, y, attr(c));
  set_gcursor(x, y);
}

int point(int x, int y) {
  const long long sx = static_cast<long long>(x) + g.vx1,
                  sy = static_cast<long long>(y) + g.vy1;
  if (sx < g.vx1 || sx > g.vx2 || sy < g.vy1 || sy > g.vy2) return -1;
  flush_cell(cell_of(static_cast<int>(sx), static_cast<int>(sy)));
  return g.fb[static_cast<std::size_t>(sy) * W + static_cast<std::size_t>(sx)];
}

void line(int x1, int y1, int x2, int y2, int c, std::uint16_t style) {
  raster_line(x1, y1, x2, y2, attr(c), style);
  set_gcursor(x2, y2);
}

void box(int x1, int y1, int x2, int y2, int c, std::uint16_t style) {
  const long long l = std::min(x1, x2), r = std::max(x1, x2);
  const long long t = std::min(y1, y2), b = std::max(y1, y2);
  const std::uint8_t a = attr(c);
  std::uint16_t mask = style;
  if (l == r || t == b) {
    raster_line(l, t, r, b, a, mask);
  } else {
    // Clockwise from the top-left corner, each corner once, one style phase.
    raster_line(l, t, r, t, a, mask);
    raster_line(r, t + 1, r, b, a, mask);
    raster_line(r - 1, b, l, b, a, mask);
    if (b - 1 >= t + 1) raster_line(l, b - 1, l, t + 1, a, mask);
  }
  set_gcursor(x2, y2);
}

void fill_box(int x1, int y1, int x2, int y2, int c) {
  set_gcursor(x2, y2);
  long long l = static_cast<long long>(std::min(x1, x2)) + g.vx1;
  long long r = static_cast<long long>(std::max(x1, x2)) + g.vx1;
  long long t = static_cast<long long>(std::min(y1, y2)) + g.vy1;
  long long b = static_cast<long long>(std::max(y1, y2)) + g.vy1;
  l = std::max<long long>(l, g.vx1), r = std::min<long long>(r, g.vx2);
  t = std::max<long long>(t, g.vy1), b = std::min<long long>(b, g.vy2);
  if (l > r || t > b) return;
  fill_screen_rect(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r),
                   static_cast<int>(b), attr(c));
}

void circle(int x, int y, int r, int c) {
  set_gcursor(x, y);
  if (r < 0 || r > kMaxRadius) return;
  const std::uint8_t a = attr(c);
  const long long cx = x, cy = y;
  if (cx - r >= 0 && cy - r >= 0 && cx + r <= g.vx2 - g.vx1 && cy + r <= g.vy2 - g.vy1) {
    // Wholly inside the viewport: no clipping per point.
    const int sx = x + g.vx1, sy = y + g.vy1;
    walk_circle(r, [&](int dx, int dy) { set_px(sx + dx, sy + dy, a); });
    return;
  }
  // Every point of the circle lies within a pixel of radius r: a circle
  // wholly beside the viewport, or one that encloses it, has none on it and
  // is not walked (a huge tool ring drawn at every step of a move).
  const double w = g.vx2 - g.vx1, h = g.vy2 - g.vy1;
  const double near_x = std::max({0.0, -static_cast<double>(cx), static_cast<double>(cx) - w});
  const double near_y = std::max({0.0, -static_cast<double>(cy), static_cast<double>(cy) - h});
  const double far_x = std::max(std::fabs(static_cast<double>(cx)), std::fabs(static_cast<double>(cx) - w));
  const double far_y = std::max(std::fabs(static_cast<double>(cy)), std::fabs(static_cast<double>(cy) - h));
  if (std::hypot(near_x, near_y) > r + 2.0 || std::hypot(far_x, far_y) < r - 2.0) return;
  walk_circle(r, [&](int dx, int dy) { plot(cx + dx, cy + dy, a); });
}

void arc(int x, int y, int r, int c, double start, double end) {
  set_gcursor(x, y);
  if (r < 0 || r > kMaxRadius || !std::isfinite(start) || !std::isfinite(end))
    return;
  const bool full = end - start >= kTwoPi;
  const double s = norm_angle(start);
  double span = norm_angle(end - start);
  if (full) span = kTwoPi;
  // Half a pixel of tolerance along the circle at both ends, so that an end
  // angle given with a few digits still reaches its end pixel.
  const double tol = 0.5 / std::max(r, 1);
  const std::uint8_t a = attr(c);
  const long long cx = x, cy = y;
  walk_circle(r, [&](int dx, int dy) {
    if (dx == 0 && dy == 0) {
      plot(cx, cy, a);
      return;
    }
    const double ang = norm_angle(std::atan2(-static_cast<double>(dy), dx));
    const double d = norm_angle(ang - s);
    if (d <= span + tol || d >= kTwoPi - tol) plot(cx + dx, cy + dy, a);
  });
}

void paint(int x, int y, int fill, int border) {
  set_gcursor(x, y);
  const long long sx0 = static_cast<long long>(x) + g.vx1,
                  sy0 = static_cast<long long>(y) + g.vy1;
  if (sx0 < g.vx1 || sx0 > g.vx2 || sy0 < g.vy1 || sy0 > g.vy2) return;
  const std::uint8_t f = attr(fill), bc = attr(border);
  const int vw = g.vx2 - g.vx1 + 1, vh = g.vy2 - g.vy1 + 1;
  flush_rect(g.vx1, g.vy1, g.vx2, g.vy2);
  auto& marks = paint_marks();
  marks.assign(static_cast<std::size_t>(vw) * vh, 0);
  auto border_at = [&](int px, int py) {
    return g.fb[static_cast<std::size_t>(py + g.vy1) * W + (px + g.vx1)] == bc;
  };
  auto marked = [&](int px, int py) -> std::uint8_t& {
    return marks[static_cast<std::size_t>(py) * vw + px];
  };
  // Scanline fill: every pixel 4-connected to the seed through pixels that
  // are not of the border colour takes the fill colour.
  struct Seed {
    int x, y;
  };
  std::vector<Seed> stack;
  stack.push_back({static_cast<int>(sx0 - g.vx1), static_cast<int>(sy0 - g.vy1)});
  while (!stack.empty()) {
    const Seed s = stack.back();
    stack.pop_back();
    if (marked(s.x, s.y) || border_at(s.x, s.y)) continue;
    int l = s.x, r = s.x;
    while (l > 0 && !marked(l - 1, s.y) && !border_at(l - 1, s.y)) --l;
    while (r < vw - 1 && !marked(r + 1, s.y) && !border_at(r + 1, s.y)) ++r;
    for (int px = l; px <= r; ++px) {
      marked(px, s.y) = 1;
      set_px(px + g.vx1, s.y + g.vy1, f);
    }
    for (const int ny : {s.y - 1, s.y + 1}) {
      if (ny < 0 || ny >= vh) continue;
      bool in_run = false;
      for (int px = l; px <= r; ++px) {
        const bool open = !marked(px, ny) && !border_at(px, ny);
        if (open && !in_run) stack.push_back({px, ny});
        in_run = open;
      }
    }
  }
}

void set_graphics_cursor(int x, int y) { set_gcursor(x, y); }

// ------------------------------------------------------------------ strokes

namespace {

struct StrokeReader {
  std::string_view s;
  std::size_t i = 0;

  void skip_blanks() {
    while (i < s.size() && (s[i] == ' ' || s[i] == ';' || s[i] == '\t')) ++i;
  }
  // An optional signed number; `had_sign` tells whether a sign was written.
  bool number(long long& v, bool* had_sign = nullptr) {
    skip_blanks();
    std::size_t j = i;
    bool neg = false, sign = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
      neg = s[j] == '-';
      sign = true;
      ++j;
    }
    if (j >= s.size() || s[j] < '0' || s[j] > '9') return false;
    long long n = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      if (n < 100000000LL) n = n * 10 + (s[j] - '0');
      ++j;
    }
    i = j;
    v = neg ? -n : n;
    if (had_sign) *had_sign = sign;
    return true;
  }
};

}  // namespace

void draw(std::string_view commands) {
  StrokeReader rd{commands};
  bool no_draw = false, back = false;
  auto move_to = [&](long long nx, long long ny) {
    const long long ox = g.gx, oy = g.gy;
    if (!no_draw) {
      const int c = g.draw_color < 0 ? g.fg : g.draw_color;
      std::uint16_t mask = 0xFFFF;
      raster_line(ox, oy, nx, ny, attr(c), mask);
    }
    if (!back) set_gcursor(nx, ny);
    no_draw = back = false;
  };
  for (;;) {
    rd.skip_blanks();
    if (rd.i >= commands.size()) break;
    const char ch = static_cast<char>(commands[rd.i] & ~0x20);  // upper case
    ++rd.i;
    long long n = 1;
    switch (ch) {
      case 'B':
        no_draw = true;
        break;
      case 'N':
        back = true;
        break;
      case 'C':
        if (rd.number(n)) g.draw_color = static_cast<int>(n & 15);
        break;
      case 'U': case 'D': case 'L': case 'R':
      case 'E': case 'F': case 'G': case 'H': {
        if (!rd.number(n)) n = 1;
        int dx = 0, dy = 0;
        switch (ch) {
          case 'U': dy = -1; break;
          case 'D': dy = 1; break;
          case 'L': dx = -1; break;
          case 'R': dx = 1; break;
          case 'E': dx = 1, dy = -1; break;
          case 'F': dx = 1, dy = 1; break;
          case 'G': dx = -1, dy = 1; break;
          case 'H': dx = -1, dy = -1; break;
        }
        move_to(g.gx + dx * n, g.gy + dy * n);
        break;
      }
      case 'M': {
        long long mx = 0, my = 0;
        bool rel = false;
        if (!rd.number(mx, &rel)) break;
        rd.skip_blanks();
        if (rd.i < commands.size() && commands[rd.i] == ',') ++rd.i;
        if (!rd.number(my)) break;
        if (rel)
          move_to(g.gx + mx, g.gy + my);
        else
          move_to(mx, my);
        break;
      }
      default:
        // Not a stroke command: skipped with its number.
        rd.number(n);
        break;
    }
  }
}

// ----------------------------------------------------------------- viewport

void set_viewport(int x1, int y1, int x2, int y2) {
  x1 = std::clamp(x1, 0, W - 1), x2 = std::clamp(x2, 0, W - 1);
  y1 = std::clamp(y1, 0, H - 1), y2 = std::clamp(y2, 0, H - 1);
  g.vx1 = std::min(x1, x2), g.vx2 = std::max(x1, x2);
  g.vy1 = std::min(y1, y2), g.vy2 = std::max(y1, y2);
}

void reset_viewport() { set_viewport(0, 0, W - 1, H - 1); }

void clear_viewport(int c) {
  fill_screen_rect(g.vx1, g.vy1, g.vx2, g.vy2, attr(c));
  g.gx = (g.vx2 - g.vx1) / 2, g.gy = (g.vy2 - g.vy1) / 2;
}

void clear_screen() {
  fill_screen_rect(0, 0, W - 1, H - 1, 0);
  g.row = 1, g.col = 1;
  g.gx = (g.vx2 - g.vx1) / 2, g.gy = (g.vy2 - g.vy1) / 2;
}

// ------------------------------------------------------------ capture, put

namespace {

// The screen rectangle of (x, y) + (w, h) in viewport coordinates, when it
// lies wholly inside the viewport.
bool inside_viewport(long long x, long long y, long long w, long long h,
                     int& sx, int& sy) {
  if (w <= 0 || h <= 0 || x < 0 || y < 0) return false;
  if (x + w - 1 > g.vx2 - g.vx1 || y + h - 1 > g.vy2 - g.vy1) return false;
  sx = static_cast<int>(x + g.vx1), sy = static_cast<int>(y + g.vy1);
  return true;
}

}  // namespace

bool get_image(int x1, int y1, int x2, int y2, Image& img) {
  const long long l = std::min(x1, x2), t = std::min(y1, y2);
  const long long w = static_cast<long long>(std::max(x1, x2)) - l + 1;
  const long long h = static_cast<long long>(std::max(y1, y2)) - t + 1;
  int sx, sy;
  if (!inside_viewport(l, t, w, h, sx, sy)) return false;
  Image out;
  out.w = static_cast<int>(w), out.h = static_cast<int>(h);
  flush_rect(sx, sy, sx + out.w - 1, sy + out.h - 1);
  out.pixels.resize(static_cast<std::size_t>(out.w) * out.h);
  for (int y = 0; y < out.h; ++y)
    std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * out.w,
                g.fb.data() + static_cast<std::size_t>(sy + y) * W + sx, out.w);
  int r0, c0, r1, c1;
  if (covered_cells(sx, sy, sx + out.w - 1, sy + out.h - 1, r0, c0, r1, c1)) {
    out.cell_row = r0 + 1, out.cell_col = c0 + 1;
    out.cell_rows = r1 - r0 + 1, out.cell_cols = c1 - c0 + 1;
    out.cell_x = c0 * kCellW - sx, out.cell_y = r0 * kCellH - sy;
    out.cells.reserve(static_cast<std::size_t>(out.cell_rows) * out.cell_cols);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        out.cells.push_back(g.grid[static_cast<std::size_t>(r) * kCols + c]);
  }
  img = std::move(out);
  return true;
}

bool put_image_xor(int x, int y, const Image& img) {
  if (img.w <= 0 || img.h <= 0 ||
      img.pixels.size() != static_cast<std::size_t>(img.w) * img.h)
    return false;
  int sx, sy;
  if (!inside_viewport(x, y, img.w, img.h, sx, sy)) return false;
  flush_rect(sx, sy, sx + img.w - 1, sy + img.h - 1);
  std::uint8_t any = 0;
  for (int yy = 0; yy < img.h; ++yy) {
    const std::uint8_t* src = img.pixels.data() + static_cast<std::size_t>(yy) * img.w;
    std::uint8_t* dst = g.fb.data() + static_cast<std::size_t>(sy + yy) * W + sx;
    std::uint8_t row_any = 0;
    for (int xx = 0; xx < img.w; ++xx) {
      const std::uint8_t v = src[xx] & 15;
      dst[xx] ^= v;
      row_any |= v;
    }
    g.changed_rows[static_cast<std::size_t>(sy + yy)] |= row_any ? 1 : 0;
    any |= row_any;
  }
  if (any) {
    ++g.generation;
    // The cells under the put no longer show their glyphs (taken for all of
    // them: a cell the put left alone is only drawn again).
    for (int r = sy / kCellH; r <= (sy + img.h - 1) / kCellH; ++r)
      for (int c = sx / kCellW; c <= (sx + img.w - 1) / kCellW; ++c)
        g.cell_state[static_cast<std::size_t>(r) * kCols + static_cast<std::size_t>(c)] &=
            static_cast<std::uint8_t>(~kValid);
  }
  // Cells wholly covered by the put: a cell that now shows what was captured
  // there takes the captured code; a cell the put left as it was keeps its
  // code; a cell back to the pixels of its last known state (a sprite put a
  // second time) gets that state's code again; any other cell is blanked.
  int r0, c0, r1, c1;
  if (img.w < kCellW || img.h < kCellH ||  // a sprite smaller than a cell
      !covered_cells(sx, sy, sx + img.w - 1, sy + img.h - 1, r0, c0, r1, c1))
    return true;
  const bool has_cells =
      img.cell_rows > 0 && img.cell_cols > 0 &&
      img.cells.size() == static_cast<std::size_t>(img.cell_rows) * img.cell_cols;
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      const int ox = c * kCellW - sx, oy = r * kCellH - sy;  // offset in image
      bool as_captured = true, unchanged = true, as_known = true;
      for (int yy = 0; yy < kCellH; ++yy) {
        const std::size_t at =
            static_cast<std::size_t>(r * kCellH + yy) * W + c * kCellW;
        const std::uint8_t* src =
            img.pixels.data() + static_cast<std::size_t>(oy + yy) * img.w + ox;
        const std::uint8_t* now = g.fb.data() + at;
        const std::uint8_t* known = g.ref_px.data() + at;
        for (int xx = 0; xx < kCellW; ++xx) {
          if ((src[xx] & 15) != 0) unchanged = false;
          if (now[xx] != (src[xx] & 15)) as_captured = false;
          if (now[xx] != known[xx]) as_known = false;
        }
      }
      int code = -1;
      if (as_captured && has_cells) {
        const int dx = ox - img.cell_x, dy = oy - img.cell_y;
        if (dx >= 0 && dy >= 0 && dx % kCellW == 0 && dy % kCellH == 0) {
          const int ic = dx / kCellW, ir = dy / kCellH;
          if (ic < img.cell_cols && ir < img.cell_rows)
            code = img.cells[static_cast<std::size_t>(ir) * img.cell_cols + ic];
        }
      }
      if (code >= 0)
        establish(r, c, static_cast<std::uint8_t>(code));
      else if (unchanged)
        continue;
      else if (as_known)
        set_cell(r, c, g.ref_code[static_cast<std::size_t>(r) * kCols + c]);
      else
        set_cell(r, c, kBlank);
    }
  }
  return true;
}

const std::uint8_t* framebuffer() {
  flush_all();
  return g.fb.data();
}

// ------------------------------------------------------------------ detail

namespace detail {

std::uint64_t screen_generation() { return g.generation; }

const std::uint8_t* palette_rgb6() { return g.pal.data(); }

void take_changed_rows(std::array<std::uint8_t, kScreenH>& rows) {
  flush_all();
  rows = g.changed_rows;
  g.changed_rows.fill(0);
}

void set_eager_text(bool eager) {
  flush_all();
  g.eager_text = eager;
}

void display_reset() {
  screen_mode();
}

}  // namespace detail
}  // namespace plat
