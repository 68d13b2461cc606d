// The one writer: a target replaced whole or kept as it was, its mode by the rule, a symlink
// replaced rather than followed, no temporary file left behind, and a reason in every
// refusal; permissions as an unprivileged user, a full disk on a small tmpfs.
#include "file/atomic_writer.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "as_nobody.h"
#include "error.h"
#include "error_of.h"

namespace vkprobe::file {
namespace {

namespace fs = std::filesystem;

using test::ErrorOf;

std::string Bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Put(const fs::path& path, const std::string& bytes, mode_t mode) {
  std::ofstream(path, std::ios::binary) << bytes;
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

class AtomicWriterTest : public ::testing::Test {
 protected:
  AtomicWriterTest() {
    char pattern[] = "/tmp/vkprobe-writer-XXXXXX";
    directory_ = mkdtemp(pattern);
    chmod(directory_.c_str(), 0755);
  }
  ~AtomicWriterTest() override {
    if (mounted_) umount2(mounted_->c_str(), MNT_DETACH);
    fs::remove_all(directory_);
  }

  // The names in the directory: a temporary file left behind shows here.
  std::set<std::string> Names(const fs::path& directory) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  fs::path directory_;
  std::optional<fs::path> mounted_;
};

// The mode by the rule's words: owner-only for what may hold the session, else the old
// file's permissions, else 0644 less the umask. Random old modes and umasks.
TEST_F(AtomicWriterTest, ReplacesTheFileWholeWithTheModeTheRuleGives) {
  std::mt19937 random(28);
  const fs::path target = directory_ / "out.txt";
  for (int round = 0; round < 200; ++round) {
    const bool old_file = random() % 2 == 0;
    // Writable by its owner: a read-only one is refused (NamesThePermissionThatIsMissing).
    const mode_t old_mode = (random() % 01000) | 0200;
    const mode_t mask = random() % 01000;
    const Privacy privacy = random() % 2 ? Privacy::kOwnerOnly : Privacy::kAsBefore;
    std::string bytes(random() % 5000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    fs::remove(target);
    if (old_file) Put(target, "old bytes, longer than some new ones\n", old_mode);

    const mode_t saved_mask = umask(mask);
    WriteFile(target, bytes, "the file", privacy);
    umask(saved_mask);

    const mode_t expected = privacy == Privacy::kOwnerOnly ? 0600
                            : old_file                     ? old_mode
                                                           : (0644 & ~mask);
    ASSERT_EQ(ModeOf(target), expected) << round;
    ASSERT_EQ(Bytes(target), bytes) << round;
    ASSERT_EQ(Names(directory_), std::set<std::string>{"out.txt"}) << round;
  }
}

TEST_F(AtomicWriterTest, ReplacesASymlinkWithoutFollowingIt) {
  const fs::path victim = directory_ / "victim", link = directory_ / "link.har";
  Put(victim, "the victim's bytes", 0644);
  fs::create_symlink(victim, link);
  WriteFile(link, "new", "the HAR file", Privacy::kOwnerOnly);
  EXPECT_EQ(Bytes(victim), "the victim's bytes");
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(Bytes(link), "new");
  EXPECT_EQ(ModeOf(link), 0600u);

  const fs::path dangling = directory_ / "dangling.har", nowhere = directory_ / "nowhere";
  fs::create_symlink(nowhere, dangling);
  WriteFile(dangling, "new", "the HAR file", Privacy::kOwnerOnly);
  EXPECT_FALSE(fs::exists(nowhere));
  EXPECT_EQ(Bytes(dangling), "new");
}

TEST_F(AtomicWriterTest, RefusesWhatIsNoFileWithItsReason) {
  const fs::path fifo = directory_ / "fifo", socket_path = directory_ / "socket";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int unix_socket = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(unix_socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {directory_.string(), "Is a directory"},
      {fifo.string(), "Is a FIFO, not a regular file"},
      {"/dev/null", "Is a device, not a regular file"},
      {socket_path.string(), "Is a socket, not a regular file"},
      {(directory_ / "no" / "such").string(), "No such file or directory"},
      {(directory_ / "fifo" / "x").string(), "Not a directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { WriteFile(c.path, "x", "the HAR file", Privacy::kOwnerOnly); }),
              "cannot write the HAR file " + c.path + ": " + c.reason);
  }
  close(unix_socket);
  EXPECT_EQ(Names(directory_), (std::set<std::string>{"fifo", "socket"}));
}

// Nothing shows at the target until the commit, and a writer dropped before it leaves the
// old file and no temporary one.
TEST_F(AtomicWriterTest, PiecesShowOnlyOnCommit) {
  const fs::path target = directory_ / "out.har";
  Put(target, "old", 0600);
  {
    AtomicWriter writer(target, "the HAR file", Privacy::kOwnerOnly);
    writer.Write("{\"log\":");
    writer.Write("{}}");
    EXPECT_EQ(Bytes(target), "old");
    EXPECT_EQ(Names(directory_).size(), 2u);
  }
  EXPECT_EQ(Bytes(target), "old");
  EXPECT_EQ(Names(directory_), std::set<std::string>{"out.har"});

  AtomicWriter writer(target, "the HAR file", Privacy::kOwnerOnly);
  writer.Write("{\"log\":");
  writer.Write("{}}");
  writer.Commit();
  EXPECT_EQ(Bytes(target), "{\"log\":{}}");
  EXPECT_EQ(Names(directory_), std::set<std::string>{"out.har"});
}

// Root passes every permission check: the cases run as an unprivileged user.
TEST_F(AtomicWriterTest, NamesThePermissionThatIsMissing) {
  test::ChownToNobody(directory_);
  const fs::path locked = directory_ / "locked";
  fs::create_directory(locked);
  test::ChownToNobody(locked);
  const std::string path = (locked / "set.txt").string();
  Put(path, "kept\n", 0644);
  test::ChownToNobody(path);
  const auto write_as_nobody = [&] {
    return test::AsNobody([&] {
      return ErrorOf([&] { WriteFile(path, "new\n", "the parameter file", Privacy::kAsBefore); });
    });
  };
  const std::string refused = "cannot write the parameter file " + path + ": Permission denied";
  // A directory the user may not write to, then a file made read-only in one they may.
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  EXPECT_EQ(write_as_nobody(), refused);
  ASSERT_EQ(chmod(locked.c_str(), 0755), 0);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(write_as_nobody(), refused);
  EXPECT_EQ(Bytes(path), "kept\n");
  EXPECT_EQ(Names(locked), std::set<std::string>{"set.txt"});
  // Writable again, the file is replaced and keeps its mode.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  EXPECT_EQ(write_as_nobody(), "no error");
  EXPECT_EQ(Bytes(path), "new\n");
  EXPECT_EQ(ModeOf(path), 0640u);
}

// A disk that fills up mid-write: 64 KiB of tmpfs, a write that just fits beside the old file
// and one byte more.
TEST_F(AtomicWriterTest, AFullDiskKeepsTheOldFile) {
  const fs::path small = directory_ / "small";
  fs::create_directory(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                 << "); the full disk is not met";
  }
  mounted_ = small;
  const fs::path target = small / "old.har";
  const std::string old(10000, 'o');
  Put(target, old, 0600);
  // tmpfs counts whole 4 KiB pages: the old file takes 3 of the 16, so that a new one of 13
  // pages fills the disk while the old one is still there, and one byte more does not fit.
  constexpr std::size_t kPage = 4096;
  const std::string fits(13 * kPage, 'n');
  WriteFile(target, fits, "the HAR file", Privacy::kOwnerOnly);
  EXPECT_EQ(Bytes(target), fits);
  Put(target, old, 0600);
  const std::string too_large(fits.size() + 1, 'n');
  EXPECT_EQ(ErrorOf([&] { WriteFile(target, too_large, "the HAR file", Privacy::kOwnerOnly); }),
            "cannot write the HAR file " + target.string() + ": No space left on device");
  EXPECT_EQ(Bytes(target), old);
  EXPECT_EQ(Names(small), std::set<std::string>{"old.har"});
}

}  // namespace
}  // namespace vkprobe::file
