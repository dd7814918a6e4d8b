// A cooperative fiber: a body that runs on a stack of its own until it suspends itself, and goes
// on from there when resumed. The host runs the program in one, on the host's own thread, so the
// program needs no locks and the host steps it from its one loop. A native context switch: a few
// instructions that swap the callee-saved registers and the stack pointer on x86-64, ucontext
// elsewhere; under AddressSanitizer every switch is announced to it. In the browser's
// WebAssembly, which has no way to switch stacks, emscripten's asyncify fibers
// (fiber_asyncify.cpp): a switch unwinds the stack it leaves into a buffer and rewinds the one it
// goes to.
#pragma once

// (FENDRAK_FIBER_UCONTEXT takes ucontext on x86-64 too, to try it.)
#if defined(__EMSCRIPTEN__)
#define FENDRAK_FIBER_ASYNCIFY 1
#include <emscripten/fiber.h>

#include <memory>
#elif defined(__x86_64__) && defined(__ELF__) && !defined(FENDRAK_FIBER_UCONTEXT)
#define FENDRAK_FIBER_SWITCH 1
#else
#include <ucontext.h>
#endif

#include <cstddef>
#include <exception>
#include <functional>

namespace host {

class Fiber {
 public:
  // The programs' deepest calls take under 6 KB (under 10 KB with the sanitizers' larger frames;
  // tests/stack checks every program). The stack is mapped lazily, so only what is touched costs
  // memory, and a guard page below it turns an overflow into a fault instead of corrupting the
  // heap.
#if defined(FENDRAK_FIBER_ASYNCIFY)
  // (In the browser's memory, where nothing is mapped lazily, a quarter of that.)
  static constexpr std::size_t kDefaultStackBytes = std::size_t{1} << 18;
#else
  static constexpr std::size_t kDefaultStackBytes = std::size_t{1} << 20;
#endif

  explicit Fiber(std::function<void()> body, std::size_t stack_bytes = kDefaultStackBytes);
  // The body must have finished or never have started: a suspended body's objects would never be
  // destroyed.
  ~Fiber();
  Fiber(const Fiber&) = delete;
  Fiber& operator=(const Fiber&) = delete;

  // Runs the body until it suspends or ends. An exception that leaves the body ends it and is
  // thrown again here.
  void resume();
  // Called by the body: goes back to where resume was called.
  void suspend();

  bool started() const { return started_; }
  bool finished() const { return finished_; }
  bool running() const { return running_; }
  // The deepest the body's stack has reached so far, in bytes (read from the untouched part of
  // the stack, so it is exact to a few bytes and costs nothing while running).
  std::size_t stack_used() const;
  std::size_t stack_size() const { return stack_bytes_; }

 private:
  static void start(void* self);
  void run_body();
  void prepare_stack();
  // Switches from the caller to the body, or back.
  void switch_to_body();
  void switch_to_caller();

  std::function<void()> body_;
  std::size_t stack_bytes_;
  std::size_t mapped_bytes_ = 0;
  void* mapping_ = nullptr;
  unsigned char* stack_ = nullptr;  // lowest address of the usable stack
#if defined(FENDRAK_FIBER_ASYNCIFY)
  static void entry(void* self);  // for emscripten_fiber_init
  emscripten_fiber_t context_{};
  emscripten_fiber_t caller_{};
  std::unique_ptr<unsigned char[]> body_unwound_;    // the body's stack while it is suspended
  std::unique_ptr<unsigned char[]> caller_unwound_;  // the caller's while the body runs
#elif defined(FENDRAK_FIBER_SWITCH)
  // The suspended side's saved stack pointer.
  void* stack_pointer_ = nullptr;
  void* caller_stack_pointer_ = nullptr;
#else
  static void entry(unsigned int high, unsigned int low);  // for makecontext
  ucontext_t context_{};
  ucontext_t caller_{};
#endif
  bool started_ = false;
  bool finished_ = false;
  bool running_ = false;
  std::exception_ptr escaped_;
#if !defined(FENDRAK_FIBER_ASYNCIFY)
  // AddressSanitizer's records of the stacks switched between.
  void* fake_stack_ = nullptr;
  const void* caller_stack_ = nullptr;
  std::size_t caller_stack_bytes_ = 0;
#endif
};

}  // namespace host
