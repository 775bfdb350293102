#pragma once

#include <tcl.h>

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

#include "tk/interp.h"

namespace krestal::tk {

// One piece of news from another thread to the interpreter's: made on the
// interpreter's thread, posted once from any thread, and delivered on the
// interpreter's thread from its event loop.
//
// Posting queues a Tcl event to the interpreter's thread and wakes its
// notifier (Tcl_ThreadQueueEvent, Tcl_ThreadAlert, both safe from any
// thread): the news is taken as soon as the loop runs, without a timer that
// polls. The event is allocated here, on the interpreter's thread, so the
// poster makes no Tcl call beyond those two. The delivery runs as a Tcl
// command, so its failure is a background error like any handler's.
class ThreadPost {
  public:
    ThreadPost(Interp& interp, std::function<void()> deliver);
    // On the interpreter's thread, once the poster can no longer post (its
    // thread joined): news not delivered yet is dropped.
    ~ThreadPost();
    ThreadPost(const ThreadPost&) = delete;
    ThreadPost& operator=(const ThreadPost&) = delete;

    // From any thread, at most once.
    void post();

  private:
    struct Event;
    static int run(Tcl_Event* event, int flags);
    static int is_queued_for(Tcl_Event* event, ClientData post);

    Tcl_Interp* interp_;
    Tcl_ThreadId owner_;
    std::string command_;
    Event* event_;
    std::atomic<bool> posted_{false};
};

// Runs `work` on a thread of its own and hands its result to `done` on the
// interpreter's thread, from the event loop. The task owns the thread: its end
// requests the work to stop (the work's stop token), waits for the thread, and
// drops a result not yet delivered, so `done` never runs after it. A failure
// of the work is rethrown on the interpreter's thread, where it becomes a
// background error. The work must make no Tcl call.
template <class Result>
class BackgroundTask {
  public:
    using Work = std::function<Result(std::stop_token)>;
    using Done = std::function<void(Result)>;

    BackgroundTask(Interp& interp, Work work, Done done)
        : done_(std::move(done)),
          post_(interp, [this] { deliver(); }),
          thread_([this, work = std::move(work)](std::stop_token stop) { run(work, stop); }) {}
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

  private:
    void run(const Work& work, std::stop_token stop) {
        try {
            Result result = work(stop);
            std::lock_guard lock(mutex_);
            result_.emplace(std::move(result));
        } catch (...) {
            std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
        }
        post_.post();
    }

    // Takes everything it needs out of the task first: `done` may end the
    // task (a page that reloads in it), and must not pull its state away.
    void deliver() {
        std::optional<Result> result;
        std::exception_ptr failure;
        {
            std::lock_guard lock(mutex_);
            result.swap(result_);
            failure = std::exchange(failure_, nullptr);
        }
        Done done = std::exchange(done_, nullptr);
        if (failure) std::rethrow_exception(failure);
        if (result && done) done(std::move(*result));
    }

    Done done_;
    std::mutex mutex_;
    std::optional<Result> result_;
    std::exception_ptr failure_;
    ThreadPost post_;
    // Last, so it is stopped and joined before anything its work uses goes.
    std::jthread thread_;
};

}  // namespace krestal::tk
