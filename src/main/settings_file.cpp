/*
 * Collects four raw settings, looking each one up separately in the environment first and then in
 * an INI file. A setting found in neither stays empty here, so the caller decides whether that
 * matters.
 */
#include "main/settings_file.h"

#include <QSettings>
#include <QStandardPaths>
#include <cstdlib>

#include "ui/qt_text.h"

namespace vkprobe::ui {

namespace {

std::optional<FoundValue> Read(const QSettings& file, const SettingName& name) {
  // A variable that is set but empty still counts as found and hides the file's value.
  if (const char* value = std::getenv(name.variable)) return FoundValue{value, true};
  const QVariant value = file.value(QString::fromLatin1(name.key));
  if (!value.isValid()) return std::nullopt;
  // The INI reader splits an unquoted value at commas; a setting is one text.
  return FoundValue{ToAnsi(value.toStringList().join(u','))};
}

}  // namespace

std::string SettingsFilePath() {
  return ToAnsi(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                QStringLiteral("/vkprobe/vkprobe.conf"));
}

FoundSettings ReadSettings(const std::string& file_path) {
  const QSettings file(ToQString(file_path), QSettings::IniFormat);
  return {Read(file, kAppIdName), Read(file, kAppSecretName), Read(file, kSiteRootName),
          Read(file, kApiEndpointName)};
}

}  // namespace vkprobe::ui
