// Start-up and main loop of the cutting-table controller: the port set-up,
// the machine parameters, the screen, and one endless loop over the soft
// keys F1-F8 and the direct keys (gas, all off, pierce, scale, origin, feed
// correction, held-key runs, jogging).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cad/base.h"
#include "cutcnc/controller.h"
#include "lathecnc/shared.h"
#include "plat/cp866.h"
#include "plat/program_end.h"

namespace cutcnc {

namespace {

const std::string kEnterKey(1, cnc::kEnter);

// The soft-key arrow and the plot's tool dot, drawn, captured and erased.
void capture_sprites() {
  cnc::capture_arrow(ctl.arrow);
  cnc::capture_dot(ctl.tool_dot, 3, 12, 12);
}

void make_store_listing() {
  plat::shell("set dircmd=/o:n");
  plat::shell(kListingCommand);
}

// Asks for Enter as the confirmation of a valve change.
bool confirmed(std::string_view question) {
  show_message(question);
  const std::string k = wait_one_key();
  show_message("");
  return k == kEnterKey;
}

// Ins: the table stands at the zero of the program.
void fix_origin() {
  show_message("");
  // The oxygen flag goes to 0: an open valve is closed first, so that no
  // later move runs with the oxygen on unseen.
  close_oxygen(true);
  zero_program_state();
  ctl.flags.running = 0;
  ctl.flags.origin_fixed = 1;
  ctl.torch.oxygen = 0;
  cut_ends();
  if (ctl.flags.program_open) {
    rewind_program();
    read_block_line(0);
    read_block_line(2);
    rewind_program();
  }
  draw_key_help();
  text_at(4, 30, "G1 ");
  plot_tool_path(kPlotCursor);
}

// Up/PgUp and Down/PgDn: the program runs on, or back along the cut, while
// the key is held.
void held_key_run(bool forward, bool fast) {
  RunFlags& f = ctl.flags;
  if (!f.running) {
    show_message(forward ? "Программа не запущена или уже завершена!"_cp
                         : "Программа не запущена или завершена"_cp);
    return;
  }
  if (!forward && !cut_to_go_back()) return;
  if (forward) f.continuing = 1;
  f.run_mode = 2;
  const std::int16_t feed = fast ? ctl.constants.fmax : plat::cint(float(ctl.constants.fmax) / 5.0f);
  cnc::mask_keyboard();
  if (forward) {
    ctl.feed.current = feed;
    run_program(2);
  } else if (return_to_cut()) {
    // The return ran at the programmed feed; going back is at the key's.
    ctl.feed.current = feed;
    retrace_path(1);
  }
  cnc::unmask_keyboard();
  // A run stopped leaves no flame of the program's on the plate.
  if (forward) close_oxygen(false);
  f.run_mode = 0;
  if (forward && !f.running) ctl.resume = 6;
  ctl.stop_code = 0;
  ctl.feed.current = ctl.feed.programmed;
}

void set_scale(int digit) {
  ctl.constants.plot_scale = float((11 - digit) * 2);
  show_scale();
}

// The direct keys; false when the pass ends at once.
bool direct_key(char key) {
  RunFlags& f = ctl.flags;
  TorchState& t = ctl.torch;
  switch (static_cast<unsigned char>(key)) {
    case 'k':
      plot_tool_path(kPlotNextOrigin);
      return true;
    case cnc::kDel:
      plot_tool_path(kPlotClear);
      return true;
    case cnc::kHome:
      if (t.gas && !confirmed("Подтвеpдите ВЫКЛючение газа, воздуха и кислорода!"_cp))
        return true;
      all_off_sequence();
      return true;
    case cnc::kEnd:
      if (!t.gas && confirmed("Подтвеpдите ВКЛючение газа, воздуха и кислорода подогрева!"_cp))
        gas_on_sequence();
      return true;
    case cnc::kIns:
      fix_origin();
      return true;
    case cnc::kUp:
    case cnc::kPgUp:
      held_key_run(true, key == cnc::kPgUp);
      return true;
    case cnc::kDown:
    case cnc::kPgDn:
      held_key_run(false, key == cnc::kPgDn);
      return true;
    case cnc::kF9:
      f.auto_repeat = f.auto_repeat ? 0 : 1;
      text_at(25, 2, f.auto_repeat ? std::string("Автоповтор"_cp) : std::string(10, ' '));
      return true;
    case cnc::kF10:
      jog_with_keys();
      return true;
    case cnc::kF11:
      if (t.oxygen == 1) torch_sequence(0);
      return true;
    case cnc::kF12:
      if (!t.gas) {
        show_message("НЕ включены газ, ксилород подогрева и воздух!"_cp);
        return false;
      }
      if (t.oxygen == 0) {
        pierce_oxygen(kOxygenOperator);
        ctl.stop_code = 0;
      }
      return true;
    case '-':
      ctl.feed.correction += 0.05f;
      if (ctl.feed.correction > 1.0f) ctl.feed.correction = 1.0f;
      apply_feed_correction();
      return true;
    case '+':
      ctl.feed.correction -= 0.05f;
      if (ctl.feed.correction < -0.335f) ctl.feed.correction = -0.335f;
      apply_feed_correction();
      return true;
    default:
      break;
  }
  if (key >= '1' && key <= '9') set_scale(key - '0');
  return true;
}

// F3: the program is cut, again from its start while auto-repeat is on.
// Returns false when the pass ends at once.
bool forward_run() {
  RunFlags& f = ctl.flags;
  f.run_mode = 1;
  do {
    f.running = 1;
    f.continuing = 1;
    show_message(" ");
    run_program(2);
    torch_sequence(0);
    if (!f.running) ctl.resume = 6;
  } while (!f.running && f.auto_repeat && f.run_mode == 1);
  f.run_mode = 0;
  return f.running != 0;
}

// F4: the program is drawn only.  Returns false when the pass ends at once.
bool drawing_run() {
  RunFlags& f = ctl.flags;
  if (f.running) return true;
  f.running = 1;
  f.drawing = 1;
  f.continuing = 0;
  run_program(3);
  if (!f.running) {
    rewind_program();
    ctl.modal.motion = 1;
    ctl.resume = 0;
    f.drawing = 0;
    text_at(4, 30, "G1 ");
    return false;
  }
  return true;
}

void choose_from_store() {
  make_store_listing();
  cnc::draw_3d_frame(510, 50, 125, 60, cnc::kErase);
  draw_key_help();
  text_at(5, 15, std::string(50, ' '));
  text_at(6, 15, std::string(50, ' '));
  draw_status_frame();
  plot_tool_path(kPlotReset);
  std::string path(kStoreListing);
  choose_program_file(510, 50, 125, 400, path);
  draw_key_help();
  // Left with Esc (or refused) nothing changes: a stopped cut goes on with
  // F3.
  if (path == kStoreListing) return;
  ctl.program_path = path;
  close_oxygen(false);
  cut_ends();
  ctl.targets.start_x = ctl.targets.start_y = 0;
  ctl.modal.motion = 1;
  ctl.resume = 0;
  ctl.flags.running = 0;
  empty_history();
  text_at(4, 30, "G1 ");
}

void position_dialog() {
  if (!ctl.flags.program_open) {
    show_message("Программа не введена!"_cp);
    return;
  }
  cnc::draw_3d_frame(475, 50, 160, 60, cnc::kErase);
  cnc::draw_3d_frame(475, 50, 160, 60, cnc::kRaised);
  text_at(5, 65, "Введите "_cp);
  const std::string answer = prompted_line(6, 61, "номер кадра"_cp);
  cnc::draw_3d_frame(475, 50, 160, 60, cnc::kErase);
  draw_key_help();
  if (plat::rtrim(plat::ltrim(answer)).empty()) return;
  std::int16_t n = plat::cint(plat::val(answer));
  if (n <= 0) n = 1;
  position_at_block(static_cast<std::int16_t>(n - 1));
}

// F8: the program in the outside editor, then the screen again.
void outside_editor() {
  plat::text_screen_mode();
  const bool open = ctl.flags.program_open != 0;
  if (open) {
    close_program();
    plat::shell(std::string(kEditorCommand) + ctl.program_path);
  } else {
    plat::shell(kEditorCommand);
  }
  plat::screen_mode();
  plat::set_color(15);
  ctl.softkey_state = 0;
  ctl.softkey_item = 0;
  set_controller_palette();
  if (open && open_program(ctl.program_path)) {
    rewind_program();
    std::string first;
    for (std::int32_t pos = 1; first.size() < 64; ++pos) {
      const int b = plat::file_get_byte(kProgramFile, pos);
      if (plat::file_eof(kProgramFile) || b == '\n') break;
      if (b != '\r') first.push_back(static_cast<char>(b));
    }
    text_at(29, 16, first);
    rewind_program();
    text_at(29, 16 + int(first.size()), std::string(42, ' '));
  }
  plot_tool_path(kPlotClear);
  draw_status_frame();
  draw_key_help();
  show_deviation_line();
}

}  // namespace

void set_controller_palette() { cnc::set_machine_palette(); }

[[noreturn]] void refuse_start(std::string_view fault) {
  std::fprintf(stderr, "cutcnc: %s\n", plat::to_utf8(fault).c_str());
  show_message(fault);
  text_at(7, 15, "Нажмите клавишу"_cp);
  // Ended while it waits (no script, or one that runs out), it is still
  // a refused start.
  plat::set_status_of_end_while_waiting(kRefusedStart);
  wait_one_key();
  close_program();
  valves_all_off_now();
  plat::file_close_all();
  // The platform's exit handlers (logs, session) and the valves' run on
  // the way out, as at any other end.
  std::exit(kRefusedStart);
}

[[noreturn]] void end_controller() {
  close_program();
  valves_all_off_now();
  plat::end_program();
}

void init_controller() {
  set_controller_palette();
  cad::calibrate_delay();
  ctl.constants.loop_calibration = cad::delay_calibration.seconds_per_million;

  const std::string fault = read_machine_parameters();
  if (!fault.empty()) refuse_start(fault);

  ctl.modal = ModalState{};
  ctl.feed = FeedState{};
  ctl.torch = TorchState{};
  ctl.counters = {};
  targets_from_counters();
  ctl.flags.origin_fixed = 0;
  ctl.flags.program_open = 0;
  ctl.flags.running = 0;
  ctl.flags.auto_repeat = 0;

  capture_sprites();
  make_store_listing();
  draw_status_frame();
}

bool press_soft_key(std::int16_t item) {
  RunFlags& f = ctl.flags;
  ctl.stop_code = 0;
  show_message("");
  switch (item) {
    case 0:
      ctl.stop_code = 0;
      f.command_started = 0;
      run_typed_commands();
      break;
    case 1:
      // Only along a cut, and pierced only on it.
      if (!cut_to_go_back()) break;
      f.run_mode = 3;
      if (!return_to_cut()) {
        f.run_mode = 0;
        break;
      }
      if (!pierce_oxygen(kOxygenProgram)) {
        f.run_mode = 0;
        return false;
      }
      retrace_path(1);
      f.run_mode = 0;
      break;
    case 2:
      return forward_run();
    case 3:
      return drawing_run();
    case 4:
      choose_from_store();
      break;
    case 5:
      edit_corrections(0);
      break;
    case 6:
      position_dialog();
      break;
    case 7:
      outside_editor();
      break;
    default:
      break;
  }
  return true;
}

void main_loop_pass() {
  std::int16_t flag = 0;
  show_input_states(flag);
  ctl.key.assign(1, ' ');
  const std::int16_t item = poll_softkeys();
  const char key = ctl.key[0];
  if (!direct_key(key)) return;
  if (key == cnc::kEnter && !press_soft_key(item)) return;
  show_deviation_line();
  show_clock();
}

void run_controller() {
  reset_state();
  install_exit_safety();
  plat::screen_mode();
  plat::set_color(15);
  if (const std::string fault = load_port_settings(); !fault.empty()) refuse_start(fault);
  write_port_setup();
  init_controller();
  lathecnc::hook_startup();
  lathecnc::hook_restart();
  plot_tool_path(kPlotReset);
  draw_key_help();
  for (;;) main_loop_pass();
}

}  // namespace cutcnc
