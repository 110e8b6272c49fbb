// The end of a window program that comes from outside, under a private X
// server: the server going away ends it within a second, with a message on
// standard error and status 1 (the window's shutdown is never tried on the
// dead connection); SIGTERM ends it in order; a display lost while the
// window opens is the program's own message too.  Skipped when Xvfb,
// xdotool or xwd is missing.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "plat/session_run.h"
#include "plat/xserver.h"

namespace {

namespace ps = plat::support;

class WindowEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string skip = ps::start_window_test_server(x_); !skip.empty())
      GTEST_SKIP() << skip;
    out_ = ps::make_temp_dir();
    probe_ = ps::spawn({ps::bin_path("plat_sdl_probe")},
                       {"DISPLAY=" + x_.display, "CNC_BACKEND=sdl", "CNC_SESSION",
                        "CNC_DOS_ROOT=" + ps::make_temp_dir(), "CNC_WINDOW_SCALE=1",
                        "CNC_PROBE_IDLE=1", "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
                       out_ + "/probe.log");
    ASSERT_GT(probe_, 0);
    int status = 0;
    ps::xdotool(x_, {"search", "--sync", "--onlyvisible", "--name", "^plat_sdl_probe$"}, 15,
                &status);
    ASSERT_EQ(status, 0) << ps::read_file(out_ + "/probe.log");
    ps::pause_ms(300);
  }
  void TearDown() override {
    if (probe_ > 0) ps::wait_for(probe_, 0, true);
    ps::stop_xserver(x_);
  }
  ps::XServer x_;
  std::string out_;
  int probe_ = -1;
};

TEST_F(WindowEnd, TheDisplayGoneEndsTheProgramWithinASecond) {
  // Several times: the loss can come at any point of the program's poll.
  for (int round = 0; round < 3; ++round) {
    if (round > 0) SetUp();
    ps::stop_xserver(x_);
    const int status = ps::wait_for(probe_, 1000, true);
    probe_ = -1;
    EXPECT_EQ(status, 1) << "round " << round << ": " << ps::read_file(out_ + "/probe.log");
    EXPECT_NE(ps::read_file(out_ + "/probe.log")
                  .find("plat_sdl_probe: the connection to the display " + std::string(":")),
              std::string::npos)
        << ps::read_file(out_ + "/probe.log");
  }
}

TEST_F(WindowEnd, TerminationSignalEndsTheProgramInOrder) {
  ::kill(probe_, SIGTERM);
  // Its end in order done, the program dies of the signal as its default
  // action would have it (it used to exit 0, which told its parent nothing
  // of the signal); within a second, so well before the watchdog's end.
  EXPECT_EQ(ps::wait_for(probe_, 1000, true), 128 + SIGTERM) << ps::read_file(out_ + "/probe.log");
  probe_ = -1;
}

// A display that is lost at once: a stand-in X server on a display of its
// own that passes each connection's setup on to the real server and its
// reply back, then closes the connection, so the first request after the
// setup (made by SDL while it starts) finds the connection gone.
class CutAfterSetup {
 public:
  explicit CutAfterSetup(const std::string& upstream) : upstream_(upstream) {
    for (int n = 150; n < 400 && listener_ < 0; ++n) {
      const std::string k = std::to_string(n);
      const std::string path = "/tmp/.X11-unix/X" + k;
      if (std::filesystem::exists(path) || std::filesystem::exists("/tmp/.X" + k + "-lock"))
        continue;
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (fd < 0) return;
      if (::bind(fd, address(path), sizeof(sockaddr_un)) == 0 && ::listen(fd, 8) == 0) {
        listener_ = fd;
        path_ = path;
        display = ":" + k;
      } else {
        ::close(fd);
      }
    }
    if (listener_ >= 0) thread_ = std::thread([this] { serve(); });
  }
  ~CutAfterSetup() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  std::string display;  // ":N", "" when no socket could be had

 private:
  const sockaddr* address(const std::string& path) {
    std::memset(&addr_, 0, sizeof addr_);
    addr_.sun_family = AF_UNIX;
    std::strncpy(addr_.sun_path, path.c_str(), sizeof addr_.sun_path - 1);
    return reinterpret_cast<const sockaddr*>(&addr_);
  }
  void serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client >= 0) pass_setup(client);
    }
  }
  // The setup request up, the setup reply down (8 bytes, then as many
  // 4-byte units as its bytes 6 and 7 say), then both ends closed.
  void pass_setup(int client) {
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (server >= 0 && ::connect(server, address(upstream_), sizeof(sockaddr_un)) == 0) {
      std::string down;
      char order = 0;
      std::size_t want = 8;
      for (bool header = true; down.size() < want && !stop_;) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(p, 2, 50) <= 0) continue;
        char buf[4096];
        if (p[0].revents) {
          const ssize_t n = ::read(client, buf, sizeof buf);
          if (n <= 0) break;
          if (!order) order = buf[0];
          if (::write(server, buf, std::size_t(n)) != n) break;
        }
        if (p[1].revents) {
          const ssize_t n = ::read(server, buf, std::min(sizeof buf, want - down.size()));
          if (n <= 0) break;
          down.append(buf, std::size_t(n));
          if (::write(client, buf, std::size_t(n)) != n) break;
          if (header && down.size() >= 8) {
            header = false;
            const unsigned a = static_cast<unsigned char>(down[6]),
                           b = static_cast<unsigned char>(down[7]);
            want = 8 + 4 * (order == 'B' ? (a << 8 | b) : (b << 8 | a));
          }
        }
      }
    }
    if (server >= 0) ::close(server);
    ::close(client);
  }
  std::string upstream_, path_;
  int listener_ = -1;
  sockaddr_un addr_{};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(WindowOpen, TheDisplayLostWhileTheWindowOpensIsTheProgramsMessage) {
  ps::XServer x;
  if (const std::string skip = ps::start_window_test_server(x); !skip.empty()) GTEST_SKIP() << skip;
  {
    CutAfterSetup cut("/tmp/.X11-unix/X" + x.display.substr(1));
    ASSERT_FALSE(cut.display.empty());
    std::string output;
    const int status = ps::run_command(
        {ps::bin_path("plat_sdl_probe")},
        {"DISPLAY=" + cut.display, "CNC_BACKEND=sdl", "CNC_SESSION",
         "CNC_DOS_ROOT=" + ps::make_temp_dir(), "CNC_WINDOW_SCALE=1", "CNC_PROBE_IDLE=1",
         "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
        &output, 10);
    EXPECT_EQ(status, 1) << output;
    EXPECT_EQ(output, "plat_sdl_probe: the connection to the display " + cut.display +
                          " was lost\n");
  }
  ps::stop_xserver(x);
}

}  // namespace
