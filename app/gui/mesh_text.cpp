#include "mesh_text.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace qmc::gui {

namespace {

QByteArrayView view(std::string_view bytes) { return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())); }

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

QString meshText(std::string_view bytes) {
    static QStringDecoder codePage("windows-1252", QStringConverter::Flag::Stateless);
    if (isAscii(bytes) || !codePage.isValid()) return QString::fromLatin1(view(bytes));
    return codePage.decode(view(bytes));
}

std::string meshBytes(const QString& text) {
    static QStringEncoder codePage("windows-1252", QStringConverter::Flag::Stateless);
    const QByteArray bytes = codePage.isValid() ? QByteArray(codePage.encode(text)) : text.toLatin1();
    return bytes.toStdString();
}

QString displayText(std::string_view bytes) {
    if (isAscii(bytes)) return QString::fromLatin1(view(bytes));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(view(bytes));
    return utf8.hasError() ? meshText(bytes) : text;
}

std::string pathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace qmc::gui
