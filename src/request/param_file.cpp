#include "request/param_file.h"

#include "error.h"
#include "file/atomic_writer.h"
#include "file/user_file_reader.h"

namespace vkprobe::request {

namespace {

std::string LimitText() { return std::to_string(kMaxParamFileBytes >> 20) + " MiB"; }

constexpr char kNoun[] = "the parameter file";

file::UserFile ParamFile() { return {kNoun, kMaxParamFileBytes}; }

std::vector<std::string> ParamLines(const std::string& bytes, const std::string& name) {
  if (bytes.find('\0') != std::string::npos) {
    throw Error(std::string(kNoun) + " " + name + " holds a NUL byte");
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    if (end > start) lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
    if (end < bytes.size() && bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') {
      ++start;
    }
  }
  return lines;
}

}  // namespace

std::vector<std::string> ReadParamFile(const std::string& path) {
  return ParamLines(file::ReadUserFile(path, ParamFile()), path);
}

std::vector<std::string> ReadParamInput(int descriptor) {
  return ParamLines(file::ReadUserInput(descriptor, "-", ParamFile()), "-");
}

std::string ParamFileText(const std::vector<std::string>& lines, const std::string& name) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const char* fault = line.find_first_of("\r\n") != std::string::npos ? "a line break"
                        : line.find('\0') != std::string::npos          ? "a NUL byte"
                                                                        : nullptr;
    if (fault) {
      throw Error("cannot write " + std::string(kNoun) + " " + name + ": line " +
                  std::to_string(i + 1) + " holds " + fault);
    }
    text += line;
    text += '\n';
  }
  if (text.size() > kMaxParamFileBytes) {
    throw Error("cannot write " + std::string(kNoun) + " " + name + ": the set is larger than " +
                LimitText());
  }
  return text;
}

void WriteParamFile(const std::string& path, const std::vector<std::string>& lines) {
  file::WriteFile(path, ParamFileText(lines, path), kNoun, file::Privacy::kAsBefore);
}

}  // namespace vkprobe::request
