#include "hosts/common/wav_recorder.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace console {
namespace {

constexpr std::size_t kHeaderBytes = 44;
// The RIFF sizes are 32-bit: a recording stops growing before it would overflow them.
constexpr std::int64_t kMaxDataBytes = 0xFFFFFFFFLL - kHeaderBytes;

void put16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value) {
  put16(at, value);
  put16(at + 2, value >> 16);
}

std::array<std::uint8_t, kHeaderBytes> header(int sample_rate, std::uint32_t data_bytes) {
  std::array<std::uint8_t, kHeaderBytes> h{};
  std::memcpy(&h[0], "RIFF", 4);
  put32(&h[4], 36 + data_bytes);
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
  const auto h = header(sample_rate_, 0);
  write(h.data(), h.size());
}

void WavRecorder::write(const void* bytes, std::size_t size) {
  if (error_.empty() && std::fwrite(bytes, 1, size, file_.stream()) != size) {
    error_ = file_.path().string() + ": " + std::strerror(errno);
  }
}

void WavRecorder::add(const std::int16_t* samples, std::size_t count) {
  if (!error_.empty() || count == 0) {
    return;
  }
  if ((samples_ + static_cast<std::int64_t>(count)) * 2 > kMaxDataBytes) {
    error_ = file_.path().string() + ": longer than a WAV file can hold";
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
  if (error_.empty()) {
    const auto h = header(sample_rate_, static_cast<std::uint32_t>(samples_ * 2));
    if (std::fseek(file_.stream(), 0, SEEK_SET) != 0) {
      error_ = file_.path().string() + ": " + std::strerror(errno);
    }
    write(h.data(), h.size());
  }
  if (!error_.empty()) {
    file_.abandon();
    return {{}, error_};
  }
  return file_.commit();
}

}  // namespace console
