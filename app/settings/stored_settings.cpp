/*
 * Reads and writes the two percentages as text under "Settings/" in the per-user store. A build
 * without QMC_WITH_SETTINGS reads every key as "100" and drops writes.
 */
#include "stored_settings.h"

#ifdef QMC_WITH_SETTINGS
#include <QSettings>
#include <QString>

namespace qmc::settings {
namespace {

QSettings store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "quorvex-mesh-convertor", "quorvex-mesh-convertor");
}

QString fullKey(const char* key) { return QStringLiteral("Settings/") + QString::fromLatin1(key); }

}  // namespace

std::string readScale(const char* key) {
    // A key never stored reads as "100". Values pass through the local 8-bit encoding both ways.
    return store().value(fullKey(key), QStringLiteral("100")).toString().toLocal8Bit().toStdString();
}

void writeScale(const char* key, const std::string& value) {
    QSettings s = store();
    s.setValue(fullKey(key), QString::fromLocal8Bit(value.c_str()));
    s.sync();
}

bool available() { return true; }

}  // namespace qmc::settings

#else

namespace qmc::settings {

std::string readScale(const char*) { return "100"; }
void writeScale(const char*, const std::string&) {}
bool available() { return false; }

}  // namespace qmc::settings

#endif
