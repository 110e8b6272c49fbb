// The interactive procedures behind the soft keys and direct keys: the
// program choice from the store listing (F5), the help text (M66), the
// kerf value (F6), the command line with its typed blocks (F1) and the jog
// with the arrow keys (F10).
#include <string>

#include "cad/base.h"
#include "cutcnc/controller.h"

namespace cutcnc {

namespace {

// Runs each dialog to its end before handing control back, drawing over the screen and then
// restoring it, and leaves its result in the shared state ctl. A typed line is edited on screen
// row 30, taken from there into ctl.block, parsed by execute_block, and then moved or used to
// browse the program. Typed moves and jogs both pass guard_move before the table moves, so the
// program's oxygen is closed first. The typed-command session saves the targets and motion mode
// that the stopped program needs and puts them back on leaving.
constexpr int kCommandRow = 30, kCommandCol = 16;
// The command line stops short of the clock at column 64.
constexpr int kCommandChars = 48;
constexpr float kJogTravel = 8000.0f;

const std::string kEscKey(1, cnc::kEsc);
const std::string kEnterKey(1, cnc::kEnter);

void frame(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h) {
  cnc::draw_3d_frame(x, y, w, h, cnc::kErase);
  cnc::draw_3d_frame(x, y, w, h, cnc::kRaised);
}

// The typed characters on row 30, blanks left out, into the block buffer.
void take_typed_block() {
  BlockBuffer& b = ctl.block;
  cnc::take_typed_block(kCommandRow, kCommandCol, ctl.command_cursor, b.cell.data(), kBlockCells);
  // The parse starts from the first cell of the new block.
  b.p = 0;
}

// A typed N: the program shown line by line from line n; Esc leaves it at
// the start of the last line shown.
void browse_program(std::int32_t n) {
  if (!ctl.flags.program_open) {
    ctl.stop_code = 1;
    show_message("Программа не введена !"_cp);
    return;
  }
  rewind_program();
  for (std::int32_t line = 1; line < n; ++line) {
    int b;
    do {
      b = plat::file_get_byte(kProgramFile, ctl.file_pos);
      if (plat::file_eof(kProgramFile)) break;
      ++ctl.file_pos;
    } while (b != '\n');
    if (plat::file_eof(kProgramFile)) break;
  }
  for (;;) {
    // Kept before the reads, because Esc must put file_pos back to the line on the screen;
    // otherwise the next run would begin after it.
    const std::int32_t shown_at = ctl.file_pos;
    read_block_line(4);
    read_block_line(2);
    std::string k;
    do k = wait_one_key();
    while (k != kEnterKey && k != kEscKey);
    if (k == kEscKey || plat::file_eof(kProgramFile)) {
      ctl.file_pos = shown_at;
      break;
    }
  }
  // The place in the program has been chosen anew, so a pending resumption of the old place is
  // dropped.
  ctl.resume = 0;
  // The run goes on from here cutting or not as the program's text has it,
  // so that its feed moves after an M74 run torch-off and its cut moves
  // after an M71 pierce first.
  cut_state_at(ctl.file_pos);
}

// The move of a typed block with an axis word.
void typed_move() {
  ModalState& m = ctl.modal;
  // A point beyond the counters' range refuses the block, as in a program.
  if (!fits_counters(ctl.targets.x, ctl.targets.y)) {
    show_message("Ошибка задания кадра!"_cp);
    ctl.stop_code = 1;
    return;
  }
  guard_move(GuardedMove::Operator);
  // The move is relative to where the counters stand: with X at 120 mm and a target of 100 mm, -20
  // goes in, held as a distance of 20 with the direction flag at 1.
  set_move(ctl.targets.x - counter_mm_x(), ctl.targets.y - counter_mm_y());
  ctl.move.i = ctl.targets.i;
  ctl.move.j = ctl.targets.j;
  switch (m.motion) {
    case 0:
      // A rapid borrows the fastest feed; the programmed one is put back so that the next typed
      // feed move does not run at it.
      ctl.feed.current = ctl.constants.fmax;
      move_linear(kPlotPath);
      ctl.feed.current = ctl.feed.programmed;
      break;
    case 1: case 41: case 42:
      move_linear(kPlotPath);
      break;
    case 2: case 3:
      move_arc(m.motion);
      break;
    case 25:
      ctl.feed.current = ctl.constants.fmax;
      move_linear(kPlotPath);
      m.motion = 1;
      break;
    default:
      break;
  }
  // Oxygen the operator opened stays on through the move, since guard_move closes only the
  // program's, but it does not outlast the block.
  if (ctl.torch.oxygen == 1) {
    // The torch sequence can change stop_code. A stop raised by the move wins over it; if the move
    // had none, whatever the sequence left stands.
    const std::int16_t stop = ctl.stop_code;
    torch_sequence(0);
    if (stop != 0) ctl.stop_code = stop;
    text_at(4, 20, "M5");
  }
}

}  // namespace

// Bit 1 of port 0x21, the interrupt controller's mask, is the keyboard's. While it is set no key
// would arrive, so the keyboard is unmasked for the wait and masked again only if it was masked on
// entry.
std::string wait_one_key() {
  const bool masked = (plat::inp(0x21) & 2) != 0;
  if (masked) cnc::unmask_keyboard();
  std::string k = cnc::wait_read_key();
  if (masked) cnc::mask_keyboard();
  return k;
}

std::string prompted_line(int row, int col, std::string_view prompt) {
  text_at(row, col, prompt);
  return plat::line_input();
}

std::string pick_screen_row(std::int16_t step, std::int16_t last_offset) {
  std::int16_t offset = 0;
  return cnc::pick_screen_row(offset, last_offset, step, ctl.arrow);
}

// On entry path names the listing to show, on return the chosen program. Esc or a name missing
// from the store leaves it unchanged, which is how choose_from_store knows that nothing was
// chosen.
void choose_program_file(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h,
                         std::string& path) {
  frame(x, y, w, h);
  cnc::list_in_window(path, kListingFile);
  const std::string picked = pick_screen_row(1, 22);
  if (picked != kEscKey && cnc::missing_from_store(kStoreDir, picked)) {
    // A name the store does not hold is never made: the loaded program
    // stays.
    show_message("Программа не введена!"_cp);
  } else if (picked != kEscKey) {
    close_program();
    path = std::string(kStoreDir) + picked;
    // Only a plain name inside the store is opened.
    if (!cnc::is_bare_file_name(picked) || !open_program(path))
      show_message("Программа не введена!"_cp);
    ctl.resume = 0;
    std::string shown = path;
    // Padded to 50 columns so that a shorter path wipes out the rest of a longer one.
    if (shown.size() < 50) shown.append(50 - shown.size(), ' ');
    text_at(30, 16, shown);
    for (int row = 29; row >= 27; --row) text_at(row, 16, std::string(50, ' '));
  }
  cnc::draw_3d_frame(x, y, w, h, cnc::kErase);
  ctl.flags.command_started = 0;
}

void show_help_file() {
  frame(0, 130, 615, 282);
  bool escaped = false;
  if (plat::file_open(kHelpFile, plat::OpenMode::Input, kListingFile) != 0) {
    show_message("Нет файла c:\\stanok\\helpgaz.dat!"_cp);
  } else {
    plat::set_color(9);
    int lines = 0;
    std::string line;
    while (cnc::read_text_line(kListingFile, line)) {
      if (line.size() > 76) line.resize(76);
      cnc::scroll_text_rows(10, 25, 1, 76, 9);
      plat::print_at(25, 1, std::string(76, ' '));
      plat::print_at(25, 1, line);
      if (++lines % 15 == 0 && wait_one_key() == kEscKey) {
        escaped = true;
        break;
      }
    }
    plat::file_close(kListingFile);
    plat::set_color(15);
    if (!escaped) wait_one_key();
  }
  cnc::draw_3d_frame(0, 130, 615, 282, cnc::kErase);
  plot_tool_path(kPlotClear);
  draw_key_help();
}

void edit_corrections(std::int16_t unused) {
  (void)unused;
  frame(510, 50, 128, 120);
  text_at(7, 66, "D:" + plat::format_picture("###.###", ctl.kerf_value));
  const std::string answer = prompted_line(10, 66, "+-D=");
  // A blank answer keeps the old value; to clear it, 0 must be typed.
  if (!plat::rtrim(plat::ltrim(answer)).empty())
    ctl.kerf_value = static_cast<float>(plat::val(answer));
  cnc::draw_3d_frame(510, 50, 128, 120, cnc::kErase);
  draw_key_help();
}

// Handles at most one key per call and does not wait, so the caller must call it in a loop. Enter
// and Esc come back as they are, an extended key as its second byte, and no key as an empty
// string.
std::string edit_command_line() {
  RunFlags& f = ctl.flags;
  std::int16_t& cursor = ctl.command_cursor;
  if (!f.command_started) {
    text_at(kCommandRow, kCommandCol, std::string(kCommandChars, ' '));
    text_at(kCommandRow, kCommandCol, "_");
    cursor = 0;
    f.command_started = 1;
  }
  const std::string raw = plat::inkey();
  if (raw.size() == 1 && raw[0] == cnc::kEsc) {
    text_at(kCommandRow, kCommandCol, std::string(kCommandChars, ' '));
    cursor = 0;
    return raw;
  }
  if (raw.size() == 1 && raw[0] == cnc::kEnter) {
    text_at(kCommandRow, kCommandCol + cursor, " ");
    // Must come before the cursor is reset, since the cursor tells how many characters to take
    // from the row.
    take_typed_block();
    cursor = 0;
    f.command_started = 0;
    return raw;
  }
  std::string key;
  if (raw.size() >= 2) {
    key = raw.substr(1, 1);
  } else if (raw.size() == 1) {
    key = raw;
    const unsigned char c = static_cast<unsigned char>(raw[0]);
    if (c == static_cast<unsigned char>(cnc::kBackspace)) {
      if (cursor > 0) --cursor;
      const int col = kCommandCol + cursor;
      // Wipes from the new cursor to the end of the field: stepping back from 5 to 4 gives column
      // 20, and the mark plus 43 blanks fill columns 20 to 63, just short of the clock.
      text_at(kCommandRow, col, "_" + std::string(std::size_t(kCommandCol + kCommandChars - 1 - col), ' '));
    } else if (c >= 30 && c <= 126 && cursor < kCommandChars) {
      std::string t(1, char(c));
      // The 48th character lands in column 63, so no cursor mark follows it into the clock's
      // column.
      if (cursor + 1 < kCommandChars) t += "_";
      text_at(kCommandRow, kCommandCol + cursor, t);
      ++cursor;
    }
  }
  show_deviation_line();
  show_clock();
  return key;
}

void run_typed_commands() {
  RunFlags& f = ctl.flags;
  BlockTargets& t = ctl.targets;
  // The typed blocks use the same targets and motion mode as the program. These copies are written
  // back after the loop, so every way out must be a break, not a return.
  const std::int16_t axis = ctl.block_values.axis;
  const std::int16_t motion = ctl.modal.motion;
  const float x = t.x, y = t.y, sx = t.start_x, sy = t.start_y, lx = t.last_x, ly = t.last_y;
  const float i = t.i, j = t.j;
  f.command_started = 0;
  ctl.block_values.axis = 0;
  ctl.modal.motion = 1;
  f.drawing = 0;
  text_at(4, 30, "G1");
  targets_from_counters();
  std::int32_t passes = 0;
  for (;;) {
    const std::string k = edit_command_line();
    if (k == kEscKey) break;
    if (k == kEnterKey) {
      // Each block starts from where the table really stands, even if the move before it ended
      // short of its target.
      targets_from_counters();
      t.last_x = t.x;
      t.last_y = t.y;
      f.browse = 0;
      f.typed_request = 1;
      execute_block(0);
      if (f.browse) {
        f.browse = 0;
        browse_program(ctl.block_values.n);
        break;
      }
      if (ctl.block_values.axis) typed_move();
      if (ctl.stop_code != 0) break;
    }
    if (++passes % 101 == 0) show_deviation_line();
  }
  ctl.block_values.axis = axis;
  ctl.modal.motion = motion;
  t.x = x;
  t.y = y;
  t.start_x = sx;
  t.start_y = sy;
  t.last_x = lx;
  t.last_y = ly;
  t.i = i;
  t.j = j;
}

void jog_with_keys() {
  std::string legend = std::string(" Управление клавишами:  "_cp) + char(18) +
                       std::string(" по X    "_cp) + char(27) + char(26) +
                       std::string(" по Y  "_cp) + std::string(" 1---6 подача"_cp);
  text_at(30, 2, legend);
  ctl.jog_feed = 1000;
  show_feed(ctl.jog_feed);
  for (;;) {
    const std::string k = cnc::read_key();
    if (k == kEscKey) break;
    float dx = 0, dy = 0;
    if (k.size() == 1) {
      switch (k[0]) {
        case cnc::kDown: dx = kJogTravel; break;
        case cnc::kUp: dx = -kJogTravel; break;
        case cnc::kRight: dy = kJogTravel; break;
        case cnc::kLeft: dy = -kJogTravel; break;
        default:
          if (k[0] >= '1' && k[0] <= '6') {
            // Keys 1 to 5 index this table, so 3 gives 500 mm/min; 6 lies past its end and takes
            // the machine's fastest feed instead.
            static constexpr std::int16_t kFeeds[5] = {100, 300, 500, 1000, 1500};
            ctl.jog_feed = k[0] == '6' ? ctl.constants.fmax : kFeeds[k[0] - '1'];
            show_feed(ctl.jog_feed);
          }
          break;
      }
    }
    if (dx != 0 || dy != 0) {
      guard_move(GuardedMove::Operator);
      set_move(dx, dy);
      ctl.feed.current = ctl.jog_feed;
      cnc::mask_keyboard();
      move_linear(kPlotCursor);
      cnc::unmask_keyboard();
      // A stop ends only this jog; left set, it would carry over into what runs next.
      ctl.stop_code = 0;
    }
    show_deviation_line();
    show_clock();
  }
  text_at(30, 2, std::string(60, ' '));
  // The jog feed must not remain in force for the program's moves.
  ctl.feed.current = ctl.feed.programmed;
  show_feed(ctl.feed.current);
}

}  // namespace cutcnc
