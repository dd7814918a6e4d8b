/*
 * Chooses between GPU and CPU drawing in two steps: the mode and the presence of a device decide
 * whether to try a renderer, then the created renderer's names and acceleration flag decide
 * whether to keep it. An explicit GPU request passes both steps unchecked.
 */
#include "hosts/common/renderer_choice.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace host {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

bool gpu_device_present(const std::filesystem::path& dri_folder) {
#ifdef __linux__
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception, so it counts as no device.
  for (const auto& entry : std::filesystem::directory_iterator(dri_folder, error)) {
    const std::string name = entry.path().filename().string();
    // Searching at position 0 only makes this a prefix test: "card0" and "renderD128" match,
    // "by-path" does not.
    if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) {
      return true;
    }
  }
  return false;
#else
  (void)dri_folder;
  return true;
#endif
}

bool is_software_rasteriser(std::string_view renderer_name) {
  const std::string name = lower(renderer_name);
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe",
                               "swiftshader", "microsoft basic render"}) {
    if (name.find(software) != std::string::npos) {
      return true;
    }
  }
  // Compared whole, so a longer name that merely contains "software" does not count.
  return name == "software";
}

RendererDecision choose_renderer_to_try(RendererChoiceMode mode, bool device_present) {
  switch (mode) {
    case RendererChoiceMode::software:
      return {false, "the software path was asked for"};
    case RendererChoiceMode::gpu:
      return {true, "a GPU renderer was asked for"};
    case RendererChoiceMode::automatic:
      break;
  }
  if (!device_present) {
    return {false, "no GPU device (no card or render node in /dev/dri)"};
  }
  return {true, "a GPU device is present"};
}

RendererDecision judge_renderer(RendererChoiceMode mode, std::string_view sdl_name,
                                bool accelerated, std::string_view device_name) {
  std::string what(sdl_name);
  if (!device_name.empty()) {
    what += " on " + std::string(device_name);
  }
  if (mode == RendererChoiceMode::gpu) {
    return {true, "renderer " + what + " (asked for)"};
  }
  if (!accelerated || is_software_rasteriser(sdl_name)) {
    return {false, "renderer " + what + " is not accelerated"};
  }
  // Catches an accelerated "opengl" whose device name contains "llvmpipe"; an empty device name
  // matches nothing and passes.
  if (is_software_rasteriser(device_name)) {
    return {false, "renderer " + what + " is a software rasteriser"};
  }
  return {true, "renderer " + what};
}

}  // namespace host
