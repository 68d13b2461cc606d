// Runs the difference on cases read from standard input, for the reference in
// tests/reference/diff_reference.py: two lines a case, items split by spaces; for each case
// one line, "shortest" or "bounded", then each step as =item, -item or +item.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "text/diff.h"

namespace {

std::vector<std::string> Items(const std::string& line) {
  std::vector<std::string> items;
  std::istringstream words(line);
  for (std::string word; words >> word;) items.push_back(word);
  return items;
}

std::vector<std::string_view> Views(const std::vector<std::string>& items) {
  return {items.begin(), items.end()};
}

}  // namespace

int main() {
  using vkprobe::text::Change;
  for (std::string left_line, right_line;
       std::getline(std::cin, left_line) && std::getline(std::cin, right_line);) {
    const std::vector<std::string> left = Items(left_line);
    const std::vector<std::string> right = Items(right_line);
    const vkprobe::text::Difference difference = vkprobe::text::Diff(Views(left), Views(right));
    std::cout << (difference.shortest ? "shortest" : "bounded");
    for (const vkprobe::text::Step& step : difference.steps) {
      switch (step.change) {
        case Change::kSame:
          std::cout << " =" << left[step.left];
          break;
        case Change::kRemoved:
          std::cout << " -" << left[step.left];
          break;
        case Change::kAdded:
          std::cout << " +" << right[step.right];
          break;
      }
    }
    std::cout << '\n';
  }
}
