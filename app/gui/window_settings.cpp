// The desktop program's remembered window state (window_settings.h).
#include "window_settings.h"

#include <QSettings>

#include "stored_settings.h"

namespace qmc::gui::window_settings {

namespace {

// The store of stored_settings.cpp: one per user, named after the program.
QSettings store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("quorvex-mesh-convertor"),
                     QStringLiteral("quorvex-mesh-convertor"));
}

QString fullKey(const char* key) { return QStringLiteral("Window/") + QString::fromLatin1(key); }

QVariant read(const char* key) { return qmc::settings::available() ? store().value(fullKey(key)) : QVariant(); }

void write(const char* key, const QVariant& value) {
    if (!qmc::settings::available()) return;
    QSettings s = store();
    s.setValue(fullKey(key), value);
    s.sync();
}

}  // namespace

QByteArray readBytes(const char* key) { return read(key).toByteArray(); }
void writeBytes(const char* key, const QByteArray& value) { write(key, value); }
QString readText(const char* key) { return read(key).toString(); }
void writeText(const char* key, const QString& value) { write(key, value); }
QStringList readList(const char* key) { return read(key).toStringList(); }
void writeList(const char* key, const QStringList& value) { write(key, value); }

}  // namespace qmc::gui::window_settings
