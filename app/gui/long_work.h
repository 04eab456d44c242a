// Runs an operation of the core on a thread of its own, so that the main
// window goes on repainting and the preview orbiting while a big mesh is
// read, taken over or written, and the user can stop it.
//
// run() returns only when the operation has ended, like a call of it would:
// the caller's code after it stays as it was. Meanwhile the window's events
// are handled (a nested event loop), so the window keeps everything that
// could start other work or touch a mesh disabled while isRunning(); the
// operation owns the meshes it was given until it ends.
//
// What the operation tells its Feedback reaches the caller's Feedback on
// this thread, in order: debug lines as they come (gathered, so that many
// thousands cost one repaint each), messages and warnings while the
// operation waits for them, as if it ran here (an exception there, such as
// running out of memory, goes on in the operation).
//
// The progress shows only when the work lasts: progressShown() after
// showAfter() milliseconds, then progressed() ten times a second. Once the
// work is past its last check (Progress::settle(): its files are in place,
// or it is about to tell its result) progressHidden() comes before its next
// message, so that a result never shows beside a Cancel that can no longer
// stop anything; the progress shows again if more work begins.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "model/feedback.h"

namespace qmc {
class Progress;
}

namespace qmc::gui {

class LongWork final : public QObject {
    Q_OBJECT

public:
    explicit LongWork(QObject* parent = nullptr);

    // Runs work with a Feedback that passes everything on to `to`; rethrows
    // what ended work, Cancelled when cancel() stopped it. Never nested.
    void run(Feedback& to, const std::function<void(Feedback&)>& work);

    bool isRunning() const { return progress_ != nullptr; }
    // The work running ends with Cancelled at its next check (a block of a
    // file, a slice of the take-over); nothing when none runs.
    void cancel();

    // Milliseconds before the progress shows (tests use 0: at once).
    void setShowAfter(int ms) { showAfter_ = ms; }
    int showAfter() const { return showAfter_; }

signals:
    // The work begins: whatever starts work or touches a mesh is disabled.
    void started();
    void progressShown();
    // fraction: of the work, from 0 to 1; below 0 when unknown.
    void progressed(double fraction);
    // The work is settled and tells its result (see above).
    void progressHidden();
    // The work has ended, however.
    void ended();

private:
    void showProgress();
    void poll();
    void hideIfSettled();

    Progress* progress_ = nullptr;
    bool shown_ = false;               // the time to show the progress has come
    bool hiddenWhileSettled_ = false;  // ... but it is hidden: the work is settled
    int showAfter_ = 500;
    QTimer showTimer_;
    QTimer pollTimer_;
};

}  // namespace qmc::gui
