// The pace of the savers' unpaced loops and the CPU they take, measured in real time: each saver
// runs for a few seconds on a host with a real monotonic clock and real sleeps (no window), and
// its loop count is compared with the reference PC's rate. A second set runs them on the headless
// host, where time is virtual, to show what one step costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "console/console.h"
#include "hosts/headless/headless_host.h"
#include "saverpick/pacing.h"
#include "saverpick/savers.h"

namespace {

using Clock = std::chrono::steady_clock;

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Real time, real sleeps, one key stroke at a set time. Every loop of a saver polls the keyboard
// once, and each empty poll presents the picture; every sleep is preceded by a present too. So
// the loops run are the presents less the sleeps.
class RealTimeHost : public console::Host {
 public:
  explicit RealTimeHost(double key_after_seconds)
      : key_at_(static_cast<std::int64_t>(key_after_seconds * pc::kPitHz)) {}

  void attach(pc::KeyBuffer& keys) override {
    keys_ = &keys;
    start_ = Clock::now();
  }
  std::int64_t now_cycles() override {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_);
    const std::int64_t now = elapsed.count() * pc::kPitHz / 1'000'000'000;
    if (!key_sent_ && now >= key_at_) {
      keys_->push(pc::char_key(' '));
      key_sent_ = true;
    }
    return now;
  }
  double start_seconds_since_midnight() override { return 36000; }
  void sleep_until(std::int64_t cycles, console::SleepEnd /*end*/) override {
    ++sleeps;
    const std::int64_t target = std::min(cycles, key_sent_ ? cycles : key_at_);
    std::this_thread::sleep_until(start_ +
                                  std::chrono::nanoseconds(target * 1'000'000'000 / pc::kPitHz));
    now_cycles();
  }
  void present(const pc::Display& /*display*/, console::Presentation /*presentation*/) override {
    ++presents;
  }

  std::int64_t presents = 0;
  std::int64_t sleeps = 0;

 private:
  std::int64_t key_at_;
  bool key_sent_ = false;
  pc::KeyBuffer* keys_ = nullptr;
  Clock::time_point start_;
};

// Runs one saver for `seconds` of real time and reports its loop rate against the target and
// the CPU it used, as a share of one core.
void run_paced(benchmark::State& state, void (*saver)(), double target_per_second) {
  constexpr double kSeconds = 10;
  for (auto _ : state) {
    RealTimeHost host(kSeconds);
    std::int64_t loops = 0;
    double wall = 0;
    double cpu = 0;
    console::run_program(host, [&] {
      console::seed_random(1.0f);
      const std::int64_t presents_before = host.presents;
      const std::int64_t sleeps_before = host.sleeps;
      const double cpu_start = thread_cpu_seconds();
      const auto wall_start = Clock::now();
      saver();
      wall = std::chrono::duration<double>(Clock::now() - wall_start).count();
      cpu = thread_cpu_seconds() - cpu_start;
      // The last poll found the key: it presented nothing and ran no loop.
      loops = (host.presents - presents_before) - (host.sleeps - sleeps_before);
    });
    const double rate = static_cast<double>(loops) / wall;
    state.counters["rate_per_s"] = rate;
    state.counters["target_per_s"] = target_per_second;
    state.counters["deviation_pct"] = 100 * (rate - target_per_second) / target_per_second;
    state.counters["cpu_pct_of_core"] = 100 * cpu / wall;
    state.counters["loops"] = static_cast<double>(loops);
  }
}

void BM_StarFieldSteps(benchmark::State& state) {
  run_paced(state, saverpick::star_field, saverpick::kStarFieldStepsPerSecond);
}
void BM_SpokePasses(benchmark::State& state) {
  run_paced(state, saverpick::spinning_spokes, saverpick::kSpokePassesPerSecond);
}
void BM_CometFrames(benchmark::State& state) {
  run_paced(state, saverpick::bouncing_comets, saverpick::kCometFramesPerSecond);
}
BENCHMARK(BM_StarFieldSteps)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpokePasses)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CometFrames)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// One virtual second of each saver on the headless host: the host's cost of a second of the
// reference PC's work.
void run_virtual_second(benchmark::State& state, void (*saver)()) {
  for (auto _ : state) {
    host::headless::HeadlessHost host;
    host.press(pc::char_key(' '), pc::kPitHz);
    host.run([saver] {
      console::seed_random(1.0f);
      saver();
    });
  }
}
void BM_StarFieldVirtualSecond(benchmark::State& state) {
  run_virtual_second(state, saverpick::star_field);
}
void BM_SpokesVirtualSecond(benchmark::State& state) {
  run_virtual_second(state, saverpick::spinning_spokes);
}
void BM_CometsVirtualSecond(benchmark::State& state) {
  run_virtual_second(state, saverpick::bouncing_comets);
}
BENCHMARK(BM_StarFieldVirtualSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpokesVirtualSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CometsVirtualSecond)->Unit(benchmark::kMillisecond);

}  // namespace
