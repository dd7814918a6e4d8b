// Reading captures back in tests: an animated GIF through giflib, drawn frame by frame as a viewer
// shows it, and a 16-bit mono WAV. Tests that include this link GIF::GIF.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/render.h"

namespace testing {

struct GifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int delay_cs = 0;
  int disposal = 0;
  bool own_colours = false;           // the frame has a local colour map
  std::vector<std::uint32_t> screen;  // the whole screen once the frame is drawn, 0x00RRGGBB
};

struct GifMovie {
  std::string error;  // empty when the file was read
  int width = 0;
  int height = 0;
  bool loops = false;  // has the application extension that repeats the animation
  std::vector<GifFrame> frames;

  int total_delay_cs() const {
    int sum = 0;
    for (const GifFrame& f : frames) {
      sum += f.delay_cs;
    }
    return sum;
  }
  // The top-left width x height of a frame's screen, as a picture to compare with a rendering.
  pc::Picture picture(std::size_t frame, int w, int h) const {
    pc::Picture p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        p.pixels.push_back(frames[frame].screen[static_cast<std::size_t>(y * width + x)]);
      }
    }
    return p;
  }
};

inline GifMovie read_gif(const std::filesystem::path& path) {
  GifMovie movie;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) {
    movie.error = GifErrorString(error);
    return movie;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    movie.error = GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return movie;
  }
  movie.width = gif->SWidth;
  movie.height = gif->SHeight;
  // giflib keeps the extensions before the first image with that image.
  const auto find_loop = [&movie](const ExtensionBlock* blocks, int count) {
    for (int e = 0; e < count; ++e) {
      movie.loops = movie.loops ||
                    (blocks[e].Function == APPLICATION_EXT_FUNC_CODE && blocks[e].ByteCount == 11 &&
                     std::memcmp(blocks[e].Bytes, "NETSCAPE2.0", 11) == 0);
    }
  };
  find_loop(gif->ExtensionBlocks, gif->ExtensionBlockCount);
  if (gif->ImageCount > 0) {
    find_loop(gif->SavedImages[0].ExtensionBlocks, gif->SavedImages[0].ExtensionBlockCount);
  }
  std::vector<std::uint32_t> screen(static_cast<std::size_t>(movie.width * movie.height), 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GifFrame frame;
    frame.left = image.ImageDesc.Left;
    frame.top = image.ImageDesc.Top;
    frame.width = image.ImageDesc.Width;
    frame.height = image.ImageDesc.Height;
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      frame.delay_cs = control.DelayTime;
      frame.disposal = control.DisposalMode;
    }
    const ColorMapObject* map = image.ImageDesc.ColorMap;
    frame.own_colours = map != nullptr;
    if (map == nullptr) {
      map = gif->SColorMap;
    }
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const int index = image.RasterBits[y * frame.width + x];
        if (index == control.TransparentColor) {
          continue;  // the pixel stays as it was
        }
        const GifColorType c = map->Colors[index];
        screen[static_cast<std::size_t>((frame.top + y) * movie.width + frame.left + x)] =
            (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
      }
    }
    frame.screen = screen;
    movie.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return movie;
}

struct Wav {
  std::string error;
  int sample_rate = 0;
  int channels = 0;
  int bits = 0;
  std::vector<std::int16_t> samples;
};

// Reads a canonical 44-byte-header PCM WAV as the recorder writes it, checking its sizes.
inline Wav read_wav(const std::filesystem::path& path) {
  Wav wav;
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  const auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8);
  };
  const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (bytes.size() < 44 || std::memcmp(&bytes[0], "RIFF", 4) != 0 ||
      std::memcmp(&bytes[8], "WAVEfmt ", 8) != 0 || std::memcmp(&bytes[36], "data", 4) != 0) {
    wav.error = "not a canonical WAV";
    return wav;
  }
  if (u32(4) != bytes.size() - 8 || u32(40) != bytes.size() - 44 || u16(20) != 1) {
    wav.error = "sizes or format do not match the file";
    return wav;
  }
  wav.channels = static_cast<int>(u16(22));
  wav.sample_rate = static_cast<int>(u32(24));
  wav.bits = static_cast<int>(u16(34));
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
    wav.samples.push_back(static_cast<std::int16_t>(u16(i)));
  }
  return wav;
}

}  // namespace testing
