// Reading the keyboard buffer: one stroke at once, or a blocking wait for n strokes.
#include "console/console.h"
#include "console/detail/machine.h"

namespace console {

Text key_text(pc::KeyStroke key) {
  if (key.code == 0) {
    return Text{'\0', static_cast<char>(key.scan)};
  }
  return Text(1, static_cast<char>(key.code));
}

pc::KeyStroke wait_for_key(Machine& m) {
  present(m, Presentation::now);
  while (true) {
    if (auto key = m.keys.pop()) {
      return *key;
    }
    m.host->sleep_until(pc::kForever, SleepEnd::deadline_or_key);
  }
}

Text read_key() {
  Machine& m = enter();
  if (auto key = m.keys.pop()) {
    return key_text(*key);
  }
  // A poll right after an empty poll, with no other console operation between, is a tight key
  // poll: the program can do nothing until a key comes or the clock ticks, so the host may sleep
  // until then instead of burning a core. The program sees the same answers either way.
  const bool tight_poll = m.last_empty_poll + 1 == m.operation_count;
  m.last_empty_poll = m.operation_count;
  if (tight_poll) {
    present(m, Presentation::now);
    m.host->sleep_until(next_tick_edge(m), SleepEnd::deadline_or_key);
  } else {
    present(m, Presentation::when_due);
  }
  return Text{};
}

Text wait_keys(int n) {
  Machine& m = enter();
  if (n < 0) {
    error_stop(5);
  }
  Text result;
  for (int i = 0; i < n; ++i) {
    result.push_back(static_cast<char>(wait_for_key(m).code));
  }
  return result;
}

}  // namespace console
