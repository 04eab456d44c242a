#include "model/number_parse.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace qmc {
namespace {

bool isIgnored(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Walks the text, skipping ignored characters, one number character at a time.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) { skip(); }
    bool done() const { return pos_ >= text_.size(); }
    std::size_t pos() const { return pos_; }
    char peek() const { return done() ? '\0' : text_[pos_]; }
    void next() {
        ++pos_;
        skip();
    }

private:
    void skip() {
        while (pos_ < text_.size() && isIgnored(text_[pos_])) ++pos_;
    }
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The decimal number in the normalised form std::from_chars takes
// ("-123.45e-6"), plus what is needed to tell underflow from overflow.
struct DecimalText {
    std::string text;
    bool negative = false;
    bool anyNonZeroDigit = false;
    // Decimal exponent of the leading non-zero digit, before the written exponent.
    long long leadExponent = 0;
    long long writtenExponent = 0;
};

int digitValue(char c) {
    if (isAsciiDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// "&H"/"&O" numbers: up to 16 bits they wrap like a 16-bit integer, up to 32
// bits like a 32-bit one, as the game's tools have always read them.
double radixValue(Cursor& c, int radix) {
    unsigned long long value = 0;
    bool huge = false;
    while (!c.done() && digitValue(c.peek()) < radix) {
        if (value > (std::numeric_limits<unsigned long long>::max() >> 4)) huge = true;
        value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(digitValue(c.peek()));
        c.next();
    }
    if (huge) return std::numeric_limits<double>::infinity();
    if (value <= 0xFFFF) return static_cast<int16_t>(static_cast<uint16_t>(value));
    if (value <= 0xFFFFFFFFull) return static_cast<int32_t>(static_cast<uint32_t>(value));
    return static_cast<double>(value);
}

// Returns false when the text holds no decimal number (it then reads as 0),
// or sets radix when an "&H"/"&O" value was read into radixResult. whole
// tells whether the number took the whole text (blanks aside); "&H" without
// digits reads as 0 and takes it only in part.
bool scanDecimal(std::string_view input, DecimalText& out, bool& isRadix, double& radixResult, bool& whole) {
    Cursor c(input);
    isRadix = false;
    whole = false;
    if (c.peek() == '&') {
        c.next();
        const char k = c.peek();
        if (k == 'H' || k == 'h' || k == 'O' || k == 'o') {
            c.next();
            isRadix = true;
            const int radix = (k == 'H' || k == 'h') ? 16 : 8;
            const bool anyDigit = digitValue(c.peek()) < radix;
            radixResult = radixValue(c, radix);
            whole = anyDigit && c.done();
            return true;
        }
        return false;
    }
    if (c.peek() == '-' || c.peek() == '+') {
        out.negative = c.peek() == '-';
        if (out.negative) out.text.push_back('-');
        c.next();
    }
    bool anyDigit = false;
    long long intDigits = 0;     // significant digits before the point
    long long leadingZeros = 0;  // zeros right after the point before the first non-zero
    while (isAsciiDigit(c.peek())) {
        anyDigit = true;
        if (c.peek() != '0' || out.anyNonZeroDigit) {
            out.anyNonZeroDigit = true;
            ++intDigits;
        }
        out.text.push_back(c.peek());
        c.next();
    }
    if (c.peek() == '.') {
        out.text.push_back('.');
        c.next();
        while (isAsciiDigit(c.peek())) {
            anyDigit = true;
            if (c.peek() != '0') out.anyNonZeroDigit = true;
            if (!out.anyNonZeroDigit) ++leadingZeros;
            out.text.push_back(c.peek());
            c.next();
        }
    }
    if (!anyDigit) return false;
    out.leadExponent = intDigits > 0 ? intDigits - 1 : -(leadingZeros + 1);

    const char e = c.peek();
    if (e == 'E' || e == 'e' || e == 'D' || e == 'd') {
        // The exponent belongs to the number only when digits follow.
        Cursor probe = c;
        probe.next();
        std::string exponent;
        if (probe.peek() == '-' || probe.peek() == '+') {
            if (probe.peek() == '-') exponent.push_back('-');
            probe.next();
        }
        if (isAsciiDigit(probe.peek())) {
            long long value = 0;
            while (isAsciiDigit(probe.peek())) {
                if (value < 1000000000) value = value * 10 + (probe.peek() - '0');
                exponent.push_back(probe.peek());
                probe.next();
            }
            out.writtenExponent = exponent.front() == '-' ? -value : value;
            out.text.push_back('e');
            out.text += exponent;
            c = probe;
        }
    }
    whole = c.done();
    return true;
}

template <class T>
T convert(const DecimalText& d) {
    if (!d.anyNonZeroDigit) return d.negative ? -T(0) : T(0);
    T value{};
    const auto result = std::from_chars(d.text.data(), d.text.data() + d.text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        const bool underflow = d.leadExponent + d.writtenExponent < 0;
        if (underflow) return d.negative ? -T(0) : T(0);
        return d.negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    }
    return value;
}

template <class T>
T parseAs(std::string_view text) {
    DecimalText d;
    bool isRadix = false;
    double radixResult = 0;
    bool whole = false;
    if (!scanDecimal(text, d, isRadix, radixResult, whole)) return T(0);
    if (isRadix) return static_cast<T>(radixResult);
    return convert<T>(d);
}

// The common case, a plain number such as "-1.25e-3" or "42" standing
// alone, goes straight to std::from_chars. Anything the plain form cannot
// settle (leading blanks, "&H", a "D" exponent, blanks inside, a range error,
// no digits) returns false and takes the full path above.
template <class T>
bool parsePlain(std::string_view text, T& value) {
    const char* p = text.data();
    const char* end = p + text.size();
    const bool plus = p != end && *p == '+';
    if (plus) ++p;
    if (p == end) return false;
    if (*p == '-') {
        if (plus || p + 1 == end || !(isAsciiDigit(p[1]) || p[1] == '.')) return false;
    } else if (!(isAsciiDigit(*p) || *p == '.')) {
        return false;
    }
    const auto result = std::from_chars(p, end, value);
    if (result.ec != std::errc()) return false;
    if (result.ptr == end) return true;
    const char next = *result.ptr;
    return !(isIgnored(next) || next == 'D' || next == 'd' || next == '.' || next == 'e' || next == 'E');
}

}  // namespace

double parseNumber(std::string_view text) {
    double value;
    return parsePlain(text, value) ? value : parseAs<double>(text);
}

std::optional<float> parseFloat32(std::string_view text) {
    float value;
    const char* p = text.data();
    const char* end = p + text.size();
    if (takePlainFloat32(p, end, value) && p == end) return value;
    if (!parsePlain(text, value)) value = parseAs<float>(text);
    if (std::isinf(value)) return std::nullopt;
    return value;
}

bool readsWhole(std::string_view text) {
    DecimalText d;
    bool isRadix = false;
    double radixResult = 0;
    bool whole = false;
    return scanDecimal(text, d, isRadix, radixResult, whole) && whole;
}

std::optional<int32_t> parseInt32Text(std::string_view text) {
    // Short runs of digits, the usual element numbers, need no parser at all.
    if (!text.empty()) {
        const bool negative = text[0] == '-';
        if (const int32_t n = plainDigits(text.substr(negative ? 1 : 0)); n >= 0) return negative ? -n : n;
    }
    int32_t whole;
    if (parsePlain(text, whole)) return whole;
    const double rounded = std::nearbyint(parseNumber(text));
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return std::nullopt;
    return static_cast<int32_t>(rounded);
}

}  // namespace qmc
