// Capture files: numbers shared per extension, and every way of failing (a folder that cannot
// exist, a file system that refuses files, a disk that fills up mid-write) reported with the
// file's name and leaving no file behind, also when run as root.
#include "hosts/common/capture_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>

#include "hosts/common/gif_recorder.h"
#include "hosts/common/screenshot.h"
#include "hosts/common/tests/test_folder.h"
#include "hosts/common/wav_recorder.h"
#include "testing/capture_readers.h"

namespace console {
namespace {

namespace fs = std::filesystem;

class CaptureFolder : public testing::TestFolder {};

// A picture that compresses badly: every pixel a different grey.
Picture noise(int width, int height) {
  Picture p;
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
           gif.add(noise(320, 200 - i), greys(), i * kPitHz / 50);
         }
         return gif.finish(kPitHz);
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
}  // namespace console
