/*
 * Works in three steps: use_compose_cache looks at the user and the home, compose_cache_folder
 * picks a path from the environment without touching the disk, and make_compose_cache_folder
 * creates it; the variable is left alone unless both succeed.
 */
#include "hosts/sdl/compose_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace host::sdl {

std::filesystem::path compose_cache_folder(const std::function<const char*(const char*)>& get_env,
                                           bool home_has_cache) {
  const char* given = get_env("XCOMPOSECACHE");
  if ((given != nullptr && *given != '\0') || home_has_cache) {
    return {};
  }
  const char* cache = get_env("XDG_CACHE_HOME");
  // A relative path is passed over like an unset one, and HOME decides.
  if (cache != nullptr && cache[0] == '/') {
    return std::filesystem::path(cache) / "fendrak" / "compose";
  }
  const char* home = get_env("HOME");
  if (home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".cache" / "fendrak" / "compose";
  }
  return {};
}

bool make_compose_cache_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    return false;
  }
  // Made under the user's umask, which may let the group write.
  struct stat made {};
  // The chmod also narrows a folder that stood there before; the stat then confirms a directory
  // owned by the effective user.
  return ::chmod(folder.c_str(), S_IRWXU) == 0 && ::stat(folder.c_str(), &made) == 0 &&
         S_ISDIR(made.st_mode) && made.st_uid == ::geteuid();
}

void use_compose_cache() {
  if (::geteuid() == 0) {
    return;  // the library keeps no cache for root
  }
  const char* home = std::getenv("HOME");
  std::error_code error;
  // With the error code, a home that cannot be looked into counts as having no cache instead of
  // throwing.
  const bool home_has_cache =
      home != nullptr && *home != '\0' &&
      std::filesystem::is_directory(std::filesystem::path(home) / ".compose-cache", error);
  const std::filesystem::path folder =
      compose_cache_folder([](const char* name) { return std::getenv(name); }, home_has_cache);
  if (!folder.empty() && make_compose_cache_folder(folder)) {
    ::setenv("XCOMPOSECACHE", folder.c_str(), 0);
  }
}

}  // namespace host::sdl
