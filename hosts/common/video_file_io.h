// Where the video module's container writes: the capture's file descriptor behind an AVIOContext,
// from where the capture starts in the file. Only a regular file is gone back into (a device that
// claims to seek, such as /dev/full, is streamed), and one opened for reading and writing can also
// be read back, which the MP4 writer needs to move its index to the front.
#pragma once

#include <sys/types.h>

#include <cstdint>

struct AVDictionary;
struct AVFormatContext;
struct AVIOContext;

namespace host {

class VideoFileIo {
 public:
  VideoFileIo(int fd, off_t start, bool seekable);
  ~VideoFileIo();
  VideoFileIo(const VideoFileIo&) = delete;
  VideoFileIo& operator=(const VideoFileIo&) = delete;

  // Makes the container write here (and read here when it reads its file back); false when out
  // of memory. The container must let go of it before this object goes.
  bool attach(AVFormatContext* format);

  bool seekable() const { return seekable_; }
  bool readable() const { return readable_; }
  // The error number of the write that failed, or 0.
  int write_errno() const { return write_errno_; }

 private:
  static int write(void* opaque, unsigned char* bytes, int size);
  static int read(void* opaque, unsigned char* bytes, int size);
  static std::int64_t seek(void* opaque, std::int64_t offset, int whence);
  static int open_reader(AVFormatContext* format, AVIOContext** pb, const char* url, int flags,
                         AVDictionary** options);
  static int close_reader(AVFormatContext* format, AVIOContext* pb);

  int fd_;
  off_t start_;
  bool seekable_ = false;
  bool readable_ = false;
  int write_errno_ = 0;
  AVIOContext* io_ = nullptr;
};

}  // namespace host
