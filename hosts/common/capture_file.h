// Captures on their way to disk (screenshots, GIF and WAV recordings): each is written under a
// hidden temporary name in its target's folder and gets its final name only once it is complete,
// so a failed write (folder not writable, disk full) leaves no half-written file behind.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace console {

struct CaptureResult {
  std::filesystem::path path;  // the file written, empty on failure
  std::string error;           // what went wrong ("<path>: <reason>"), empty on success
};

// The name of capture number n (1-9999) of a program: "<program>-NNNN.<extension>".
std::string capture_name(std::string_view program, int n, std::string_view extension);

class CaptureFile {
 public:
  // Reserves the first number from 0001 whose "<program>-NNNN.<extension>" is free in the folder
  // (no such file, and no other capture writing it), and opens its temporary file. Screenshots
  // and recordings of one program share the numbers per extension.
  static CaptureFile numbered(const std::filesystem::path& folder, std::string_view program,
                              std::string_view extension);
  // Opens the temporary file for a capture that replaces whatever is at path once complete.
  static CaptureFile at(const std::filesystem::path& path);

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

  // Closes the temporary file and gives it its final name; on any failure (also one that an
  // earlier write into stream() left in the stream's error state) removes it instead.
  CaptureResult commit();
  // Closes and removes the temporary file.
  void abandon();

 private:
  std::string fail(const std::string& reason);
  // Makes the stream of a created temporary file; on failure removes it and says why.
  void open_stream(int fd, const std::filesystem::path& temporary);

  std::filesystem::path path_;
  std::filesystem::path temporary_;
  std::FILE* stream_ = nullptr;
  bool keep_existing_ = false;  // a numbered capture never replaces a file
  std::string error_;
};

}  // namespace console
