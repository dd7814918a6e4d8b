// Capture files: numbers shared per extension, and every way of failing (a folder that cannot
// exist, a file system that refuses files, a disk that fills up mid-write) reported with the
// file's name and leaving no file behind, also when run as root.
#include "hosts/common/capture_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "hosts/common/gif_recorder.h"
#include "hosts/common/screenshot.h"
#include "hosts/common/tests/test_folder.h"
#include "hosts/common/wav_recorder.h"
#include "testing/capture_readers.h"

namespace host {
namespace {

namespace fs = std::filesystem;

class CaptureFolder : public testing::TestFolder {};

// A picture that compresses badly: every pixel a different grey.
pc::Picture noise(int width, int height) {
  pc::Picture p;
  p.width = width;
  p.height = height;
  std::uint32_t state = 12345;
  for (int i = 0; i < width * height; ++i) {
    state = state * 1103515245u + 12345u;
    p.pixels.push_back(((state >> 16) & 255) * 0x010101u);
  }
  return p;
}

Palette greys() {
  Palette palette{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    palette[i] = i * 0x010101u;
  }
  return palette;
}

// The three writers, each given its capture file; the result says what was written.
struct Writer {
  const char* name;
  std::function<CaptureResult(CaptureFile)> write;
};

std::vector<Writer> writers() {
  return {
      {"png", [](CaptureFile f) { return save_png(std::move(f), noise(320, 200)); }},
      {"gif",
       [](CaptureFile f) {
         GifRecorder gif(std::move(f), 0);
         for (int i = 0; i < 20; ++i) {
           gif.add(noise(320, 200 - i), greys(), i * pc::kPitHz / 50);
         }
         return gif.finish(pc::kPitHz);
       }},
      {"wav",
       [](CaptureFile f) {
         WavRecorder wav(std::move(f), 48000);
         const std::vector<std::int16_t> samples(48000, 1234);
         wav.add(samples.data(), samples.size());
         return wav.finish();
       }},
  };
}

TEST_F(CaptureFolder, NumbersAreSharedPerExtensionAndReservedWhileWriting) {
  std::ofstream(folder_ / "wirebox-0001.gif") << "taken";
  std::ofstream(folder_ / ".wirebox-0002.gif.part") << "another capture on its way";
  CaptureFile gif = CaptureFile::numbered(folder_, "wirebox", "gif");
  ASSERT_TRUE(gif.is_open()) << gif.error();
  EXPECT_EQ(gif.path(), folder_ / "wirebox-0003.gif");
  // while it is written, the next capture takes the next number; other extensions count apart
  CaptureFile next = CaptureFile::numbered(folder_, "wirebox", "gif");
  EXPECT_EQ(next.path(), folder_ / "wirebox-0004.gif");
  EXPECT_EQ(CaptureFile::numbered(folder_, "wirebox", "wav").path(), folder_ / "wirebox-0001.wav");

  std::fputs("GIF89a", gif.stream());
  EXPECT_FALSE(fs::exists(gif.path()));  // only complete files have their name
  const CaptureResult done = gif.commit();
  EXPECT_EQ(done.error, "");
  EXPECT_EQ(done.path, folder_ / "wirebox-0003.gif");
  next.abandon();
  EXPECT_EQ(names(), (std::vector<std::string>{".wirebox-0002.gif.part", "wirebox-0001.gif",
                                               "wirebox-0003.gif"}));
}

TEST_F(CaptureFolder, AGivenPathIsReplacedOnlyByAWholeFile) {
  std::ofstream(folder_ / "last.png") << "old";
  const CaptureResult written = save_png(CaptureFile::at(folder_ / "last.png"), noise(3, 2));
  ASSERT_EQ(written.error, "");
  EXPECT_EQ(fs::file_size(folder_ / "last.png") > 3, true);
  EXPECT_EQ(names(), std::vector<std::string>{"last.png"});
}

// Paths no one can create files at, root included: below a regular file, and in /proc.
TEST_F(CaptureFolder, AnImpossibleFolderIsReportedAndLeavesNothing) {
  std::ofstream(folder_ / "plain") << "a file, not a folder";
  for (const fs::path& folder : {folder_ / "plain", fs::path("/proc")}) {
    for (const Writer& writer : writers()) {
      SCOPED_TRACE(folder.string() + " " + writer.name);
      const std::string ext = writer.name;
      const CaptureResult numbered = writer.write(CaptureFile::numbered(folder, "promo", ext));
      EXPECT_TRUE(numbered.path.empty());
      EXPECT_NE(numbered.error.find((folder / ("promo-0001." + ext)).string()), std::string::npos)
          << numbered.error;
      const CaptureResult given = writer.write(CaptureFile::at(folder / ("run." + ext)));
      EXPECT_TRUE(given.path.empty());
      EXPECT_NE(given.error.find("run." + ext), std::string::npos) << given.error;
    }
  }
  EXPECT_EQ(names(), std::vector<std::string>{"plain"});
  EXPECT_FALSE(fs::exists("/proc/promo-0001.png"));
}

// The file size limit makes writes fail as a full disk does, whoever runs the test.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);  // fail the write instead of ending the process
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(CaptureFolder, AWriteThatFailsMidwayLeavesNoHalfWrittenFile) {
  std::ofstream(folder_ / "kept.wav") << "the earlier recording";
  for (const Writer& writer : writers()) {
    SCOPED_TRACE(writer.name);
    const std::string ext = writer.name;
    CaptureResult numbered;
    CaptureResult replacing;
    {
      const FileSizeLimit limit(16 * 1024);
      numbered = writer.write(CaptureFile::numbered(folder_, "saverpick", ext));
      replacing = writer.write(CaptureFile::at(folder_ / "kept.wav"));
    }
    EXPECT_TRUE(numbered.path.empty());
    EXPECT_NE(numbered.error.find("saverpick-0001." + ext), std::string::npos) << numbered.error;
    EXPECT_NE(numbered.error.find(std::strerror(EFBIG)), std::string::npos) << numbered.error;
    EXPECT_TRUE(replacing.path.empty());
    EXPECT_EQ(names(), std::vector<std::string>{"kept.wav"});
  }
  std::ifstream kept(folder_ / "kept.wav");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "the earlier recording");
}

// The first failed write ends a recording: its temporary file goes at once, not when the
// recording is stopped, and stopping it then says why.
TEST_F(CaptureFolder, AFailedWriteEndsTheRecordingAtOnce) {
  const FileSizeLimit limit(16 * 1024);
  {
    GifRecorder gif(CaptureFile::at(folder_ / "run.gif"), 0);
    for (int i = 0; i < 40 && !gif.failed(); ++i) {
      gif.add(noise(320, 200 - i), greys(), i * pc::kPitHz / 50);
    }
    ASSERT_TRUE(gif.failed());
    EXPECT_TRUE(names().empty());
    const CaptureResult result = gif.finish(pc::kPitHz);
    EXPECT_NE(result.error.find(std::strerror(EFBIG)), std::string::npos) << result.error;
  }
  {
    WavRecorder wav(CaptureFile::at(folder_ / "run.wav"), 48000);
    const std::vector<std::int16_t> samples(4800, 1234);
    for (int i = 0; i < 40 && !wav.failed(); ++i) {
      wav.add(samples.data(), samples.size());
    }
    ASSERT_TRUE(wav.failed());
    EXPECT_TRUE(names().empty());
    const CaptureResult result = wav.finish();
    EXPECT_NE(result.error.find(std::strerror(EFBIG)), std::string::npos) << result.error;
  }
  EXPECT_TRUE(names().empty());
}

// A symbolic link stays as it is: what it points to gets the capture (the temporary file beside
// it), also where it points to nothing yet.
TEST_F(CaptureFolder, ALinkIsFollowedAndItsTargetReplaced) {
  fs::create_directory(folder_ / "elsewhere");
  std::ofstream(folder_ / "elsewhere" / "old.wav") << "old";
  fs::create_symlink("elsewhere/old.wav", folder_ / "link.wav");
  fs::create_symlink(folder_ / "elsewhere" / "new.wav", folder_ / "dangling.wav");
  for (const char* name : {"link.wav", "dangling.wav"}) {
    SCOPED_TRACE(name);
    WavRecorder wav(CaptureFile::at(folder_ / name), 48000);
    const std::vector<std::int16_t> samples(100, 7);
    wav.add(samples.data(), samples.size());
    const CaptureResult result = wav.finish();
    ASSERT_EQ(result.error, "");
    EXPECT_TRUE(fs::is_symlink(folder_ / name));
    EXPECT_EQ(testing::read_wav(folder_ / name).samples, samples);
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"dangling.wav", "elsewhere", "link.wav"}));
  std::vector<std::string> beside;
  for (const auto& entry : fs::directory_iterator(folder_ / "elsewhere")) {
    beside.push_back(entry.path().filename().string());
  }
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{"new.wav", "old.wav"}));
}

// What is no regular file takes the bytes directly: a FIFO stays a FIFO and its reader gets a
// whole WAV (whose sizes say "to the end", as a pipe cannot be gone back into), and a device node
// stays a device node.
TEST_F(CaptureFolder, AFifoOrADeviceIsWrittenDirectly) {
  const fs::path fifo = folder_ / "pipe.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::vector<std::int16_t> samples(1000, -5);
  {
    WavRecorder wav(CaptureFile::at(fifo), 48000);
    wav.add(samples.data(), samples.size());
    ASSERT_EQ(wav.finish().error, "");
  }
  std::string got(8192, '\0');
  const ssize_t length = ::read(reader, got.data(), got.size());
  ::close(reader);
  ASSERT_EQ(length, 44 + 2000);
  got.resize(static_cast<std::size_t>(length));
  EXPECT_EQ(got.substr(0, 4), "RIFF");
  EXPECT_EQ(got.substr(4, 4), std::string(4, '\xFF'));
  EXPECT_EQ(got.substr(40, 4), std::string(4, '\xFF'));
  struct stat info {};
  ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  // A GIF, whose header cannot be completed afterwards, declares the largest picture's screen.
  const int gif_reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(gif_reader, 0);
  const pc::Picture picture = noise(32, 20);
  {
    GifRecorder gif(CaptureFile::at(fifo), 0);
    gif.add(picture, greys(), 0);
    ASSERT_EQ(gif.finish(pc::kPitHz).error, "");
  }
  std::string gif_bytes(65536, '\0');
  const ssize_t gif_length = ::read(gif_reader, gif_bytes.data(), gif_bytes.size());
  ::close(gif_reader);
  ASSERT_GT(gif_length, 0);
  std::ofstream(folder_ / "copy.gif", std::ios::binary)
      .write(gif_bytes.data(), static_cast<std::streamsize>(gif_length));
  const testing::GifMovie movie = testing::read_gif(folder_ / "copy.gif");
  ASSERT_EQ(movie.error, "");
  EXPECT_EQ(movie.width, kLargestPictureWidth);
  EXPECT_EQ(movie.height, kLargestPictureHeight);
  ASSERT_EQ(movie.frames.size(), 1u);
  EXPECT_EQ(movie.picture(0, 32, 20).pixels, picture.pixels);
  fs::remove(folder_ / "copy.gif");

  // A null device of the test's own (creating one takes root), so that no device of the machine
  // is at stake.
  const fs::path device = folder_ / "null";
  if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
    GifRecorder gif(CaptureFile::at(device), 0);
    gif.add(noise(32, 20), greys(), 0);
    EXPECT_EQ(gif.finish(pc::kPitHz).error, "");
    ASSERT_EQ(::lstat(device.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
  }
  EXPECT_EQ(names().size(), fs::exists(device) ? 2u : 1u);
}

TEST_F(CaptureFolder, TwoPathsOfOneFileAreTheSameTarget) {
  std::ofstream(folder_ / "there.gif") << "x";
  fs::create_symlink("there.gif", folder_ / "link.gif");
  const fs::path new_file = folder_ / "new.gif";
  struct Case {
    fs::path a, b;
    bool same;
  };
  const Case cases[] = {
      {new_file, new_file, true},
      {new_file, folder_ / "." / "new.gif", true},
      {new_file, folder_ / "other.gif", false},
      {folder_ / "there.gif", folder_ / "link.gif", true},
      {folder_ / "there.gif", new_file, false},
      {"-", "/dev/stdout", true},
      {"-", new_file, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaptureFile::same_target(c.a, c.b), c.same) << c.a << " and " << c.b;
  }
}

TEST_F(CaptureFolder, WavHoldsTheSamplesAsGiven) {
  const std::vector<std::int16_t> samples = {0, 1, -1, 6000, -6000, 32767, -32768};
  {
    WavRecorder wav(CaptureFile::at(folder_ / "tones.wav"), 48000);
    wav.add(samples.data(), 3);
    wav.add(samples.data() + 3, samples.size() - 3);
    ASSERT_EQ(wav.finish().error, "");
  }
  const testing::Wav back = testing::read_wav(folder_ / "tones.wav");
  ASSERT_EQ(back.error, "");
  EXPECT_EQ(back.sample_rate, 48000);
  EXPECT_EQ(back.channels, 1);
  EXPECT_EQ(back.bits, 16);
  EXPECT_EQ(back.samples, samples);
}

}  // namespace
}  // namespace host
