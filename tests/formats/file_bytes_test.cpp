// Files read whole within a bound: what is read, what is refused (and whether it was opened at
// all), and the words each refusal ends in.

#include "formats/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using celvane::FileKinds;
using celvane::Oversize;
using celvane::StatusCode;

class FileBytesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("celvane-file-bytes-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "folder");
    std::ofstream(path("ten.txt"), std::ios::binary) << "0123456789";
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

TEST_F(FileBytesTest, RefusalsSayWhyAfterTheFileName) {
  // A named pipe no one writes: opened, it would wait for ever.
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  struct Case {
    std::string file;
    std::size_t maxBytes;
    Oversize oversize;
    FileKinds kinds;
    StatusCode code;
    std::string says;
  };
  const Case cases[] = {
      {path("missing.txt"), 10, Oversize::kRefuse, FileKinds::kAnyButFolder, StatusCode::kCannotRead,
       "could not be opened: No such file or directory"},
      {path("folder"), 10, Oversize::kReadTheStart, FileKinds::kAnyButFolder, StatusCode::kCannotRead,
       "is a folder, not a file"},
      {path("folder"), 10, Oversize::kRefuse, FileKinds::kRegularOnly, StatusCode::kCannotRead,
       "is not a regular file"},
      {path("pipe"), 10, Oversize::kRefuse, FileKinds::kRegularOnly, StatusCode::kCannotRead, "is not a regular file"},
      {path("ten.txt"), 9, Oversize::kRefuse, FileKinds::kRegularOnly, StatusCode::kTooLarge,
       "holds 10 bytes, more than the 9 it may hold"},
      // A device that never ends shows its size only as it is read.
      {"/dev/zero", 100, Oversize::kRefuse, FileKinds::kAnyButFolder, StatusCode::kTooLarge,
       "holds more than the 100 bytes it may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const celvane::Expected<std::string> read = celvane::readFileBytes(c.file, c.maxBytes, c.oversize, c.kinds);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.status().code(), c.code);
    EXPECT_EQ(read.message(), c.says);
  }
}

TEST_F(FileBytesTest, FilesWithinTheBoundAndTheStartsOfLongerOnes) {
  // More than one chunk of the reader's, each byte telling its place.
  std::string large(200000, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 23);
  std::ofstream(path("large.bin"), std::ios::binary) << large;

  EXPECT_EQ(*celvane::readFileBytes(path("ten.txt"), 10, Oversize::kRefuse, FileKinds::kRegularOnly), "0123456789");
  EXPECT_EQ(*celvane::readFileBytes(path("ten.txt"), 4, Oversize::kReadTheStart), "0123");
  EXPECT_EQ(*celvane::readFileBytes(path("large.bin"), large.size(), Oversize::kRefuse), large);
  EXPECT_EQ(*celvane::readFileBytes(path("large.bin"), 70000, Oversize::kReadTheStart), large.substr(0, 70000));
  EXPECT_EQ(*celvane::readFileBytes("/dev/zero", 5, Oversize::kReadTheStart), std::string(5, '\0'));
}

TEST_F(FileBytesTest, APipeIsReadWhenAnyStreamIsTaken) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  // Opening for writing waits for the reader.
  std::thread writer([this] { std::ofstream(path("pipe"), std::ios::binary) << "through a pipe"; });
  const celvane::Expected<std::string> read = celvane::readFileBytes(path("pipe"), 100, Oversize::kRefuse);
  writer.join();
  ASSERT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(*read, "through a pipe");
}

}  // namespace
