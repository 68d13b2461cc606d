// vkprobe-call's command line, word by word: what each form of each option sets, and every
// refusal with its text.
#include "call/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error.h"

namespace vkprobe::cli {
namespace {

// The options as one line of text, so that a failing row shows every field.
std::string Describe(const Options& options) {
  std::string text;
  for (const LineSource& source : options.sources) {
    // Sources keep their order, so mixed forms stay visible: "--params a.txt x=1 --params=-" reads
    // "file:a.txt line:x=1 file:- ". The trailing space parts each from what follows.
    text += (source.from_file ? "file:" : "line:") + source.text + " ";
  }
  // An unset id prints "(none)" and an empty one prints nothing, so "--sid=" gives "sid:" and is
  // told apart from no --sid at all.
  text += "sid:" + options.sid.value_or("(none)") + " uid:" + options.uid.value_or("(none)");
  // The first element names std::pair because the list's element type is deduced from it alone.
  // Flags print in this order, whatever their order in the arguments, and a new flag needs an
  // entry here to show in a row.
  for (const auto& [name, on] : {std::pair{" pretty", options.pretty},
                                 {" verbose", options.verbose},
                                 {" dry-run", options.dry_run},
                                 {" curl", options.curl},
                                 {" help", options.help}}) {
    if (on) text += name;
  }
  return text;
}

// Brings both outcomes to one string, so accepted and refused command lines share one table.
std::string Parsed(const std::vector<std::string>& args) {
  try {
    return Describe(ParseOptions(args));
  } catch (const Error& error) {
    // Describe's text starts with "file:", "line:" or "sid:", so this prefix can't be mistaken for
    // a parsed result.
    return std::string("error: ") + error.what();
  }
}

TEST(OptionsTest, EachFormOfEachOption) {
  const struct {
    // The arguments without the program's name.
    std::vector<std::string> args;
    std::string parsed;
  } cases[] = {
      {{}, "sid:(none) uid:(none)"},
      {{"method=getProfiles", "uids=1"},
       "line:method=getProfiles line:uids=1 sid:(none) uid:(none)"},
      {{"--params", "a.txt", "x=1", "--params=-"},
       "file:a.txt line:x=1 file:- sid:(none) uid:(none)"},
      {{"--sid", "s1", "--uid=7"}, "sid:s1 uid:7"},
      {{"--sid=", "--uid", ""}, "sid: uid:"},
      {{"--sid", "a", "--sid", "b"}, "sid:b uid:(none)"},
      {{"--pretty", "-v", "--dry-run", "-h"}, "sid:(none) uid:(none) pretty verbose dry-run help"},
      {{"--verbose", "--curl", "--help"}, "sid:(none) uid:(none) verbose curl help"},
      // A value that starts with "-" is still the option's value.
      {{"--sid", "-v"}, "sid:-v uid:(none)"},
      {{"--", "--pretty", "-v"}, "line:--pretty line:-v sid:(none) uid:(none)"},
      {{""}, "line: sid:(none) uid:(none)"},
      {{"-"}, "error: unknown option -; see vkprobe-call --help"},
      {{"--pretty=1"}, "error: option --pretty takes no value"},
      {{"--curl="}, "error: option --curl takes no value"},
      {{"-v=1"}, "error: unknown option -v=1; see vkprobe-call --help"},
      {{"--prety"}, "error: unknown option --prety; see vkprobe-call --help"},
      {{"--sid"}, "error: option --sid needs a value"},
      {{"x=1", "--params"}, "error: option --params needs a value"},
      {{"--dry-run", "--curl"},
       "error: --curl prints the request that was sent, and --dry-run sends none"},
  };
  for (const auto& c : cases) {
    std::string args;
    // Brackets show empty arguments and where each ends: {"--uid", ""} is traced as "[--uid][]".
    for (const std::string& arg : c.args) args += "[" + arg + "]";
    SCOPED_TRACE(args);
    // Comparing the whole text also catches a field that the row's options should have left alone.
    EXPECT_EQ(Parsed(c.args), c.parsed);
  }
}

}  // namespace
}  // namespace vkprobe::cli
