#include "millcnc/cnc_screen.h"

namespace cnc {

namespace {

void toggle_pointer(std::int16_t item, const plat::Image& arrow) {
  put_sprite(80 * item + 10, 10, arrow);
}

void draw_button(std::int16_t item, std::int16_t style) {
  draw_3d_frame(static_cast<std::int16_t>(80 * item), 0, 74, 18, style);
}

}  // namespace

std::int16_t poll_softkeys(std::int16_t& state, std::int16_t& item,
                           const std::string_view (&captions)[8],
                           const plat::Image& arrow, std::string& key) {
  if (item < 0 || item > 7) item = 0;
  if (state == 0) {
    plat::set_color(15);
    for (int k = 0; k < 8; ++k) plat::print_at(1, 2 + 10 * k, captions[k]);
    for (std::int16_t k = 0; k < 8; ++k) draw_button(k, kRaised);
    toggle_pointer(item, arrow);
    state = 2;
  } else if (state == 1) {
    draw_button(item, kRaised);
    toggle_pointer(item, arrow);
    state = 2;
  }

  const std::string k = read_key();
  if (!k.empty()) {
    const unsigned char c = static_cast<unsigned char>(k[0]);
    if (c == kTab) {
      toggle_pointer(item, arrow);
      item = static_cast<std::int16_t>((item + 1) % 8);
      toggle_pointer(item, arrow);
    } else if (c >= kF1 && c <= kF8) {
      toggle_pointer(item, arrow);
      item = static_cast<std::int16_t>(c - kF1);
      toggle_pointer(item, arrow);
    } else if (c == kEnter) {
      toggle_pointer(item, arrow);
      draw_button(item, kSunken);
      state = 1;
    }
  }
  key = k.empty() ? std::string(" ") : k;
  return item;
}

void message_line(int row, int colour, std::size_t width, std::string_view text) {
  std::string line(text);
  if (line.size() < width) line.append(width - line.size(), ' ');
  plat::set_color(colour);
  plat::print_at(row, 15, line);
  plat::set_color(15);
}

std::string pick_screen_row(std::int16_t& index, std::int16_t last,
                            std::int16_t step, const plat::Image& arrow) {
  constexpr int kFirstRow = 5, kFirstCol = 67, kWidth = 12;
  const auto toggle = [&] { put_sprite(590, 16 * index + 70, arrow); };
  if (index < 0 || index > last) index = 0;
  toggle();
  for (;;) {
    const std::string k = read_key();
    if (k.empty()) continue;
    switch (k[0]) {
      case kEsc:
        return k;
      case kDown:
        toggle();
        index = static_cast<std::int16_t>(index + step > last ? 0 : index + step);
        toggle();
        break;
      case kUp:
        toggle();
        index = static_cast<std::int16_t>(index - step < 0 ? last : index - step);
        toggle();
        break;
      case kEnter: {
        toggle();
        std::string text;
        for (int col = kFirstCol; col < kFirstCol + kWidth; ++col)
          text.push_back(static_cast<char>(plat::screen_char(kFirstRow + index, col)));
        return plat::rtrim(text);
      }
      default:
        break;
    }
  }
}

}  // namespace cnc
