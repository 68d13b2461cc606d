// The order of a request's parameter lines: the user locale's case-insensitive collation,
// applied by the one quick sort whose handling of equal lines the signature depends on.
#pragma once

#include <string>
#include <vector>

namespace vkprobe::request {

// <0, 0 or >0 as `a` sorts before, with or after `b` (whole lines, letter case ignored).
// Throws vkprobe::Error when the collation cannot rank them, rather than guess an order.
int CompareLines(const std::string& a, const std::string& b);

// Sorts ascending with CompareLines; lines that compare equal end up in the order this
// particular quick sort leaves them, which is not what std::sort or std::stable_sort give.
void SortLines(std::vector<std::string>& lines);

}  // namespace vkprobe::request
