/*
 * Writes a 44-byte header, appends samples as they come, and at the end goes back to overwrite the
 * header with the counted size where the target can seek. The methods share error_: the first
 * failure sets it, and from then on nothing more is written.
 */
#include "hosts/common/wav_recorder.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace host {
namespace {

constexpr std::size_t kHeaderBytes = 44;
// The sizes of a stream whose end is not known when the header is written.
constexpr std::uint32_t kUnknownSize = 0xFFFFFFFF;

void put16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

// Low half first, put16 dropping the upper bits: 0x12345678 is stored as 78 56 34 12.
void put32(std::uint8_t* at, std::uint32_t value) {
  put16(at, value);
  put16(at + 2, value >> 16);
}

std::array<std::uint8_t, kHeaderBytes> header(int sample_rate, std::uint32_t data_bytes) {
  std::array<std::uint8_t, kHeaderBytes> h{};
  std::memcpy(&h[0], "RIFF", 4);
  // This size leaves out the first 8 of the 44 header bytes: 1000 samples make 2000 data bytes and
  // 2036 here. The limit in add keeps the sum within 32 bits.
  put32(&h[4], data_bytes == kUnknownSize ? kUnknownSize : 36 + data_bytes);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  put32(&h[16], 16);  // size of the format chunk
  put16(&h[20], 1);   // PCM
  put16(&h[22], 1);   // mono
  put32(&h[24], static_cast<std::uint32_t>(sample_rate));
  put32(&h[28], static_cast<std::uint32_t>(sample_rate) * 2);  // bytes a second
  put16(&h[32], 2);                                            // bytes a sample frame
  put16(&h[34], 16);                                           // bits a sample
  std::memcpy(&h[36], "data", 4);
  put32(&h[40], data_bytes);
  return h;
}

}  // namespace

WavRecorder::WavRecorder(CaptureFile file, int sample_rate)
    : file_(std::move(file)), sample_rate_(sample_rate) {
  if (!file_.is_open()) {
    error_ = file_.error();
    return;
  }
  const auto h = header(sample_rate_, file_.seekable() ? 0 : kUnknownSize);
  write(h.data(), h.size());
}

void WavRecorder::fail(const std::string& why) {
  if (error_.empty()) {
    error_ = file_.path().string() + ": " + why;
    file_.abandon();
  }
}

void WavRecorder::write(const void* bytes, std::size_t size) {
  if (error_.empty() && std::fwrite(bytes, 1, size, file_.stream()) != size) {
    fail(std::strerror(errno));
  }
}

void WavRecorder::add(const std::int16_t* samples, std::size_t count) {
  if (!error_.empty() || count == 0) {
    return;
  }
  // Checked before writing, so an add that would go over is dropped whole, and finish can cast
  // samples_ * 2 to 32 bits without loss.
  if ((samples_ + static_cast<std::int64_t>(count)) * 2 > kMaxWavDataBytes) {
    fail("longer than a WAV file can hold");
    return;
  }
  // Little-endian whatever the machine's order.
  bytes_.resize(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    put16(&bytes_[i * 2], static_cast<std::uint16_t>(samples[i]));
  }
  write(bytes_.data(), bytes_.size());
  samples_ += static_cast<std::int64_t>(count);
}

CaptureResult WavRecorder::finish() {
  if (error_.empty() && file_.seekable()) {
    const auto h = header(sample_rate_, static_cast<std::uint32_t>(samples_ * 2));
    // The capture's data may start past the beginning of the stream, so the header's place is
    // start_offset().
    if (std::fseek(file_.stream(), file_.start_offset(), SEEK_SET) != 0) {
      fail(std::strerror(errno));
    }
    // Does nothing if the seek failed, as fail has set error_; otherwise the header would land
    // after the samples.
    write(h.data(), h.size());
  }
  if (!error_.empty()) {
    file_.abandon();
    return {{}, error_};
  }
  return file_.commit();
}

}  // namespace host
