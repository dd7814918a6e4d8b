/*
 * Carries a container's bytes between FFmpeg's AVIOContext callbacks and a file descriptor. The
 * constructor settles what the descriptor can do, and attach() then installs only the callbacks
 * that fit, with the object itself as their opaque pointer. The main context moves the
 * descriptor's own position, while a container that reopens its file gets a Reader on the same
 * descriptor with a separate one. Offsets on FFmpeg's side count from start_, so the callbacks
 * translate them.
 */
#include "hosts/common/video_file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

extern "C" {
#include <libavformat/avformat.h>
}

namespace host {
namespace {

constexpr int kBufferBytes = 64 * 1024;

// A second view of the file for reading it back, with a position of its own.
struct Reader {
  int fd;
  off_t start;
  std::int64_t position = 0;
};

// With the capture starting at byte 200 of a 1000-byte file this gives 800; a failure comes back
// as a negative AVERROR.
std::int64_t size_from(int fd, off_t start) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 ? info.st_size - start : AVERROR(errno);
}

int read_at(void* opaque, std::uint8_t* bytes, int size) {
  auto* r = static_cast<Reader*>(opaque);
  // pread leaves the descriptor's own position alone, so reading back does not move where the next
  // write lands.
  const ssize_t n = ::pread(r->fd, bytes, static_cast<std::size_t>(size), r->start + r->position);
  if (n < 0) {
    return AVERROR(errno);
  }
  r->position += n;
  return n == 0 ? AVERROR_EOF : static_cast<int>(n);
}

std::int64_t seek_at(void* opaque, std::int64_t offset, int whence) {
  auto* r = static_cast<Reader*>(opaque);
  const std::int64_t size = size_from(r->fd, r->start);
  if (size < 0) {
    return size;
  }
  // AVSEEK_FORCE is a flag that may be added to whence; left in, it would match no case.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return size;
    case SEEK_SET:
      r->position = offset;
      break;
    case SEEK_CUR:
      r->position += offset;
      break;
    case SEEK_END:
      r->position = size + offset;
      break;
    default:
      return AVERROR(EINVAL);
  }
  return r->position;
}

}  // namespace

VideoFileIo::VideoFileIo(int fd, off_t start, bool seekable) : fd_(fd), start_(start) {
  struct stat info {};
  seekable_ = seekable && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  // The access mode is a field, not separate bits, so it is masked out and compared whole.
  readable_ = seekable_ && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
}

VideoFileIo::~VideoFileIo() {
  if (io_ != nullptr) {
    // The context does not free its buffer, and libavformat may have replaced the one from
    // attach(), so the current pointer is freed. The descriptor stays open.
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
}

bool VideoFileIo::attach(AVFormatContext* format) {
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferBytes));
  io_ = avio_alloc_context(buffer, kBufferBytes, 1, this, readable_ ? read : nullptr, write,
                           seekable_ ? seek : nullptr);
  if (io_ == nullptr) {
    av_free(buffer);
    return false;
  }
  io_->seekable = seekable_ ? AVIO_SEEKABLE_NORMAL : 0;
  format->pb = io_;
  format->opaque = this;
  format->io_open = open_reader;
  format->io_close2 = close_reader;
  return true;
}

int VideoFileIo::write(void* opaque, unsigned char* bytes, int size) {
  auto* self = static_cast<VideoFileIo*>(opaque);
  // A write may take only part: if 60 of 100 bytes go, the next round offers the other 40.
  for (int done = 0; done < size;) {
    const ssize_t n = ::write(self->fd_, bytes + done, static_cast<std::size_t>(size - done));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      // A write of nothing sets no errno, so it counts as EIO instead of looping forever.
      self->write_errno_ = n < 0 ? errno : EIO;
      return AVERROR(self->write_errno_);
    }
    done += static_cast<int>(n);
  }
  return size;
}

int VideoFileIo::read(void* opaque, unsigned char* bytes, int size) {
  auto* self = static_cast<VideoFileIo*>(opaque);
  const ssize_t n = ::read(self->fd_, bytes, static_cast<std::size_t>(size));
  if (n < 0) {
    return AVERROR(errno);
  }
  return n == 0 ? AVERROR_EOF : static_cast<int>(n);
}

std::int64_t VideoFileIo::seek(void* opaque, std::int64_t offset, int whence) {
  auto* self = static_cast<VideoFileIo*>(opaque);
  if ((whence & AVSEEK_SIZE) != 0) {
    return size_from(self->fd_, self->start_);
  }
  whence &= ~AVSEEK_FORCE;
  // Only SEEK_SET needs the start added: with start 200, offset 100 seeks to 300 and returns 100.
  const off_t at = ::lseek(self->fd_, whence == SEEK_SET ? offset + self->start_ : offset, whence);
  return at < 0 ? AVERROR(errno) : at - self->start_;
}

int VideoFileIo::open_reader(AVFormatContext* format, AVIOContext** pb, const char*, int flags,
                             AVDictionary**) {
  auto* self = static_cast<VideoFileIo*>(format->opaque);
  if ((flags & AVIO_FLAG_WRITE) != 0 || !self->readable_) {
    return AVERROR(EINVAL);
  }
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferBytes));
  *pb = avio_alloc_context(buffer, kBufferBytes, 0, new Reader{self->fd_, self->start_}, read_at,
                           nullptr, seek_at);
  if (*pb == nullptr) {
    av_free(buffer);
    return AVERROR(ENOMEM);
  }
  return 0;
}

int VideoFileIo::close_reader(AVFormatContext*, AVIOContext* pb) {
  // The context does not own its opaque pointer, so the Reader from open_reader is deleted here.
  delete static_cast<Reader*>(pb->opaque);
  av_freep(&pb->buffer);
  avio_context_free(&pb);
  return 0;
}

}  // namespace host
