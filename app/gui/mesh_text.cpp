#include "mesh_text.h"

#include <QHash>
#include <QStringDecoder>
#include <algorithm>
#include <array>

namespace qmc::gui {

namespace {

QByteArrayView view(std::string_view bytes) {
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Windows-1252 as a table both ways, taken once from the system's codec. A
// byte the code page leaves undefined (or every byte, when the codec is
// missing) stands for the Latin-1 character of the same number, so any byte
// survives being shown and stored again.
struct CodePage {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, char> fromUnicode;
};

const CodePage& windows1252() {
    static const CodePage table = [] {
        CodePage t;
        QStringDecoder codec("windows-1252");
        for (int b = 0; b < 256; ++b) {
            char16_t u = static_cast<char16_t>(b);
            if (codec.isValid()) {
                const char byte = static_cast<char>(b);
                const QString decoded = codec.decode(QByteArrayView(&byte, 1));
                if (decoded.size() == 1 && decoded.at(0) != QChar::ReplacementCharacter) u = decoded.at(0).unicode();
            }
            t.toUnicode[static_cast<std::size_t>(b)] = u;
            t.fromUnicode.insert(u, static_cast<char>(b));
        }
        return t;
    }();
    return table;
}

}  // namespace

QString meshText(std::string_view bytes) {
    if (isAscii(bytes)) return QString::fromLatin1(view(bytes));
    const CodePage& page = windows1252();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text[static_cast<qsizetype>(i)] = QChar(page.toUnicode[static_cast<unsigned char>(bytes[i])]);
    return text;
}

std::string meshBytes(const QString& text) {
    const CodePage& page = windows1252();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const char32_t c : text.toUcs4()) {
        const auto found = c < 0x10000 ? page.fromUnicode.constFind(static_cast<char16_t>(c)) : page.fromUnicode.cend();
        bytes.push_back(found != page.fromUnicode.cend() ? *found : '?');
    }
    return bytes;
}

QString displayText(std::string_view bytes) {
    if (isAscii(bytes)) return QString::fromLatin1(view(bytes));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(view(bytes));
    return utf8.hasError() ? meshText(bytes) : text;
}

QString shownLine(const QString& line) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto control = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
    if (std::none_of(line.begin(), line.end(), control)) return line;
    QString shown;
    shown.reserve(line.size() + 8);
    for (const QChar c : line) {
        if (!control(c))
            shown += c;
        else if (c == QLatin1Char('\n'))
            shown += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            shown += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            shown += QStringLiteral("\\t");
        else
            shown += QStringLiteral("\\x") + QLatin1Char(kHex[c.unicode() >> 4]) + QLatin1Char(kHex[c.unicode() & 15]);
    }
    return shown;
}

// The core opens files by UTF-8 paths on every platform (wide-character
// calls on Windows), so the path goes over as UTF-8, not in the local
// 8-bit encoding, which would lose names outside the code page.
std::string pathBytes(const QString& path) { return path.toUtf8().toStdString(); }

}  // namespace qmc::gui
