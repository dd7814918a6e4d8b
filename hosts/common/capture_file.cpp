#include "hosts/common/capture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace console {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxNumber = 9999;

std::string reason(int error_number) { return std::strerror(error_number); }

// Creates a new file for writing only if nothing is at the path; -1 with errno set otherwise.
int create_new(const fs::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

// The hidden name a capture is written under until it is complete.
fs::path temporary_for(const fs::path& final_path, std::string_view tag) {
  return final_path.parent_path() /
         ("." + final_path.filename().string() + std::string(tag) + ".part");
}

bool links_unsupported(int error_number) {
  return error_number == EPERM || error_number == EXDEV || error_number == ENOSYS ||
         error_number == EOPNOTSUPP;
}

}  // namespace

std::string capture_name(std::string_view program, int n, std::string_view extension) {
  char number[8];
  std::snprintf(number, sizeof number, "%04d", n);
  return std::string(program) + "-" + number + "." + std::string(extension);
}

CaptureFile CaptureFile::numbered(const fs::path& folder, std::string_view program,
                                  std::string_view extension) {
  CaptureFile file;
  file.keep_existing_ = true;
  for (int n = 1; n <= kMaxNumber; ++n) {
    const fs::path path = folder / capture_name(program, n, extension);
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
      continue;
    }
    if (errno != ENOENT) {
      file.error_ = path.string() + ": " + reason(errno);
      return file;
    }
    // The temporary file is created exclusively: it reserves the number against another
    // capture (of this program or another process) choosing it at the same moment.
    const fs::path temporary = temporary_for(path, "");
    const int fd = create_new(temporary);
    if (fd < 0) {
      if (errno == EEXIST) {
        continue;
      }
      file.error_ = path.string() + ": " + reason(errno);
      return file;
    }
    file.path_ = path;
    file.open_stream(fd, temporary);
    return file;
  }
  file.error_ = "no free name left in " + folder.string();
  return file;
}

CaptureFile CaptureFile::at(const fs::path& path) {
  CaptureFile file;
  file.path_ = path;
  if (!path.has_filename()) {
    file.error_ = path.string() + ": not a file name";
    return file;
  }
  // The process id keeps two programs that write the same path from sharing a temporary file.
  const fs::path temporary = temporary_for(path, "." + std::to_string(::getpid()));
  ::unlink(temporary.c_str());  // a leftover of an earlier process with the same id
  const int fd = create_new(temporary);
  if (fd < 0) {
    file.error_ = path.string() + ": " + reason(errno);
    return file;
  }
  file.open_stream(fd, temporary);
  return file;
}

void CaptureFile::open_stream(int fd, const fs::path& temporary) {
  temporary_ = temporary;
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    error_ = path_.string() + ": " + reason(errno);
    ::close(fd);
    ::unlink(temporary.c_str());
  }
}

CaptureFile::CaptureFile(CaptureFile&& other) noexcept { *this = std::move(other); }

CaptureFile& CaptureFile::operator=(CaptureFile&& other) noexcept {
  if (this != &other) {
    abandon();
    path_ = std::move(other.path_);
    temporary_ = std::move(other.temporary_);
    stream_ = std::exchange(other.stream_, nullptr);
    keep_existing_ = other.keep_existing_;
    error_ = std::move(other.error_);
  }
  return *this;
}

std::string CaptureFile::fail(const std::string& why) {
  abandon();
  error_ = path_.string() + ": " + why;
  return error_;
}

CaptureResult CaptureFile::commit() {
  if (stream_ == nullptr) {
    return {{}, error_.empty() ? path_.string() + ": not open" : error_};
  }
  const bool write_failed = std::ferror(stream_) != 0;
  errno = 0;
  const bool flushed = std::fflush(stream_) == 0;
  const int flush_error = errno;
  const bool closed = std::fclose(stream_) == 0;
  const int close_error = errno;
  stream_ = nullptr;
  if (write_failed || !flushed || !closed) {
    const int error_number = !flushed ? flush_error : close_error;
    return {{}, fail(error_number != 0 ? reason(error_number) : "write error")};
  }
  if (!keep_existing_) {
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
      return {{}, fail(reason(errno))};
    }
    temporary_.clear();
    return {path_, {}};
  }
  // A hard link gives the final name only if nothing took it meanwhile; on file systems without
  // hard links the rename is the next best.
  if (::link(temporary_.c_str(), path_.c_str()) == 0) {
    ::unlink(temporary_.c_str());
  } else if (links_unsupported(errno)) {
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
      return {{}, fail(reason(errno))};
    }
  } else {
    return {{}, fail(reason(errno))};
  }
  temporary_.clear();
  return {path_, {}};
}

void CaptureFile::abandon() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

}  // namespace console
