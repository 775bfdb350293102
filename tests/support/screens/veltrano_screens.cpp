// Takes pictures of the program's screens for a person to look at: the main
// window on a prepared business, page by page, with its dialogs open. Runs on
// a display (scripts/screens starts a virtual one) and saves one PNG per
// screen through ImageMagick.
// Usage: veltrano_screens DATABASE OUTPUT_FOLDER [WIDTHxHEIGHT]
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/krestal_app.h"
#include "db/database.h"
#include "dialogs/account_dialog.h"
#include "dialogs/adjustment_dialog.h"
#include "dialogs/category_dialog.h"
#include "dialogs/counterparty_dialog.h"
#include "dialogs/csv_mapping_dialog.h"
#include "dialogs/item_edit_dialog.h"
#include "dialogs/line_proposal_dialog.h"
#include "dialogs/recurring_dialog.h"
#include "dialogs/reset_database_dialog.h"
#include "dialogs/statement_import_window.h"
#include "dialogs/transfer_dialog.h"
#include "pages/backup_page.h"
#include "pages/items_page.h"
#include "pages/master_data_page.h"
#include "pages/reports_page.h"
#include "pages/settlements_page.h"
#include "tk/interp.h"
#include "tk/message_box.h"
#include "tk/prompts.h"
#include "utils/codes.h"

// POSIX leaves this declaration to the program. It stands outside the unnamed namespace, where it
// would name a different variable.
extern char** environ;

namespace {

using namespace krestal;
namespace fs = std::filesystem;

// Answers every question without a person: yes, and a fixed amount for a prompt.
class AnsweringPrompts : public tk::Prompts {
  public:
    // Public, so a caller can put in another answer; the comma is the decimal separator.
    std::string text_answer = "1500,00";
    void information(const std::string&, const std::string&, const std::string&) override {}
    void error(const std::string&, const std::string&, const std::string&) override {}
    bool ask_yes_no(const std::string&, const std::string&, const std::string&) override {
        return true;
    }
    std::optional<bool> ask_yes_no_cancel(const std::string&, const std::string&,
                                          const std::string&) override {
        return true;
    }
    std::optional<std::string> save_file(const std::string&,
                                         const tk::FileDialogOptions&) override {
        // No path is given back, so the caller gets no file to write.
        return std::nullopt;
    }
    std::optional<std::string> open_file(const std::string&,
                                         const tk::FileDialogOptions&) override {
        return std::nullopt;
    }
    std::optional<std::string> ask_string(const std::string&, const std::string&,
                                          const std::string&, const std::string&) override {
        return text_answer;
    }
};

// Photographs the whole display and cuts the window out of it, so whatever lies over the window is
// in the picture too. It holds the interpreter by reference, which must therefore outlive it.
class Camera {
  public:
    Camera(tk::Interp& interp, fs::path folder) : interp_(interp), folder_(std::move(folder)) {}

    // Saves the window (a toplevel path) as NAME.png once everything is drawn.
    void take(const std::string& name, const std::string& window = ".") {
        // One pass is not enough, since drawing can raise further events. Five rounds with pauses
        // of 60 ms give the display at least 300 ms, and events arriving in a pause are handled by
        // the next round.
        for (int round = 0; round < 5; ++round) {
            interp_.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        // Asks Tk for one measure of the window in pixels; the root coordinates count from the
        // corner of the screen, as the cropping needs.
        const auto metric = [&](const char* what) {
            return std::to_string(interp_.call({"winfo", what, window}).as_int());
        };
        // ImageMagick's geometry form: a window of 1200 by 800 at 40, 30 becomes "1200x800+40+30".
        // Measured after the rounds above, when the layout has settled.
        const std::string crop = metric("width") + "x" + metric("height") + "+" + metric("rootx") +
                                 "+" + metric("rooty");
        const fs::path full = folder_ / (name + ".full.png");
        run({"/usr/bin/import", "-window", "root", full.string()});
        // +repage drops the offset that the crop would otherwise leave recorded in the PNG.
        run({"/usr/bin/convert", full.string(), "-crop", crop, "+repage",
             (folder_ / (name + ".png")).string()});
        fs::remove(full);
        std::printf("%s\n", (folder_ / (name + ".png")).c_str());
    }

  private:
    // Taken by value: the argument array needs writable characters, and this copy keeps them alive
    // until the child has started.
    static void run(std::vector<std::string> command) {
        std::vector<char*> argv;
        for (std::string& word : command) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        // posix_spawn does not search PATH, hence the full paths of the commands. When it reports
        // an error there is no child to wait for.
        if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return;
        int status = 0;
        // The wait keeps the steps in order: the crop reads the file the capture wrote, and the
        // capture is deleted after the crop.
        waitpid(child, &status, 0);
    }

    tk::Interp& interp_;
    fs::path folder_;
};

// Takes the picture of a dialog while it is open over its page.
void take_dialog(Camera& camera, ModalDialog& dialog, const std::string& name) {
    // Placed before the picture, because the crop takes the position the dialog has at that
    // moment.
    dialog.center();
    camera.take(name, dialog.path());
}

void take_master_data(tk::Interp& interp, Camera& camera, KrestalApp& app,
                      const Database& database) {
    app.show_page("master");
    auto* master = dynamic_cast<MasterDataPage*>(app.page("master"));
    // File names in the order of the notebook's tabs: the loop uses one index for both, so a tab
    // added or moved has to be matched here.
    const char* tabs[] = {"master-accounts", "master-counterparties", "master-categories",
                          "master-system"};
    for (int tab = 0; tab < 4; ++tab) {
        interp.call({master->notebook(), "select", tab});
        camera.take(tabs[tab]);
    }
    // Back to the first tab, so the dialogs below do not open over the last one pictured.
    interp.call({master->notebook(), "select", 0});
    const std::string parent = master->path();
    {
        // Each dialog has its own block and is gone before the next is built. This one edits the
        // first account, so the database must hold at least one.
        AccountDialog dialog(interp, parent, database, database.list_accounts().front());
        take_dialog(camera, dialog, "dialog-account");
    }
    {
        // Likewise needs at least one counterparty in the database.
        CounterpartyDialog dialog(interp, parent, database, database.list_counterparties().front());
        take_dialog(camera, dialog, "dialog-counterparty");
    }
    {
        CategoryDialog dialog(interp, parent, database);
        take_dialog(camera, dialog, "dialog-category");
    }
}

void take_cash(tk::Interp& interp, Camera& camera, KrestalApp& app, const Database& database) {
    app.show_page("cash");
    camera.take("cash");
    const std::string parent = app.page("cash")->path();
    {
        // The flag chooses between the two faces of the same dialog: true for an opening balance,
        // false for a correction.
        AdjustmentDialog dialog(interp, parent, database, true);
        take_dialog(camera, dialog, "dialog-opening");
    }
    {
        AdjustmentDialog dialog(interp, parent, database, false);
        take_dialog(camera, dialog, "dialog-adjustment");
    }
    {
        TransferDialog dialog(interp, parent, database);
        take_dialog(camera, dialog, "dialog-transfer");
    }
}

void take_payments(tk::Interp& interp, Camera& camera, KrestalApp& app) {
    app.show_page("payments");
    auto* payments = dynamic_cast<SettlementsPage*>(app.page("payments"));
    // In a ttk tree the empty name is the invisible root, so its children are the top rows.
    const std::vector<tk::Obj> rows =
        interp.call({payments->tree(), "children", ""}).elements(interp.raw());
    // Calls the page's own click handler with a row and a column, as the pointer would, on up to
    // three rows. A shorter list is simply clicked through.
    for (std::size_t index = 0; index < rows.size() && index < 3; ++index) {
        payments->_click(rows[index].str(), "#1");
    }
    // The second row is double-clicked in column #7 before the picture, so its effect is seen too.
    // The size test guards the index.
    if (rows.size() > 1) payments->_double_click(rows[1].str(), "#7");
    camera.take("payments");
}

// Each report over the period the page proposes, the account report on the
// first account.
void take_reports(tk::Interp& interp, Camera& camera, KrestalApp& app) {
    app.show_page("reports");
    auto* reports = dynamic_cast<ReportsPage*>(app.page("reports"));
    // Read from the combo box itself, so the value set below is spelled exactly as the page offers
    // it.
    const std::vector<tk::Obj> accounts =
        interp.call({reports->account_combo(), "cget", "-values"}).elements(interp.raw());
    // Index 0 is passed over; the first account is the entry after it. With no such entry the page
    // keeps its own choice.
    if (accounts.size() > 1) reports->account_variable().set(accounts[1].str());
    for (std::size_t index = 0; index < REPORTS.size(); ++index) {
        reports->report_variable().set(REPORTS[index].name);
        // Called explicitly after the variable is set, so the picture shows the report just
        // chosen.
        reports->refresh();
        camera.take("report-" + std::to_string(index + 1));
    }
}

void take_backup(tk::Interp& interp, Camera& camera, KrestalApp& app, const Database& database) {
    app.show_page("backup");
    // The picture shows the checks' findings, which come in from their thread.
    auto* backup = dynamic_cast<BackupPage*>(app.page("backup"));
    while (backup != nullptr && backup->checking()) Tcl_DoOneEvent(TCL_ALL_EVENTS);
    camera.take("backup");
    ResetDatabaseDialog dialog(interp, app.page("backup")->path(), database);
    camera.take("dialog-reset", dialog.path());
}

// A month's statement of the first account: a dozen receipts paying open
// sales by number or by name, payments of purchases, a fee and a stranger.
StatementFile sample_statement(const Database& database) {
    // Amounts and names come from the open items of the database, so the lines have real items to
    // match, while the dates are fixed in November 2026.
    Statement statement;
    statement.currency = database.base_currency()->code;
    statement.from_date = "2026-11-01";
    statement.to_date = "2026-11-30";
    // Starts as the opening balance and is moved by each line added, so after the last line it is
    // the closing balance and the statement adds up.
    Minor closing = 125'000'000;
    statement.balances.push_back({"OPBD", closing, statement.currency, statement.from_date});
    int day = 2;
    // Captures by reference: it appends to the statement and moves both the day and the running
    // balance, so the order of the calls is the order and dating of the lines.
    auto add = [&](bool credit, Minor amount, std::string name, std::string text) {
        StatementLine line;
        line.credit = credit;
        line.amount_minor = amount;
        line.currency = statement.currency;
        line.booking_date = "2026-11-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
        // Days run from 2 upwards and would go from 28 back to 1, which keeps the date valid. At
        // most 14 lines are added here, so the last is dated the 15th at the latest.
        day = day % 28 + 1;
        line.counterparty_name = std::move(name);
        line.remittance = std::move(text);
        // The size is read before the line is appended, so references start at 1 and stay distinct
        // within the statement.
        line.bank_reference = "SCREEN-" + std::to_string(statement.lines.size() + 1);
        closing += credit ? amount : -amount;
        statement.lines.push_back(std::move(line));
    };
    int sales = 0;
    for (const CashItemView& item : database.list_open_items(true)) {
        // Compares before counting, so eight sales are used and the ninth ends the loop. Inside
        // the body the count already starts at 1.
        if (sales++ == 8) break;
        const std::string name = item.counterparty_name.value_or("Клиент");
        // The third and sixth receipts leave out the document number, so they can be recognised by
        // name and amount but not by number.
        if (sales % 3 == 0) {
            add(true, item.remaining_minor, name, "Плащане");
        } else {
            add(true, item.remaining_minor, name,
                "Плащане по фактура № " + item.document_number.value_or("—"));
        }
    }
    int purchases = 0;
    for (const CashItemView& item : database.list_open_items(false)) {
        // The same count for purchases, stopping after four.
        if (purchases++ == 4) break;
        add(false, item.remaining_minor, item.counterparty_name.value_or("Доставчик"),
            "Ф-ра " + item.document_number.value_or("—"));
    }
    // A fee and an unknown payer, neither taken from an open item, show how lines without a
    // counterpart look.
    add(false, 1'250, "Банката", "Такса за обслужване на сметката за месец ноември 2026 г.");
    add(true, 4'870'000, "Непознат контрагент с много дълго наименование ЕООД",
        "Авансово плащане по договор за доставка на оборудване");
    // Has to follow the last line added, since only then is the running balance the closing one.
    statement.balances.push_back({"CLBD", closing, statement.currency, statement.to_date});
    StatementFile file;
    // The helper above refers to this statement, so no line may be added once it has been moved
    // away.
    file.statements.push_back(std::move(statement));
    // November has 30 days; the invented entry gives the window a skipped record to report.
    file.skipped.push_back({41, "Датата „2026-11-31“ не е валидна."});
    return file;
}

void take_statement(tk::Interp& interp, Camera& camera, KrestalApp& app, const Database& database) {
    app.show_page("cash");
    const std::string parent = app.page("cash")->path();
    const std::vector<AccountView> accounts = database.list_accounts();
    // Both the statement and its window are made for the first account, so without one there is
    // nothing to picture.
    if (accounts.empty()) return;
    {
        StatementImportWindow window(interp, parent, database, sample_statement(database),
                                     accounts.front().id);
        window.center();
        // Focus and selection are separate in a ttk tree, so both are set to make the row look as
        // if a person had chosen it.
        interp.call({window.tree(), "focus", "2"});
        interp.call({window.tree(), "selection", "set", "2"});
        camera.take("dialog-statement", window.path());
        // Works on the review owned by the window and is declared after it, so it is destroyed
        // first. The window's own picture is taken before this dialog covers it.
        LineProposalDialog line(interp, window.path(), *window.review(), 1);
        take_dialog(camera, line, "dialog-statement-line");
    }
    {
        // Semicolons separate the fields because the comma is the decimal sign. The sample row
        // fills the credit column, leaves the debit empty and groups thousands with a space.
        CsvMappingDialog mapping(interp, parent, database,
                                 "Дата;Контрагент;IBAN;Основание;Дебит;Кредит;Валута\r\n"
                                 "10.11.2026;Алфа ООД;;Фактура 1001;;1 200,00;EUR\r\n");
        take_dialog(camera, mapping, "dialog-statement-csv");
    }
}

// A box of the program's own, pictured once it holds the input, then closed.
void take_message_box(tk::Interp& interp, Camera& camera, const std::string& name,
                      const tk::MessageBoxContent& content) {
    // A std::function and not a plain lambda variable, because the body schedules itself again by
    // name. It is captured by reference, which holds as long as this function has not returned.
    std::function<void()> when_open = [&] {
        // Tk names the window that holds the input grab, which an open box takes. An empty answer
        // means it is not up yet, and the question is put again after 5 ms.
        const std::string box = interp.text({"grab", "current"});
        if (box.empty()) {
            interp.after(5, when_open);
            return;
        }
        camera.take(name, box);
        // Closing the box from here takes the place of a person pressing a button and lets the
        // call that shows it return.
        interp.call({"destroy", box});
    };
    // Scheduled before the box is shown, because that call does not return until the box is
    // closed.
    interp.after(5, when_open);
    tk::show_message_box(interp, content);
}

void take_message_boxes(tk::Interp& interp, Camera& camera) {
    take_message_box(
        interp, camera, "message-error",
        {".",
         "Проверете данните",
         "Сумата за разпределяне (3 840 000,00) е по-голяма от остатъка на избраните документи "
         "(3 500 000,00). Намалете сумата или изберете още документи.",
         tk::MessageIcon::error,
         {{"ok", "Добре"}},
         "ok",
         ""});
    // Three buttons and a longer question, against the single button of the error box above.
    take_message_box(interp, camera, "message-question",
                     {".",
                      "Минали плащания",
                      "Задължението има 3 неплатени периода преди днес. Да бъдат ли отбелязани "
                      "като платени?",
                      tk::MessageIcon::question,
                      {{"yes", "Да"}, {"no", "Не"}, {"cancel", "Отказ"}},
                      "cancel",
                      ""});
}

void take_all(tk::Interp& interp, KrestalApp& app, const Database& database, Camera& camera) {
    // The page keys serve as file names too, so renaming a page renames its picture.
    for (const char* key : {"dashboard", "purchases", "sales", "expenses", "receipts"}) {
        app.show_page(key);
        camera.take(key);
    }
    take_payments(interp, camera, app);
    // The page is brought up first so that the editor is pictured over the list it belongs to; the
    // expense editor below does the same.
    app.show_page("purchases");
    {
        ItemEditDialog dialog(interp, app.page("purchases")->path(), database, ITEM_PURCHASE);
        take_dialog(camera, dialog, "editor-purchase");
    }
    app.show_page("expenses");
    {
        ItemEditDialog dialog(interp, app.page("expenses")->path(), database, ITEM_EXPENSE);
        take_dialog(camera, dialog, "editor-expense");
    }
    app.show_page("recurring");
    camera.take("recurring");
    {
        // Opens the first recurring obligation, so the database must hold at least one.
        RecurringDialog dialog(interp, app.page("recurring")->path(), database,
                               database.list_recurring().front().id);
        take_dialog(camera, dialog, "dialog-recurring");
    }
    take_cash(interp, camera, app, database);
    take_statement(interp, camera, app, database);
    take_master_data(interp, camera, app, database);
    take_reports(interp, camera, app);
    take_backup(interp, camera, app, database);
    // The message boxes belong to the main window, so a known page is put behind them in place of
    // the last one visited.
    app.show_page("dashboard");
    take_message_boxes(interp, camera);
}

}  // namespace

// Exit status 2 means wrong arguments and 1 a failure while running, reported on standard error.
int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: veltrano_screens DATABASE OUTPUT_FOLDER [WIDTHxHEIGHT]\n");
        return 2;
    }
    try {
        // Opened without being initialised or filled here: the file has to be a prepared business
        // already.
        const Database database{fs::path(argv[1])};
        // Made before the camera needs it; a folder that exists is accepted.
        fs::create_directories(argv[2]);
        tk::Interp interp;
        // In place before the application is built, so a question asked during its start is
        // answered as well. Destruction runs in reverse, so the application goes before the
        // prompts, the interpreter and the database it uses.
        tk::PromptsScope prompts(std::make_unique<AnsweringPrompts>());
        KrestalApp app(interp, database);
        // Set before the first picture, so the whole series has the requested window size; without
        // the argument the application's own size stands.
        if (argc == 4) interp.call({"wm", "geometry", ".", argv[3]});
        Camera camera(interp, argv[2]);
        take_all(interp, app, database, camera);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "veltrano_screens: %s\n", failure.what());
        return 1;
    }
    return 0;
}
