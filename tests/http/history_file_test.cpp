// The history file in a directory of the test's own: made for its owner only with the session
// masked and read back; its bounds in hops and bytes, each at the bound and one past, the
// oldest left out first and a body too large dropped with a mark; removed
// when no longer kept; and a damaged file put aside with its message.
#include "http/history_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "http/form_body.h"

namespace vkprobe::http {
namespace {

constexpr HarMask kSession{.field = "sid", .cookie = "remixsid"};
const std::string kSid(61, 's');

std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// A page read with the session cookie, answered with `body`.
Hop Page(std::uint64_t serial, const std::string& body) {
  Hop hop;
  hop.serial = hop.call = serial;
  hop.method = "GET";
  hop.url = "http://vk.example/" + std::to_string(serial);
  hop.target = "/" + std::to_string(serial);
  hop.version = "HTTP/1.1";
  hop.request_headers = {{"Cookie", "remixsid=" + kSid}};
  hop.request = "GET " + hop.target + " HTTP/1.1\r\nCookie: remixsid=" + kSid + "\r\n\r\n";
  hop.head_size = hop.request.size();
  hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {}, "HTTP/1.1"}};
  hop.body = body;
  hop.body_size = body.size();
  return hop;
}

class HistoryFileTest : public ::testing::Test {
 protected:
  ~HistoryFileTest() override { std::filesystem::remove_all(directory_); }

  std::filesystem::path directory_ =
      std::filesystem::temp_directory_path() / ("vkprobe-history-test-" + std::to_string(getpid()));
  // Below directories that are not there yet.
  std::string path_ = HistoryPath((directory_ / "state").string());
};

TEST_F(HistoryFileTest, WrittenForItsOwnerOnlyWithTheSessionMaskedAndReadBack) {
  EXPECT_EQ(path_, (directory_ / "state/vkprobe/journal.har").string());
  EXPECT_FALSE(HistoryKept(path_));
  EXPECT_TRUE(ReadHistory(path_).hops.empty());
  std::deque<Hop> hops = {Page(1, "first"), Page(2, "sid=" + kSid)};
  hops[1].form_lines = {"sid=" + kSid};
  WriteHistory(path_, hops, kSession);
  EXPECT_TRUE(HistoryKept(path_));
  EXPECT_EQ(ModeOf(directory_ / "state"), 0700u);
  EXPECT_EQ(ModeOf(directory_ / "state/vkprobe"), 0700u);
  EXPECT_EQ(ModeOf(path_), 0600u);
  const std::string text = Read(path_);
  EXPECT_EQ(text.find(kSid), std::string::npos);
  EXPECT_NE(text.find("remixsid=MASKED"), std::string::npos);

  const History history = ReadHistory(path_);
  EXPECT_EQ(history.damage, "");
  ASSERT_EQ(history.hops.size(), 2u);
  EXPECT_EQ(history.hops[0].body, "first");
  EXPECT_EQ(history.hops[1].body, "sid=MASKED");
  EXPECT_EQ(DecodeFormLine(history.hops[1].form_lines[0]).value, "MASKED");

  // A directory left open to others is narrowed again.
  std::filesystem::permissions(directory_ / "state/vkprobe", std::filesystem::perms(0755));
  WriteHistory(path_, {}, kSession);
  EXPECT_EQ(ModeOf(directory_ / "state/vkprobe"), 0700u);
  EXPECT_TRUE(ReadHistory(path_).hops.empty());

  RemoveHistory(path_);
  EXPECT_FALSE(HistoryKept(path_));
  RemoveHistory(path_);  // already gone: nothing to do
}

TEST_F(HistoryFileTest, KeepsAsManyHopsAsTheJournalAndNoMore) {
  for (const std::size_t count : {kMaxHistoryHops, kMaxHistoryHops + 1}) {
    std::deque<Hop> hops;
    for (std::size_t i = 1; i <= count; ++i) hops.push_back(Page(i, "b"));
    WriteHistory(path_, hops, kSession);
    const std::vector<Hop> read = ReadHistory(path_).hops;
    ASSERT_EQ(read.size(), kMaxHistoryHops);
    EXPECT_EQ(read.front().url, hops[count - kMaxHistoryHops].url);
    EXPECT_EQ(read.back().url, hops.back().url);
  }
}

// The file's bytes at the bound and one past. An ASCII body stands in the log as it is, so a
// longer body of as many digits makes the file longer by as many bytes: the body that fills
// the file to the bound is found from one of 10^7 bytes; one byte more leaves the older hop out.
TEST_F(HistoryFileTest, AFileOfTheBoundAndOneBytePast) {
  constexpr std::size_t kProbe = 10'000'000;
  std::deque<Hop> hops = {Page(1, "older"), Page(2, std::string(kProbe, 'x'))};
  WriteHistory(path_, hops, kSession);
  const std::size_t probe_file = std::filesystem::file_size(path_);
  const std::size_t filling = kProbe + (kMaxHistoryBytes - probe_file);
  ASSERT_EQ(std::to_string(filling).size(), std::to_string(kProbe).size());

  hops[1] = Page(2, std::string(filling, 'x'));
  WriteHistory(path_, hops, kSession);
  EXPECT_EQ(std::filesystem::file_size(path_), kMaxHistoryBytes);
  std::vector<Hop> read = ReadHistory(path_).hops;
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].body.size(), filling);
  EXPECT_FALSE(read[1].body_dropped);

  // One byte more: the newest stays whole, the older one is left out.
  hops[1] = Page(2, std::string(filling + 1, 'x'));
  WriteHistory(path_, hops, kSession);
  read = ReadHistory(path_).hops;
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].body.size(), filling + 1);

  // A body that alone fills the file goes, marked, and its hop and the older one stay.
  hops[1] = Page(2, std::string(kMaxHistoryBytes, 'x'));
  WriteHistory(path_, hops, kSession);
  EXPECT_LE(std::filesystem::file_size(path_), kMaxHistoryBytes);
  read = ReadHistory(path_).hops;
  ASSERT_EQ(read.size(), 2u);
  EXPECT_TRUE(read[1].body_dropped);
  EXPECT_EQ(read[1].body_size, kMaxHistoryBytes);
  EXPECT_EQ(read[0].body, "older");

  // Two bodies of half the room each: the newer stays whole, the older goes.
  hops = {Page(1, std::string(kMaxHistoryBytes / 2, 'o')),
          Page(2, std::string(kMaxHistoryBytes / 2, 'n'))};
  WriteHistory(path_, hops, kSession);
  read = ReadHistory(path_).hops;
  ASSERT_EQ(read.size(), 2u) << std::filesystem::file_size(path_) << " " << read[0].url << " "
                             << read[0].body.size();
  EXPECT_TRUE(read[0].body_dropped);
  EXPECT_EQ(read[1].body, hops[1].body);
}

TEST_F(HistoryFileTest, ADamagedFileIsPutAsideAndSaidSo) {
  WriteHistory(path_, {Page(1, "x")}, kSession);
  std::ofstream(path_, std::ios::trunc) << "{\"log\":";
  const History history = ReadHistory(path_);
  EXPECT_TRUE(history.hops.empty());
  EXPECT_EQ(history.damage, "Журнал прошлых запусков не прочитан (Файл " + path_ +
                                " не открыт как HAR: это не JSON (ошибка у байта 8)); файл "
                                "отложен в " +
                                path_ + ".damaged, журнал начат пустым");
  EXPECT_FALSE(HistoryKept(path_));
  EXPECT_EQ(Read(path_ + ".damaged"), "{\"log\":");
}

}  // namespace
}  // namespace vkprobe::http
