// The service settings: what a valid set looks like, the message for each missing or malformed
// value and for several at once (never repeating a value, the secret least of all), the INI
// text as QSettings writes it, and file versus environment.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "error.h"
#include "settings/ini_text.h"
#include "settings/settings.h"
#include "settings/settings_check.h"
#include "settings/settings_file.h"

namespace vkprobe::settings {
namespace {

// Follows a setting from its source to a checked value. ReadRootGroup parses INI text,
// ReadSettings lays the environment over what the file holds and marks each value with its source,
// and CheckSettings either returns the finished settings or throws one Error that names the
// problems. LoadSettings runs the whole chain on the file in the config home. The check and parser
// tests work on values in memory, while the fixture's tests change the real process environment
// and write to a temporary directory, so the fixture must save and restore both. The path here
// appears in the expected messages, so changing it means changing those too.
constexpr char kPath[] = "/cfg/vkprobe/vkprobe.conf";
// Exactly 10 ASCII letters and digits, so it passes the secret's rule and malformed variants are
// one character away.
constexpr char kSecret[] = "T3stS3cr3t";

// The order is AppId, AppSecret, SiteRoot, ApiEndpoint. The second member of each value is left
// out, which marks it as read from the file. Tests start from this set and spoil what they need,
// so the other fields add no problems of their own.
FoundSettings Valid() {
  return {FoundValue{"270415"}, FoundValue{kSecret}, FoundValue{"http://127.0.0.1:8080"},
          FoundValue{"http://127.0.0.1:8080/method/api.php"}};
}

// The message CheckSettings throws; empty when it accepts the settings.
std::string Problems(const FoundSettings& found) {
  // Turns the exception into text, so a test can compare the whole message, and an unexpected
  // acceptance shows up as an empty string.
  try {
    CheckSettings(found, kPath);
  } catch (const Error& error) {
    return error.what();
  }
  return {};
}

TEST(SettingsCheckTest, AValidSetPassesAndAppIdHasItsDefault) {
  settings::Settings settings = CheckSettings(Valid(), kPath);
  EXPECT_EQ(settings.app_secret, kSecret);
  EXPECT_EQ(settings.api_endpoint, "http://127.0.0.1:8080/method/api.php");

  FoundSettings found = Valid();
  // Of the four settings this is the one that may be missing: the check fills in its default. The
  // new addresses also show that the port is optional and that the API may live on another host
  // than the site.
  found.app_id.reset();
  found.site_root = FoundValue{"http://vk.com"};
  found.api_endpoint = FoundValue{"http://api.vk.com/api.php"};
  settings = CheckSettings(found, kPath);
  EXPECT_EQ(settings.app_id, "270415");
  EXPECT_EQ(settings.site_root, "http://vk.com");
}

// Signing alone takes AppId and AppSecret, and leaves missing or malformed addresses be; a bad
// secret is still refused.
TEST(SettingsCheckTest, SigningAloneNeedsNoAddresses) {
  FoundSettings found = Valid();
  // One address is missing and the other is https, so both would be refused in the full check; the
  // later call without kSignOnly uses the same values and must throw.
  found.site_root.reset();
  found.api_endpoint = FoundValue{"https://api.vk.com/api.php"};
  const settings::Settings settings = CheckSettings(found, kPath, settings::SettingsUse::kSignOnly);
  EXPECT_EQ(settings.app_secret, kSecret);
  // Both addresses come back empty, even the one that had a value, so a malformed address is not
  // handed on to the caller.
  EXPECT_EQ(settings.site_root, "");
  EXPECT_EQ(settings.api_endpoint, "");
  EXPECT_THROW(CheckSettings(found, kPath), Error);

  // Five characters instead of ten: signing needs the secret, so its rule holds in this mode too.
  found.app_secret = FoundValue{"short"};
  EXPECT_THROW(CheckSettings(found, kPath, settings::SettingsUse::kSignOnly), Error);
}

TEST(SettingsCheckTest, EachMalformedValueIsNamedWithWhereToFixIt) {
  // The pointer to member lets a row name the field it spoils, so one loop serves different
  // fields.
  const struct {
    std::optional<FoundValue> FoundSettings::*field;
    // The values in a row share one expected message, which also proves that the message does not
    // quote the value. They sit at the edges of the rules: 9 and 11 characters for a secret, ports
    // 0 and 65536 just outside the valid range, an upper-case scheme, an empty host, and
    // "/xapi.php", whose last path segment is not "api.php".
    std::vector<std::string> values;
    const char* in_file;
    const char* in_environment;
  } cases[] = {
      {&FoundSettings::app_id,
       {"", "27041a", "-270415", " 270415"},
       "The setting AppId in /cfg/vkprobe/vkprobe.conf is malformed. It must be decimal digits; "
       "put AppId=... in /cfg/vkprobe/vkprobe.conf or set the environment variable VKPROBE_APP_ID",
       "The setting AppId in the environment variable VKPROBE_APP_ID is malformed. It must be "
       "decimal digits; put AppId=... in /cfg/vkprobe/vkprobe.conf or set the environment "
       "variable VKPROBE_APP_ID"},
      {&FoundSettings::app_secret,
       {"", "T3stS3cr3", "T3stS3cr3tX", "T3stS3cr3_", "Т3stS3cr3t"},  // the last: Cyrillic Т
       "The setting AppSecret in /cfg/vkprobe/vkprobe.conf is malformed. It must be exactly 10 "
       "ASCII letters or digits; put AppSecret=... in /cfg/vkprobe/vkprobe.conf or set the "
       "environment variable VKPROBE_APP_SECRET",
       "The setting AppSecret in the environment variable VKPROBE_APP_SECRET is malformed. It "
       "must be exactly 10 ASCII letters or digits; put AppSecret=... in "
       "/cfg/vkprobe/vkprobe.conf or set the environment variable VKPROBE_APP_SECRET"},
      {&FoundSettings::site_root,
       {"http://vk.com/", "vk.com", "http://", "http://vk.com:0", "http://vk.com:65536",
        "http://vk.com:", "http://vk.com/login", "http://v k.com", "HTTP://vk.com"},
       "The setting SiteRoot in /cfg/vkprobe/vkprobe.conf is malformed. It must be http://host "
       "or http://host:port, without a trailing /; put SiteRoot=... in /cfg/vkprobe/vkprobe.conf "
       "or set the environment variable VKPROBE_SITE_ROOT",
       "The setting SiteRoot in the environment variable VKPROBE_SITE_ROOT is malformed. It must "
       "be http://host or http://host:port, without a trailing /; put SiteRoot=... in "
       "/cfg/vkprobe/vkprobe.conf or set the environment variable VKPROBE_SITE_ROOT"},
      {&FoundSettings::api_endpoint,
       {"http://vk.com", "http://vk.com/", "http://vk.com/api.php/", "http://vk.com/api.php?x=1",
        "http:///api.php", "http://vk.com/my api.php", "http://vk.com/xapi.php"},
       "The setting ApiEndpoint in /cfg/vkprobe/vkprobe.conf is malformed. It must be an http:// "
       "address whose path ends in /api.php; put ApiEndpoint=... in /cfg/vkprobe/vkprobe.conf or "
       "set the environment variable VKPROBE_API_ENDPOINT",
       "The setting ApiEndpoint in the environment variable VKPROBE_API_ENDPOINT is malformed. "
       "It must be an http:// address whose path ends in /api.php; put ApiEndpoint=... in "
       "/cfg/vkprobe/vkprobe.conf or set the environment variable VKPROBE_API_ENDPOINT"},
      // No TLS: the refusal says so instead of calling the address malformed.
      {&FoundSettings::site_root,
       {"https://vk.com", "https://vk.com:443"},
       "The setting SiteRoot in /cfg/vkprobe/vkprobe.conf is an https:// address, but only "
       "http:// is supported: the program speaks no TLS. It must be http://host or "
       "http://host:port, without a trailing /; put SiteRoot=... in /cfg/vkprobe/vkprobe.conf or "
       "set the environment variable VKPROBE_SITE_ROOT",
       "The setting SiteRoot in the environment variable VKPROBE_SITE_ROOT is an https:// "
       "address, but only http:// is supported: the program speaks no TLS. It must be "
       "http://host or http://host:port, without a trailing /; put SiteRoot=... in "
       "/cfg/vkprobe/vkprobe.conf or set the environment variable VKPROBE_SITE_ROOT"},
      {&FoundSettings::api_endpoint,
       {"https://vk.com/api.php"},
       "The setting ApiEndpoint in /cfg/vkprobe/vkprobe.conf is an https:// address, but only "
       "http:// is supported: the program speaks no TLS. It must be an http:// address whose "
       "path ends in /api.php; put ApiEndpoint=... in /cfg/vkprobe/vkprobe.conf or set the "
       "environment variable VKPROBE_API_ENDPOINT",
       "The setting ApiEndpoint in the environment variable VKPROBE_API_ENDPOINT is an https:// "
       "address, but only http:// is supported: the program speaks no TLS. It must be an "
       "http:// address whose path ends in /api.php; put ApiEndpoint=... in "
       "/cfg/vkprobe/vkprobe.conf or set the environment variable VKPROBE_API_ENDPOINT"},
  };
  for (const auto& c : cases) {
    for (const std::string& value : c.values) {
      SCOPED_TRACE(value);
      FoundSettings found = Valid();
      // The flag is the value's source: false for the file, true for the environment. The same
      // value is tried both ways because the message first names where the bad value was found.
      found.*c.field = FoundValue{value, false};
      EXPECT_EQ(Problems(found), c.in_file);
      found.*c.field = FoundValue{value, true};
      EXPECT_EQ(Problems(found), c.in_environment);
    }
  }
}

TEST(SettingsCheckTest, EachMissingValueSaysWhereToPutIt) {
  // AppId has no row because a missing one gets its default. The messages name no source, since
  // nothing was found, but they still list both places where the value may be put.
  const struct {
    std::optional<FoundValue> FoundSettings::*field;
    const char* expected;
  } cases[] = {
      {&FoundSettings::app_secret,
       "The setting AppSecret is missing. It must be exactly 10 ASCII letters or digits; put "
       "AppSecret=... in /cfg/vkprobe/vkprobe.conf or set the environment variable "
       "VKPROBE_APP_SECRET"},
      {&FoundSettings::site_root,
       "The setting SiteRoot is missing. It must be http://host or http://host:port, without a "
       "trailing /; put SiteRoot=... in /cfg/vkprobe/vkprobe.conf or set the environment "
       "variable VKPROBE_SITE_ROOT"},
      {&FoundSettings::api_endpoint,
       "The setting ApiEndpoint is missing. It must be an http:// address whose path ends in "
       "/api.php; put ApiEndpoint=... in /cfg/vkprobe/vkprobe.conf or set the environment "
       "variable VKPROBE_API_ENDPOINT"},
  };
  for (const auto& c : cases) {
    FoundSettings found = Valid();
    (found.*c.field).reset();
    EXPECT_EQ(Problems(found), c.expected);
  }
}

// One message for all of them, a line each in the settings' order; the valid secret beside
// them is not repeated.
TEST(SettingsCheckTest, SeveralProblemsAreListedAtOnce) {
  // Mixes three kinds of problem: a malformed value from the environment, an https address from
  // the file and a missing endpoint. Each gets a line of its own, ended by a full stop and a line
  // break, except that the last line has neither.
  const FoundSettings found = {FoundValue{"abc", true}, FoundValue{kSecret},
                               FoundValue{"https://vk.com"}, std::nullopt};
  EXPECT_EQ(Problems(found),
            "The setting AppId in the environment variable VKPROBE_APP_ID is malformed. It must "
            "be decimal digits; put AppId=... in /cfg/vkprobe/vkprobe.conf or set the "
            "environment variable VKPROBE_APP_ID.\n"
            "The setting SiteRoot in /cfg/vkprobe/vkprobe.conf is an https:// address, but only "
            "http:// is supported: the program speaks no TLS. It must be http://host or "
            "http://host:port, without a trailing /; put SiteRoot=... in "
            "/cfg/vkprobe/vkprobe.conf or set the environment variable VKPROBE_SITE_ROOT.\n"
            "The setting ApiEndpoint is missing. It must be an http:// address whose path ends "
            "in /api.php; put ApiEndpoint=... in /cfg/vkprobe/vkprobe.conf or set the "
            "environment variable VKPROBE_API_ENDPOINT");
  // Four empty values give three lines, not four, because AppId falls back to its default.
  EXPECT_EQ(Problems({}),
            "The setting AppSecret is missing. It must be exactly 10 ASCII letters or digits; "
            "put AppSecret=... in /cfg/vkprobe/vkprobe.conf or set the environment variable "
            "VKPROBE_APP_SECRET.\n"
            "The setting SiteRoot is missing. It must be http://host or http://host:port, "
            "without a trailing /; put SiteRoot=... in /cfg/vkprobe/vkprobe.conf or set the "
            "environment variable VKPROBE_SITE_ROOT.\n"
            "The setting ApiEndpoint is missing. It must be an http:// address whose path ends "
            "in /api.php; put ApiEndpoint=... in /cfg/vkprobe/vkprobe.conf or set the "
            "environment variable VKPROBE_API_ENDPOINT");
}

// Each row's text is read for the key K; the values are what QSettings reads from the same text.
TEST(IniTextTest, ValuesAreUnquotedAndUnescapedAsQSettingsReadsThem) {
  // Backslashes are doubled for C++, so the text itself has one where two are shown. Outside
  // quotes a semicolon starts a comment but "#" does not, and spaces round a comma are trimmed, so
  // " a b , c ,,d" reads as "a b,c,,d". "\x41" and the octal "\101" both give A, and two surrogate
  // escapes join into one character. An unknown escape such as "\q" vanishes, as does a lone
  // backslash at the end.
  const struct {
    const char* text;
    // Null and the empty string are different results: "K=" sets an empty value, while "K" without
    // "=" sets nothing.
    const char* value;  // nullptr: K is not in the root group
  } cases[] = {
      {"K=http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"[General]\nK=1", "1"},
      {"[general]\nK=1", "1"},
      {"[ GENERAL ]\nK=1", "1"},
      {"[Other]\nK=1", nullptr},
      {"K=1\n[Other]\nK=2\n[General]\nX=3", "1"},
      {"K=1\r\nK=2\r\n", "2"},
      {"\xEF\xBB\xBFK=bom", "bom"},
      {"  K  =  a b  ", "a b"},
      {"K=", ""},
      {"K", nullptr},
      {"; K=1", nullptr},
      {"#K=1", nullptr},
      {"K=a#b", "a#b"},
      {"K=a;b", "a"},
      {"K=x ; comment", "x"},
      {"K=a=b", "a=b"},
      {"K=http://file/a,b/api.php", "http://file/a,b/api.php"},
      {"K= a b , c ,,d", "a b,c,,d"},
      {"K=\"quoted, with comma; and semicolon\"", "quoted, with comma; and semicolon"},
      {"K=\" lead and trail \"", " lead and trail "},
      {"K=\"part one\" , \"part two\"", "part one,part two"},
      {"K=ab\"c,d\"ef", "abc,def"},
      {"K=\"semi;colon=eq\\\"quote\\\\back\\ttab\"", "semi;colon=eq\"quote\\back\ttab"},
      {"K=\\a\\b\\f\\v\\?\\'\\n\\r", "\a\b\f\v?'\n\r"},
      {"K=\\x41\\101\\x442!", "AAт!"},
      {"K=\\xd83d\\xde00", "😀"},
      {"K=x\\qy\\", "xy"},
      {"K=Т3stS3cr3t", "Т3stS3cr3t"},
      {"K=@@at", "@at"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The map holds the root group: keys before the first section header and those under [General]
    // in any letter case. A key that occurs twice keeps its last value, and a key under another
    // section must not show up.
    const std::map<std::string, std::string> keys = ReadRootGroup(c.text);
    const auto found = keys.find("K");
    if (c.value == nullptr) {
      EXPECT_EQ(found, keys.end());
    } else {
      // Stops the test here if the key is missing, because the next line would otherwise read
      // through the end iterator.
      ASSERT_NE(found, keys.end());
      EXPECT_EQ(found->second, c.value);
    }
  }
}

// Sets or clears the variables for one test, works in a fresh directory, and puts both back.
class SettingsFileTest : public ::testing::Test {
 protected:
  // A variable that a test sets must be listed here, or it would leak into later tests and the
  // developer's own values would reach the test.
  static constexpr const char* kVariables[] = {"VKPROBE_APP_ID", "VKPROBE_APP_SECRET",
                                               "VKPROBE_SITE_ROOT", "VKPROBE_API_ENDPOINT",
                                               "XDG_CONFIG_HOME"};
  void SetUp() override {
    for (const char* name : kVariables) {
      // The value is copied into a string before unsetenv, since the pointer getenv returns need
      // not outlive the variable. Variables that were not set are not recorded, so they are left
      // unset afterwards.
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
      unsetenv(name);
    }
    // mkdtemp writes the final name over the X's, so the path is first turned into a string it can
    // modify, and `dir_` is taken from that string after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "settings_test.XXXXXX");
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    // Clears the whole list before restoring: a variable a test set but that had no value before
    // would otherwise stay behind.
    for (const char* name : kVariables) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  // Puts the file under vkprobe/ in the test's directory, the layout the program expects below a
  // config home, so `dir_` can serve as XDG_CONFIG_HOME. The stream is closed before the path is
  // returned, so the text can be read at once, and a second call would replace the file.
  std::string Write(const std::string& text) {
    std::filesystem::create_directories(dir_ / "vkprobe");
    std::string path = dir_ / "vkprobe" / "vkprobe.conf";
    std::ofstream(path) << text;
    return path;
  }

  std::filesystem::path dir_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(SettingsFileTest, TheEnvironmentOverridesTheFile) {
  const std::string path = Write(
      "[General]\nAppId=1\nAppSecret=T3stS3cr3t\nSiteRoot=http://file\n"
      "ApiEndpoint=http://file/a,b/api.php\n");
  setenv("VKPROBE_SITE_ROOT", "http://env:81", 1);
  // Set but empty, which is not the same as unset: the empty value hides the AppId=1 in the file,
  // and it is left to the check to refuse it.
  setenv("VKPROBE_APP_ID", "", 1);
  const FoundSettings found = ReadSettings(path);
  // The four values are dereferenced below, so a missing one must end the test here.
  ASSERT_TRUE(found.app_id && found.app_secret && found.site_root && found.api_endpoint);
  EXPECT_EQ(found.app_id->value, "");  // set, even if empty: it overrides
  EXPECT_TRUE(found.app_id->from_environment);
  EXPECT_EQ(found.app_secret->value, "T3stS3cr3t");
  EXPECT_FALSE(found.app_secret->from_environment);
  EXPECT_EQ(found.site_root->value, "http://env:81");
  EXPECT_TRUE(found.site_root->from_environment);
  // An unquoted comma splits a value into a list in this format; the pieces must be joined again
  // or the address would be cut at "a".
  EXPECT_EQ(found.api_endpoint->value, "http://file/a,b/api.php");
}

TEST_F(SettingsFileTest, NoFileAndNoVariablesFindNothing) {
  // A file that does not exist is not an error at this stage. SetUp has cleared the variables, so
  // the four values stay empty and the complaint is left to the check.
  const FoundSettings found = ReadSettings(dir_ / "absent.conf");
  EXPECT_FALSE(found.app_id || found.app_secret || found.site_root || found.api_endpoint);
}

TEST_F(SettingsFileTest, TheFileLivesInTheConfigHome) {
  setenv("XDG_CONFIG_HOME", "/tmp/vkprobe-config-home", 1);
  EXPECT_EQ(SettingsFilePath(), "/tmp/vkprobe-config-home/vkprobe/vkprobe.conf");
  const std::string default_path =
      std::string(std::getenv("HOME")) + "/.config/vkprobe/vkprobe.conf";
  // An empty XDG_CONFIG_HOME counts as unset and falls back to .config in the home directory.
  // Taken literally it would give the path "/vkprobe/vkprobe.conf".
  setenv("XDG_CONFIG_HOME", "", 1);
  EXPECT_EQ(SettingsFilePath(), default_path);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsFilePath(), default_path);
}

// The whole way in: the file in the config home, a variable over it, the check.
TEST_F(SettingsFileTest, LoadSettingsReadsTheConfigHomeAndThrowsTheCheck) {
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  // No section header is needed, since keys before the first one belong to the root group. AppId
  // appears in neither source, so the value checked below is the default, and the endpoint comes
  // from the variable set next.
  const std::string path = Write("AppSecret=T3stS3cr3t\nSiteRoot=http://127.0.0.1:8080\n");
  setenv("VKPROBE_API_ENDPOINT", "http://127.0.0.1:8080/api.php", 1);
  const settings::Settings settings = settings::LoadSettings();
  EXPECT_EQ(settings.app_id, "270415");
  EXPECT_EQ(settings.app_secret, kSecret);
  EXPECT_EQ(settings.site_root, "http://127.0.0.1:8080");
  EXPECT_EQ(settings.api_endpoint, "http://127.0.0.1:8080/api.php");

  // The file still holds a good secret, but the variable wins and is then refused for its 11
  // characters and the "!"; the loader does not fall back to the file.
  setenv("VKPROBE_APP_SECRET", "T3stS3cr3t!", 1);
  try {
    // The local variable named settings does not hide the namespace here, because a name before
    // "::" is looked up among namespaces and types only.
    settings::LoadSettings();
    // Reached only if nothing was thrown; without it the test would pass when the bad secret is
    // accepted.
    ADD_FAILURE() << "a malformed secret was taken";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()),
              "The setting AppSecret in the environment variable VKPROBE_APP_SECRET is "
              "malformed. It must be exactly 10 ASCII letters or digits; put AppSecret=... in " +
                  path + " or set the environment variable VKPROBE_APP_SECRET");
  }
}

// Gone from the environment, and its characters wiped where the environment kept them (glibc
// keeps the strings setenv made, so reading them afterwards is sound).
TEST_F(SettingsFileTest, TheSecretVariableIsErasedWithItsCharacters) {
  setenv("VKPROBE_APP_SECRET", kSecret, 1);
  // Taken before the erasure, as afterwards getenv returns null and the old characters could no
  // longer be found.
  const char* kept = std::getenv("VKPROBE_APP_SECRET");
  settings::EraseSecretVariable();
  EXPECT_EQ(std::getenv("VKPROBE_APP_SECRET"), nullptr);
  // The length is given explicitly, sizeof minus the terminator, 11 - 1 = 10. The wiped bytes are
  // zeros, so a string built from the pointer alone would stop at the first one and say nothing
  // about the other nine.
  EXPECT_EQ(std::string(kept, sizeof kSecret - 1), std::string(sizeof kSecret - 1, '\0'));
  settings::EraseSecretVariable();  // nothing left to erase
}

}  // namespace
}  // namespace vkprobe::settings
