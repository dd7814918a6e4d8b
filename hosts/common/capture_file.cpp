#include "hosts/common/capture_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxNumber = 9999;

std::string reason(int error_number) { return std::strerror(error_number); }

// Creates a new file for writing only if nothing is at the path; -1 with errno set otherwise.
int create_new(const fs::path& path) {
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

// The hidden name a capture is written under until it is complete.
fs::path temporary_for(const fs::path& final_path, std::string_view tag) {
  return final_path.parent_path() /
         ("." + final_path.filename().string() + std::string(tag) + ".part");
}

// The file a path finally names: a symbolic link at its end replaced by what it points to, as
// often as the system itself would follow links. Nothing (errno set) for a loop or an unreadable
// link.
std::optional<fs::path> follow_links(fs::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      return path;
    }
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length < 0) {
      return std::nullopt;
    }
    const fs::path next(std::string(target, static_cast<std::size_t>(length)));
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  errno = ELOOP;
  return std::nullopt;
}

bool is_standard_output(const fs::path& path) { return path == "-"; }

// The file a path names now (standard output for "-"); false when there is none.
bool identify(const fs::path& path, struct stat& info) {
  return is_standard_output(path) ? ::fstat(STDOUT_FILENO, &info) == 0
                                  : ::stat(path.c_str(), &info) == 0;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool links_unsupported(int error_number) {
  return error_number == EPERM || error_number == EXDEV || error_number == ENOSYS ||
         error_number == EOPNOTSUPP;
}

}  // namespace

void ignore_file_size_signal() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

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
  // A device, a FIFO or standard output takes the bytes as they come: a temporary file renamed
  // over it would replace it (a device node by a regular file) or never reach it.
  struct stat info {};
  struct stat output {};
  if (identify(path, info)) {
    if (S_ISDIR(info.st_mode)) {
      file.error_ = path.string() + ": " + reason(EISDIR);
      return file;
    }
    const bool to_output = ::fstat(STDOUT_FILENO, &output) == 0 && same_file(info, output);
    if (to_output || !S_ISREG(info.st_mode)) {
      const int fd = to_output ? ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0)
                               : ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) {
        file.error_ = path.string() + ": " + reason(errno);
        return file;
      }
      file.open_stream(fd, {});
      return file;
    }
  }
  if (!path.has_filename() || is_standard_output(path)) {
    file.error_ = path.string() + ": not a file name";
    return file;
  }
  const std::optional<fs::path> target = follow_links(path);
  if (!target) {
    file.error_ = path.string() + ": " + reason(errno);
    return file;
  }
  file.target_ = *target;
  // The process id keeps two programs that write the same path from sharing a temporary file.
  const fs::path temporary = temporary_for(*target, "." + std::to_string(::getpid()));
  ::unlink(temporary.c_str());  // a leftover of an earlier process with the same id
  const int fd = create_new(temporary);
  if (fd < 0) {
    file.error_ = path.string() + ": " + reason(errno);
    return file;
  }
  file.open_stream(fd, temporary);
  return file;
}

bool CaptureFile::same_target(const fs::path& a, const fs::path& b) {
  struct stat info_a {};
  struct stat info_b {};
  const bool a_exists = identify(a, info_a);
  const bool b_exists = identify(b, info_b);
  if (a_exists || b_exists) {
    return a_exists && b_exists && same_file(info_a, info_b);
  }
  // Neither exists yet: the same file if the paths (links followed) say the same place.
  const std::optional<fs::path> target_a = follow_links(a);
  const std::optional<fs::path> target_b = follow_links(b);
  if (!target_a || !target_b) {
    return false;
  }
  std::error_code error;
  const fs::path full_a = fs::weakly_canonical(fs::absolute(*target_a), error);
  const fs::path full_b = fs::weakly_canonical(fs::absolute(*target_b), error);
  return full_a == full_b;
}

void CaptureFile::open_stream(int fd, const fs::path& temporary) {
  temporary_ = temporary;
  if (!temporary.empty()) {
    seekable_ = true;
    start_offset_ = 0;
  } else {
    // Written directly: where the file stands (standard output may be partly written), and
    // whether going back there can work at all.
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    const int flags = ::fcntl(fd, F_GETFL);
    seekable_ = at >= 0 && flags >= 0 && (flags & O_APPEND) == 0;
    start_offset_ = seekable_ ? static_cast<long>(at) : 0;
  }
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    error_ = path_.string() + ": " + reason(errno);
    ::close(fd);
    if (!temporary.empty()) {
      ::unlink(temporary.c_str());
    }
  }
}

CaptureFile::CaptureFile(CaptureFile&& other) noexcept { *this = std::move(other); }

CaptureFile& CaptureFile::operator=(CaptureFile&& other) noexcept {
  if (this != &other) {
    abandon();
    path_ = std::move(other.path_);
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    stream_ = std::exchange(other.stream_, nullptr);
    keep_existing_ = other.keep_existing_;
    seekable_ = other.seekable_;
    start_offset_ = other.start_offset_;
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
  if (temporary_.empty()) {
    return {path_, {}};  // written directly
  }
  if (!keep_existing_) {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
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

}  // namespace host
