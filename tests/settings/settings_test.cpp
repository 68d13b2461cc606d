// The service settings: what a valid set looks like, the message for each missing or malformed
// value (never repeating a value, the secret least of all), and file versus environment.
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>

#include "settings/settings_check.h"
#include "settings/settings_file.h"

namespace vkprobe::ui {
namespace {

constexpr char kPath[] = "/cfg/vkprobe/vkprobe.conf";
constexpr char kSecret[] = "T3stS3cr3t";

FoundSettings Valid() {
  return {FoundValue{"270415"}, FoundValue{kSecret}, FoundValue{"http://127.0.0.1:8080"},
          FoundValue{"http://127.0.0.1:8080/method/api.php"}};
}

TEST(SettingsCheckTest, AValidSetPassesAndAppIdHasItsDefault) {
  CheckedSettings checked = CheckSettings(Valid(), kPath);
  EXPECT_EQ(checked.error, "");
  EXPECT_EQ(checked.settings.app_secret, kSecret);
  EXPECT_EQ(checked.settings.api_endpoint, "http://127.0.0.1:8080/method/api.php");

  FoundSettings found = Valid();
  found.app_id.reset();
  found.site_root = FoundValue{"http://vk.com"};
  found.api_endpoint = FoundValue{"http://api.vk.com/api.php"};
  checked = CheckSettings(found, kPath);
  EXPECT_EQ(checked.error, "");
  EXPECT_EQ(checked.settings.app_id, "270415");
  EXPECT_EQ(checked.settings.site_root, "http://vk.com");
}

std::string Rule(const std::string& key) {
  if (key == "AppId") return "decimal digits";
  if (key == "AppSecret") return "exactly 10 ASCII letters or digits";
  if (key == "SiteRoot") return "http://host or http://host:port, without a trailing /";
  return "an http:// address whose path ends in /api.php";
}

TEST(SettingsCheckTest, EachMalformedValueIsNamedWithWhereToFixIt) {
  const struct {
    std::optional<FoundValue> FoundSettings::*field;
    const char* key;
    const char* variable;
    std::string value;
  } cases[] = {
      {&FoundSettings::app_id, "AppId", "VKPROBE_APP_ID", ""},
      {&FoundSettings::app_id, "AppId", "VKPROBE_APP_ID", "27041a"},
      {&FoundSettings::app_id, "AppId", "VKPROBE_APP_ID", "-270415"},
      {&FoundSettings::app_id, "AppId", "VKPROBE_APP_ID", " 270415"},
      {&FoundSettings::app_secret, "AppSecret", "VKPROBE_APP_SECRET", ""},
      {&FoundSettings::app_secret, "AppSecret", "VKPROBE_APP_SECRET", "T3stS3cr3"},
      {&FoundSettings::app_secret, "AppSecret", "VKPROBE_APP_SECRET", "T3stS3cr3tX"},
      {&FoundSettings::app_secret, "AppSecret", "VKPROBE_APP_SECRET", "T3stS3cr3_"},
      {&FoundSettings::app_secret, "AppSecret", "VKPROBE_APP_SECRET", "Т3stS3cr3t"},  // Cyrillic Т
      {&FoundSettings::site_root, "SiteRoot", "VKPROBE_SITE_ROOT", "http://vk.com/"},
      {&FoundSettings::site_root, "SiteRoot", "VKPROBE_SITE_ROOT", "https://vk.com"},
      {&FoundSettings::site_root, "SiteRoot", "VKPROBE_SITE_ROOT", "vk.com"},
      {&FoundSettings::site_root, "SiteRoot", "VKPROBE_SITE_ROOT", "http://"},
      {&FoundSettings::site_root, "SiteRoot", "VKPROBE_SITE_ROOT", "http://vk.com:0"},
      {&FoundSettings::site_root, "SiteRoot", "VKPROBE_SITE_ROOT", "http://vk.com:65536"},
      {&FoundSettings::site_root, "SiteRoot", "VKPROBE_SITE_ROOT", "http://vk.com:"},
      {&FoundSettings::site_root, "SiteRoot", "VKPROBE_SITE_ROOT", "http://vk.com/login"},
      {&FoundSettings::site_root, "SiteRoot", "VKPROBE_SITE_ROOT", "http://v k.com"},
      {&FoundSettings::api_endpoint, "ApiEndpoint", "VKPROBE_API_ENDPOINT", "http://vk.com"},
      {&FoundSettings::api_endpoint, "ApiEndpoint", "VKPROBE_API_ENDPOINT", "http://vk.com/"},
      {&FoundSettings::api_endpoint, "ApiEndpoint", "VKPROBE_API_ENDPOINT",
       "http://vk.com/api.php/"},
      {&FoundSettings::api_endpoint, "ApiEndpoint", "VKPROBE_API_ENDPOINT",
       "http://vk.com/api.php?x=1"},
      {&FoundSettings::api_endpoint, "ApiEndpoint", "VKPROBE_API_ENDPOINT",
       "https://vk.com/api.php"},
      {&FoundSettings::api_endpoint, "ApiEndpoint", "VKPROBE_API_ENDPOINT", "http:///api.php"},
      {&FoundSettings::api_endpoint, "ApiEndpoint", "VKPROBE_API_ENDPOINT",
       "http://vk.com/my api.php"},
      {&FoundSettings::api_endpoint, "ApiEndpoint", "VKPROBE_API_ENDPOINT",
       "http://vk.com/xapi.php"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    for (const bool from_environment : {false, true}) {
      FoundSettings found = Valid();
      found.*c.field = FoundValue{c.value, from_environment};
      const CheckedSettings checked = CheckSettings(found, kPath);
      // The exact text holds no value: neither the bad one nor the secret beside it.
      const std::string where =
          from_environment ? std::string("the environment variable ") + c.variable : kPath;
      EXPECT_EQ(checked.error, "The setting " + std::string(c.key) + " in " + where +
                                   " is malformed. It must be " + Rule(c.key) + "; put " + c.key +
                                   "=... in " + kPath + " or set the environment variable " +
                                   c.variable);
      EXPECT_EQ(checked.error.find(kSecret), std::string::npos);
      EXPECT_EQ(checked.settings.app_secret, "");
    }
  }
}

TEST(SettingsCheckTest, EachMissingValueSaysWhereToPutIt) {
  const struct {
    std::optional<FoundValue> FoundSettings::*field;
    const char* key;
    const char* variable;
  } cases[] = {
      {&FoundSettings::app_secret, "AppSecret", "VKPROBE_APP_SECRET"},
      {&FoundSettings::site_root, "SiteRoot", "VKPROBE_SITE_ROOT"},
      {&FoundSettings::api_endpoint, "ApiEndpoint", "VKPROBE_API_ENDPOINT"},
  };
  for (const auto& c : cases) {
    FoundSettings found = Valid();
    (found.*c.field).reset();
    EXPECT_EQ(CheckSettings(found, kPath).error,
              "The setting " + std::string(c.key) + " is missing. It must be " + Rule(c.key) +
                  "; put " + c.key + "=... in " + kPath + " or set the environment variable " +
                  c.variable);
  }
  // The first bad setting is the one reported.
  EXPECT_EQ(CheckSettings({}, kPath).error.rfind("The setting AppSecret is missing.", 0), 0u);
}

// Sets or clears the four variables for one test and puts them back afterwards.
class SettingsFileTest : public ::testing::Test {
 protected:
  static constexpr const char* kVariables[] = {"VKPROBE_APP_ID", "VKPROBE_APP_SECRET",
                                               "VKPROBE_SITE_ROOT", "VKPROBE_API_ENDPOINT",
                                               "XDG_CONFIG_HOME"};
  void SetUp() override {
    for (const char* name : kVariables) {
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const char* name : kVariables) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  std::string Write(const std::string& text) {
    const std::string path = dir_.filePath("vkprobe.conf").toStdString();
    std::ofstream(path) << text;
    return path;
  }

  QTemporaryDir dir_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(SettingsFileTest, TheEnvironmentOverridesTheFile) {
  const std::string path = Write(
      "[General]\nAppId=1\nAppSecret=T3stS3cr3t\nSiteRoot=http://file\n"
      "ApiEndpoint=http://file/a,b/api.php\n");
  setenv("VKPROBE_SITE_ROOT", "http://env:81", 1);
  setenv("VKPROBE_APP_ID", "", 1);
  const FoundSettings found = ReadSettings(path);
  ASSERT_TRUE(found.app_id && found.app_secret && found.site_root && found.api_endpoint);
  EXPECT_EQ(found.app_id->value, "");  // set, even if empty: it overrides
  EXPECT_TRUE(found.app_id->from_environment);
  EXPECT_EQ(found.app_secret->value, "T3stS3cr3t");
  EXPECT_FALSE(found.app_secret->from_environment);
  EXPECT_EQ(found.site_root->value, "http://env:81");
  EXPECT_TRUE(found.site_root->from_environment);
  EXPECT_EQ(found.api_endpoint->value, "http://file/a,b/api.php");
}

TEST_F(SettingsFileTest, NoFileAndNoVariablesFindNothing) {
  const FoundSettings found = ReadSettings(dir_.filePath("absent.conf").toStdString());
  EXPECT_FALSE(found.app_id || found.app_secret || found.site_root || found.api_endpoint);
}

TEST_F(SettingsFileTest, TheFileLivesInTheConfigHome) {
  setenv("XDG_CONFIG_HOME", "/tmp/vkprobe-config-home", 1);
  EXPECT_EQ(SettingsFilePath(), "/tmp/vkprobe-config-home/vkprobe/vkprobe.conf");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsFilePath(), std::string(std::getenv("HOME")) + "/.config/vkprobe/vkprobe.conf");
}

}  // namespace
}  // namespace vkprobe::ui
