// A private tmux server with one pane of a fixed size, for starting a program in a terminal,
// typing into it and reading the pane back.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace testing {

// Runs a shell command; returns its standard output.
inline std::string shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return out;
  }
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    out.append(buffer, got);
  }
  pclose(pipe);
  return out;
}

inline std::string quoted(const std::string& s) {
  std::string q = "'";
  for (const char c : s) {
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return q + "'";
}

class Tmux {
 public:
  // Starts the command (through sh) in a detached session of width x height cells.
  Tmux(int width, int height, const std::string& command)
      : socket_("fendrak-e2e-" + std::to_string(getpid()) + "-" + std::to_string(next_id())) {
    std::string line = tmux() + " new-session -d -s e2e -x " + std::to_string(width) + " -y " +
                       std::to_string(height);
    line += " " + quoted(command);
    shell(line + " 2>&1");
    // The pane keeps its size whatever clients attach.
    shell(tmux() + " set-option -t e2e window-size manual 2>&1");
  }
  ~Tmux() { shell(tmux() + " kill-server 2>/dev/null"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // The pane's lines with their colour escapes, trailing blanks kept.
  std::string capture() const { return shell(tmux() + " capture-pane -e -p -N -t e2e"); }
  // Bytes typed into the pane, as hex ("c3 a4" for ä).
  void type_hex(const std::string& hex) const { shell(tmux() + " send-keys -t e2e -H " + hex); }
  // Keys by tmux's names ("Enter", "Up").
  void keys(const std::string& names) const { shell(tmux() + " send-keys -t e2e " + names); }
  // Text typed as it stands.
  void type_text(const std::string& text) const {
    shell(tmux() + " send-keys -t e2e -l " + quoted(text));
  }
  // A value of tmux's formats for the pane ("#{pane_title}", "#{alternate_on}"), without the
  // line end.
  std::string format(const std::string& format) const {
    std::string value = shell(tmux() + " display-message -p -t e2e " + quoted(format));
    if (!value.empty() && value.back() == '\n') {
      value.pop_back();
    }
    return value;
  }
  // "x,y,visible" of the pane's cursor.
  std::string cursor() const {
    return shell(tmux() + " display-message -p -t e2e '#{cursor_x},#{cursor_y},#{cursor_flag}'");
  }
  void resize(int width, int height) const {
    shell(tmux() + " resize-window -t e2e -x " + std::to_string(width) + " -y " +
          std::to_string(height));
  }

  // Waits up to the timeout for the condition; true if it came.
  static bool wait_for(const std::function<bool()>& condition, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
  }

 private:
  static int next_id() {
    static int id = 0;
    return ++id;
  }
  std::string tmux() const {
    return std::string(TMUX_PROGRAM) + " -L " + socket_ + " -f /dev/null";
  }

  std::string socket_;
};

}  // namespace testing
