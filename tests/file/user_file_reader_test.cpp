// The one reader of the user's files: regular files and the links to them, every other kind
// refused with its reason at once (a FIFO never blocks), the bound enforced while reading and
// the byte order mark skipped.
#include "file/user_file_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "as_nobody.h"
#include "error.h"
#include "error_of.h"

namespace vkprobe::file {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const UserFile kSet{"the parameter file", std::size_t{1} << 20};

using test::ErrorOf;

class UserFileReaderTest : public ::testing::Test {
 protected:
  UserFileReaderTest() {
    char pattern[] = "/tmp/vkprobe-reader-XXXXXX";
    directory_ = mkdtemp(pattern);
    chmod(directory_.c_str(), 0755);
  }
  ~UserFileReaderTest() override { fs::remove_all(directory_); }

  std::string Put(const std::string& name, const std::string& bytes) const {
    const fs::path path = directory_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path directory_;
};

// What the file holds, by the rule's words: its bytes less one leading byte order mark, or
// the refusal once it holds more than the bound. Random sizes around a small bound.
TEST_F(UserFileReaderTest, ReadsTheBytesLessTheMarkUpToTheBound) {
  std::mt19937 random(28);
  const std::string mark = "\xEF\xBB\xBF";
  for (int round = 0; round < 300; ++round) {
    const UserFile kind{"the captured body", 16 + random() % 64};
    std::string bytes(random() % (kind.max_bytes + 8), '\0');
    for (char& c : bytes) c = "a=\xEF\xBB\xBF\r\n\xFF"[random() % 8];
    if (random() % 3 == 0) bytes = (mark + bytes).substr(0, std::max(bytes.size(), mark.size()));
    const std::string path = Put("body", bytes);
    const std::string expected = bytes.size() > kind.max_bytes
                                     ? "the captured body " + path + " is larger than " +
                                           std::to_string(kind.max_bytes) + " bytes"
                                     : "no error";
    std::string read;
    ASSERT_EQ(ErrorOf([&] { read = ReadUserFile(path, kind); }), expected) << round;
    if (bytes.size() <= kind.max_bytes) {
      ASSERT_EQ(read, bytes.starts_with(mark) ? bytes.substr(3) : bytes) << round;
    }
  }
}

TEST_F(UserFileReaderTest, HoldsToTheBoundWhileReading) {
  const std::string at_limit(kSet.max_bytes, 'x');
  EXPECT_EQ(ReadUserFile(Put("set", at_limit), kSet), at_limit);
  const std::string path = Put("set", at_limit + "x");
  EXPECT_EQ(ErrorOf([&] { ReadUserFile(path, kSet); }),
            "the parameter file " + path + " is larger than 1 MiB");
  // A source without an end ends the read at the bound.
  const int zeros = open("/dev/zero", O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(ErrorOf([&] { ReadUserInput(zeros, "-", kSet); }),
            "the parameter file - is larger than 1 MiB");
  close(zeros);
}

TEST_F(UserFileReaderTest, ALinkReadsAsItsFile) {
  const std::string file = Put("set", "\xEF\xBB\xBFmethod=getProfiles\n");
  fs::create_symlink(file, directory_ / "link");
  EXPECT_EQ(ReadUserFile((directory_ / "link").string(), kSet), "method=getProfiles\n");
}

TEST_F(UserFileReaderTest, RefusesWhatIsNoRegularFileWithItsReason) {
  const fs::path fifo = directory_ / "fifo", loop = directory_ / "loop";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(loop, loop);
  const struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {(directory_ / "missing").string(), "No such file or directory"},
      {directory_.string(), "Is a directory"},
      {fifo.string(), "Is a FIFO, not a regular file"},
      {"/dev/null", "Is a device, not a regular file"},
      {loop.string(), "Too many levels of symbolic links"},
      {"", "No such file or directory"},
  };
  for (const Case& c : cases) {
    // A FIFO without a writer must not block: the refusal comes at once.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorOf([&] { ReadUserFile(c.path, kSet); }),
              "cannot read the parameter file " + c.path + ": " + c.reason);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.path;
  }
}

TEST_F(UserFileReaderTest, NamesTheMissingPermission) {
  const std::string path = Put("unreadable", "a=1\n");
  test::ChownToNobody(path);
  ASSERT_EQ(chmod(path.c_str(), 0200), 0);
  EXPECT_EQ(test::AsNobody([&] { return ErrorOf([&] { ReadUserFile(path, kSet); }); }),
            "cannot read the parameter file " + path + ": Permission denied");
}

}  // namespace
}  // namespace vkprobe::file
