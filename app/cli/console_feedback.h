// Feedback for the command line: debug lines and messages go to stdout in
// the order they happen, bytes as they are (no re-encoding). A message's
// line breaks (CR LF or a lone CR) become new lines.
#pragma once

#include <cstdio>
#include <string_view>

#include "model/feedback.h"

namespace qmc::cli {

class ConsoleFeedback final : public Feedback {
public:
    explicit ConsoleFeedback(bool quiet) : quiet_(quiet) {}

    void debugLine(std::string_view line) override {
        if (quiet_) return;
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    void clearDebug() override {}
    void message(std::string_view text) override {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r') {
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                std::fputc('\n', stdout);
            } else {
                std::fputc(text[i], stdout);
            }
        }
        std::fputc('\n', stdout);
    }
    void warning(std::string_view text) override {
        std::fflush(stdout);
        std::fprintf(stderr, "quorvex-mesh: warning: %.*s\n", static_cast<int>(text.size()), text.data());
    }

private:
    bool quiet_;
};

}  // namespace qmc::cli
