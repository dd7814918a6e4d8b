// The program's fiber: switching back and forth, exceptions inside it, and its stack.
#include "hosts/common/fiber.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace host {
namespace {

TEST(Fiber, RunsItsBodyInTurnsWithTheCaller) {
  std::vector<std::string> steps;
  Fiber* self = nullptr;
  Fiber fiber([&] {
    steps.push_back("body 1");
    self->suspend();
    steps.push_back("body 2");
    self->suspend();
    steps.push_back("body 3");
  });
  self = &fiber;
  EXPECT_FALSE(fiber.started());
  for (int i = 1; !fiber.finished(); ++i) {
    steps.push_back("host " + std::to_string(i));
    fiber.resume();
  }
  fiber.resume();  // a finished body stays finished
  EXPECT_EQ(steps,
            (std::vector<std::string>{"host 1", "body 1", "host 2", "body 2", "host 3", "body 3"}));
}

// Deep enough to leave the frames of several calls on the fiber's stack while it is suspended.
int throw_from_depth(Fiber& fiber, int depth) {
  if (depth == 0) {
    fiber.suspend();
    throw std::runtime_error("deep");
  }
  std::string keep(static_cast<std::size_t>(depth), 'x');  // a destructor to run on the way
  return throw_from_depth(fiber, depth - 1) + static_cast<int>(keep.size());
}

TEST(Fiber, ExceptionsUnwindInsideTheBodyAcrossSuspensions) {
  std::string caught;
  Fiber* self = nullptr;
  Fiber fiber([&] {
    try {
      throw_from_depth(*self, 20);
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
    self->suspend();
  });
  self = &fiber;
  fiber.resume();  // suspended at the bottom of the calls
  EXPECT_TRUE(caught.empty());
  // The host throws and catches its own exceptions meanwhile.
  try {
    throw std::logic_error("host");
  } catch (const std::logic_error&) {
  }
  fiber.resume();
  EXPECT_EQ(caught, "deep");
  EXPECT_FALSE(fiber.finished());
  fiber.resume();
  EXPECT_TRUE(fiber.finished());
}

TEST(Fiber, AnExceptionThatLeavesTheBodyIsThrownFromResume) {
  Fiber fiber([] { throw std::invalid_argument("out"); });
  EXPECT_THROW(fiber.resume(), std::invalid_argument);
  EXPECT_TRUE(fiber.finished());
}

int recurse(int depth) {
  volatile char frame[256] = {};
  frame[0] = static_cast<char>(depth);
  return depth == 0 ? frame[0] : recurse(depth - 1) + frame[0];
}

TEST(Fiber, TellsHowDeepItsStackWent) {
  Fiber shallow([] { recurse(1); });
  shallow.resume();
  Fiber deep([] { recurse(200); });
  deep.resume();
  EXPECT_GT(deep.stack_used(), 200u * 256u);
  EXPECT_LT(shallow.stack_used(), deep.stack_used());
  EXPECT_LT(deep.stack_used(), deep.stack_size());
}

TEST(Fiber, ManyFibersComeAndGo) {
  // Each run of a program is a fiber of its own; their stacks are given back.
  int total = 0;
  for (int i = 0; i < 200; ++i) {
    Fiber* self = nullptr;
    Fiber fiber([&] {
      ++total;
      self->suspend();
      ++total;
    });
    self = &fiber;
    fiber.resume();
    fiber.resume();
  }
  EXPECT_EQ(total, 400);
}

}  // namespace
}  // namespace host
