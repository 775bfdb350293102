#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/database.h"
#include "utils/column_spec.h"

namespace krestal {

// The five reports, in the order of the report choice.
enum class ReportId { due_items, payments, receipts, account_movements, forecast };

// What a report is asked for. The period is checked (checked_period).
struct ReportFilters {
    std::string start;
    std::string end;
    std::optional<ItemType> item_type{};  // absent: every type
    std::optional<Id> account_id{};       // absent: every account
    std::string account_name{};           // of account_id, for the chart's title
    std::string currency{};               // the base currency's code
};

struct ReportSeries {
    std::string name;
    std::vector<double> values;  // currency units, one per label
    std::string_view color_key;  // a key of the palette
};

struct ReportChart {
    std::string title;
    std::vector<std::string> labels;
    std::vector<ReportSeries> series;
    std::string kind;  // "bar" or "line"
};

// A report as a table (its columns and the rows' cell texts) and a chart.
struct Report {
    std::vector<ColumnSpec> columns;
    std::vector<std::vector<std::string>> rows;
    ReportChart chart;
};

struct ReportDefinition {
    ReportId id;
    std::string_view name;
    // Reads the store and lays the report out; throws ValidationError when the
    // filters do not suit the report.
    Report (*build)(const Database& database, const ReportFilters& filters);
};

// Every report, in the order of the report choice.
extern const std::array<ReportDefinition, 5> REPORTS;

const ReportDefinition& report_definition(ReportId id);

// The period of two date texts, both real days and the end not before the
// start. Throws ValidationError.
std::pair<std::string, std::string> checked_period(const std::string& start,
                                                   const std::string& end);

}  // namespace krestal
