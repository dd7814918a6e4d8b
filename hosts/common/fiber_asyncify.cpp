// The fiber in the browser's WebAssembly: emscripten's fibers, which asyncify makes of unwinding
// and rewinding. A switch unwinds the side it leaves (its calls' locals go to a buffer of its own)
// and rewinds the other, so only the functions on the way to a switch carry asyncify's code: the
// module is linked with asyncify narrowed to them. The body has a C stack of its own, as natively.
#include <cstdlib>
#include <new>
#include <utility>

#include "hosts/common/fiber.h"

namespace host {
namespace {

// Room for the locals of the calls that are unwound at a switch: the program's, from its entry to
// its wait, and the host's, from the page's call to the resume.
constexpr std::size_t kBodyUnwoundBytes = 64 * 1024;
constexpr std::size_t kCallerUnwoundBytes = 16 * 1024;

}  // namespace

Fiber::Fiber(std::function<void()> body, std::size_t stack_bytes)
    : body_(std::move(body)),
      stack_bytes_((stack_bytes + 15) / 16 * 16),
      body_unwound_(new unsigned char[kBodyUnwoundBytes]),
      caller_unwound_(new unsigned char[kCallerUnwoundBytes]) {
  // Zeroed, so that stack_used can tell the untouched part.
  mapping_ = std::calloc(stack_bytes_, 1);
  if (mapping_ == nullptr) {
    throw std::bad_alloc();
  }
  mapped_bytes_ = stack_bytes_;
  stack_ = static_cast<unsigned char*>(mapping_);
}

Fiber::~Fiber() { std::free(mapping_); }

void Fiber::entry(void* self) { start(self); }

void Fiber::start(void* self) { static_cast<Fiber*>(self)->run_body(); }

void Fiber::run_body() {
  try {
    body_();
  } catch (...) {
    escaped_ = std::current_exception();
  }
  finished_ = true;
  switch_to_caller();  // never resumed: the body's stack is left as it is
}

void Fiber::prepare_stack() {
  emscripten_fiber_init(&context_, &Fiber::entry, this, stack_, stack_bytes_, body_unwound_.get(),
                        kBodyUnwoundBytes);
}

void Fiber::switch_to_body() {
  // The caller's side is whatever calls resume this time: its unwinding starts afresh.
  emscripten_fiber_init_from_current_context(&caller_, caller_unwound_.get(), kCallerUnwoundBytes);
  emscripten_fiber_swap(&caller_, &context_);
}

void Fiber::switch_to_caller() { emscripten_fiber_swap(&context_, &caller_); }

void Fiber::resume() {
  if (finished_ || running_) {
    return;
  }
  if (!started_) {
    started_ = true;
    prepare_stack();
  }
  running_ = true;
  switch_to_body();
  running_ = false;
  if (escaped_) {
    std::rethrow_exception(std::exchange(escaped_, nullptr));
  }
}

void Fiber::suspend() { switch_to_caller(); }

std::size_t Fiber::stack_used() const {
  // The stack grows down from its top, and it started zeroed.
  const volatile unsigned char* at = stack_;
  std::size_t untouched = 0;
  while (untouched < stack_bytes_ && at[untouched] == 0) {
    ++untouched;
  }
  return stack_bytes_ - untouched;
}

}  // namespace host
