// The module's entry points for the page (web/page.js): start a program by name and step its
// loop, hand it the page's keys, tell the message of an error stop, and place the picture for the
// page's WebGL path as the window's scaler places it.
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "hosts/common/scaler.h"
#include "hosts/web/web_host.h"
#include "hosts/web/web_keys.h"
#include "hosts/web/web_programs.h"

namespace {

std::unique_ptr<host::web::WebRun> running;
host::web::WebOutput output;  // kept for the next program
int last_status = 0;
std::string last_message;

// What fendrak_start and fendrak_status return besides a program's exit status.
constexpr int kStoppedByPage = -1;
constexpr int kUnknownProgram = -2;
constexpr int kAlreadyRunning = -3;
// What fendrak_next returns once the program has ended.
constexpr double kEnded = -2;

// What fendrak_key returns: the WebKeyAction, or this for a modifier key alone.
constexpr int kModifierAlone = 100;

// The page's scaling numbers: 0 sharp, 1 integer, 2 nearest (anything else sharp).
host::ScaleMode scale_mode(int index) {
  const host::ScaleMode modes[] = {host::ScaleMode::sharp, host::ScaleMode::integer,
                                   host::ScaleMode::nearest};
  return modes[index >= 0 && index <= 2 ? index : 0];
}

// A program that has ended leaves its status and message, and its run goes.
void end_if_done() {
  if (running != nullptr && running->done()) {
    const console::RunResult& result = running->result();
    last_status = result.ended ? result.exit_code : kStoppedByPage;
    last_message = result.message;
    running.reset();
  }
}

}  // namespace

extern "C" {

// Starts a program: its first round is the page's next fendrak_step. The answer (UTF-8, plain
// ASCII in practice: "3\r") is typed before the program starts, and nothing is shown until it has
// been read. Returns 0, or one of the negative codes above.
EMSCRIPTEN_KEEPALIVE int fendrak_start(const char* name, const char* answer) {
  if (running != nullptr) {
    return kAlreadyRunning;
  }
  const host::web::WebProgram* program = host::web::find_web_program(name);
  if (program == nullptr) {
    return kUnknownProgram;
  }
  last_status = 0;
  last_message.clear();
  running = std::make_unique<host::web::WebRun>(program->entry, answer, output);
  return 0;
}

// One round of the running program's loop, at the page's now: from the page's display frame, a
// timer or at once after a key. (The program's waits unwind back to here, so the page learns what
// comes next from fendrak_next, not from a return value.)
EMSCRIPTEN_KEEPALIVE void fendrak_step() {
  if (running != nullptr && !running->paused()) {
    running->round();
    end_if_done();
  }
}

// Milliseconds until the running program's next round is due; -1 when only a key can make one
// due (or it is paused), kEnded when it has ended (fendrak_status tells how).
EMSCRIPTEN_KEEPALIVE double fendrak_next() {
  return running != nullptr ? running->next_round_ms() : kEnded;
}

// Closes the running program: it unwinds from where it waits and ends.
EMSCRIPTEN_KEEPALIVE void fendrak_stop() {
  if (running != nullptr) {
    running->stop();
    end_if_done();
  }
}

// How the last program ended: its exit status (0 after a normal end, the error code after an
// error stop), or kStoppedByPage.
EMSCRIPTEN_KEEPALIVE int fendrak_status() { return last_status; }

// The page's pause button and key: the running program's clock stands still until it resumes.
EMSCRIPTEN_KEEPALIVE void fendrak_pause(int paused) {
  if (running != nullptr) {
    running->set_paused(paused != 0);
  }
}

// The canvas the module scales the picture to, in device pixels, and the scaling (0 sharp,
// 1 integer, 2 nearest); 0 x 0 when the page scales the native picture itself.
EMSCRIPTEN_KEEPALIVE void fendrak_output(int width, int height, int mode) {
  output = {std::max(width, 0), std::max(height, 0), scale_mode(mode)};
  if (running != nullptr) {
    running->set_output(output);
  }
}

// Where the window's scaler puts a picture in an area (device pixels) in a scaling mode, and how it
// takes each axis, for the page's WebGL path: six ints, the box's x, y, width and height, then
// for the columns and for the rows 1 where they are taken by nearest neighbour and 0 where by
// area weights. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const int* fendrak_picture_box(int picture_width, int picture_height,
                                                    int area_width, int area_height, int mode) {
  static int box[6];
  const host::ScaleMode scaling = scale_mode(mode);
  const host::Rect r =
      host::picture_box(scaling, picture_width, picture_height, area_width, area_height);
  box[0] = r.x;
  box[1] = r.y;
  box[2] = r.width;
  box[3] = r.height;
  box[4] = host::scales_nearest(scaling, r.width, picture_width) ? 1 : 0;
  box[5] = host::scales_nearest(scaling, r.height, picture_height) ? 1 : 0;
  return box;
}

EMSCRIPTEN_KEEPALIVE const char* fendrak_message() { return last_message.c_str(); }

// One keydown event of the page: a stroke goes to the running program. Returns what the key is
// (a WebKeyAction number, or kModifierAlone), so the page knows what to keep from the browser.
EMSCRIPTEN_KEEPALIVE int fendrak_key(const char* key, const char* code, int modifiers) {
  if (host::web::is_web_modifier_key(key)) {
    return kModifierAlone;
  }
  const host::web::WebKey result =
      host::web::web_key({key, code, static_cast<unsigned>(modifiers)});
  // Keys typed while the program is paused are not passed on.
  if (result.action == host::web::WebKeyAction::stroke && running != nullptr &&
      !running->paused()) {
    running->push_key(result.stroke);
  }
  return static_cast<int>(result.action);
}

}  // extern "C"
