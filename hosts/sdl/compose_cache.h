// The input method's table of compose sequences (dead keys and the Compose key). Each time a
// window opens its input method, the X11 client library parses the locale's Compose file, half a
// megabyte for UTF-8 locales and some ten milliseconds before the first picture can show, unless
// it finds the parsed table in a cache folder of the user's. It looks for one only where
// XCOMPOSECACHE says or in ~/.compose-cache if that exists, and never for root; the window gives
// it a folder of its own under the user's cache folder otherwise.
#pragma once

#include <filesystem>
#include <functional>

namespace host::sdl {

// The folder for the parsed table, or an empty path where the library already has one (the
// user's XCOMPOSECACHE or ~/.compose-cache) or there is no home to put it in. home_has_cache tells
// whether ~/.compose-cache exists.
std::filesystem::path compose_cache_folder(const std::function<const char*(const char*)>& get_env,
                                           bool home_has_cache);

// Makes the folder for a user's own cache: the library takes only a folder that no one else may
// write to. False when it cannot be made so.
bool make_compose_cache_folder(const std::filesystem::path& folder);

// Before SDL starts: has the library keep the parsed table where the user has no cache of it.
void use_compose_cache();

}  // namespace host::sdl
