// Which environments let SDL's bus client find a session bus without launching one.
#include "hosts/sdl/session_bus.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace host::sdl {
namespace {

TEST(SessionBus, IsKnownFromItsAddressOrTheUsersBusSocket) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const std::filesystem::path with_bus =
      std::filesystem::temp_directory_path() / ("fendrak-bus-" + std::to_string(::getpid()));
  // Nested in the other folder, so one create makes both and one remove clears both.
  const std::filesystem::path without_bus = with_bus / "empty";
  std::filesystem::create_directories(without_bus);
  // A plain file named bus is enough for the expectations below; nothing listens on it.
  std::ofstream(with_bus / "bus").put('\n');

  EXPECT_TRUE(session_bus_known("unix:path=/run/user/1000/bus", nullptr));
  EXPECT_TRUE(session_bus_known(nullptr, with_bus.c_str()));
  // An empty address counts as unset, so the folder decides.
  EXPECT_TRUE(session_bus_known("", with_bus.c_str()));
  EXPECT_FALSE(session_bus_known(nullptr, without_bus.c_str()));
  EXPECT_FALSE(session_bus_known("", ""));
  EXPECT_FALSE(session_bus_known(nullptr, nullptr));
  std::filesystem::remove_all(with_bus);
}

}  // namespace
}  // namespace host::sdl
