#include "hosts/common/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

namespace host {
namespace {

// A GIF delay is a 16-bit count of centiseconds; a longer still picture is written as the frame
// and then one-pixel frames that repeat a pixel of it.
constexpr std::int64_t kMaxDelay = 65535;

int write_to_file(GifFileType* gif, const GifByteType* bytes, int size) {
  return static_cast<GifRecorder*>(gif->UserData)->write_bytes(bytes, size);
}

struct ColourMap {
  ColorMapObject* map = nullptr;
  explicit ColourMap(const Palette& palette) {
    std::array<GifColorType, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
      colours[i] = {static_cast<GifByteType>(palette[i] >> 16),
                    static_cast<GifByteType>(palette[i] >> 8),
                    static_cast<GifByteType>(palette[i])};
    }
    map = GifMakeMapObject(256, colours.data());
  }
  ~ColourMap() { GifFreeMapObject(map); }
  ColourMap(const ColourMap&) = delete;
  ColourMap& operator=(const ColourMap&) = delete;
};

std::size_t slot_of(std::uint32_t rgb, std::size_t slots) {
  return static_cast<std::size_t>((rgb * 2654435761u) >> 22) & (slots - 1);
}

}  // namespace

Palette palette_of(const pc::Display& display) {
  Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = pc::to_rgb(display.dac[i]);
  }
  return palette;
}

void GifRecorder::ColourIndex::use(const Palette& palette) {
  if (built_ && palette == palette_) {
    return;
  }
  built_ = true;
  palette_ = palette;
  spare_ = -1;
  last_rgb_ = std::numeric_limits<std::uint32_t>::max();
  keys_.fill(std::numeric_limits<std::uint32_t>::max());  // no colour has the top byte set
  for (std::size_t i = 0; i < palette.size(); ++i) {
    std::size_t s = slot_of(palette[i], kSlots);
    while (keys_[s] != palette[i] && keys_[s] != std::numeric_limits<std::uint32_t>::max()) {
      s = (s + 1) & (kSlots - 1);
    }
    if (keys_[s] != palette[i]) {
      keys_[s] = palette[i];
      values_[s] = static_cast<std::uint8_t>(i);
    } else {
      spare_ = static_cast<int>(i);  // a colour seen before: this index is never looked up
    }
  }
}

std::uint8_t GifRecorder::ColourIndex::operator()(std::uint32_t rgb) const {
  if (rgb == last_rgb_) {
    return last_index_;
  }
  last_rgb_ = rgb;
  last_index_ = find(rgb);
  return last_index_;
}

std::uint8_t GifRecorder::ColourIndex::find(std::uint32_t rgb) const {
  for (std::size_t s = slot_of(rgb, kSlots);; s = (s + 1) & (kSlots - 1)) {
    if (keys_[s] == rgb) {
      return values_[s];
    }
    if (keys_[s] == std::numeric_limits<std::uint32_t>::max()) {
      return nearest(rgb);
    }
  }
}

// Every colour of a rendered picture is a DAC colour; this is only for pictures made otherwise.
std::uint8_t GifRecorder::ColourIndex::nearest(std::uint32_t rgb) const {
  const auto channel = [](std::uint32_t c, int shift) {
    return static_cast<int>((c >> shift) & 255);
  };
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int i = 0; i < 256; ++i) {
    int distance = 0;
    for (int shift : {16, 8, 0}) {
      const int d = channel(rgb, shift) - channel(palette_[static_cast<std::size_t>(i)], shift);
      distance += d * d;
    }
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return static_cast<std::uint8_t>(best);
}

GifRecorder::GifRecorder(CaptureFile file, std::int64_t start_cycles)
    : file_(std::move(file)), start_cycles_(start_cycles) {
  if (!file_.is_open()) {
    error_ = file_.error();
    return;
  }
  if (!file_.seekable()) {
    // The screen's size goes into the header before the first frame, for good: as large as the
    // largest picture a display shows, so that a later mode's picture still fits.
    canvas_width_ = kLargestPictureWidth;
    canvas_height_ = kLargestPictureHeight;
  }
  int error = 0;
  gif_ = EGifOpen(this, write_to_file, &error);
  if (gif_ == nullptr) {
    fail("cannot start the GIF", error);
  }
}

GifRecorder::~GifRecorder() {
  if (gif_ != nullptr) {
    EGifCloseFile(gif_, nullptr);
  }
}

int GifRecorder::write_bytes(const std::uint8_t* bytes, int size) {
  if (file_.stream() == nullptr) {
    return 0;  // the recording has failed and its file is gone
  }
  const auto written = std::fwrite(bytes, 1, static_cast<std::size_t>(size), file_.stream());
  if (written != static_cast<std::size_t>(size) && write_errno_ == 0) {
    write_errno_ = errno != 0 ? errno : EIO;
  }
  return static_cast<int>(written);
}

void GifRecorder::fail(const std::string& what, int gif_error) {
  if (!error_.empty()) {
    return;
  }
  std::string why = what;
  if (write_errno_ != 0) {
    why = std::strerror(write_errno_);
  } else if (gif_error != 0) {
    why += std::string(" (") + GifErrorString(gif_error) + ")";
  }
  error_ = file_.path().string() + ": " + why;
  file_.abandon();
}

void GifRecorder::add(const pc::Picture& picture, const Palette& palette, std::int64_t cycles) {
  if (failed() || picture.width <= 0 || picture.height <= 0) {
    return;
  }
  const std::int64_t slot = gif_slot(std::max<std::int64_t>(0, cycles - start_cycles_));
  if (pending_ && slot > pending_slot_) {
    settle();
  }
  if (!pending_) {
    pending_ = true;
    pending_slot_ = slot;
  }
  mirror(picture);
  palette_ = palette;
}

void GifRecorder::mirror(const pc::Picture& picture) {
  const auto height = static_cast<std::size_t>(picture.height);
  const bool same_size = picture.width == picture_width_ && picture.height == picture_height_;
  if (!same_size || picture.changed.size() != height) {
    picture_width_ = picture.width;
    picture_height_ = picture.height;
    picture_ = picture.pixels;
    dirty_.assign(height, pc::Picture::Span{0, picture.width - 1});
    return;
  }
  const auto width = static_cast<std::size_t>(picture.width);
  for (std::size_t y = 0; y < height; ++y) {
    const pc::Picture::Span span = picture.changed[y];
    if (span.left > span.right) {
      continue;
    }
    const std::size_t from = y * width + static_cast<std::size_t>(span.left);
    std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(from),
                span.right - span.left + 1, picture_.begin() + static_cast<std::ptrdiff_t>(from));
    pc::Picture::Span& dirty = dirty_[y];
    if (dirty.left > dirty.right) {
      dirty = span;
    } else {
      dirty.left = std::min(dirty.left, span.left);
      dirty.right = std::max(dirty.right, span.right);
    }
  }
}

// Narrows each row's marks to the pixels that differ from the canvas; false when none does.
bool GifRecorder::find_changes(int& left, int& top, int& right, int& bottom) {
  left = picture_width_;
  right = -1;
  top = -1;
  bottom = -1;
  const auto picture_width = static_cast<std::size_t>(picture_width_);
  const auto canvas_width = static_cast<std::size_t>(canvas_width_);
  for (int y = 0; y < picture_height_; ++y) {
    pc::Picture::Span& span = dirty_[static_cast<std::size_t>(y)];
    if (span.left > span.right) {
      continue;
    }
    const std::uint32_t* a = &picture_[static_cast<std::size_t>(y) * picture_width];
    const std::uint32_t* b = &canvas_[static_cast<std::size_t>(y) * canvas_width];
    while (span.left <= span.right && a[span.left] == b[span.left]) {
      ++span.left;
    }
    if (span.left > span.right) {
      continue;
    }
    while (a[span.right] == b[span.right]) {
      --span.right;
    }
    left = std::min(left, span.left);
    right = std::max(right, span.right);
    if (top < 0) {
      top = y;
    }
    bottom = y;
  }
  return right >= 0;
}

// Decides the frame of the slot that has ended: its picture becomes a frame if it differs from
// what the GIF shows, and the frame held before it gets its delay and is written.
void GifRecorder::settle() {
  pending_ = false;
  Frame frame;
  frame.slot = pending_slot_;
  frame.palette = palette_;
  colour_index_.use(palette_);
  const bool resized = canvas_.empty() || picture_width_ != canvas_picture_width_ ||
                       picture_height_ != canvas_picture_height_;
  if (resized) {
    encode_resized(frame);
  } else {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    if (!find_changes(left, top, right, bottom)) {
      return;  // the picture came back to what is shown: the held frame just lasts longer
    }
    frame.left = left;
    frame.top = top;
    frame.width = right - left + 1;
    frame.height = bottom - top + 1;
    encode_change(frame);
  }
  std::fill(dirty_.begin(), dirty_.end(), pc::Picture::Span{});
  if (have_held_) {
    write_frame(held_, 2 * (frame.slot - held_.slot));
  }
  held_ = std::move(frame);
  have_held_ = true;
}

// A new size redraws the whole screen (as large as the largest picture so far), black beside
// the picture.
void GifRecorder::encode_resized(Frame& frame) {
  canvas_width_ = std::max(canvas_width_, picture_width_);
  canvas_height_ = std::max(canvas_height_, picture_height_);
  canvas_picture_width_ = picture_width_;
  canvas_picture_height_ = picture_height_;
  canvas_.assign(static_cast<std::size_t>(canvas_width_) * static_cast<std::size_t>(canvas_height_),
                 0);
  for (int y = 0; y < picture_height_; ++y) {
    std::copy_n(picture_.begin() + static_cast<std::ptrdiff_t>(y) * picture_width_, picture_width_,
                canvas_.begin() + static_cast<std::ptrdiff_t>(y) * canvas_width_);
  }
  frame.width = canvas_width_;
  frame.height = canvas_height_;
  frame.indices.resize(canvas_.size());
  for (std::size_t i = 0; i < canvas_.size(); ++i) {
    frame.indices[i] = colour_index_(canvas_[i]);
  }
}

// Within the changed rectangle, pixels that stay as they are get an index that no colour maps
// to, marked transparent: long runs of it cost the encoder little and the file less. A palette
// of 256 different colours has no such index; then every pixel is written with its colour.
void GifRecorder::encode_change(Frame& frame) {
  frame.transparent = colour_index_.spare();
  const auto width = static_cast<std::size_t>(frame.width);
  frame.indices.assign(width * static_cast<std::size_t>(frame.height),
                       static_cast<std::uint8_t>(std::max(frame.transparent, 0)));
  for (int y = frame.top; y < frame.top + frame.height; ++y) {
    const auto row = static_cast<std::ptrdiff_t>(y);
    const std::uint32_t* from = &picture_[static_cast<std::size_t>(row * picture_width_)];
    std::uint32_t* to = &canvas_[static_cast<std::size_t>(row * canvas_width_)];
    std::uint8_t* out =
        &frame.indices[static_cast<std::size_t>(y - frame.top) * width] - frame.left;
    const pc::Picture::Span span = dirty_[static_cast<std::size_t>(y)];
    if (frame.transparent < 0) {
      for (int x = frame.left; x < frame.left + frame.width; ++x) {
        out[x] = colour_index_(from[x]);
        to[x] = from[x];
      }
      continue;
    }
    for (int x = span.left; x <= span.right; ++x) {
      if (from[x] != to[x]) {
        out[x] = colour_index_(from[x]);
        to[x] = from[x];
      }
    }
  }
}

void GifRecorder::start_file(const Frame& first) {
  global_ = first.palette;
  colour_index_.use(global_);
  const int background = colour_index_(0x000000);
  const ColourMap map(global_);
  EGifSetGifVersion(gif_, true);
  if (EGifPutScreenDesc(gif_, first.width, first.height, 8, background, map.map) == GIF_ERROR) {
    fail("cannot write the GIF", gif_->Error);
    return;
  }
  // Played in a loop, as a screen saver runs.
  static constexpr GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A',
                                                 'P', 'E', '2', '.', '0'};
  static constexpr GifByteType kLoopForever[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof kApplication, kApplication) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    fail("cannot write the GIF", gif_->Error);
    return;
  }
  screen_width_ = first.width;
  screen_height_ = first.height;
  header_written_ = true;
}

void GifRecorder::write_frame(const Frame& frame, std::int64_t delay_cs) {
  if (failed()) {
    return;
  }
  if (!header_written_) {
    start_file(frame);
  }
  std::int64_t delay = std::max<std::int64_t>(0, delay_cs);
  write_image(frame, 0, 0, frame.width, frame.height, std::min(delay, kMaxDelay));
  delay -= std::min(delay, kMaxDelay);
  while (delay > 0 && !failed()) {
    write_image(frame, 0, 0, 1, 1, std::min(delay, kMaxDelay));
    delay -= std::min(delay, kMaxDelay);
  }
}

void GifRecorder::write_image(const Frame& frame, int left, int top, int width, int height,
                              std::int64_t delay_cs) {
  if (failed()) {
    return;
  }
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = static_cast<int>(delay_cs);
  control.TransparentColor = frame.transparent;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  // Frames whose palette differs from the first one's carry their own.
  std::optional<ColourMap> local;
  if (frame.palette != global_) {
    local.emplace(frame.palette);
  }
  // giflib keeps a copy of the last frame's own colour map, which it frees when the next frame
  // brings one, but forgets when the next frame comes without: it is freed here.
  if (gif_->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
          GIF_ERROR ||
      EGifPutImageDesc(gif_, frame.left + left, frame.top + top, width, height, false,
                       local ? local->map : nullptr) == GIF_ERROR) {
    fail("cannot write the GIF", gif_->Error);
    return;
  }
  for (int y = top; y < top + height; ++y) {
    auto* line = const_cast<GifPixelType*>(
        &frame.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                       static_cast<std::size_t>(left)]);
    if (EGifPutLine(gif_, line, width) == GIF_ERROR) {
      fail("cannot write the GIF", gif_->Error);
      return;
    }
  }
  ++frames_;
}

CaptureResult GifRecorder::finish(std::int64_t end_cycles) {
  if (!failed()) {
    if (pending_) {
      settle();
    }
    if (have_held_) {
      const std::int64_t end = centiseconds(std::max<std::int64_t>(0, end_cycles - start_cycles_));
      write_frame(held_, end - 2 * held_.slot);
      have_held_ = false;
    } else if (error_.empty()) {
      error_ = file_.path().string() + ": no picture to record";
    }
  }
  if (gif_ != nullptr) {
    int error = 0;
    const bool closed = EGifCloseFile(gif_, &error) == GIF_OK;
    gif_ = nullptr;
    if (!closed) {
      fail("cannot write the GIF", error);
    }
  }
  // The screen grew with a larger picture after the first frame: its size in the header (the
  // four bytes after the signature) is set now that the largest is known.
  if (!failed() && file_.seekable() &&
      (canvas_width_ != screen_width_ || canvas_height_ != screen_height_)) {
    const std::uint8_t size[4] = {
        static_cast<std::uint8_t>(canvas_width_), static_cast<std::uint8_t>(canvas_width_ >> 8),
        static_cast<std::uint8_t>(canvas_height_), static_cast<std::uint8_t>(canvas_height_ >> 8)};
    if (std::fseek(file_.stream(), file_.start_offset() + 6, SEEK_SET) != 0 ||
        std::fwrite(size, 1, sizeof size, file_.stream()) != sizeof size) {
      error_ = file_.path().string() + ": " + std::strerror(errno);
    }
  }
  if (failed()) {
    file_.abandon();
    return {{}, error_};
  }
  return file_.commit();
}

}  // namespace host
