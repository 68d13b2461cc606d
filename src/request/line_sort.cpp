#include "request/line_sort.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "error.h"

namespace vkprobe::request {

namespace {

struct CollatorCloser {
  void operator()(UCollator* c) const { ucol_close(c); }
};
using Collator = std::unique_ptr<UCollator, CollatorCloser>;

// The user's locale from the environment. Under the C or POSIX locale ICU picks
// en_US_POSIX, whose collation is code-point order and tells case apart even at
// secondary strength; the root collation is the neutral choice there.
const char* CollationLocale() {
  const char* name = uloc_getDefault();
  return std::strncmp(name, "en_US_POSIX", 11) == 0 ? "" : name;
}

UCollator& UserCollator() {
  static const Collator collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    Collator c(ucol_open(CollationLocale(), &status));
    if (U_FAILURE(status)) {
      throw Error(std::string("Collation unavailable: ") + u_errorName(status));
    }
    ucol_setStrength(c.get(), UCOL_SECONDARY);  // letter case does not count
    return c;
  }();
  return *collator;
}

// ICU takes 32-bit lengths and reads a negative one as "up to the first NUL" or compares
// anyhow, without an error; a longer line cannot be ranked.
int32_t CollationLength(const std::string& line) {
  if (line.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw Error("Collation failed: a line is longer than 2147483647 bytes");
  }
  return static_cast<int32_t>(line.size());
}

void QuickSort(std::vector<std::string>& lines, int l, int r) {
  const auto cmp = [&](int a, int b) { return CompareLines(lines[a], lines[b]); };
  int i;
  do {
    i = l;
    int j = r;
    int p = (l + r) / 2;
    do {
      while (cmp(i, p) < 0) ++i;
      while (cmp(j, p) > 0) --j;
      if (i <= j) {
        std::swap(lines[i], lines[j]);
        // The pivot index follows the pivot line.
        if (p == i) {
          p = j;
        } else if (p == j) {
          p = i;
        }
        ++i;
        --j;
      }
    } while (i <= j);
    if (l < j) QuickSort(lines, l, j);
    l = i;
  } while (i < r);
}

}  // namespace

int CompareLines(const std::string& a, const std::string& b) {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result = ucol_strcollUTF8(&UserCollator(), a.data(), CollationLength(a),
                                                   b.data(), CollationLength(b), &status);
  if (U_FAILURE(status)) throw Error(std::string("Collation failed: ") + u_errorName(status));
  return static_cast<int>(result);
}

void SortLines(std::vector<std::string>& lines) {
  if (lines.size() > 1) QuickSort(lines, 0, static_cast<int>(lines.size()) - 1);
}

}  // namespace vkprobe::request
