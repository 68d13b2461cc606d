/*
 * Turns parameter files into lists of lines and back; the path functions wrap the ones that work
 * on a stream or a string. Both directions apply the same size limit and refuse NUL bytes.
 */
#include "request/param_file.h"

#include <fstream>

#include "error.h"

namespace vkprobe::request {

namespace {

std::string LimitText() { return std::to_string(kMaxParamFileBytes >> 20) + " MiB"; }

}  // namespace

std::vector<std::string> ReadParamLines(std::istream& in, const std::string& name) {
  // One byte past the limit tells a file at the limit from a larger one.
  std::string bytes(kMaxParamFileBytes + 1, '\0');
  // A file shorter than the buffer sets eofbit and failbit, which is normal here, so only badbit
  // counts as a read error and gcount gives the real size.
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) throw Error("cannot read the parameter file " + name);
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > kMaxParamFileBytes) {
    throw Error("the parameter file " + name + " is larger than " + LimitText());
  }
  if (bytes.find('\0') != std::string::npos) {
    throw Error("the parameter file " + name + " holds a NUL byte");
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  // For "a\r\n\r\nb" the first pass stores "a" and moves start from 2 to 3, past the LF; the
  // second finds an empty line and stores nothing; the third finds no break, takes the end as 6
  // and stores "b".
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

std::vector<std::string> ReadParamFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Error("cannot read the parameter file " + path);
  return ReadParamLines(file, path);
}

std::string ParamFileText(const std::vector<std::string>& lines, const std::string& name) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const char* fault = line.find_first_of("\r\n") != std::string::npos ? "a line break"
                        : line.find('\0') != std::string::npos          ? "a NUL byte"
                                                                        : nullptr;
    if (fault) {
      throw Error("cannot write the parameter file " + name + ": line " + std::to_string(i + 1) +
                  " holds " + fault);
    }
    text += line;
    text += '\n';
  }
  // The added LFs count too: a single line of 1048575 bytes just fits.
  if (text.size() > kMaxParamFileBytes) {
    throw Error("cannot write the parameter file " + name + ": the set is larger than " +
                LimitText());
  }
  return text;
}

void WriteParamFile(const std::string& path, const std::vector<std::string>& lines) {
  // Built before the file is opened, because opening truncates it: a refused set leaves the old
  // file as it was.
  const std::string text = ParamFileText(lines, path);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes the last buffered bytes, so the check below also catches a late write error,
  // as well as a failed open.
  file.close();
  if (!file) throw Error("cannot write the parameter file " + path);
}

}  // namespace vkprobe::request
