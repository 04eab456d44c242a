// How every action of the windows ends when the core cannot go on: the user
// is told in a message box and the window goes on. The main window, the
// material panel and the bone editor all end their actions here, so that
// none of them lets an exception escape into Qt's event loop, which would
// end the program with the modder's work in it.
#pragma once

#include <QString>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "mesh_text.h"
#include "model/feedback.h"
#include "runtime/progress.h"

namespace qmc::gui {

// Runs operation; true when it completed. A MeshError (like any other
// std::exception) names in its text the file and what went wrong. Running out
// of memory says neither, so the message names file, the file the action
// works on (nothing when it works on none). Work the user cancelled is no
// failure: nothing is shown (who offered Cancel says it was done).
template <class Operation>
bool runReported(Feedback& feedback, const QString& file, Operation&& operation) {
    try {
        std::forward<Operation>(operation)();
        return true;
    } catch (const Cancelled&) {
        return false;
    } catch (const std::bad_alloc&) {
        feedback.failure((file.isEmpty() ? std::string() : pathBytes(file) + ": ") + "not enough memory");
    } catch (const std::exception& e) {
        feedback.failure(e.what());
    }
    return false;
}

}  // namespace qmc::gui
