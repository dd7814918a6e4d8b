// Captures on their way to disk (screenshots, GIF and WAV recordings): each is written under a
// hidden temporary name in its target's folder and gets its final name only once it is complete,
// so a failed write (folder not writable, disk full) leaves no half-written file behind. A target
// that is no regular file (a device, a FIFO, standard output) is written directly instead.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace host {

struct CaptureResult {
  std::filesystem::path path;  // the file written, empty on failure
  std::string error;           // what went wrong ("<path>: <reason>"), empty on success
};

// The name of capture number n (1-9999) of a program: "<program>-NNNN.<extension>".
std::string capture_name(std::string_view program, int n, std::string_view extension);

// For the rest of the process, a write past the file size limit (ulimit -f) fails with EFBIG, as a
// full disk fails with ENOSPC, instead of killing the process with SIGXFSZ: a capture that grows
// too large ends with its message and leaves no file. Called once at start, before any host runs.
void ignore_file_size_signal();

class CaptureFile {
 public:
  // Reserves the first number from 0001 whose "<program>-NNNN.<extension>" is free in the folder
  // (no such file, and no other capture writing it), and opens its temporary file. Screenshots
  // and recordings of one program share the numbers per extension.
  static CaptureFile numbered(const std::filesystem::path& folder, std::string_view program,
                              std::string_view extension);
  // Opens a capture for a path given by the user. "-" is standard output, and so is a path that
  // names the file standard output writes; these and a path to something other than a regular
  // file or a folder (a device, a FIFO) are written directly. Otherwise the capture goes to a
  // temporary file that replaces the regular file at path once complete; a symbolic link is
  // followed, so its target is replaced (the temporary file beside it) and the link stays.
  static CaptureFile at(const std::filesystem::path& path);
  // Whether two paths given to at() would write the same file.
  static bool same_target(const std::filesystem::path& a, const std::filesystem::path& b);

  CaptureFile() = default;
  CaptureFile(CaptureFile&& other) noexcept;
  CaptureFile& operator=(CaptureFile&& other) noexcept;
  ~CaptureFile() { abandon(); }

  bool is_open() const { return stream_ != nullptr; }
  // Why opening failed, when it did.
  const std::string& error() const { return error_; }
  // The name the capture gets once complete.
  const std::filesystem::path& path() const { return path_; }
  std::FILE* stream() const { return stream_; }
  // Whether the writer may go back into what it wrote (to complete a header): false for a pipe,
  // a terminal or a file opened for appending, which take the bytes once, in order.
  bool seekable() const { return seekable_; }
  // Where the capture begins in the stream: 0, or where standard output stood when it was taken.
  long start_offset() const { return start_offset_; }

  // Closes the temporary file and gives it its final name; on any failure (also one that an
  // earlier write into stream() left in the stream's error state) removes it instead.
  CaptureResult commit();
  // Closes and removes the temporary file (a capture written directly keeps what it wrote).
  void abandon();

 private:
  std::string fail(const std::string& reason);
  // Makes the stream of a created temporary file (or, with an empty temporary, of a target
  // written directly); on failure removes the temporary file and says why.
  void open_stream(int fd, const std::filesystem::path& temporary);

  std::filesystem::path path_;
  std::filesystem::path
      target_;  // the file a completed capture is renamed to: path_, links followed
  std::filesystem::path temporary_;
  std::FILE* stream_ = nullptr;
  bool keep_existing_ = false;  // a numbered capture never replaces a file
  bool seekable_ = true;
  long start_offset_ = 0;
  std::string error_;
};

}  // namespace host
