/*
 * Runs BackgroundTask<int> against a live tk::Interp: the work goes on a thread of its own, and
 * its result or its exception comes back while the test runs the event loop. The fixture collects
 * background errors in a vector, so a test can tell a delivered result, a reported failure and
 * silence apart. Tests wait with run_event_loop_until for what must come, then run the loop a
 * little longer where they have to show that nothing more does.
 */
#include "tk/background_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "support/page_support.h"
#include "tk/interp.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using testing::run_event_loop_until;
using tk::BackgroundTask;

class BackgroundTaskTest : public ::testing::Test {
  protected:
    BackgroundTaskTest() {
        interp.on_background_error(
            [this](const tk::BackgroundError& error) { errors.push_back(error); });
    }

    // Every event now pending, and every idle call, is run.
    void run_pending_events() {
        // Called once the outcome is settled, so that a second delivery or a late error has its
        // chance to show before the counts are checked.
        for (int round = 0; round < 3; ++round) interp.update();
    }

    tk::Interp interp;
    std::vector<tk::BackgroundError> errors;
};

TEST_F(BackgroundTaskTest, TheResultComesToTheInterpretersThreadFromItsEventLoop) {
    const std::thread::id here = std::this_thread::get_id();
    // Written on the task's thread and read here without a lock. That holds because the read comes
    // after the delivery was seen, and the delivery follows the end of the work.
    std::thread::id worked_on;
    std::optional<std::thread::id> delivered_on;
    int delivered = 0;
    BackgroundTask<int> task(
        interp,
        [&](std::stop_token) {
            worked_on = std::this_thread::get_id();
            return 42;
        },
        [&](int result) {
            delivered = result;
            delivered_on = std::this_thread::get_id();
        });
    // Holds even if the work has already ended: this thread has not entered the event loop since
    // the task was made.
    EXPECT_FALSE(delivered_on.has_value()) << "nothing comes outside the event loop";

    ASSERT_TRUE(run_event_loop_until(interp, [&] { return delivered_on.has_value(); }));
    EXPECT_EQ(delivered, 42);
    EXPECT_EQ(*delivered_on, here);
    EXPECT_NE(worked_on, here);
    run_pending_events();
    EXPECT_EQ(delivered, 42) << "delivered once";
    EXPECT_TRUE(errors.empty());
}

TEST_F(BackgroundTaskTest, AResultNotYetDeliveredGoesWithTheTask) {
    // Lives outside the task's block, so a callback that came late would still have a counter to
    // raise and the test would see it.
    int deliveries = 0;
    {
        BackgroundTask<int> task(
            interp, [](std::stop_token) { return 1; }, [&](int) { ++deliveries; });
        // The task's end waits for its thread, which has then posted its result.
    }
    run_pending_events();
    EXPECT_EQ(deliveries, 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(BackgroundTaskTest, ItsEndStopsTheWorkAndWaitsForIt) {
    std::latch started(1);
    std::atomic<bool> stopped = false;
    int deliveries = 0;
    {
        BackgroundTask<int> task(
            interp,
            [&](std::stop_token stop) {
                started.count_down();
                std::mutex mutex;
                std::condition_variable_any never;
                std::unique_lock lock(mutex);
                // The predicate never becomes true, so the stop request is the one way out of this
                // wait. A task that did not ask its work to stop would hang in its destructor.
                never.wait(lock, stop, [] { return false; });
                // Set before the work returns. The test reads it right after the block with no
                // waiting of its own, which shows that the destructor waited for the thread.
                stopped = stop.stop_requested();
                return 0;
            },
            [&](int) { ++deliveries; });
        // Without this the task could be stopped before its work had begun, and the wait under
        // test might never be entered.
        started.wait();
    }
    EXPECT_TRUE(stopped);
    run_pending_events();
    EXPECT_EQ(deliveries, 0);
}

TEST_F(BackgroundTaskTest, AFailureOfTheWorkIsABackgroundErrorOfTheInterpretersThread) {
    int deliveries = 0;
    // The return type is spelled out because a lambda that does nothing but throw would be deduced
    // to return void, not int.
    BackgroundTask<int> task(
        interp, [](std::stop_token) -> int { throw StateError("Проверката не завърши."); },
        [&](int) { ++deliveries; });

    ASSERT_TRUE(run_event_loop_until(interp, [&] { return !errors.empty(); }));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "Проверката не завърши.");
    EXPECT_TRUE(errors[0].program_message);
    EXPECT_EQ(deliveries, 0);
}

TEST_F(BackgroundTaskTest, ItsDeliveryMayEndTheTask) {
    std::unique_ptr<BackgroundTask<int>> task;
    int delivered = 0;
    task = std::make_unique<BackgroundTask<int>>(
        interp, [](std::stop_token) { return 7; },
        [&](int result) {
            // Destroys the task from inside its own callback. The next line still reads the result
            // and a capture, so the callable has to outlive the task that delivered it.
            task.reset();
            delivered = result;
        });

    // Zero stands for not yet delivered, which is why the work returns a number other than zero.
    ASSERT_TRUE(run_event_loop_until(interp, [&] { return delivered != 0; }));
    EXPECT_EQ(delivered, 7);
    EXPECT_EQ(task, nullptr);
    run_pending_events();
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace krestal
