/*
 * Measures three steps of a running program and prints them as one line of key=value pairs. The
 * first drawing is timed from the caller's start point, then a full refresh, then a small
 * settlement with its refresh. Each measurement ends after interp.update(), so pending redraws are
 * counted, and the order matters because the settlement changes the data the refresh reads.
 */
#include "app/startup_timing.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace krestal {

namespace {

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// A payment of one hundredth on each of the first three open purchases, as the
// payments page would book it; absent when the business has too little.
std::optional<SettlementRequest> three_item_payment(const Database& database) {
    const std::vector<AccountView> accounts = database.list_accounts();
    const std::vector<CashItemView> open = database.list_open_items(false);
    // Settling needs an account to pay from and three open items; with fewer, the caller skips the
    // step.
    if (accounts.empty() || open.size() < 3) return std::nullopt;
    SettlementRequest request;
    request.transaction_date = database.today();
    request.account_id = accounts.front().id;
    for (std::size_t index = 0; index < 3; ++index)
        request.allocations.push_back({open[index].id, 1});
    return request;
}

}  // namespace

void report_timings_and_close(tk::Interp& interp, KrestalApp& app, const Database& database,
                              std::chrono::steady_clock::time_point started) {
    interp.update();
    const double drawn = milliseconds_since(started);
    // The steady clock has no fixed epoch, so wall time is taken as well, which another process
    // can compare with its own.
    const auto epoch_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();

    auto refresh_start = std::chrono::steady_clock::now();
    app.refresh_all();
    interp.update();
    const double refresh = milliseconds_since(refresh_start);

    // Stays "-" when no payment could be built, so the printed line keeps all four keys.
    std::string settle = "-";
    if (std::optional<SettlementRequest> payment = three_item_payment(database)) {
        // The clock starts after the request is built, which leaves its queries out; the
        // settlement itself is really booked in this database.
        auto settle_start = std::chrono::steady_clock::now();
        database.create_settlement(*payment);
        app.refresh_all();
        interp.update();
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", milliseconds_since(settle_start));
        settle = buffer;
    }

    std::printf(
        "drawn_at_epoch_ms=%lld run_to_drawn_ms=%.1f refresh_all_ms=%.1f "
        "settle_and_refresh_ms=%s\n",
        static_cast<long long>(epoch_ms), drawn, refresh, settle.c_str());
    // Output to a pipe is buffered, so it is pushed out before the window is destroyed.
    std::fflush(stdout);
    interp.call({"destroy", "."});
}

}  // namespace krestal
