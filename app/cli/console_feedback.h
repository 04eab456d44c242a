// What the command line prints for one file, and the Feedback that fills it.
//
// Each file's job writes into an Output of its own; the file loop prints it
// whole once the file is done, in the order of the arguments, so that files
// converted at the same time never mix their lines. Debug lines and
// messages go to standard output in the order they happen, bytes as they
// are (no re-encoding) but for control bytes, which are spelled out as
// shownText does so that a name in a file cannot drive the terminal; a
// message's line breaks (CR LF or a lone CR) become new lines; warnings and
// failures go to standard error.
#pragma once

#include <string>
#include <string_view>

#include "model/feedback.h"
#include "model/shown_text.h"

namespace qmc::cli {

struct Output {
    std::string out;  // for standard output
    std::string err;  // for standard error

    // Every line printed goes through here or errorLine, control bytes spelled out.
    void line(std::string_view text) {
        out.append(shownText(text));
        out += '\n';
    }
    void errorLine(std::string_view text) {
        err.append(shownText(text));
        err += '\n';
    }
};

class ConsoleFeedback final : public Feedback {
public:
    ConsoleFeedback(Output& output, bool quiet, bool sharesCores)
        : output_(output), quiet_(quiet), sharesCores_(sharesCores) {}

    void debugLine(std::string_view line) override {
        if (!quiet_) output_.line(line);
    }
    void clearDebug() override {}
    void message(std::string_view text) override {
        std::size_t from = 0;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != '\r') continue;
            output_.line(text.substr(from, i - from));
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            from = i + 1;
        }
    }
    void warning(std::string_view text) override { output_.errorLine("quorvex-mesh: warning: " + std::string(text)); }

    bool maySplitWork() const override { return !sharesCores_; }

private:
    Output& output_;
    bool quiet_;
    bool sharesCores_;
};

}  // namespace qmc::cli
