// Random model texts through the loader: every one loads or stops with one of the loader's codes,
// and the reader never passes the end of the data.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "hosts/headless/headless_host.h"
#include "wirebox/model.h"

namespace wirebox {
namespace {

std::string random_text(std::mt19937& random) {
  static constexpr std::string_view kAlphabet = "0123456789,,,\r\r \t\"&HhOoQqBb.-+EeDdx\n\x1a";
  std::uniform_int_distribution<std::size_t> length(0, 60);
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  // Most texts start with a small count, so loading gets past the first item.
  std::string text = std::to_string(random() % 4) + (random() % 2 == 0 ? "\r" : ",");
  for (std::size_t n = length(random); n > 0; --n) {
    text.push_back(kAlphabet[pick(random)]);
  }
  return text;
}

TEST(ModelFuzz, EveryTextLoadsOrStopsWithALoaderCode) {
  std::mt19937 random(20261222);
  int loaded = 0;
  for (int run = 0; run < 3000; ++run) {
    const std::string text = random_text(random);
    std::size_t end = 0;
    std::size_t stop = text.find('\x1a');
    if (stop == std::string::npos) {
      stop = text.size();
    }
    host::headless::HeadlessHost host;
    const console::RunResult result = host.run([&] {
      DataReader reader(text);
      load_model(reader);
      end = reader.position();
    });
    ASSERT_TRUE(result.ended) << testing::PrintToString(text);
    const int code = result.exit_code;
    ASSERT_TRUE(code == 0 || code == 2 || code == 4 || code == 6 || code == 9)
        << code << " for " << testing::PrintToString(text);
    if (code == 0) {
      ++loaded;
      ASSERT_LE(end, stop) << testing::PrintToString(text);
    }
  }
  EXPECT_GT(loaded, 100);  // the texts reach past the count often enough to mean something
}

}  // namespace
}  // namespace wirebox
