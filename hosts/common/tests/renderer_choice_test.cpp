// Choosing between the GPU and the framebuffer path from what the machine and the driver say.
#include "hosts/common/renderer_choice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace host {
namespace {

TEST(RendererChoice, SoftwareRasterisersAreKnownByTheirNames) {
  for (const char* name :
       {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast", "Software Rasterizer",
        "SwiftShader Device (Subzero)", "Microsoft Basic Render Driver", "software"}) {
    EXPECT_TRUE(is_software_rasteriser(name)) << name;
  }
  // The Radeon name contains "LLVM" although it is real hardware, so a match on that word alone
  // would reject it. An empty name counts as not software.
  for (const char* name : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)",
                           "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)",
                           "NVIDIA GeForce GTX 1060/PCIe/SSE2", "Apple M1", "opengl", ""}) {
    EXPECT_FALSE(is_software_rasteriser(name)) << name;
  }
}

// Only the automatic mode follows the device flag. The other two override it in both directions:
// software refuses the GPU though a device is present, and gpu tries it though none is.
TEST(RendererChoice, NoRendererIsTriedWithoutAGpuDevice) {
  EXPECT_FALSE(choose_renderer_to_try(RendererChoiceMode::automatic, false).use_gpu);
  EXPECT_NE(choose_renderer_to_try(RendererChoiceMode::automatic, false).reason.find("no GPU"),
            std::string::npos);
  EXPECT_TRUE(choose_renderer_to_try(RendererChoiceMode::automatic, true).use_gpu);
  EXPECT_FALSE(choose_renderer_to_try(RendererChoiceMode::software, true).use_gpu);
  EXPECT_TRUE(choose_renderer_to_try(RendererChoiceMode::gpu, false).use_gpu);
}

TEST(RendererChoice, ARendererThatDrawsOnTheCpuIsDropped) {
  struct Case {
    const char* sdl_name;
    bool accelerated;
    const char* device;
    bool kept;
  };
  // In the first two rows the name and the accelerated flag both look like a GPU, so only the
  // device text can drop them. The direct3d11 row shows that an empty device text is no reason to
  // drop an accelerated renderer.
  const Case cases[] = {
      {"opengl", true, "llvmpipe (LLVM 15.0.6, 256 bits)", false},
      {"opengles2", true, "softpipe", false},
      {"opengl", true, "Mesa Intel(R) Xe Graphics (TGL GT2)", true},
      {"direct3d11", true, "", true},
      {"software", false, "", false},
      {"metal", true, "Apple M2", true},
  };
  for (const Case& c : cases) {
    const RendererDecision d =
        judge_renderer(RendererChoiceMode::automatic, c.sdl_name, c.accelerated, c.device);
    EXPECT_EQ(d.use_gpu, c.kept) << c.sdl_name << " " << c.device;
    // The reason has to name the renderer whether it was kept or dropped.
    EXPECT_NE(d.reason.find(c.sdl_name), std::string::npos) << d.reason;
  }
  // Asked for, even a software rasteriser is kept (to try the GPU path anywhere).
  EXPECT_TRUE(judge_renderer(RendererChoiceMode::gpu, "opengl", true, "llvmpipe").use_gpu);
}

TEST(RendererChoice, AGpuDeviceIsACardOrRenderNode) {
#ifdef __linux__
  // The process id keeps test processes running at the same time out of each other's folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("fendrak-dri-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  EXPECT_FALSE(gpu_device_present(folder));
  // The unnamed stream creates an empty file and closes it within the statement. An entry of this
  // name must not count as a device.
  std::ofstream(folder / "by-path");
  EXPECT_FALSE(gpu_device_present(folder));
  // A plain file is enough here, so the entry's name decides and not its file type.
  std::ofstream(folder / "renderD128");
  EXPECT_TRUE(gpu_device_present(folder));
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(gpu_device_present(folder));  // a folder that is not there
#endif
}

}  // namespace
}  // namespace host
