// The HAR file: the log as HarText writes it, in a file of the owner's only, and a
// clear error naming the file when it cannot be written.
#include "http/har_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "error.h"
#include "request/session_mask.h"

namespace vkprobe::http {
namespace {

std::string Read(const std::filesystem::path& path) {
  // Read as raw bytes, so the comparison is exact. A file that cannot be opened reads as an empty
  // string.
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class HarFileTest : public ::testing::Test {
 protected:
  HarFileTest() {
    std::filesystem::create_directories(directory_);
    http::Hop hop;
    hop.method = "POST";
    hop.url = "http://api.example/api.php";
    hop.request = "POST /api.php HTTP/1.0\r\n\r\nsid=s3ss10n";
    // The last 11 bytes are the body, "sid=s3ss10n"; whoever changes the form value must change
    // this number too.
    hop.head_size = hop.request.size() - 11;
    hop.form_lines = {"sid=s3ss10n"};
    hop.error = "Read timed out.";
    hops_.push_back(hop);
  }
  ~HarFileTest() override { std::filesystem::remove_all(directory_); }

  // HarText itself is the yardstick, so these tests cover the writing and not the log's content.
  std::string Expected(const std::optional<http::HarMask>& mask) const {
    return http::HarText({&hops_.front()}, mask);
  }

  // The process id keeps test runs that overlap out of each other's directory, which the
  // destructor removes whole.
  std::filesystem::path directory_ =
      std::filesystem::temp_directory_path() / ("vkprobe-har-test-" + std::to_string(getpid()));
  std::deque<http::Hop> hops_;
};

// Owner-only also over a file that anyone could read: the log may hold the session.
TEST_F(HarFileTest, WritesTheLogReplacingTheFileAndTheFileIsTheOwners) {
  const std::filesystem::path path = directory_ / "call.har";
  WriteHarFile(path, hops_, std::nullopt);
  EXPECT_EQ(Read(path), Expected(std::nullopt));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  std::ofstream(path) << std::string(100000, 'x');
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  WriteHarFile(path, hops_, request::kSessionMask);
  EXPECT_EQ(Read(path), Expected(request::kSessionMask));
  EXPECT_EQ(Read(path).find("s3ss10n"), std::string::npos);
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Written a hop at a time: the old file stays as it was until the whole log takes its place.
TEST_F(HarFileTest, TheWriterPutsTheLogInPlaceOnlyWhenItIsWhole) {
  hops_.push_back(hops_.front());
  hops_.back().body = std::string(100000, 'b');
  const std::filesystem::path path = directory_ / "steps.har";
  std::ofstream(path) << "old";
  const std::vector<const Hop*> list = {&hops_[0], &hops_[1]};
  const std::string whole = http::HarText(list, request::kSessionMask);
  HarFileWriter writer(path, HarPieces(list, request::kSessionMask));
  for (const Hop& hop : hops_) {
    writer.Write(hop);
    EXPECT_EQ(Read(path), "old");
  }
  writer.Finish();
  EXPECT_EQ(Read(path), whole);
  EXPECT_EQ(whole.find("s3ss10n"), std::string::npos);
}

TEST_F(HarFileTest, AFileThatCannotBeWrittenIsNamedWithTheReason) {
  const std::pair<std::string, std::string> cases[] = {
      {(directory_ / "none" / "call.har").string(), "No such file or directory"},
      {directory_.string(), "Is a directory"},
      {"", "No such file or directory"},
      {"/dev/full", "Is a device, not a regular file"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    try {
      WriteHarFile(path, hops_, request::kSessionMask);
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.Message(), "cannot write the HAR file " + path + ": " + reason);
    }
  }
}

}  // namespace
}  // namespace vkprobe::http
