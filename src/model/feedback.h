// How debug lines and user messages leave the core. The desktop program
// shows them in its debug box and message boxes, the command line prints
// them, tests record them. Operations never talk to a terminal or window
// directly.
#pragma once

#include <string>
#include <string_view>

namespace qmc {

class Progress;

class Feedback {
public:
    virtual ~Feedback() = default;
    // One progress line for the debug output.
    virtual void debugLine(std::string_view line) = 0;
    // Empties the debug output (only "Convert to OBJ" does this).
    virtual void clearDebug() = 0;
    // A message the user must see and acknowledge; lines separated by CR LF
    // (or a lone CR, as the OBJ writer's closing message has it).
    virtual void message(std::string_view text) = 0;
    // Something the user should know although the operation goes on (a
    // scale that puts every position at 0, meshes that do not line up). One
    // line. The command line prints it on stderr; by default it is a message.
    virtual void warning(std::string_view text) { message(text); }
    // A message that the operation failed or was refused (the file could not
    // be read, no bones to take over). By default it is a message; the
    // desktop program shows it with the error icon.
    virtual void failure(std::string_view text) { message(text); }
    // Who watches the operation and may stop it (runtime/progress.h), or
    // nullptr: the readers and writers report each block they move to it.
    virtual Progress* progress() { return nullptr; }
    // Whether the operation may split its work over two threads. Not when
    // the caller keeps every core busy already (the command line doing
    // several files at once): threads started per file would only take
    // turns on the same cores and pay for starting and joining.
    virtual bool maySplitWork() const { return true; }
};

// Swallows everything: for benchmarks and callers that only want the data.
class SilentFeedback final : public Feedback {
public:
    void debugLine(std::string_view) override {}
    void clearDebug() override {}
    void message(std::string_view) override {}
};

}  // namespace qmc
