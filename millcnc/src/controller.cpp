// Start-up and main loop of the virtual milling machine.
#include <string>

#include "cad/base.h"
#include "millcnc/cnc_screen.h"
#include "millcnc/controller.h"
#include "millcnc/machining.h"
#include "millcnc/motion.h"

namespace millcnc {

namespace {

// The five output ports: two mode words (92h: 8255 mode 0, ports A and B
// inputs, port C output), then FFh to three outputs.
struct PortSetting {
  std::string_view name;
  std::string_view fallback;
};
constexpr PortSetting kPorts[5] = {
    {"CNC_MILLCNC_PORT1", "&H303"}, {"CNC_MILLCNC_PORT2", "&H307"},
    {"CNC_MILLCNC_PORT3", "&H302"}, {"CNC_MILLCNC_PORT4", "&H306"},
    {"CNC_MILLCNC_PORT5", "&H308"}};
constexpr int kPortValue[5] = {0x92, 0x92, 0xFF, 0xFF, 0xFF};

std::int16_t port_number(const PortSetting& s) { return cnc::port_setting(s.name, s.fallback); }

// The start of a program, as Ins, F5 and F7 leave it.
void program_start_modes() {
  ctl.targets.start_x = ctl.targets.start_y = ctl.targets.start_z = 0;
  ctl.modal.motion = 1;
  ctl.modal.absolute = 90;
}

void print_start_modes() {
  text_at(4, 25, "G90");
  text_at(4, 30, "G1 ");
}

// The machine stands at (x, y, z) mm of its zero: the program starts again
// from its first block with a fresh plot.
void set_machine_zero(float x, float y, float z) {
  BlockTargets& g = ctl.targets;
  g.x = x;
  g.y = y;
  g.z = z;
  ctl.counters = {counts_x(x), counts_y(y), counts_z(z)};
  program_start_modes();
  ctl.flags.running = 0;
  ctl.flags.machine_zero = 1;
  plot_tool_path(kPlotClear);
  plot_tool_path(kPlotCursors);
  ctl.resume = 0;
  if (ctl.flags.program_open) rewind_program();
  draw_key_help();
  show_info(" ");
  print_start_modes();
}

// A whole number typed at row 5, column 57 (an empty answer is 0; anything
// that is not a number is asked for again).
std::int16_t ask_tool_number() {
  for (;;) {
    text_at(5, 57, std::string(24, ' '));
    plat::locate(5, 57);
    const std::string answer = plat::ltrim(plat::rtrim(plat::line_input()));
    std::size_t i = 0;
    if (i < answer.size() && (answer[i] == '-' || answer[i] == '+')) ++i;
    bool digits = false, point = false, ok = true;
    for (; i < answer.size(); ++i) {
      const char c = answer[i];
      if (c >= '0' && c <= '9') digits = true;
      else if (c == '.' && !point) point = true;
      else ok = false;
    }
    if (answer.empty()) return 0;
    if (ok && digits) return plat::cint(plat::val(answer));
  }
}

// F7: the operator names the tool in the spindle and the axes go to the
// machine zero of that tool.
void machine_zero() {
  ToolTables& t = ctl.tools;
  show_message("");
  ctl.flags.machine_zero = 0;
  t.corrector = 0;
  show_info("Bведите номер установленного инструмента!"_cp);
  std::int16_t tool = ask_tool_number();
  if (tool < 0 || tool > 14) tool = 0;
  t.tool = tool;
  if (tool == 0)
    set_machine_zero(0, 0, 0);
  else
    set_machine_zero(t.xo, t.yo, t.length[tool] + t.zo);
  show_message("");
}

// F4: the program is drawn from where it stands, as fast as it can be;
// afterwards the machine is put back where it was.
void drawing_run() {
  RunFlags& f = ctl.flags;
  if (f.running || !f.program_open) return;
  f.running = 1;
  f.drawing = 1;
  f.continuous = 0;
  const std::int16_t zero_done = f.machine_zero;
  f.machine_zero = 1;
  const PositionCounters saved = ctl.counters;
  run_program(3);
  if (ctl.stop_code == 0) {
    rewind_program();
    f.machine_zero = zero_done;
    f.drawing = 0;
    ctl.counters = saved;
    targets_from_counters();
    plot_tool_path(kPlotCursors);
  }
  f.running = 0;
}

void handle_hot_key(char key) {
  switch (key) {
    case cnc::kHome:
      plot_tool_path(kPlotClear);
      return;
    case cnc::kIns:
      if (ctl.tools.tool == 0) set_machine_zero(0, 0, 0);
      return;
    case cnc::kPgDn:
      ctl.feed.override_factor += 0.05f;
      if (ctl.feed.override_factor > 1.0f) ctl.feed.override_factor = 1.0f;
      show_override();
      return;
    case cnc::kPgUp:
      if (ctl.feed.current >= 3000) return;
      ctl.feed.override_factor -= 0.05f;
      if (ctl.feed.override_factor < -0.335f) ctl.feed.override_factor = -0.335f;
      show_override();
      return;
    case cnc::kF10:
      jog_with_keys();
      return;
    default:
      break;
  }
  if (key >= '1' && key <= '9') {
    static constexpr float kGrid[9] = {1, 2, 5, 10, 20, 30, 50, 70, 100};
    ctl.constants.grid_step = kGrid[key - '1'];
    text_at(3, 24, std::string("Шаг сетки:"_cp) +
                       cad::short_text(ctl.constants.grid_step) + "  ");
    plot_tool_path(kPlotCursors);
  }
}

void open_work_program() {
  ctl.program_path = std::string(kWorkProgram);
  if (!open_program(kWorkProgram)) show_message("Программа не введена!"_cp);
  ctl.resume = 0;
  text_at(29, 16, ctl.program_path);
}

}  // namespace

void write_startup_ports() {
  for (int i = 0; i < 5; ++i) {
    ctl.ports[i] = port_number(kPorts[i]);
    plat::outp(ctl.ports[i], kPortValue[i]);
  }
}

void init_controller() {
  cnc::set_machine_palette();

  cad::calibrate_delay();

  ctl.constants = MachineConstants{};
  ctl.constants.loop_calibration = cad::delay_calibration.seconds_per_million;
  ctl.modal = ModalState{};
  ctl.feed = FeedState{};
  ctl.flags.running = 0;
  ctl.tools = ToolTables{};
  ctl.counters = {};
  targets_from_counters();

  plat::reset_viewport();
  plat::clear_screen();
  cnc::capture_machine_sprites(ctl.arrow, ctl.tool_dot, 14);
  draw_status_frame();
}

void press_soft_key(std::int16_t item) {
  RunFlags& f = ctl.flags;
  show_message("");
  show_info("");
  ctl.stop_code = 0;
  switch (item) {
    case 0:
      f.command_started = 0;
      run_typed_commands();
      break;
    case 1:
    case 2:
      f.running = 1;
      f.continuous = static_cast<std::int16_t>(item == 2);
      run_program(static_cast<std::int16_t>(item));
      ctl.feed.override_factor = 0;
      text_at(4, 42, "100 ");
      break;
    case 3:
      drawing_run();
      break;
    case 4:
      choose_program_file(510, 50, 120, 400, kStoreListing);
      draw_key_help();
      program_start_modes();
      ctl.resume = 0;
      targets_from_counters();
      f.running = 0;
      print_start_modes();
      break;
    case 5:
      edit_corrections(0);
      break;
    case 6:
      machine_zero();
      break;
    case 7:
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
  ctl.key = " ";
  const std::int16_t item = poll_softkeys();
  const char key = ctl.key[0];
  handle_hot_key(key);
  if (key == cnc::kEnter) press_soft_key(item);
  text_at(30, 64, plat::time_of_day());
  if (!ctl.first_pass_done) {
    ctl.first_pass_done = 1;
    open_work_program();
  }
}

void run_controller() {
  reset_state();
  plat::screen_mode();
  plat::set_color(15);
  write_startup_ports();
  init_controller();
  draw_status_frame();
  plot_tool_path(kPlotFirst);
  draw_key_help();
  show_info(" ");
  for (;;) main_loop_pass();
}

}  // namespace millcnc
