// The wire-frame viewer on an arbitrary model text and a few keys: loading either succeeds or
// stops with one of the loader's codes (2, 4, 6, 9), and every model that loads is turned, drawn
// and rendered without a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "hosts/headless/headless_host.h"
#include "pc/render.h"
#include "wirebox/wirebox.h"

// The first byte gives up to 15 keys from the next bytes (z, Z, Esc or another key); the rest is
// the model text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  std::size_t pos = 1;
  const std::size_t key_count = data[0] % 16;
  host::headless::HeadlessHost host;
  host.time_budget_cycles = 30 * pc::kPitHz;
  bool esc = false;
  for (std::size_t i = 0; i < key_count && pos < size; ++i, ++pos) {
    static constexpr std::uint8_t kKeys[] = {'z', 'Z', 'Z', 'z', 27, 'a'};
    const std::uint8_t key = kKeys[data[pos] % sizeof kKeys];
    esc = esc || key == 27;
    host.press(pc::char_key(key), static_cast<std::int64_t>(i + 1) * pc::kCyclesPerTick);
  }
  const std::string text(reinterpret_cast<const char*>(data + pos), size - pos);
  pc::Picture picture;
  host.on_wait = [&picture](const pc::Display& d, std::int64_t) { pc::render_into(d, 0, picture); };
  const console::RunResult result = host.run([&text] { wirebox::run_viewer(text); });
  if (result.ended) {
    const int code = result.exit_code;
    FUZZ_CHECK(code == 2 || code == 4 || code == 6 || code == 9 || (code == 0 && esc));
  }
  pc::render_into(host.display(), 0, picture);
  return 0;
}
