// Animated GIF recordings of the picture at its native size. Every picture change is a frame,
// except that changes within one 2-centisecond slot of the program's clock merge into one (the
// shortest delay that browsers show as it is). Frames start at the beginning of their slot, so
// the delays are whole centiseconds that never drift from the program's clock. Colours are the
// palette's own (the 256 DAC colours), and a frame stores only the rectangle that changed. A
// failed write ends the recording at once and removes its temporary file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/capture_file.h"
#include "pc/display.h"
#include "pc/render.h"
#include "pc/timing.h"

struct GifFileType;

namespace host {

// The colours of the 256 DAC entries as 0x00RRGGBB, in the form the pictures hold them.
using Palette = std::array<std::uint32_t, 256>;
Palette palette_of(const pc::Display& display);

// The 2-centisecond slot (of 50 a second) that a time since the start of a recording falls in.
constexpr std::int64_t gif_slot(std::int64_t cycles) { return cycles * 50 / pc::kPitHz; }
// A time in whole centiseconds, rounded to the nearest.
constexpr std::int64_t centiseconds(std::int64_t cycles) {
  return (cycles * 100 + pc::kPitHz / 2) / pc::kPitHz;
}

// The size of the largest picture of any display mode (720x400 text, 640x480 graphics).
inline constexpr int kLargestPictureWidth = 720;
inline constexpr int kLargestPictureHeight = 480;

class GifRecorder {
 public:
  // Starts a recording into the capture's temporary file at the given time of the program's
  // clock. A file that did not open gives a recorder that has failed already. The screen is as
  // large as the largest picture given, which the header gets at the end; a target that cannot
  // be gone back into gets a screen of the largest picture of any mode from the start.
  GifRecorder(CaptureFile file, std::int64_t start_cycles);
  ~GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // The picture shown from the given time on (never earlier than the previous one). Its change
  // marks must cover every change since the picture given last (as render_into leaves them when
  // every rendering is given here); a picture without marks is compared in full.
  void add(const pc::Picture& picture, const Palette& palette, std::int64_t cycles);
  // Ends the recording at the given time: writes the last frame, closes the file and gives it its
  // name. After a failure (or without a single picture) removes the file and says why.
  CaptureResult finish(std::int64_t end_cycles);

  const std::filesystem::path& path() const { return file_.path(); }
  bool failed() const { return !error_.empty(); }
  // Why the recording failed, or empty.
  const std::string& error() const { return error_; }
  // Frames written to the file so far.
  int frames() const { return frames_; }

  // The writer's output function; public only for giflib's callback.
  int write_bytes(const std::uint8_t* bytes, int size);

 private:
  struct Frame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;
    Palette palette{};
    std::int64_t slot = 0;
    int transparent = -1;  // the index that leaves a pixel as it was, or -1
  };
  // Maps colours to palette indices: each colour to the lowest index with that colour.
  class ColourIndex {
   public:
    void use(const Palette& palette);
    std::uint8_t operator()(std::uint32_t rgb) const;
    // An index that no colour maps to (its colour is at a lower index too), or -1.
    int spare() const { return spare_; }

   private:
    std::uint8_t find(std::uint32_t rgb) const;
    std::uint8_t nearest(std::uint32_t rgb) const;
    static constexpr std::size_t kSlots = 1024;
    bool built_ = false;
    int spare_ = -1;
    Palette palette_{};
    std::array<std::uint32_t, kSlots> keys_{};
    std::array<std::uint8_t, kSlots> values_{};
    mutable std::uint32_t last_rgb_ = 0xFFFFFFFF;  // the colour looked up last, and its index
    mutable std::uint8_t last_index_ = 0;
  };

  void mirror(const pc::Picture& picture);
  void settle();
  void encode_change(Frame& frame);
  bool find_changes(int& left, int& top, int& right, int& bottom);
  void encode_resized(Frame& frame);
  void write_frame(const Frame& frame, std::int64_t delay_cs);
  void write_image(const Frame& frame, int left, int top, int width, int height,
                   std::int64_t delay_cs);
  void start_file(const Frame& first);
  void fail(const std::string& what, int gif_error);

  CaptureFile file_;
  GifFileType* gif_ = nullptr;
  std::int64_t start_cycles_;
  std::string error_;
  int write_errno_ = 0;
  int frames_ = 0;

  // The caller's latest picture, and whether it came after the last settled slot.
  int picture_width_ = 0;
  int picture_height_ = 0;
  std::vector<std::uint32_t> picture_;
  Palette palette_{};
  bool pending_ = false;
  std::int64_t pending_slot_ = 0;
  // Per row, the columns the caller's marks named since the last settle.
  std::vector<pc::Picture::Span> dirty_;

  // What the GIF shows once the held frame is drawn; the held frame waits for its delay, which
  // the next frame's time decides.
  int canvas_width_ = 0;
  int canvas_height_ = 0;
  int canvas_picture_width_ = 0;  // the size of the picture drawn into the canvas
  int canvas_picture_height_ = 0;
  std::vector<std::uint32_t> canvas_;
  bool have_held_ = false;
  Frame held_;

  bool header_written_ = false;
  int screen_width_ = 0;  // the size the header was written with
  int screen_height_ = 0;
  Palette global_{};
  ColourIndex colour_index_;
};

}  // namespace host
