// Arbitrary sequences of console calls on the headless host, each followed now and then by a
// rendering of the display: every call either succeeds or stops with one of the console's codes
// (5 illegal argument, 6 overflow, 11 division by zero), and every display state renders.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "console/console.h"
#include "fuzz/fuzz_check.h"
#include "hosts/headless/headless_host.h"
#include "pc/render.h"

namespace {

// A real: mostly on or near the screen, sometimes anything a double holds, NaN and infinities
// included.
double real(FuzzedDataProvider& in) {
  // Values 4 to 7 share the default, so half of the draws fall near the screen.
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
      // This draws from the finite doubles only, which is why NaN and the infinities have cases of
      // their own.
      return in.ConsumeFloatingPoint<double>();
    case 1:
      return std::numeric_limits<double>::quiet_NaN();
    case 2:
      return in.ConsumeBool() ? std::numeric_limits<double>::infinity()
                              : -std::numeric_limits<double>::infinity();
    case 3:
      // Reaches well past the range of a 32-bit int, about 2.1e9, to try conversions of
      // coordinates and operands.
      return in.ConsumeFloatingPointInRange(-1e10, 1e10);
    default:
      return in.ConsumeFloatingPointInRange(-50.0, 700.0);
  }
}

int small(FuzzedDataProvider& in, int low, int high) {
  return in.ConsumeIntegralInRange(low, high);
}

// An empty result stands for an argument left out, as when locate keeps the current row or column.
std::optional<int> maybe(FuzzedDataProvider& in, int low, int high) {
  if (in.ConsumeBool()) {
    return std::nullopt;
  }
  return small(in, low, high);
}

// display is the program's, which the calls change.
void one_call(FuzzedDataProvider& in, const pc::Display& display, pc::Picture& picture) {
  static constexpr int kModes[] = {0, 8, 12};
  // The upper bound must match the cases: 22 is the default, and a new case above it would never
  // be drawn until the bound is raised.
  switch (in.ConsumeIntegralInRange(0, 22)) {
    case 0:
      // Only one draw in sixteen tries an arbitrary mode. A bad one stops the program with code 5
      // and leaves the rest of the input unused, so frequent ones would keep sequences short.
      console::set_screen_mode(in.ConsumeIntegralInRange(0, 15) == 0 ? small(in, -5, 20)
                                                                     : kModes[small(in, 0, 2)]);
      break;
    case 1:
      console::clear_screen();
      break;
    case 2:
      console::set_color(maybe(in, -3, 40), maybe(in, -3, 20));
      break;
    case 3:
      console::locate(maybe(in, -1, 32), maybe(in, -1, 82));
      break;
    case 4: {
      // 200 characters cover more than two rows of 80, enough to wrap and to scroll in the middle
      // of a text.
      const std::string text = in.ConsumeRandomLengthString(200);
      console::print_text(text, in.ConsumeBool() ? console::LineEnd::yes : console::LineEnd::no);
      break;
    }
    case 5:
      console::read_screen_char(small(in, -1, 31), small(in, -1, 82));
      break;
    case 6:
      console::read_key();
      break;
    case 7:
      console::wait_keys(small(in, -1, 2));
      break;
    case 8: {
      // Separate declarations read the input in a fixed order. The order in which a call's
      // arguments are evaluated is up to the compiler, so the same input could otherwise give
      // different lines.
      const double x1 = real(in), y1 = real(in), x2 = real(in), y2 = real(in);
      console::draw_line(x1, y1, x2, y2, small(in, -20, 300),
                         static_cast<console::Shape>(small(in, 0, 2)));
      break;
    }
    case 9: {
      const double x = real(in), y = real(in);
      console::plot_point(x, y, small(in, -20, 300));
      break;
    }
    case 10: {
      const double x = real(in), y = real(in), r = real(in);
      console::draw_circle(x, y, r, small(in, -20, 300));
      break;
    }
    case 11:
      // Half of the writes go to the VGA palette ports, 3C8h for the index and 3C9h for the colour
      // data. The others range one past each end of the 16-bit port numbers.
      console::port_out(in.ConsumeBool() ? 0x3C8 + small(in, 0, 1) : small(in, -1, 0x10000),
                        small(in, -300, 300));
      break;
    case 12:
      // Short waits let many calls fit into the time budget; the slightly negative ones should
      // stop with code 5.
      console::wait_seconds(in.ConsumeBool() ? in.ConsumeFloatingPointInRange(-0.1, 0.5)
                                             : real(in));
      break;
    case 13:
      // Starts below 37 Hz, the lowest frequency allowed, so that the error is reached too.
      console::play_tone(small(in, 30, 40000),
                         in.ConsumeBool() ? in.ConsumeFloatingPointInRange(-1.0, 4.0) : real(in));
      break;
    case 14:
      FUZZ_CHECK(console::random_number() >= 0 && console::random_number() < 1);
      break;
    case 15:
      console::seed_random(static_cast<float>(in.ConsumeFloatingPointInRange(-1e6, 1e6)));
      break;
    case 16: {
      const double a = real(in), b = real(in);
      console::int_divide(a, b);
      break;
    }
    case 17:
      console::set_register(small(in, -1, 10), in.ConsumeIntegralInRange(-70000, 70000));
      break;
    case 18: {
      // Mostly the video services that exist: set mode, write string, read a colour register.
      static constexpr int kServices[] = {0x0013, 0x0003, 0x0012, 0x0010, 0x1300, 0x1301, 0x1015};
      // Otherwise AX keeps what earlier calls left there. Strings are drawn only in mode 13h, so
      // 1300h and 1301h need an earlier 0013h in the same sequence to have an effect.
      if (in.ConsumeBool()) {
        console::set_register(console::kAx, kServices[small(in, 0, 6)]);
      }
      // -1 and 256 lie just outside the valid numbers and stop with code 5; other numbers than 10h
      // return with the registers unchanged.
      console::call_interrupt(in.ConsumeBool() ? console::kVideoBiosInterrupt : small(in, -1, 256));
      break;
    }
    case 19:
      console::set_memory_segment(in.ConsumeBool() ? console::kDisplaySegment
                                                   : in.ConsumeIntegralInRange(-70000, 70000));
      break;
    case 20:
      console::poke_byte(in.ConsumeIntegralInRange(-1, 70000), small(in, -1, 256));
      break;
    case 21: {
      const std::string text = in.ConsumeRandomLengthString(300);
      // Up to 300 bytes from an offset near 65535 run over the end of a 64 KB segment.
      console::poke_bytes(in.ConsumeIntegralInRange(-1, 70000), text);
      break;
    }
    default: {
      const console::Text text = in.ConsumeRandomLengthString(40);
      console::text_segment(text);
      console::text_offset(text);
      console::get_register(small(in, -1, 10));
      // Renders in the middle of the program, so modes set through call_interrupt are drawn as
      // well. The same picture is used again after each mode change.
      pc::render_into(display, in.ConsumeIntegral<std::uint8_t>(), picture);
      break;
    }
  }
}

}  // namespace

// The first bytes give up to 15 key strokes, the rest the calls.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  host::headless::HeadlessHost host;
  // Twenty seconds on the host's clock, since a sequence may wait for keys that are never pressed
  // or for up to a day.
  host.time_budget_cycles = 20 * pc::kPitHz;
  for (int i = small(in, 0, 15); i > 0; --i) {
    // Code 0 marks an extended key, whose own code is a further byte of input. All keys arrive
    // within the first five seconds, well inside the budget.
    const std::uint8_t code = in.ConsumeIntegral<std::uint8_t>();
    host.press(
        code == 0 ? pc::extended_key(in.ConsumeIntegral<std::uint8_t>()) : pc::char_key(code),
        in.ConsumeIntegralInRange<std::int64_t>(0, 5 * pc::kPitHz));
  }
  pc::Picture picture;
  const console::RunResult result = host.run([&] {
    // Each call takes at least the byte that selects it, so the loop ends with the input. A call
    // that stops with an error doesn't return here, and the render after the loop is then skipped.
    while (in.remaining_bytes() > 0) {
      one_call(in, host.display(), picture);
    }
    pc::render_into(host.display(), 0, picture);
  });
  // The exit code is checked only for a program that ended.
  if (result.ended) {
    const int code = result.exit_code;
    FUZZ_CHECK(code == 0 || code == 5 || code == 6 || code == 11);
  }
  // Also covers programs stopped by an error, and draws the display as it stands after the end of
  // the run.
  pc::render_into(host.display(), 0, picture);
  return 0;
}
