// The shortest edit that turns one sequence of items (lines, tokens) into another: which items
// stay, which go and which come, by Myers' O(ND) difference algorithm. Items are compared by
// their bytes. Bounded: past kMaxEdits changes the answer is every item of the left gone and
// every one of the right come, so that two large answers that differ all through cost at most
// O((N+M)·kMaxEdits) time and O(kMaxEdits²) memory.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vkprobe::text {

constexpr std::size_t kMaxEdits = 1000;

enum class Change { kSame, kRemoved, kAdded };

// An item of the left kept or removed, or one of the right added, by its index there; the
// other index says where the step stands in the other sequence.
struct Step {
  Change change;
  std::size_t left;
  std::size_t right;
  bool operator==(const Step&) const = default;
};

struct Difference {
  std::vector<Step> steps;  // in order of both sequences
  bool shortest = true;     // false when there were more than kMaxEdits changes
};

Difference Diff(const std::vector<std::string_view>& left,
                const std::vector<std::string_view>& right);

}  // namespace vkprobe::text
