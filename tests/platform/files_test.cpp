/*
 * Checks folder creation, existence tests and wildcard search through Windows-style paths,
 * comparing the results with the host's file system under the data root.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/widgets/files.h"
#include "platform/widgets/paths.h"

namespace fs = std::filesystem;

namespace {

// The temporary stream closes at the end of the statement, so the file is complete before a search
// looks for it.
void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

TEST(FilesTest, FoldersAreCreatedAndTestedThroughWindowsPaths) {
  // Needs a data root without this folder; one left from an earlier run would fail here.
  EXPECT_FALSE(platform::folderExists("C://FilesTestSpectrum"));
  EXPECT_TRUE(platform::createFolder("C://FilesTestSpectrum"));
  EXPECT_TRUE(platform::folderExists("C:\\FilesTestSpectrum"));
  EXPECT_TRUE(fs::is_directory(fs::path(platform::dataRoot()) / "FilesTestSpectrum"));
  EXPECT_FALSE(platform::fileExists("C:\\FilesTestSpectrum"));
  // Just the last level is created, so a missing parent is a failure.
  EXPECT_FALSE(platform::createFolder("C:\\no-such-parent\\child"));
}

TEST(FilesTest, FindFilesListsEveryEntryAndMatchesPatterns) {
  fs::path dir = fs::path(platform::dataRoot()) / "FindFiles";
  fs::create_directories(dir / "sub");
  writeFile(dir / "a.txt", "a");
  writeFile(dir / "b.ngs", "b");

  auto all = platform::findFiles("C:\\FindFiles\\*.*");
  ASSERT_TRUE(all.has_value());
  std::set<std::string> names;
  for (const auto& e : *all) {
    names.insert(e.name);
    if (e.name == "sub" || e.name == "." || e.name == "..") { EXPECT_TRUE(e.isFolder) << e.name; }
    if (e.name == "a.txt") { EXPECT_FALSE(e.isFolder); }
  }
  // "*.*" also matches "sub", which has no dot.
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "a.txt", "b.ngs", "sub"}));

  auto texts = platform::findFiles("C:\\FindFiles\\*.txt");
  ASSERT_TRUE(texts.has_value());
  ASSERT_EQ(texts->size(), 1u);
  EXPECT_EQ(texts->front().name, "a.txt");

  // A missing folder gives no value, not an empty list.
  EXPECT_FALSE(platform::findFiles("C:\\NoSuchFolder\\*.*").has_value());
}

}  // namespace
