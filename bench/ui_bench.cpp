// What a user of the pages waits for, on generated businesses of
// 10 000, 30 000 and 100 000 cash items, with the real pages in a window of
// 1460 × 880 on a display (run it under Xvfb): a search keystroke that finds a
// handful of items and one that finds half of them, a reload of the purchases
// page, opening the item editor, and a payment of 20 items followed by the
// reload of the payments page. Beside them the floor: the toolkit filling a
// table with as many rows of the same width from a Tcl loop.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/krestal_app.h"
#include "bench_databases.h"
#include "data_generator.h"
#include "dialogs/item_edit_dialog.h"
#include "dialogs/statement_import_window.h"
#include "pages/backup_page.h"
#include "pages/cash_operations_page.h"
#include "pages/dashboard_page.h"
#include "pages/items_page.h"
#include "pages/master_data_page.h"
#include "pages/recurring_page.h"
#include "pages/reports_page.h"
#include "pages/settlements_page.h"
#include "platform/temporary_folder.h"
#include "statement_plans.h"
#include "statements/camt053_reader.h"
#include "tk/prompts.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "widgets/theme.h"

namespace {

using krestal_bench::at_every_size;
using krestal_bench::database_for;

struct NoHost : krestal::PageHost {
    void refresh_all() override {}
    void handle_database_reset() override {}
    void handle_database_restore() override {}
    void handle_damaged_database() override {}
};

// One interpreter and window for the whole run: Tk starts once per process.
krestal::tk::Interp& interp() {
    static krestal::tk::Interp instance;
    return instance;
}

class Window {
  public:
    Window() {
        static bool styled = false;
        if (!styled) {
            krestal::configure_styles(interp());
            interp().call({"wm", "geometry", ".", "1190x880"});
            styled = true;
        }
    }

    template <class Page>
    void show(Page& page) {
        interp().call({"pack", page.path(), "-fill", "both", "-expand", 1});
        interp().update();
    }
};

template <class Page, class... Extra>
std::unique_ptr<Page> make_page(const krestal::Database& database, NoHost& host, Extra... extra) {
    Window window;
    auto page = std::make_unique<Page>(interp(), ".", database, host, extra...);
    window.show(*page);
    return page;
}

// The number of top-level rows of a table.
long row_count(const std::string& tree) {
    return static_cast<long>(interp().call({tree, "children", ""}).elements(interp().raw()).size());
}

// A reload of a page as it is shown (F5, showing the page, a change
// elsewhere): the rows are there already; `rows` counts those of `tree`.
template <class Page, class... Extra>
void page_reload(benchmark::State& state, const std::string& (Page::*tree)() const,
                 Extra... extra) {
    const krestal::Database* database = database_for(state);
    if (database == nullptr) return;
    NoHost host;
    auto page = make_page<Page>(*database, host, extra...);
    page->refresh();
    interp().update_idletasks();
    for (auto _ : state) {
        page->refresh();
        interp().update_idletasks();
    }
    state.counters["rows"] = static_cast<double>(row_count(((*page).*tree)()));
}

// The first load of a page after the start, into an empty table.
template <class Page, class... Extra>
void page_first_load(benchmark::State& state, Extra... extra) {
    const krestal::Database* database = database_for(state);
    if (database == nullptr) return;
    NoHost host;
    for (auto _ : state) {
        state.PauseTiming();
        auto page = make_page<Page>(*database, host, extra...);
        state.ResumeTiming();
        page->refresh();
        interp().update_idletasks();
        state.PauseTiming();
        state.counters["rows"] = static_cast<double>(row_count(page->tree()));
        page.reset();
        state.ResumeTiming();
    }
}

// The last key of a search: the page shows what the text without its last
// character finds, then the text is completed and the key released.
void search_keystroke(benchmark::State& state, const std::string& text) {
    const krestal::Database* database = database_for(state);
    if (database == nullptr) return;
    NoHost host;
    auto page = make_page<krestal::ItemsPage>(*database, host, krestal::ITEM_SALE);
    // Key events go to the window that has the keyboard focus.
    interp().call({"focus", "-force", page->search_entry()});
    interp().update();
    std::size_t last = text.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) --last;
    const std::string shorter = text.substr(0, last);  // one character less, not one byte
    for (auto _ : state) {
        state.PauseTiming();
        page->search().set(shorter);
        page->refresh();
        interp().update_idletasks();
        page->search().set(text);
        state.ResumeTiming();
        interp().call({"event", "generate", page->search_entry(), "<KeyRelease>"});
        interp().update_idletasks();
    }
    state.counters["rows"] = static_cast<double>(row_count(page->tree()));
}

void BM_search_finds_a_few(benchmark::State& state) {
    search_keystroke(state, krestal_bench::SEARCH_FEW_TEXT);
}
BENCHMARK(BM_search_finds_a_few)->Apply(at_every_size);

void BM_search_finds_half(benchmark::State& state) {
    search_keystroke(state, krestal_bench::SEARCH_TEXT);
}
BENCHMARK(BM_search_finds_half)->Apply(at_every_size);

void BM_purchases_page_reload(benchmark::State& state) {
    page_reload<krestal::ItemsPage>(state, &krestal::ItemsPage::tree, krestal::ITEM_PURCHASE);
}
BENCHMARK(BM_purchases_page_reload)->Apply(at_every_size);

void BM_purchases_page_first_load(benchmark::State& state) {
    page_first_load<krestal::ItemsPage>(state, krestal::ITEM_PURCHASE);
}
BENCHMARK(BM_purchases_page_first_load)->Apply(at_every_size);

// The toolkit alone: as many rows of nine cells into a table, each row with
// texts of its own, from a Tcl loop, after deleting the rows before. The table
// is a plain one beside the page's, made like it, so that the page's own rows
// are left as the page knows them.
void fill_floor(benchmark::State& state, const std::string& page_tree, long rows) {
    const std::string tree = ".floor_table";
    std::vector<krestal::tk::Obj> made{"ttk::treeview", tree};
    for (const char* option : {"-columns", "-height", "-show", "-style"}) {
        made.emplace_back(option);
        made.push_back(interp().call({page_tree, "cget", option}));
    }
    interp().call(made);
    interp().call({"place", tree, "-x", 0, "-y", 0, "-relwidth", 1, "-relheight", 1});
    interp().update();
    interp().call({"proc", "::bench_fill", "tree rows",
                   "$tree delete [$tree children {}]\n"
                   "for {set i 0} {$i < $rows} {incr i} {\n"
                   "  $tree insert {} end -id $i -values [list 2026-01-15 00012$i "
                   "\"Доставчик $i ООД\" Материали 2026-02-14 \"1 2$i,00 EUR\" {0,00 EUR} "
                   "\"1 $i,00 EUR\" Неплатена] -tags {}\n"
                   "}"});
    for (auto _ : state) {
        interp().call({"::bench_fill", tree, rows});
        interp().update_idletasks();
    }
    state.counters["rows"] = static_cast<double>(rows);
    interp().call({"destroy", tree});
}

// As many rows as the purchases page shows.
void BM_floor_fill_table(benchmark::State& state) {
    const krestal::Database* database = database_for(state);
    if (database == nullptr) return;
    NoHost host;
    auto page = make_page<krestal::ItemsPage>(*database, host, krestal::ITEM_PURCHASE);
    page->refresh();
    fill_floor(state, page->tree(), row_count(page->tree()));
}
BENCHMARK(BM_floor_fill_table)->Apply(at_every_size);

// As many rows as the movements page shows.
void BM_floor_fill_movements(benchmark::State& state) {
    const krestal::Database* database = database_for(state);
    if (database == nullptr) return;
    NoHost host;
    auto page = make_page<krestal::CashOperationsPage>(*database, host);
    page->refresh();
    fill_floor(state, page->tree(), row_count(page->tree()));
}
BENCHMARK(BM_floor_fill_movements)->Apply(at_every_size);

void BM_open_item_editor(benchmark::State& state) {
    const krestal::Database* database = database_for(state);
    if (database == nullptr) return;
    Window window;
    const krestal::Id item = database->list_open_items(false).front().id;
    for (auto _ : state) {
        krestal::ItemEditDialog dialog(interp(), ".", *database, krestal::ITEM_PURCHASE, item);
        interp().update_idletasks();
    }
}
BENCHMARK(BM_open_item_editor)->Apply(at_every_size);

// A statement of 5 000 lines read, matched and shown in the review window,
// from the file's bytes to the window drawn.
void BM_open_statement_window(benchmark::State& state) {
    const krestal::Database* database = database_for(state);
    if (database == nullptr) return;
    Window window;
    const std::string xml = krestal_bench::statement_xml(*database);
    const krestal::Id account = krestal_bench::first_bank_account(*database);
    long rows = 0;
    for (auto _ : state) {
        krestal::StatementImportWindow review(interp(), ".", *database, krestal::read_camt053(xml),
                                              account);
        interp().update();
        rows = row_count(review.tree());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_open_statement_window)->Apply(at_every_size);

// A hundredth paid on each of the first 20 open purchases, then the reload of
// the payments page that shows it.
void BM_pay_twenty_items_and_reload(benchmark::State& state) {
    const krestal::Database* database = database_for(state);
    if (database == nullptr) return;
    NoHost host;
    auto page = make_page<krestal::SettlementsPage>(*database, host, false);
    page->refresh();
    const krestal::Id account = database->list_accounts().front().id;
    for (auto _ : state) {
        krestal::SettlementRequest payment;
        payment.transaction_date = database->today();
        payment.account_id = account;
        state.PauseTiming();
        const std::vector<krestal::CashItemView> open = database->list_open_items(false);
        for (std::size_t index = 0; index < 20 && index < open.size(); ++index) {
            payment.allocations.push_back({open[index].id, 1});
        }
        state.ResumeTiming();
        database->create_settlement(payment);
        page->refresh();
        interp().update_idletasks();
    }
}
BENCHMARK(BM_pay_twenty_items_and_reload)->Apply(at_every_size);

void BM_cash_page_reload(benchmark::State& state) {
    page_reload<krestal::CashOperationsPage>(state, &krestal::CashOperationsPage::tree);
}
BENCHMARK(BM_cash_page_reload)->Apply(at_every_size);

void BM_dashboard_reload(benchmark::State& state) {
    page_reload<krestal::DashboardPage>(state, &krestal::DashboardPage::tree);
}
BENCHMARK(BM_dashboard_reload)->Apply(at_every_size);

void BM_recurring_page_reload(benchmark::State& state) {
    page_reload<krestal::RecurringPage>(state, &krestal::RecurringPage::pending_tree);
}
BENCHMARK(BM_recurring_page_reload)->Apply(at_every_size);

void BM_master_data_page_reload(benchmark::State& state) {
    page_reload<krestal::MasterDataPage>(state, &krestal::MasterDataPage::counterparties_tree);
}
BENCHMARK(BM_master_data_page_reload)->Apply(at_every_size);

void BM_cash_page_first_load(benchmark::State& state) {
    page_first_load<krestal::CashOperationsPage>(state);
}
BENCHMARK(BM_cash_page_first_load)->Apply(at_every_size);

void BM_payments_page_reload(benchmark::State& state) {
    page_reload<krestal::SettlementsPage>(state, &krestal::SettlementsPage::tree, false);
}
BENCHMARK(BM_payments_page_reload)->Apply(at_every_size);

void BM_payments_page_first_load(benchmark::State& state) {
    page_first_load<krestal::SettlementsPage>(state, false);
}
BENCHMARK(BM_payments_page_first_load)->Apply(at_every_size);

// Page Down in a table that has the keyboard focus, from its first row on;
// every fiftieth press the table goes back to its start (not timed), so the
// list never runs out.
template <class Page, class... Extra>
void scroll_by_a_page(benchmark::State& state, Extra... extra) {
    const krestal::Database* database = database_for(state);
    if (database == nullptr) return;
    NoHost host;
    auto page = make_page<Page>(*database, host, extra...);
    page->refresh();
    const std::string& tree = page->tree();
    interp().call({"focus", "-force", tree});
    interp().update();
    long presses = 0;
    for (auto _ : state) {
        if (presses++ % 50 == 0) {
            state.PauseTiming();
            interp().call({"event", "generate", tree, "<Home>"});
            interp().update();
            state.ResumeTiming();
        }
        interp().call({"event", "generate", tree, "<Next>"});
        interp().update_idletasks();
    }
    state.counters["rows"] = static_cast<double>(row_count(tree));
}

void BM_scroll_by_a_page(benchmark::State& state, int page) {
    switch (page) {
        case 0:
            scroll_by_a_page<krestal::ItemsPage>(state, krestal::ITEM_PURCHASE);
            break;
        case 1:
            scroll_by_a_page<krestal::CashOperationsPage>(state);
            break;
        default:
            scroll_by_a_page<krestal::SettlementsPage>(state, false);
    }
}
BENCHMARK_CAPTURE(BM_scroll_by_a_page, purchases, 0)->Apply(at_every_size);
BENCHMARK_CAPTURE(BM_scroll_by_a_page, cash, 1)->Apply(at_every_size);
BENCHMARK_CAPTURE(BM_scroll_by_a_page, payments, 2)->Apply(at_every_size);

// One report over the period the page proposes (the account report on the
// first account), shown again as the user's "Покажи" would.
void BM_report(benchmark::State& state, std::size_t report) {
    const krestal::Database* database = database_for(state);
    if (database == nullptr) return;
    NoHost host;
    auto page = make_page<krestal::ReportsPage>(*database, host);
    page->refresh();  // fills the account list
    // The first account after "Всички", as the user picks it from the list.
    const std::vector<krestal::tk::Obj> accounts =
        interp().call({page->account_combo(), "cget", "-values"}).elements(interp().raw());
    if (accounts.size() > 1) page->account_variable().set(accounts[1].str());
    page->report_variable().set(krestal::REPORTS[report].name);
    page->refresh();
    interp().update_idletasks();
    for (auto _ : state) {
        page->refresh();
        interp().update_idletasks();
    }
    state.counters["rows"] = static_cast<double>(row_count(page->tree()));
}
BENCHMARK_CAPTURE(BM_report, due_items, 0)->Apply(at_every_size);
BENCHMARK_CAPTURE(BM_report, payments, 1)->Apply(at_every_size);
BENCHMARK_CAPTURE(BM_report, receipts, 2)->Apply(at_every_size);
BENCHMARK_CAPTURE(BM_report, account, 3)->Apply(at_every_size);
BENCHMARK_CAPTURE(BM_report, forecast, 4)->Apply(at_every_size);

// Answers the save dialog with a file in a temporary folder.
class SavingPrompts : public krestal::tk::Prompts {
  public:
    explicit SavingPrompts(std::string file) : file_(std::move(file)) {}
    void information(const std::string&, const std::string&, const std::string&) override {}
    void error(const std::string&, const std::string&, const std::string& message) override {
        throw std::runtime_error(message);
    }
    bool ask_yes_no(const std::string&, const std::string&, const std::string&) override {
        return true;
    }
    std::optional<bool> ask_yes_no_cancel(const std::string&, const std::string&,
                                          const std::string&) override {
        return true;
    }
    std::optional<std::string> save_file(const std::string&,
                                         const krestal::tk::FileDialogOptions&) override {
        return file_;
    }
    std::optional<std::string> open_file(const std::string&,
                                         const krestal::tk::FileDialogOptions&) override {
        return std::nullopt;
    }
    std::optional<std::string> ask_string(const std::string&, const std::string&,
                                          const std::string&, const std::string&) override {
        return std::nullopt;
    }

  private:
    std::string file_;
};

// The largest report there is, every item of the business falling due, written
// to a CSV file.
void BM_export_every_item(benchmark::State& state) {
    const krestal::Database* database = database_for(state);
    if (database == nullptr) return;
    krestal::platform::TemporaryFolder folder("veltrano-bench-csv-");
    krestal::tk::PromptsScope prompts(
        std::make_unique<SavingPrompts>((folder.path() / "report.csv").string()));
    NoHost host;
    auto page = make_page<krestal::ReportsPage>(*database, host);
    page->report_variable().set(krestal::REPORTS[0].name);
    page->start_variable().set("1900-01-01");
    page->end_variable().set("2999-12-31");
    page->refresh();
    for (auto _ : state) page->_export();
    state.counters["rows"] = static_cast<double>(row_count(page->tree()));
}
BENCHMARK(BM_export_every_item)->Apply(at_every_size);

void BM_backup_page_reload(benchmark::State& state) {
    const krestal::Database* database = database_for(state);
    if (database == nullptr) return;
    NoHost host;
    auto page = make_page<krestal::BackupPage>(*database, host);
    for (auto _ : state) {
        page->refresh();
        interp().update_idletasks();
    }
}
BENCHMARK(BM_backup_page_reload)->Apply(at_every_size);

// A press on a page's button in the sidebar of the main window, from another
// page, until the page is drawn. The window is the program's own; it is made
// for each benchmark and taken down after it, so these run last.
void BM_page_switch(benchmark::State& state, const char* key) {
    const krestal::Database* database = database_for(state);
    if (database == nullptr) return;
    const std::string shown(key);
    // Away to a page that costs little to show, so the untimed half stays short.
    const std::string away = shown == "recurring" ? "backup" : "recurring";
    {
        krestal::KrestalApp app(interp(), *database);
        interp().update();
        for (auto _ : state) {
            state.PauseTiming();
            app.show_page(away);
            interp().update();
            state.ResumeTiming();
            app.show_page(shown);
            interp().update_idletasks();
        }
    }
    for (const krestal::tk::Obj& child :
         interp().call({"winfo", "children", "."}).elements(interp().raw())) {
        interp().call({"destroy", child});
    }
}
BENCHMARK_CAPTURE(BM_page_switch, dashboard, "dashboard")->Apply(at_every_size);
BENCHMARK_CAPTURE(BM_page_switch, purchases, "purchases")->Apply(at_every_size);
BENCHMARK_CAPTURE(BM_page_switch, sales, "sales")->Apply(at_every_size);
BENCHMARK_CAPTURE(BM_page_switch, expenses, "expenses")->Apply(at_every_size);
BENCHMARK_CAPTURE(BM_page_switch, recurring, "recurring")->Apply(at_every_size);
BENCHMARK_CAPTURE(BM_page_switch, receipts, "receipts")->Apply(at_every_size);
BENCHMARK_CAPTURE(BM_page_switch, payments, "payments")->Apply(at_every_size);
BENCHMARK_CAPTURE(BM_page_switch, cash, "cash")->Apply(at_every_size);
BENCHMARK_CAPTURE(BM_page_switch, reports, "reports")->Apply(at_every_size);
BENCHMARK_CAPTURE(BM_page_switch, master, "master")->Apply(at_every_size);
BENCHMARK_CAPTURE(BM_page_switch, backup, "backup")->Apply(at_every_size);

}  // namespace

int main(int argc, char** argv) {
    return krestal_bench::run_benchmarks(argc, argv);
}
