// The keys a host keeps for itself, as PC emulators have them: the program never sees them. Every
// host with a keyboard maps its own key events to these and acts on them the same way.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace host {

enum class HostKey : std::uint8_t {
  none,
  toggle_full_screen,  // Alt+Enter
  screenshot,          // Ctrl+F5
  record_sound,        // Ctrl+F6: a WAV recording of the speaker, started and stopped
  record_video,        // Ctrl+F7: a video (or GIF) recording of the picture, started and stopped
  mute,                // Ctrl+F8: mutes and unmutes
  quit,                // Ctrl+F9: ends the program (exit status 0)
  pause,               // Pause or Alt+Pause: the program's clock stands still until pressed again
  cycle_scale_mode,    // Ctrl+F10: the next way of scaling the picture (sharp, integer, nearest)
};

struct HostKeyHelp {
  std::string_view keys;
  std::string_view what;  // "{program}" stands for the program's name
};

// What --help and the README say of each host key, in that order.
inline constexpr std::array<HostKeyHelp, 8> kHostKeyHelp = {{
    {"Alt+Enter", "full screen on and off"},
    {"Ctrl+F5", "save the picture as {program}-NNNN.png"},
    {"Ctrl+F6", "start or stop a sound recording, {program}-NNNN.wav"},
    {"Ctrl+F7", "start or stop a video with sound, {program}-NNNN.mp4"},
    {"Ctrl+F8", "mute or unmute"},
    {"Ctrl+F9", "quit (exit status 0)"},
    {"Pause", "pause or resume (also Alt+Pause)"},
    {"Ctrl+F10", "the next way of scaling the picture: sharp, integer, nearest"},
}};

}  // namespace host
