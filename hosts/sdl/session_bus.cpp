#include "hosts/sdl/session_bus.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace host::sdl {

bool session_bus_known(const char* address, const char* runtime_folder) {
  if (address != nullptr && *address != '\0') {
    return true;
  }
  if (runtime_folder == nullptr || *runtime_folder == '\0') {
    return false;
  }
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(runtime_folder) / "bus", error);
}

void connect_to_no_unknown_session_bus() {
  if (!session_bus_known(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"))) {
    // An address of no transport the client knows: it gives up at once, without launching.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  }
}

}  // namespace host::sdl
