#include "text/diff.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace vkprobe::text {

namespace {

// Items as small numbers, equal items equal numbers, so that comparing is one instruction.
void Number(const std::vector<std::string_view>& left, const std::vector<std::string_view>& right,
            std::vector<std::uint32_t>& a, std::vector<std::uint32_t>& b) {
  std::unordered_map<std::string_view, std::uint32_t> ids;
  const auto id = [&](std::string_view item) {
    return ids.try_emplace(item, static_cast<std::uint32_t>(ids.size())).first->second;
  };
  for (const std::string_view item : left) a.push_back(id(item));
  for (const std::string_view item : right) b.push_back(id(item));
}

// Myers' forward search over a[lo_a, hi_a) and b[lo_b, hi_b), with the furthest x reached on
// each diagonal kept for every d, to walk back. False when more than kMaxEdits are needed.
bool Shortest(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
              std::size_t lo_a, std::size_t hi_a, std::size_t lo_b, std::size_t hi_b,
              std::vector<Step>& steps) {
  const auto n = static_cast<std::int64_t>(hi_a - lo_a);
  const auto m = static_cast<std::int64_t>(hi_b - lo_b);
  const auto same = [&](std::int64_t x, std::int64_t y) {
    return a[lo_a + static_cast<std::size_t>(x)] == b[lo_b + static_cast<std::size_t>(y)];
  };
  // trace[d][k + d]: the furthest x on diagonal k = x - y after d edits.
  std::vector<std::vector<std::int64_t>> trace;
  const std::int64_t max_d = std::min<std::int64_t>(n + m, kMaxEdits);
  for (std::int64_t d = 0; d <= max_d; ++d) {
    std::vector<std::int64_t> v(static_cast<std::size_t>(2 * d + 1));
    const auto at = [d](std::int64_t k) { return static_cast<std::size_t>(k + d); };
    const std::vector<std::int64_t>* before = d > 0 ? &trace.back() : nullptr;
    const auto prev = [&](std::int64_t k) {
      return (*before)[static_cast<std::size_t>(k + d - 1)];
    };
    for (std::int64_t k = -d; k <= d; k += 2) {
      std::int64_t x = 0;
      if (d == 0) {
        x = 0;
      } else if (k == -d || (k != d && prev(k - 1) < prev(k + 1))) {
        x = prev(k + 1);  // down: an item of the right added
      } else {
        x = prev(k - 1) + 1;  // right: an item of the left removed
      }
      std::int64_t y = x - k;
      while (x < n && y < m && same(x, y)) {
        ++x;
        ++y;
      }
      v[at(k)] = x;
      if (x >= n && y >= m) {
        trace.push_back(std::move(v));
        // Walk back from the end, d by d.
        std::vector<Step> reversed;
        const auto keep = [&](std::int64_t from_x, std::int64_t to_x, std::int64_t k_) {
          for (std::int64_t i = to_x; i > from_x; --i) {
            reversed.push_back({Change::kSame, lo_a + static_cast<std::size_t>(i - 1),
                                lo_b + static_cast<std::size_t>(i - 1 - k_)});
          }
        };
        std::int64_t cx = x;
        std::int64_t ck = k;
        for (std::int64_t e = d; e > 0; --e) {
          const std::vector<std::int64_t>& p = trace[static_cast<std::size_t>(e - 1)];
          const auto pv = [&](std::int64_t kk) { return p[static_cast<std::size_t>(kk + e - 1)]; };
          const bool down = ck == -e || (ck != e && pv(ck - 1) < pv(ck + 1));
          const std::int64_t pk = down ? ck + 1 : ck - 1;
          const std::int64_t px = pv(pk);
          const std::int64_t mid_x = down ? px : px + 1;
          keep(mid_x, cx, ck);
          if (down) {
            reversed.push_back({Change::kAdded, lo_a + static_cast<std::size_t>(px),
                                lo_b + static_cast<std::size_t>(px - pk)});
          } else {
            reversed.push_back({Change::kRemoved, lo_a + static_cast<std::size_t>(px),
                                lo_b + static_cast<std::size_t>(px - pk)});
          }
          cx = px;
          ck = pk;
        }
        keep(0, cx, ck);
        steps.insert(steps.end(), reversed.rbegin(), reversed.rend());
        return true;
      }
    }
    trace.push_back(std::move(v));
  }
  return false;
}

}  // namespace

Difference Diff(const std::vector<std::string_view>& left,
                const std::vector<std::string_view>& right) {
  std::vector<std::uint32_t> a;
  std::vector<std::uint32_t> b;
  Number(left, right, a, b);
  // What both begin and end with costs the search nothing.
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
    ++tail;
  }
  Difference difference;
  std::vector<Step>& steps = difference.steps;
  for (std::size_t i = 0; i < head; ++i) steps.push_back({Change::kSame, i, i});
  const std::size_t hi_a = a.size() - tail;
  const std::size_t hi_b = b.size() - tail;
  if (!Shortest(a, b, head, hi_a, head, hi_b, steps)) {
    difference.shortest = false;
    for (std::size_t i = head; i < hi_a; ++i) steps.push_back({Change::kRemoved, i, head});
    for (std::size_t j = head; j < hi_b; ++j) steps.push_back({Change::kAdded, hi_a, j});
  }
  for (std::size_t i = 0; i < tail; ++i) steps.push_back({Change::kSame, hi_a + i, hi_b + i});
  return difference;
}

}  // namespace vkprobe::text
