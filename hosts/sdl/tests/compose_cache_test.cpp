// Where the window has the X11 client library keep its parsed table of compose sequences.
#include "hosts/sdl/compose_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <string>

#include "testing/test_folder.h"

namespace host::sdl {
namespace {

TEST(ComposeCache, FolderIsTheUsersCacheUnlessTheLibraryHasOneAlready) {
  struct Case {
    std::map<std::string, std::string> env;
    bool home_has_cache;
    std::string folder;
  };
  const Case cases[] = {
      {{{"HOME", "/home/ann"}}, false, "/home/ann/.cache/fendrak/compose"},
      {{{"HOME", "/home/ann"}, {"XDG_CACHE_HOME", "/var/ann"}}, false, "/var/ann/fendrak/compose"},
      // A relative cache home counts for nothing, as in every user of the variable.
      {{{"HOME", "/home/ann"}, {"XDG_CACHE_HOME", "cache"}},
       false,
       "/home/ann/.cache/fendrak/compose"},
      {{{"HOME", "/home/ann"}, {"XCOMPOSECACHE", "/tmp/mine"}}, false, ""},
      {{{"HOME", "/home/ann"}, {"XCOMPOSECACHE", ""}}, false, "/home/ann/.cache/fendrak/compose"},
      {{{"HOME", "/home/ann"}}, true, ""},
      {{}, false, ""},
      {{{"HOME", ""}}, false, ""},
  };
  for (const Case& c : cases) {
    const auto get = [&c](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found != c.env.end() ? found->second.c_str() : nullptr;
    };
    EXPECT_EQ(compose_cache_folder(get, c.home_has_cache).string(), c.folder)
        << (c.env.empty() ? "no environment" : c.env.begin()->second);
  }
}

class ComposeCacheFolder : public ::testing::FolderTest {};

// The library ignores a folder that group or others may write to, as a umask of 002 makes it.
TEST_F(ComposeCacheFolder, IsMadeWritableByTheUserAlone) {
  const mode_t old_mask = ::umask(002);
  const std::filesystem::path made = folder_ / "cache" / "fendrak" / "compose";
  const bool ok = make_compose_cache_folder(made);
  const std::filesystem::path kept = folder_ / "kept";
  std::filesystem::create_directory(kept);
  std::filesystem::permissions(kept, std::filesystem::perms::all);
  const bool kept_ok = make_compose_cache_folder(kept);
  ::umask(old_mask);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(kept_ok);
  EXPECT_EQ(std::filesystem::status(made).permissions(), std::filesystem::perms::owner_all);
  EXPECT_EQ(std::filesystem::status(kept).permissions(), std::filesystem::perms::owner_all);
}

TEST_F(ComposeCacheFolder, IsNoneUnderAFile) {
  std::ofstream(folder_ / "file").put('\n');
  EXPECT_FALSE(make_compose_cache_folder(folder_ / "file" / "compose"));
}

}  // namespace
}  // namespace host::sdl
