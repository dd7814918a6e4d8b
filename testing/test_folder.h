// A test fixture with a fresh folder of its own under the system's temporary folder, named after
// the process and the test so that tests running side by side never meet in one; it is removed
// with everything in it when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testing {

class FolderTest : public Test {
 protected:
  void SetUp() override {
    const TestInfo* test = UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() /
              ("fendrak-" + std::string(test->test_suite_name()) + "-" +
               std::to_string(::getpid()) + "-" + test->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

}  // namespace testing
