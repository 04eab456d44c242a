// The desktop program's remembered window state (window_settings.h).
#include "window_settings.h"

#include <QSettings>

#include "stored_settings.h"

namespace qmc::gui::window_settings {

namespace {

// The store of stored_settings.cpp: one per user, named after the program.
QSettings store() {
    // Same scope, organisation and application name as stored_settings.cpp, so both share one
    // store. Each call opens a fresh QSettings.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("quorvex-mesh-convertor"),
                     QStringLiteral("quorvex-mesh-convertor"));
}

// The "Window/" prefix keeps these keys apart from the "Settings/" percentages in the same store.
QString fullKey(const QString& key) { return QStringLiteral("Window/") + key; }

// "Geometry" at scale 1, "Geometry@1.5x" at 1.5.
QString keyAtScale(const char* key, double scale) {
    const QString plain = QString::fromLatin1(key);
    return scale == 1.0 ? plain : plain + QLatin1Char('@') + QString::number(scale, 'g', 4) + QLatin1Char('x');
}

// Without a store this gives an invalid QVariant, which the readers below turn into an empty
// array, text or list.
QVariant read(const QString& key) { return qmc::settings::available() ? store().value(fullKey(key)) : QVariant(); }
QVariant read(const char* key) { return read(QString::fromLatin1(key)); }

void write(const QString& key, const QVariant& value) {
    // Matches read: in a build without the store nothing is written.
    if (!qmc::settings::available()) return;
    QSettings s = store();
    s.setValue(fullKey(key), value);
    s.sync();
}
void write(const char* key, const QVariant& value) { write(QString::fromLatin1(key), value); }

}  // namespace

QByteArray readBytes(const char* key) { return read(key).toByteArray(); }
void writeBytes(const char* key, const QByteArray& value) { write(key, value); }
QString readText(const char* key) { return read(key).toString(); }
void writeText(const char* key, const QString& value) { write(key, value); }
QStringList readList(const char* key) { return read(key).toStringList(); }
void writeList(const char* key, const QStringList& value) { write(key, value); }

// Each scale reads and writes only its own key: for example, "Geometry" at scale 2 is stored as
// "Geometry@2x".
QByteArray readBytesAtScale(const char* key, double scale) { return read(keyAtScale(key, scale)).toByteArray(); }
void writeBytesAtScale(const char* key, double scale, const QByteArray& value) { write(keyAtScale(key, scale), value); }

}  // namespace qmc::gui::window_settings
