#include "hosts/common/fiber.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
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

#if defined(FENDRAK_FIBER_SWITCH)
// Saves the callee-saved registers and the floating-point control words on the current stack,
// stores the stack pointer in *save, loads the one given and restores what it saved. A new
// stack starts in fendrak_fiber_start, which calls r13 with r12 as its argument. (swapcontext
// would also save and restore the signal mask, two system calls a switch, and AddressSanitizer
// would warn of it.)
extern "C" void fendrak_fiber_switch(void** save, void* load);
extern "C" void fendrak_fiber_start();
asm(R"(
  .text
  .globl fendrak_fiber_switch
  .hidden fendrak_fiber_switch
  .type fendrak_fiber_switch, @function
fendrak_fiber_switch:
  pushq %rbp
  pushq %rbx
  pushq %r12
  pushq %r13
  pushq %r14
  pushq %r15
  subq $8, %rsp
  stmxcsr (%rsp)
  fnstcw 4(%rsp)
  movq %rsp, (%rdi)
  movq %rsi, %rsp
  ldmxcsr (%rsp)
  fldcw 4(%rsp)
  addq $8, %rsp
  popq %r15
  popq %r14
  popq %r13
  popq %r12
  popq %rbx
  popq %rbp
  ret
  .size fendrak_fiber_switch, .-fendrak_fiber_switch

  .globl fendrak_fiber_start
  .hidden fendrak_fiber_start
  .type fendrak_fiber_start, @function
fendrak_fiber_start:
  .cfi_startproc
  .cfi_undefined rip
  movq %r12, %rdi
  callq *%r13
  ud2
  .cfi_endproc
  .size fendrak_fiber_start, .-fendrak_fiber_start
)");
#endif

namespace host {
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

#if !defined(FENDRAK_FIBER_SWITCH)
void Fiber::entry(unsigned int high, unsigned int low) {
  const auto address = (static_cast<std::uintptr_t>(high) << 32) | low;
  start(reinterpret_cast<void*>(address));
}
#endif

void Fiber::start(void* self) { static_cast<Fiber*>(self)->run_body(); }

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
  switch_to_caller();
}

void Fiber::prepare_stack() {
#ifdef FENDRAK_FIBER_SWITCH
  // What fendrak_fiber_switch pops, from the lowest address: the control words (the defaults),
  // r15, r14, r13 (the function to call), r12 (its argument), rbx, rbp (0: the end of the frame
  // chain) and the return address; the start then runs on a 16-byte aligned stack.
  auto* top = reinterpret_cast<std::uint64_t*>(stack_ + stack_bytes_);
  std::uint64_t* frame = top - 10;
  const std::uint32_t control[2] = {0x1F80, 0x037F};
  std::memcpy(&frame[0], control, sizeof control);
  frame[1] = 0;
  frame[2] = 0;
  frame[3] = reinterpret_cast<std::uint64_t>(&Fiber::start);
  frame[4] = reinterpret_cast<std::uint64_t>(this);
  frame[5] = 0;
  frame[6] = 0;
  frame[7] = reinterpret_cast<std::uint64_t>(&fendrak_fiber_start);
  stack_pointer_ = frame;
#else
  getcontext(&context_);
  context_.uc_stack.ss_sp = stack_;
  context_.uc_stack.ss_size = stack_bytes_;
  context_.uc_link = nullptr;
  const auto address = reinterpret_cast<std::uintptr_t>(this);
  makecontext(&context_, reinterpret_cast<void (*)()>(&Fiber::entry), 2,
              static_cast<unsigned int>(address >> 32), static_cast<unsigned int>(address));
#endif
}

void Fiber::switch_to_body() {
#ifdef FENDRAK_FIBER_SWITCH
  fendrak_fiber_switch(&caller_stack_pointer_, stack_pointer_);
#else
  swapcontext(&caller_, &context_);
#endif
}

void Fiber::switch_to_caller() {
#ifdef FENDRAK_FIBER_SWITCH
  fendrak_fiber_switch(&stack_pointer_, caller_stack_pointer_);
#else
  swapcontext(&context_, &caller_);
#endif
}

void Fiber::resume() {
  if (finished_ || running_) {
    return;
  }
  if (!started_) {
    started_ = true;
    prepare_stack();
  }
  running_ = true;
  void* fake_stack = nullptr;
  start_switch(&fake_stack, stack_, stack_bytes_);
  switch_to_body();
  finish_switch(fake_stack, nullptr, nullptr);
  running_ = false;
  if (escaped_) {
    std::rethrow_exception(std::exchange(escaped_, nullptr));
  }
}

void Fiber::suspend() {
  start_switch(&fake_stack_, caller_stack_, caller_stack_bytes_);
  switch_to_caller();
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

}  // namespace host
