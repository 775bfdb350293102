#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/report_files.h"
#include "models/reports.h"
#include "pages/base_page.h"
#include "tk/var.h"
#include "widgets/date_entry.h"
#include "widgets/simple_chart.h"
#include "widgets/tree_rows.h"

namespace krestal {

// Five reports over a chosen period, each a table and a chart: the items
// falling due, the payments made, the receipts received, the movements and
// running balance of one account, and the day-by-day forecast (models/reports).
// The table last shown can be exported to a CSV file or an Excel workbook. The
// page only reads.
class ReportsPage : public BasePage {
  public:
    ReportsPage(tk::Interp& interp, const std::string& parent, const Database& database,
                PageHost& app);

    // Reloads the account choice, checks the period and shows the chosen
    // report; a refused period leaves the previous report in place.
    void refresh() override;
    // Writes the table last shown to a CSV file the user chooses.
    void _export();
    // Writes it to an Excel workbook the user chooses.
    void _export_workbook();

    // For inspection (tests, screenshots).
    // The report table's path; empty until the first report has been shown.
    const std::string& tree() const { return tree_; }
    // The rows of the report shown, in view or not.
    TreeRows& table_rows() { return *rows_; }
    SimpleChart& chart() { return *chart_; }
    tk::Var& report_variable() { return *report_; }
    tk::Var& start_variable() { return start_->variable(); }
    tk::Var& end_variable() { return end_->variable(); }
    tk::Var& item_type_variable() { return *item_type_; }
    tk::Var& account_variable() { return *account_; }
    const std::string& report_combo() const { return report_combo_; }
    const std::string& item_type_combo() const { return item_type_combo_; }
    const std::string& account_combo() const { return account_combo_; }
    const std::string& show_button() const { return show_button_; }
    const std::string& export_button() const { return export_button_; }
    const std::string& workbook_button() const { return workbook_button_; }

  private:
    void build_filters();
    void place_filters(bool two_lines);
    void fit_filters();
    // What the card needs to hold every filter and both buttons in one row.
    std::int64_t one_line_width();
    void build_panes();
    void fit_panes_when_idle();
    void fit_panes();
    void reload_accounts();
    // The place of the account choice in account_choices_.
    std::size_t chosen_account_index() const;
    // The report of the report choice.
    const ReportDefinition& chosen_report();
    // The filters as chosen, the period checked; throws ValidationError.
    ReportFilters chosen_filters() const;

    // Replaces the table (a new one only when the columns change) and the
    // export data with these rows.
    void _set_table(std::string name, const std::vector<ColumnSpec>& columns,
                    std::vector<std::vector<std::string>> rows);
    void show_chart(const ReportChart& chart);
    // A kind of file the table is exported to (defined with the exports).
    struct ExportFormat;
    void export_to(const ExportFormat& format);

    std::unique_ptr<tk::Var> report_;
    std::unique_ptr<tk::Var> item_type_;
    std::unique_ptr<tk::Var> account_;
    std::unique_ptr<DateEntry> start_;
    std::unique_ptr<DateEntry> end_;
    std::unique_ptr<SimpleChart> chart_;
    // The account choice in its order: "Всички" without an account, then the
    // active accounts by name; the choice is read by its place, not its text.
    std::vector<std::pair<std::string, std::optional<Id>>> account_choices_;

    std::string filters_;
    std::vector<std::string> filter_headings_;
    std::vector<std::string> filter_controls_;  // in order, the two buttons' frame last
    bool two_lines_ = false;
    std::string report_combo_;
    std::string item_type_combo_;
    std::string account_combo_;
    std::string show_button_;
    std::string export_button_;
    std::string workbook_button_;
    std::string table_card_;
    std::string panes_;
    std::string fit_panes_command_;

    std::string tree_;
    std::vector<ColumnSpec> tree_columns_;
    std::unique_ptr<TreeRows> rows_;

    // What the exports write: the table last shown; absent before the first.
    std::optional<ReportTable> shown_;
};

}  // namespace krestal
