// Operations on a thread of their own (long_work.h).
#include "long_work.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/progress.h"

namespace qmc::gui {

namespace {

constexpr int kPollMs = 100;

// The Feedback the operation talks to on its own thread. Its queued calls
// are made on context_, which lives on the window's thread and takes any
// still waiting with it when the relay goes.
class Relay final : public Feedback {
public:
    // beforeAsking runs on the window's thread before each message or warning.
    Relay(Feedback& to, Progress& progress, std::function<void()> beforeAsking)
        : to_(to), progress_(progress), beforeAsking_(std::move(beforeAsking)) {}

    void debugLine(std::string_view line) override { queue({false, std::string(line)}); }
    void clearDebug() override { queue({true, {}}); }
    void message(std::string_view text) override {
        waitFor([&] { to_.message(text); });
    }
    void warning(std::string_view text) override {
        waitFor([&] { to_.warning(text); });
    }
    void failure(std::string_view text) override {
        waitFor([&] { to_.failure(text); });
    }
    Progress* progress() override { return &progress_; }

    // On the window's thread: the lines not passed on yet, in order.
    void flush() {
        std::vector<Entry> entries;
        {
            const std::lock_guard lock(mutex_);
            entries.swap(pending_);
            flushPosted_ = false;
        }
        for (const Entry& e : entries) {
            if (e.clear)
                to_.clearDebug();
            else
                to_.debugLine(e.text);
        }
    }

private:
    struct Entry {
        bool clear;
        std::string text;
    };

    void queue(Entry entry) {
        const std::lock_guard lock(mutex_);
        pending_.push_back(std::move(entry));
        if (flushPosted_) return;
        flushPosted_ = true;
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                // A line that cannot be shown must not end the program from
                // inside the event loop.
                try {
                    flush();
                } catch (...) {
                }
            },
            Qt::QueuedConnection);
    }

    // Runs call on the window's thread after the lines before it, and waits.
    template <class Call>
    void waitFor(Call call) {
        std::exception_ptr failure;
        QMetaObject::invokeMethod(
            &context_,
            [&] {
                try {
                    flush();
                    beforeAsking_();
                    call();
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure) std::rethrow_exception(failure);
    }

    Feedback& to_;
    Progress& progress_;
    std::function<void()> beforeAsking_;
    QObject context_;
    std::mutex mutex_;
    std::vector<Entry> pending_;
    bool flushPosted_ = false;
};

}  // namespace

LongWork::LongWork(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("longWork"));
    showTimer_.setSingleShot(true);
    pollTimer_.setInterval(kPollMs);
    connect(&showTimer_, &QTimer::timeout, this, &LongWork::showProgress);
    connect(&pollTimer_, &QTimer::timeout, this, &LongWork::poll);
}

void LongWork::showProgress() {
    shown_ = true;
    if (progress_ && progress_->settled()) {
        // Time to show it, but the work is settled: only what is left to
        // tell remains. It shows if more work follows.
        hiddenWhileSettled_ = true;
    } else {
        hiddenWhileSettled_ = false;
        emit progressShown();
        poll();
    }
    pollTimer_.start();
}

void LongWork::poll() {
    if (!progress_) return;
    if (hiddenWhileSettled_) {
        if (progress_->settled()) return;
        hiddenWhileSettled_ = false;
        emit progressShown();
    }
    emit progressed(progress_->fraction());
}

// A message the work sends once it is settled is its result: the bar and
// Cancel, which could stop nothing more, are gone before it shows.
void LongWork::hideIfSettled() {
    if (!progress_ || !progress_->settled() || hiddenWhileSettled_) return;
    hiddenWhileSettled_ = true;
    if (shown_) emit progressHidden();
}

void LongWork::cancel() {
    if (progress_) progress_->cancel();
}

void LongWork::run(Feedback& to, const std::function<void(Feedback&)>& work) {
    if (progress_) throw std::logic_error("one long operation at a time");
    Progress progress;
    Relay relay(to, progress, [this] { hideIfSettled(); });
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    QEventLoop loop;
    progress_ = &progress;
    shown_ = false;
    hiddenWhileSettled_ = false;
    emit started();
    std::thread thread([&] {
        try {
            work(relay);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (showAfter_ > 0)
        showTimer_.start(showAfter_);
    else
        showProgress();
    loop.exec();
    // The program is ending (every event loop was told to): the work stops
    // at its next check, its last questions still answered meanwhile.
    while (!done) {
        progress.cancel();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    thread.join();
    relay.flush();
    showTimer_.stop();
    pollTimer_.stop();
    progress_ = nullptr;
    emit ended();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace qmc::gui
