#pragma once

// What the generator plans before it writes: its randomness, its calendar,
// and the plans of the items and of the money that moves.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "db/records.h"
#include "platform/clock.h"
#include "utils/codes.h"
#include "utils/dates.h"

namespace krestal_bench::plans {

using krestal::Id;
using krestal::Minor;

inline constexpr int HISTORY_DAYS = 730;  // document dates span the last two years
inline constexpr int MAX_TERM_DAYS = 60;
inline constexpr std::size_t MAX_ITEMS_PER_SETTLEMENT = 6;
inline constexpr int SETTLEMENT_WINDOW_DAYS = 5;

// ---------------------------------------------------------------- randomness

class Random {
  public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(engine_);
    }
    Minor minor_between(Minor low, Minor high) {
        return std::uniform_int_distribution<Minor>(low, high)(engine_);
    }
    bool chance(double probability) { return unit() < probability; }
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }
    std::size_t index(std::size_t size) {
        return std::uniform_int_distribution<std::size_t>(0, size - 1)(engine_);
    }
    // Front-heavy choice: a few regular partners get most of the documents.
    std::size_t skewed_index(std::size_t size) {
        double u = unit();
        return std::min(size - 1, static_cast<std::size_t>(static_cast<double>(size) * u * u));
    }
    // Spread evenly on a log scale, as invoice amounts are: many small, few large.
    Minor amount(Minor low, Minor high) {
        double from = std::log(static_cast<double>(low));
        double to = std::log(static_cast<double>(high));
        return std::max<Minor>(1, std::llround(std::exp(from + (to - from) * unit())));
    }
    template <class T>
    const T& pick(const std::vector<T>& values) {
        return values[index(values.size())];
    }
    std::uint64_t bits() { return engine_(); }
    std::mt19937_64& engine() { return engine_; }

  private:
    std::mt19937_64 engine_;
};

// Dates as days before today (negative: in the future), turned into text once.
class Calendar {
  public:
    Calendar() : today_(krestal::platform::Clock().today()) {}
    const std::string& date(int days_ago) {
        auto [entry, inserted] = cache_.try_emplace(days_ago);
        if (inserted) entry->second = krestal::add_days(today_, -days_ago);
        return entry->second;
    }

  private:
    std::string today_;
    std::map<int, std::string> cache_;
};

// A random (version 4) UUID from the generator's own randomness, so that the
// same seed gives the same file.
std::string uuid_text(Random& random);

// ---------------------------------------------------------------- plans

struct VatChoice {
    Id id = 0;
    std::int64_t basis_points = 0;
};

struct CategoryChoice {
    Id id = 0;
    std::string name;
};

struct Reference {
    Id eur = 0;
    std::vector<VatChoice> vat_rates;
    std::discrete_distribution<std::size_t> vat_weights;
    Id bank_transfer = 0;
    Id cash_payment = 0;
    Id card_payment = 0;
    std::map<krestal::ItemType, std::vector<CategoryChoice>> categories;
};

struct Partners {
    std::vector<Id> suppliers;
    std::vector<Id> customers;
    std::map<std::string, Id> recipients;  // institutions paid for other expenses
};

struct Accounts {
    Id main = 0;
    Id salaries = 0;
    Id deposit = 0;
    Id cash_desk = 0;
};

struct ItemPlan {
    Id id = 0;
    krestal::ItemType item_type{};
    std::optional<Id> counterparty_id;
    std::optional<std::string> description;
    int document_ago = 0;
    std::optional<std::string> document_number;
    Minor net = 0;
    std::optional<Id> vat_rate_id;
    Minor gross = 0;
    int due_ago = 0;
    std::optional<Id> category_id;
    std::optional<std::string> notes;
    bool cancelled = false;
    bool salary = false;
};

// One part of an item's payment, before parts are gathered into settlements.
struct Piece {
    Id item_id = 0;
    krestal::Direction direction{};
    int ago = 0;
    Minor amount = 0;
    bool salary = false;
};

struct TransactionPlan {
    int ago = 0;
    Id account_id = 0;
    krestal::Direction direction{};
    krestal::TxType transaction_type{};
    Minor amount = 0;
    std::optional<Id> payment_method_id;
    std::optional<std::string> description;
    std::optional<std::string> transfer_group;
    std::vector<std::pair<Id, Minor>> allocations;
};

}  // namespace krestal_bench::plans
