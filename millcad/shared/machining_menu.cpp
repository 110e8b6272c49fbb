// What the editors' machining menus share: their items' marks, the numbers
// their state is kept in, and the beginning of the milling and cutting menus.
#include <cstdint>
#include <string>
#include <string_view>

#include "cad/editor.h"

namespace cad {

std::string mark_item(i16 mark, std::string_view text) {
  return std::string(1, static_cast<char>(mark)) + std::string(text);
}

i16 number_of(const std::string& text) { return plat::cint(plat::val(text)); }

void begin_machining_menu() {
  const MachiningMenuState& m = ed.machining;
  auto& p = ed.params.p;
  p[26] = number_text(static_cast<std::int32_t>(m.kind));
  p[27] = number_text(static_cast<std::int32_t>(ed.offset.side));
  p[28] = number_text(static_cast<std::int32_t>(m.pattern_mark[0]));
  p[29] = number_text(static_cast<std::int32_t>(m.pattern_mark[1]));
  ed.el.kind = 1;

  auto& item = ed.popup.item;
  item[0] = mark_item(ed.offset.side == 41 ? kMark : kNoMark, " Контур справа G41"_cp);
  item[1] = mark_item(ed.offset.side == 42 ? kMark : kNoMark, " Контур слева G42"_cp);
  item[2] = " ";
}

}  // namespace cad
