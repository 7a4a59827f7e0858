// Files written whole or not at all: the bytes in place after a commit, the old file kept after a
// failed write, no temporary file left either way, and no link followed.

#include "formats/file_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/file_size_limit.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// What a sync given to the writer saw, and what it answers.
struct SyncSeen {
  std::string target;  // the file being written
  int answer = 0;
  int calls = 0;
  long long flushedBytes = -1;  // the size of the file it was given
  std::string targetThen;       // the target's bytes at that moment
} seen;

int recordingSync(std::FILE* file) {
  struct stat info {};
  ::fstat(::fileno(file), &info);
  ++seen.calls;
  seen.flushedBytes = info.st_size;
  seen.targetThen = contents(seen.target);
  return seen.answer;
}

class FileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("celvane-file-writer-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

TEST_F(FileWriterTest, ACommittedFileHoldsEveryByteAndNothingElseIsLeft) {
  celvane::FileWriter writer(path("a.txt"), "C:\\a.txt");
  writer.write("12\t3");
  writer.write("4\r\n", 3);
  ASSERT_TRUE(writer.commit().ok());
  EXPECT_EQ(contents(path("a.txt")), "12\t34\r\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"a.txt"});
}

// A header filled in once the rest is known, over the bytes kept for it, and more appended after.
TEST_F(FileWriterTest, BytesWrittenOverAnEarlierPlaceLeaveTheRestAndLaterWritesAppend) {
  celvane::FileWriter writer(path("b.bin"));
  writer.write("....body");
  writer.writeAt(1, "HD", 2);
  writer.write("+tail");
  ASSERT_TRUE(writer.commit().ok());
  EXPECT_EQ(contents(path("b.bin")), ".HD.body+tail");
}

// A write past the limit fails as on a full disk; what was there before stays, nothing half-written
// is left, and the message names the file as the caller does.
TEST_F(FileWriterTest, AWriteThatDoesNotFitLeavesTheOldFileAndNoPart) {
  std::ofstream(path("old.txt")) << "old";
  const std::string big(64 * 1024, 'x');
  celvane::Status newFile, oldFile;
  {
    testsupport::FileSizeLimit limit(1000);
    newFile = celvane::writeWholeFile(path("new.txt"), big, "C://Spectrum//new.txt");
    oldFile = celvane::writeWholeFile(path("old.txt"), big, "C://Spectrum//old.txt");
  }
  EXPECT_EQ(newFile.message(), "cannot write C://Spectrum//new.txt: File too large");
  EXPECT_EQ(oldFile.message(), "cannot write C://Spectrum//old.txt: File too large");
  EXPECT_EQ(contents(path("old.txt")), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"old.txt"});
}

TEST_F(FileWriterTest, AFileThatCannotBeCreatedOrIsDroppedLeavesNothing) {
  EXPECT_EQ(celvane::writeWholeFile(path("missing/a.txt"), "x").message(),
            "cannot write " + path("missing/a.txt") + ": No such file or directory");
  {
    celvane::FileWriter dropped(path("b.txt"));
    dropped.write("never committed");
  }
  EXPECT_TRUE(entries().empty());
}

// The sync is given the file with every byte flushed, before it takes the target's name; a sync
// that fails is a write that fails.
TEST_F(FileWriterTest, ASyncSeesEveryByteBeforeTheRenameAndItsFailureKeepsTheOldFile) {
  for (const int answer : {0, EIO}) {
    SCOPED_TRACE(answer);
    std::ofstream(path("old.txt")) << "old";
    seen = SyncSeen{path("old.txt"), answer};
    celvane::FileWriter writer(path("old.txt"), "C:\\old.txt", &recordingSync);
    writer.write("new bytes");
    const celvane::Status committed = writer.commit();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.flushedBytes, 9);
    EXPECT_EQ(seen.targetThen, "old");
    EXPECT_EQ(committed.message(), answer == 0 ? "" : "cannot write C:\\old.txt: Input/output error");
    EXPECT_EQ(writer.error(), answer);
    EXPECT_EQ(contents(path("old.txt")), answer == 0 ? "new bytes" : "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"old.txt"});
  }
}

// A link planted at the temporary name (by anyone who may write the folder) is neither followed
// nor removed: the bytes go to a name of the writer's own.
TEST_F(FileWriterTest, ALinkAtTheTemporaryNameIsNotFollowed) {
  std::ofstream(path("victim.txt")) << "keep";
  fs::create_symlink(path("victim.txt"), path("out.txt.part"));
  ASSERT_TRUE(celvane::writeWholeFile(path("out.txt"), "new").ok());
  EXPECT_EQ(contents(path("victim.txt")), "keep");
  EXPECT_EQ(contents(path("out.txt")), "new");
  EXPECT_EQ(entries(), (std::vector<std::string>{"out.txt", "out.txt.part", "victim.txt"}));
}

}  // namespace
