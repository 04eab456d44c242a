// A Feedback that keeps everything, in order, for tests to look at.
#pragma once

#include <string>
#include <vector>

#include "model/feedback.h"

namespace qmc::test {

struct RecordingFeedback final : Feedback {
    std::vector<std::string> lines;     // debug lines, oldest first
    std::vector<std::string> messages;  // message boxes, in order
    std::vector<std::string> warnings;  // in order
    int clears = 0;

    void debugLine(std::string_view line) override { lines.emplace_back(line); }
    void clearDebug() override {
        lines.clear();
        ++clears;
    }
    void message(std::string_view text) override { messages.emplace_back(text); }
    void warning(std::string_view text) override { warnings.emplace_back(text); }
};

}  // namespace qmc::test
