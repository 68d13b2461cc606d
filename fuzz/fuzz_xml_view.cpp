// The XML view. expat judges which inputs are XML (whatever it reads the view accepts) and
// what an input holds: the view holds the same, a run of whitespace alone between two pieces
// of markup aside; the view stays within its size bound, falls back to the answer as received
// only when the indented text would really pass it, and a view viewed again is itself.
// An input that starts with 0x01 is the rest inside 4,096 nested elements (far past the
// indentation cap), and the start checks depth 10^6 once.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "expat_events.h"
#include "xml/xml_view.h"

namespace {

constexpr std::size_t kDeep = std::size_t{1} << 12;
constexpr std::size_t kMillion = 1'000'000;
// No piece grows by more than this in the indented text: its own line, the indentation at the
// cap and the final line feed, for a piece of at least three bytes ("<a>").
constexpr std::size_t kMaxGrowthPerByte =
    2 + vkprobe::xml::kIndentWidth * vkprobe::xml::kMaxIndentLevels;

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string Nested(std::size_t depth, std::string_view inside) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "<a>";
  text += inside;
  for (std::size_t i = 0; i < depth; ++i) text += "</a>";
  return text;
}

void CheckView(std::string_view input) {
  using namespace vkprobe::xml;
  const bool xml = IsXml(input);
  const auto read = ExpatEvents(input);
  if (read) Check(xml);
  const std::string view = XmlView(input);
  if (!xml) {
    Check(view == NotXmlNote() + "\n" + std::string(input));
    return;
  }
  const std::string received = TooLongNote(input.size()) + "\n" + std::string(input);
  const std::string roomy =
      std::string(input) + std::string(input.size() * kMaxGrowthPerByte / kMaxGrowth, ' ');
  const std::string indented = XmlView(roomy);
  Check(IsXml(indented) && indented.ends_with('\n'));
  if (read) Check(ExpatEvents(indented) == read);
  Check(XmlView(indented) == indented);
  if (view == received) {
    Check(indented.size() > MaxViewSize(input.size()));
  } else {
    Check(view == indented && view.size() <= MaxViewSize(input.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace vkprobe::xml;
  const std::string nested = Nested(kMillion, "");
  Check(XmlView(nested) == TooLongNote(nested.size()) + "\n" + nested);
  const std::string open = nested.substr(0, nested.size() / 2 + 1);
  Check(XmlView(open) == NotXmlNote() + "\n" + open);
  Check(ElementText("<error>" + nested + "<error_code>4</error_code></error>",
                    {"error", "error_code"}) == "4");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.starts_with('\x01')) {
    input.remove_prefix(1);
    CheckView(Nested(kDeep, input));
  } else {
    CheckView(input);
  }
  return 0;
}
