// Parameter files: what a file's bytes read as, what a set writes as, and the files that are
// refused, each on both sides of the size limit.
#include "request/param_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "error.h"
#include "error_of.h"

namespace vkprobe::request {
namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

using test::ErrorOf;

// The set on a pipe's reading end, as vkprobe-call's standard input holds it.
Lines ReadFromPipe(const std::string& bytes) {
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
  std::thread writer([&] {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t written = write(ends[1], bytes.data() + done, bytes.size() - done);
      if (written <= 0) break;
      done += static_cast<std::size_t>(written);
    }
    close(ends[1]);
  });
  try {
    Lines lines = ReadParamInput(ends[0]);
    writer.join();
    close(ends[0]);
    return lines;
  } catch (...) {
    close(ends[0]);
    writer.join();
    throw;
  }
}

// Gives each test a directory of its own to write in: the constructor makes it and the destructor
// removes it with everything inside. The process id in the name keeps test programs running at the
// same time apart. Tests of one process share the name, but run one after another.
class ParamFileTest : public ::testing::Test {
 protected:
  ParamFileTest() { std::filesystem::create_directories(directory_); }
  ~ParamFileTest() override { std::filesystem::remove_all(directory_); }

  // Every call writes the same set.txt, so a second call replaces what the first one wrote. Binary
  // mode keeps CR and LF as given. The stream is a temporary that closes at the end of its
  // statement, so the bytes are in the file before the path is returned.
  std::string Write(const std::string& bytes) const {
    std::string path = (directory_ / "set.txt").string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string Bytes(const std::string& path) const {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path directory_ =
      std::filesystem::temp_directory_path() / ("vkprobe-param-file-" + std::to_string(getpid()));
};

TEST_F(ParamFileTest, ReadsLinesAsTheyStand) {
  const struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"LF", "method=getProfiles\nuids=1\n", {"method=getProfiles", "uids=1"}},
      {"CR LF", "a=1\r\nb=2\r\n", {"a=1", "b=2"}},
      {"no break after the last line", "a=1\nb=2", {"a=1", "b=2"}},
      {"a lone CR", "a=1\rb=2\r", {"a=1", "b=2"}},
      {"mixed", "a=1\r\nb=2\nc=3\rd=4", {"a=1", "b=2", "c=3", "d=4"}},
      {"empty lines add nothing", "\n\r\na=1\n\n\r\n\rb=2\n\n", {"a=1", "b=2"}},
      {"only line breaks", "\r\n\n", {}},
      {"an empty file", "", {}},
      {"spaces are a line, kept whole", "  \n x = 1 \n", {"  ", " x = 1 "}},
      {"bytes as they are: Cyrillic, & and +, a byte that is no UTF-8",
       "text=Привет & мир+\nx=\xFF\xE9\n",
       {"text=Привет & мир+", "x=\xFF\xE9"}},
      {"a byte order mark starts no line, only the first is one",
       "\xEF\xBB\xBF"
       "method=a\n\xEF\xBB\xBF"
       "b=1\n",
       {"method=a",
        "\xEF\xBB\xBF"
        "b=1"}},
      {"duplicates and the lines the request adds itself stay",
       "sid=1\nsid=1\nsig=x\n",
       {"sid=1", "sid=1", "sig=x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadParamFile(Write(c.bytes)), c.lines) << c.what;
    EXPECT_EQ(ReadFromPipe(c.bytes), c.lines) << c.what;
  }
}

TEST_F(ParamFileTest, RefusesFilesThatAreNoParameterSet) {
  const std::string path = (directory_ / "set.txt").string();
  // 1023 bytes and a line break, 1024 times: exactly the limit.
  const std::string at_limit = [] {
    std::string bytes;
    for (int i = 0; i < 1024; ++i) bytes += "v=" + std::string(1021, 'a' + i % 26) + "\n";
    return bytes;
  }();
  ASSERT_EQ(at_limit.size(), kMaxParamFileBytes);
  EXPECT_EQ(ReadParamFile(Write(at_limit)).size(), 1024u);
  EXPECT_EQ(ErrorOf([&] { ReadParamFile(Write(at_limit + "x")); }),
            "the parameter file " + path + " is larger than 1 MiB");
  // Even without a line break in it, and from a stream.
  EXPECT_EQ(ErrorOf([&] { ReadFromPipe(std::string(kMaxParamFileBytes + 1, 'x')); }),
            "the parameter file - is larger than 1 MiB");

  for (const std::string& bytes : {"a=1\0\nb=2"s, "a=1\n\0"s, "\0"s}) {
    EXPECT_EQ(ErrorOf([&] { ReadParamFile(Write(bytes)); }),
              "the parameter file " + path + " holds a NUL byte");
  }
  // Each with its reason; the reader's own tests have every kind of file.
  const struct Unreadable {
    std::string path;
    std::string reason;
  } unreadable[] = {{(directory_ / "missing").string(), "No such file or directory"},
                    {directory_.string(), "Is a directory"}};
  for (const Unreadable& c : unreadable) {
    EXPECT_EQ(ErrorOf([&] { ReadParamFile(c.path); }),
              "cannot read the parameter file " + c.path + ": " + c.reason);
  }
}

TEST_F(ParamFileTest, WritesOneLineEachEndedByLfAndReadsItBack) {
  const Lines lines = {"method=getProfiles", "  ", "text=Привет & мир", "x=\xFF", "uids=1"};
  const std::string path = (directory_ / "saved.txt").string();
  Write("an older, longer file that is replaced as a whole\n");
  std::filesystem::rename(directory_ / "set.txt", path);
  WriteParamFile(path, lines);
  EXPECT_EQ(Bytes(path), "method=getProfiles\n  \ntext=Привет & мир\nx=\xFF\nuids=1\n");
  EXPECT_EQ(ReadParamFile(path), lines);

  WriteParamFile(path, {});
  EXPECT_EQ(Bytes(path), "");
  EXPECT_EQ(ErrorOf([&] { WriteParamFile((directory_ / "no" / "such").string(), {"a=1"}); }),
            "cannot write the parameter file " + (directory_ / "no" / "such").string() +
                ": No such file or directory");
}

// Whatever is written can be opened again: a line that would come back as two lines, or not
// at all, and a set over the limit are refused before the file is touched.
TEST_F(ParamFileTest, RefusesToWriteWhatWouldNotReadBack) {
  // The fault counts lines from 1. A lone CR is refused like LF, because reading would end the
  // line there.
  const struct Case {
    Lines lines;
    std::string fault;
  } cases[] = {
      {{"a=1", "b=2\nc=3"}, "line 2 holds a line break"},
      {{"a=\r"}, "line 1 holds a line break"},
      {{"a=1", "b=2", "c=\0"s}, "line 3 holds a NUL byte"},
  };
  const std::string path = Write("kept\n");
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { WriteParamFile(path, c.lines); }),
              "cannot write the parameter file " + path + ": " + c.fault);
  }
  // 1023 bytes and LF each: 1024 lines are the limit, one byte more is over it.
  Lines at_limit(1024, std::string(1023, 'v'));
  // 1024 lines of 1023 + 1 bytes are 1,048,576 bytes; the LF that writing adds counts towards the
  // limit.
  EXPECT_EQ(ParamFileText(at_limit, path).size(), kMaxParamFileBytes);
  at_limit.back() += 'v';
  EXPECT_EQ(ErrorOf([&] { WriteParamFile(path, at_limit); }),
            "cannot write the parameter file " + path + ": the set is larger than 1 MiB");
  // Holds for all four refusals above: a file opened for writing before the checks would have been
  // emptied by now.
  EXPECT_EQ(Bytes(path), "kept\n");
}

}  // namespace
}  // namespace vkprobe::request
