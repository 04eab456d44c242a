// Puts a comma-decimal locale in force for the life of the object, without
// needing any system locale: a numpunct facet on the global C++ locale and,
// where available, a system comma locale for C functions.
#pragma once

#include <clocale>
#include <locale>
#include <string>

namespace qmc::test {

struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

class CommaLocale {
public:
    CommaLocale() : old_(std::locale::global(std::locale(std::locale::classic(), new CommaPunct))) {
        if (const char* c = std::setlocale(LC_NUMERIC, nullptr)) oldC_ = c;
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name)) break;
    }
    ~CommaLocale() {
        std::locale::global(old_);
        std::setlocale(LC_NUMERIC, oldC_.c_str());
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

private:
    std::locale old_;
    std::string oldC_ = "C";
};

}  // namespace qmc::test
