// Whether the window draws through the GPU or on the CPU into the window's framebuffer. A GPU
// scales the picture for next to nothing; a software rasteriser posing as a GPU (llvmpipe,
// softpipe, swrast) costs far more than the framebuffer path and loads a large driver, so it is
// never used unless asked for, and on a machine without a GPU device no renderer is even tried.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "hosts/common/display_settings.h"

namespace host {

struct RendererDecision {
  bool use_gpu = false;
  std::string reason;  // for the verbose line: why this way
};

// Whether the machine has a GPU device node: on Linux a card or render node in dri_folder
// (normally /dev/dri); elsewhere there is no such check and the answer is yes.
bool gpu_device_present(const std::filesystem::path& dri_folder = "/dev/dri");

// A renderer name (the GL_RENDERER string, or a renderer's own name) that stands for drawing on
// the CPU.
bool is_software_rasteriser(std::string_view renderer_name);

// Before any renderer exists: whether to try one.
RendererDecision choose_renderer_to_try(RendererChoiceMode mode, bool device_present);

// With the renderer created: keep it or drop it. sdl_name is the renderer's name ("opengl",
// "direct3d11", "software", ...), accelerated whether it says it is, device_name what the driver
// calls the hardware (GL_RENDERER for GL renderers, empty when unknown).
RendererDecision judge_renderer(RendererChoiceMode mode, std::string_view sdl_name,
                                bool accelerated, std::string_view device_name);

}  // namespace host
