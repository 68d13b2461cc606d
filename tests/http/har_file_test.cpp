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
    hop.head_size = hop.request.size() - 11;
    hop.form_lines = {"sid=s3ss10n"};
    hop.error = "Read timed out.";
    hops_.push_back(hop);
  }
  ~HarFileTest() override { std::filesystem::remove_all(directory_); }

  std::string Expected(const std::optional<http::HarMask>& mask) const {
    return http::HarText({&hops_.front()}, mask);
  }

  std::filesystem::path directory_ =
      std::filesystem::temp_directory_path() / ("vkprobe-har-test-" + std::to_string(getpid()));
  std::deque<http::Hop> hops_;
};

TEST_F(HarFileTest, WritesTheLogReplacingTheFileAndANewOneIsTheOwners) {
  const std::filesystem::path path = directory_ / "call.har";
  WriteHarFile(path, hops_, std::nullopt);
  EXPECT_EQ(Read(path), Expected(std::nullopt));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  std::ofstream(path) << std::string(100000, 'x');
  WriteHarFile(path, hops_, request::kSessionMask);
  EXPECT_EQ(Read(path), Expected(request::kSessionMask));
  EXPECT_EQ(Read(path).find("s3ss10n"), std::string::npos);
}

// Written a hop at a time: after each the file holds the log so far, at the end the whole log.
TEST_F(HarFileTest, TheWriterWritesTheLogAHopAtATime) {
  hops_.push_back(hops_.front());
  hops_.back().body = std::string(100000, 'b');
  const std::filesystem::path path = directory_ / "steps.har";
  const std::string whole = http::HarText({&hops_[0], &hops_[1]}, std::nullopt);
  HarFileWriter writer(path, std::nullopt);
  std::string before;
  for (const Hop& hop : hops_) {
    writer.Write(hop);
    const std::string now = Read(path);
    EXPECT_GT(now.size(), before.size());
    EXPECT_EQ(whole.substr(0, now.size()), now);
    before = now;
  }
  writer.Finish();
  EXPECT_EQ(Read(path), whole);
}

TEST_F(HarFileTest, AFileThatCannotBeWrittenIsNamedWithTheReason) {
  const std::pair<std::string, std::string> cases[] = {
      {(directory_ / "none" / "call.har").string(), "No such file or directory"},
      {directory_.string(), "Is a directory"},
      {"", "No such file or directory"},
      {"/dev/full", "No space left on device"},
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
