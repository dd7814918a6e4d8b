#include "hosts/common/fiber.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define FENDRAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FENDRAK_ASAN 1
#endif
#endif

#ifdef FENDRAK_ASAN
#include <sanitizer/common_interface_defs.h>
#define FENDRAK_NO_ASAN __attribute__((no_sanitize_address))
#else
#define FENDRAK_NO_ASAN
#endif

namespace console {
namespace {

// AddressSanitizer keeps its own record of which stack the thread runs on: it must be told just
// before each switch (where to) and just after (where from). Without it, this costs nothing.
void start_switch([[maybe_unused]] void** fake_stack_save, [[maybe_unused]] const void* bottom,
                  [[maybe_unused]] std::size_t size) {
#ifdef FENDRAK_ASAN
  __sanitizer_start_switch_fiber(fake_stack_save, bottom, size);
#endif
}

void finish_switch([[maybe_unused]] void* fake_stack_save, [[maybe_unused]] const void** bottom_old,
                   [[maybe_unused]] std::size_t* size_old) {
#ifdef FENDRAK_ASAN
  __sanitizer_finish_switch_fiber(fake_stack_save, bottom_old, size_old);
#endif
}

std::size_t page_size() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

Fiber::Fiber(std::function<void()> body, std::size_t stack_bytes)
    : body_(std::move(body)), stack_bytes_(stack_bytes) {
  const std::size_t page = page_size();
  stack_bytes_ = (stack_bytes_ + page - 1) / page * page;
  mapped_bytes_ = stack_bytes_ + page;
  mapping_ = mmap(nullptr, mapped_bytes_, PROT_READ | PROT_WRITE,
                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (mapping_ == MAP_FAILED) {
    mapping_ = nullptr;
    throw std::bad_alloc();
  }
  mprotect(mapping_, page, PROT_NONE);  // the guard page below the stack
  stack_ = static_cast<unsigned char*>(mapping_) + page;
}

Fiber::~Fiber() {
  if (mapping_ != nullptr) {
    munmap(mapping_, mapped_bytes_);
  }
}

void Fiber::entry(unsigned int high, unsigned int low) {
  const auto address = (static_cast<std::uintptr_t>(high) << 32) | low;
  reinterpret_cast<Fiber*>(address)->run_body();
}

void Fiber::run_body() {
  finish_switch(nullptr, &caller_stack_, &caller_stack_bytes_);
  try {
    body_();
  } catch (...) {
    escaped_ = std::current_exception();
  }
  finished_ = true;
  // The fiber's own records go with it (nullptr): nothing ever switches back to this stack.
  start_switch(nullptr, caller_stack_, caller_stack_bytes_);
  setcontext(&caller_);
}

void Fiber::resume() {
  if (finished_ || running_) {
    return;
  }
  if (!started_) {
    started_ = true;
    getcontext(&context_);
    context_.uc_stack.ss_sp = stack_;
    context_.uc_stack.ss_size = stack_bytes_;
    context_.uc_link = nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(this);
    makecontext(&context_, reinterpret_cast<void (*)()>(&Fiber::entry), 2,
                static_cast<unsigned int>(address >> 32), static_cast<unsigned int>(address));
  }
  running_ = true;
  void* fake_stack = nullptr;
  start_switch(&fake_stack, stack_, stack_bytes_);
  swapcontext(&caller_, &context_);
  finish_switch(fake_stack, nullptr, nullptr);
  running_ = false;
  if (escaped_) {
    std::rethrow_exception(std::exchange(escaped_, nullptr));
  }
}

void Fiber::suspend() {
  start_switch(&fake_stack_, caller_stack_, caller_stack_bytes_);
  swapcontext(&context_, &caller_);
  finish_switch(fake_stack_, &caller_stack_, &caller_stack_bytes_);
}

FENDRAK_NO_ASAN std::size_t Fiber::stack_used() const {
  // The stack grows down from its top, and fresh pages read as zero.
  const volatile unsigned char* at = stack_;
  std::size_t untouched = 0;
  while (untouched < stack_bytes_ && at[untouched] == 0) {
    ++untouched;
  }
  return stack_bytes_ - untouched;
}

}  // namespace console
