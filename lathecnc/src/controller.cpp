// Start-up and main loop of the virtual lathe.
#include <string>

#include "cad/base.h"
#include "lathecnc/controller.h"
#include "millcnc/cnc_screen.h"

namespace lathecnc {

namespace {

// The spindle-control port: decimal or &H and hex digits (CNC_LATHECNC_SPINDLE_PORT).
std::int16_t spindle_port_setting() {
  // Trimmed and upper-cased first, so that " &h3f8 " and "&H3F8" read alike.
  const std::string t = plat::ucase(plat::ltrim(plat::rtrim(
      plat::setting("CNC_LATHECNC_SPINDLE_PORT", "&H378"))));
  const double v = plat::val(t);
  // Written as a negated range so that a NaN fails it too. Beyond 0x7FFF the cast would not fit 16
  // bits: 40000 falls back to 0x378.
  if (!(v >= 0 && v <= 0x7FFF) || t.empty()) return 0x378;
  return static_cast<std::int16_t>(v);
}

// Sets modal state and display together so that they agree; the blank after G1 wipes the last
// digit of a code such as G33.
void show_start_modes() {
  ctl.modal.absolute = 1;
  ctl.modal.motion = 1;
  text_at(4, 25, "G90");
  text_at(4, 30, "G1 ");
}

// Grid lines stand 10 pixels apart and the scale is in pixels per mm, so a scale of 4 shows 2.50.
// The scale must not be 0.
void show_grid() {
  text_at(8, 20, std::string("Сетка [мм]:"_cp) +
                     plat::format_picture("##.##", 10.0f / ctl.plot.scale));
}

void handle_hot_key(unsigned char key) {
  PlotState& p = ctl.plot;
  FeedState& f = ctl.feed;
  switch (key) {
    case cnc::kF11:
      handwheel_screen();
      break;
    case cnc::kF10:
      jog_with_keys();
      break;
    case cnc::kF12:
      if (!ctl.spindle.css) {
        // Taken before the toggle, so the wait follows the earlier state: 200 ms if the spindle
        // had a speed, 300 ms from standstill, none if the toggle returns false.
        const bool stopping = ctl.spindle.s != 0;
        if (toggle_spindle()) plat::sleep_ms(stopping ? 200 : 300);
      }
      break;
    case cnc::kHome:
      plot_tool_path(kPlotClear);
      break;
    case cnc::kIns:
      // Makes the present tool position the zero of both axes; the tool offsets stay as they are.
      ctl.counters = {};
      plot_tool_path(kPlotTrace);
      plot_tool_path(kPlotClear);
      break;
    case cnc::kEnd:
      plot_tool_path(kPlotNextOrigin);
      break;
    case cnc::kUp:
    case cnc::kDown:
      // One pixel per mm a step, held to 1..10, which also keeps the division in show_grid away
      // from zero.
      p.scale += key == cnc::kUp ? 1.0f : -1.0f;
      if (p.scale > 10) p.scale = 10;
      if (p.scale < 1) p.scale = 1;
      plot_tool_path(kPlotClear);
      show_grid();
      break;
    case cnc::kPgDn:
      // Steps of 0.05 do not land exactly on the limits, so the value is clamped after each one.
      f.override_factor += 0.05f;
      if (f.override_factor > 1.0f) f.override_factor = 1.0f;
      show_override();
      break;
    case cnc::kPgUp:
      f.override_factor -= 0.05f;
      if (f.override_factor < -0.335f) f.override_factor = -0.335f;
      show_override();
      break;
    default:
      break;
  }
}

// The resume mark belongs to the program before, so it is dropped whether or not the open
// succeeds.
void open_work_program() {
  if (!open_program(kWorkProgram)) show_message("Программа не введена!"_cp);
  ctl.resume = 0;
  text_at(29, 16, kWorkProgram);
}

// The checks of F2 and F3.
bool may_run() {
  if (!ctl.flags.program_open) {
    show_message("Программа не введена!"_cp);
    return false;
  }
  if (!ctl.flags.machine_zero && !ctl.flags.drawing) {
    show_message("Не произведен выход в ноль станка!"_cp);
    return false;
  }
  return true;
}

// Tool 1 becomes the current tool and its offsets the position: an X offset of 10 mm gives 2500
// counts. An open program is rewound, so the next run starts at its beginning.
void machine_zero() {
  ToolTable& t = ctl.tools;
  ctl.modal.motion = 1;
  t.tool = 1;
  ctl.counters.x = counts(t.x[1]);
  ctl.counters.z = counts(t.z[1]);
  ctl.flags.machine_zero = 1;
  plot_tool_path(kPlotReset);
  plot_tool_path(kPlotCursor);
  draw_key_help();
  show_start_modes();
  ctl.flags.running = 0;
  if (ctl.flags.program_open) rewind_program();
}

}  // namespace

void init_controller() {
  cnc::set_machine_palette();
  cad::calibrate_delay();
  ctl.constants = MachineConstants{};
  // Must follow the reset of the constants, which would put the default back over the measured
  // value.
  ctl.constants.loop_calibration = cad::delay_calibration.seconds_per_million;
  ctl.feed = FeedState{};
  ctl.modal = ModalState{};
  ctl.spindle = SpindleState{};
  ctl.tools = ToolTable{};
  ctl.change_place = ToolChangePlace{};
  ctl.flags = RunFlags{};
  ctl.stop_code = 0;
  ctl.plot = PlotState{};
  ctl.spindle_port = spindle_port_setting();
  plat::reset_viewport();
  plat::set_viewport(kPlotX1, kPlotY1, kPlotX2, kPlotY2);
  plat::clear_viewport(0);
  plat::reset_viewport();
  plat::clear_screen();
  cnc::capture_machine_sprites(ctl.arrow, ctl.tool_dot, 2);
  draw_status_frame();
}

void press_soft_key(std::int16_t item) {
  RunFlags& f = ctl.flags;
  ctl.stop_code = 0;
  show_message("");
  switch (item) {
    case 0:
      f.drawing = 0;
      f.typed = 0;
      run_typed_commands();
      break;
    case 1:
    case 2:
      if (!may_run()) break;
      f.running = 1;
      // Item 2 runs automatically, item 1 waits for a key at each block.
      f.continuous = item == 2 ? 1 : 0;
      f.drawing = 0;
      run_program(item);
      // Only an automatic run that left running cleared is rewound; with running still set the
      // file position is kept.
      if (item == 2 && !f.running && f.program_open) rewind_program();
      break;
    case 3: {
      if (!f.program_open) {
        show_message("Программа не введена!"_cp);
        break;
      }
      if (f.running) break;
      f.running = 1;
      f.drawing = 1;
      f.continuous = 0;
      // A drawing run works on the same counters as a real one, so the position is saved here and
      // put back afterwards.
      const PositionCounters saved = ctl.counters;
      run_program(3);
      ctl.counters = saved;
      plot_tool_path(kPlotRapid);
      break;
    }
    case 4:
      choose_program_file(500, 50, 136, 400, kStoreListing);
      show_start_modes();
      f.running = 0;
      draw_key_help();
      break;
    case 5:
      edit_corrections(0);
      draw_key_help();
      break;
    case 6:
      machine_zero();
      break;
    case 7:
      // Closed beforehand, because a successful editor start does not return here.
      close_program();
      plat::run_in_place(kEditorExe);
      // Still here: the editor could not be started.
      show_message("Не удалось запустить редактор!"_cp);
      break;
    default:
      break;
  }
}

void main_loop_pass() {
  const std::int16_t item = poll_softkeys();
  // No key counts as a space, which is no hot key; the unsigned cast keeps codes above 127
  // positive.
  const unsigned char key = static_cast<unsigned char>(ctl.key.empty() ? ' ' : ctl.key[0]);
  handle_hot_key(key);
  if (key == cnc::kEnter) press_soft_key(item);
  hook_main_loop();
  clear_stop_code();
  text_at(30, 72, plat::time_of_day());
  if (!ctl.flags.first_pass_done) {
    // Set before the open, so a failed open is not tried again on the next pass.
    ctl.flags.first_pass_done = 1;
    open_work_program();
  }
}

// Does not return. The state is reset and the graphics screen set before init_controller, which
// already draws on it.
void run_controller() {
  reset_state();
  plat::screen_mode();
  plat::set_color(15);
  init_controller();
  hook_startup();
  hook_restart();
  plot_tool_path(kPlotReset);
  draw_key_help();
  show_deviation_line();
  for (;;) main_loop_pass();
}

}  // namespace lathecnc
