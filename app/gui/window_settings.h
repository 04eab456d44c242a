// What the desktop program remembers of itself between runs: the main
// window's place and size, where its dividers stand, the folder the file
// dialogs opened last, and the files opened last (newest first). It lives in
// the same per-user store as the stored percentages (stored_settings.h), in
// the section "Window"; a build without that store (QMC_WITH_SETTINGS off)
// remembers nothing.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qmc::gui::window_settings {

inline constexpr const char* kGeometry = "Geometry";
inline constexpr const char* kMainDivider = "MainDivider";
inline constexpr const char* kLeftDivider = "LeftDivider";
inline constexpr const char* kLastFolder = "LastFolder";
inline constexpr const char* kRecentFiles = "RecentFiles";

// Empty when nothing is stored.
QByteArray readBytes(const char* key);
void writeBytes(const char* key, const QByteArray& value);
QString readText(const char* key);
void writeText(const char* key, const QString& value);
QStringList readList(const char* key);
void writeList(const char* key, const QStringList& value);

// The window's place and size and its dividers are in the pixels of the
// scale the program runs at (a screen's scale, QT_SCALE_FACTOR): each
// scale keeps its own, so that a run at another scale, whose screen has
// other room for the window, never moves or shrinks what the usual one
// remembers. Scale 1 uses the key itself.
QByteArray readBytesAtScale(const char* key, double scale);
void writeBytesAtScale(const char* key, double scale, const QByteArray& value);

}  // namespace qmc::gui::window_settings
