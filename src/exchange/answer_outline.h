// An answer's JSON or XML as a tree, for the foldable view: a node per value, member, element,
// attribute and run of text, each holding its bytes as written (a token, an attribute's
// quoted value, an element's text, or a whole object, array or element from its first byte
// to its last), built from the same tokens the indented view reads. Paths name a node as a
// reader writes it: `response[0].first_name` in JSON, `/response/user[1]/first_name` in XML.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vkprobe::exchange {

class Outline {
 public:
  enum class Kind { kObject, kArray, kScalar, kElement, kAttribute, kText };

  struct Node {
    Kind kind;
    std::uint32_t parent;           // kTop for the top node
    std::uint32_t row;              // among its parent's children
    std::uint32_t first_child = 0;  // into the children's list
    std::uint32_t child_count = 0;
    // A JSON member's name token, an element's or attribute's name; empty for an array's
    // element, the top JSON value and text.
    std::string_view name;
    std::string_view value;
    // An element that holds only text: `value` is that text, not the element's markup.
    bool text_only = false;
  };
  static constexpr std::uint32_t kTop = UINT32_MAX;

  // Nothing when the text is not JSON (not XML). The text must stay while the outline is used.
  static std::optional<Outline> OfJson(std::string_view json);
  static std::optional<Outline> OfXml(std::string_view xml);

  // Node 0 is the top value or the root element.
  const Node& At(std::uint32_t node) const { return nodes_[node]; }
  std::size_t Size() const { return nodes_.size(); }
  std::uint32_t Child(std::uint32_t node, std::size_t row) const {
    return children_[nodes_[node].first_child + row];
  }
  std::string Path(std::uint32_t node) const;

 private:
  // Adds a node under the open one (or as the top one) and returns its number.
  std::uint32_t Add(Kind kind, std::string_view name, std::string_view value);
  void Open(std::uint32_t node);
  void Close(const char* end);
  // The part of the path a node adds to its parent's.
  std::string JsonStep(std::uint32_t node, bool first) const;
  std::string XmlStep(std::uint32_t node) const;

  bool xml_ = false;
  std::vector<Node> nodes_;
  std::vector<std::uint32_t> children_;
  // The open containers, each with the children it has so far.
  std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> open_;
};

}  // namespace vkprobe::exchange
