/*
 * Shows the cash movements in a table and starts the actions that add to them: opening balance,
 * correction, transfer and bank statement import. The toolbar buttons call the page's methods,
 * which check first that enough accounts exist, then run a dialog. When a dialog reports a change,
 * `app.refresh_all()` is called rather than this page's own `refresh()`, since other pages may
 * show the same data. The import goes through more steps: choose a file, read it, check that it
 * holds lines, then open the import window.
 */
#include "pages/cash_operations_page.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/adjustment_dialog.h"
#include "dialogs/csv_mapping_dialog.h"
#include "dialogs/refusal.h"
#include "dialogs/statement_import_window.h"
#include "dialogs/transfer_dialog.h"
#include "pages/movement_rows.h"
#include "platform/paths.h"
#include "statements/camt053_reader.h"
#include "statements/statement_file.h"
#include "tk/prompts.h"
#include "utils/codes.h"
#include "utils/money.h"
#include "utils/text.h"
#include "widgets/table.h"
#include "widgets/tree_rows.h"

namespace krestal {
namespace {

using tk::Obj;

}  // namespace

CashOperationsPage::CashOperationsPage(tk::Interp& interp, const std::string& parent,
                                       const Database& database, PageHost& app)
    : BasePage(interp, parent, database, app) {
    title_block("Сметки, каси и движения",
                "Начални салда, корекции, вътрешни трансфери и пълна история");
    // Pack places widgets in the order of the calls, so the toolbar has to come after the title
    // block to stand below it. The constructor loads no rows; `refresh()` does that.
    build_toolbar();
    build_table();
}

void CashOperationsPage::build_toolbar() {
    toolbar_ = path() + ".toolbar";
    interp.call({"ttk::frame", toolbar_, "-style", "Toolbar.TFrame", "-padding",
                 Obj::list({12, 10, 12, 10})});
    interp.call({"pack", toolbar_, "-fill", "x", "-pady", tk::pad(0, 10)});

    const std::string opening = toolbar_ + ".opening";
    // Both this button and the next one lead to `_adjust`; only the flag tells an opening balance
    // from a correction.
    interp.call({"ttk::button", opening, "-text", "Начално салдо", "-style", "Accent.TButton",
                 "-command", interp.command_for(opening, [this] { _adjust(true); })});
    interp.call({"pack", opening, "-side", "left", "-padx", tk::pad(0, 7)});
    const std::string adjustment = toolbar_ + ".adjustment";
    interp.call({"ttk::button", adjustment, "-text", "Корекция", "-style", "Secondary.TButton",
                 "-command", interp.command_for(adjustment, [this] { _adjust(false); })});
    interp.call({"pack", adjustment, "-side", "left", "-padx", tk::pad(0, 7)});
    const std::string transfer = toolbar_ + ".transfer";
    interp.call({"ttk::button", transfer, "-text", "Трансфер", "-style", "Secondary.TButton",
                 "-command", interp.command_for(transfer, [this] { _transfer(); })});
    interp.call({"pack", transfer, "-side", "left", "-padx", tk::pad(0, 7)});
    const std::string import = toolbar_ + ".import";
    interp.call({"ttk::button", import, "-text", "Импорт от банка", "-style", "Secondary.TButton",
                 "-command", interp.command_for(import, [this] { _import_statement(); })});
    interp.call({"pack", import, "-side", "left"});

    const std::string reload = toolbar_ + ".refresh";
    interp.call({"ttk::button", reload, "-text", "Обнови", "-command",
                 interp.command_for(reload, [this] { refresh(); })});
    // Packed against the right edge, apart from the actions that book something.
    interp.call({"pack", reload, "-side", "right"});
}

void CashOperationsPage::build_table() {
    tree_ = make_tree(interp, path(),
                      {
                          {"date", "Дата", 95, "center"},
                          {"account", "Сметка/каса", 190, "w"},
                          {"type", "Операция", 145, "w"},
                          {"description", "Описание", 260, "w"},
                          {"method", "Начин", 120, "w"},
                          {"amount", "Движение", 135, "e"},
                          {"allocated", "Свързано с", 210, "w"},
                      });
    // Bound to the tree just made, and needed by `refresh()`, which uses `rows_` without a null
    // check.
    rows_ = std::make_unique<TreeRows>(interp, tree_);
}

void CashOperationsPage::refresh() {
    // Each refresh builds a new row source from a newly read list of ids, so added movements
    // appear.
    rows_->show(std::make_unique<MovementRows>(database, database.list_transaction_ids()));
}

void CashOperationsPage::_adjust(bool opening) {
    if (database.list_bookable_accounts().empty()) {
        tk::prompts().information(path(), "Липсва сметка",
                                  "Първо добавете банкова сметка или каса в Номенклатури.");
        return;
    }
    AdjustmentDialog dialog(interp, path(), database, opening);
    // A dialog that ends without a result leaves the pages as they are.
    if (dialog.show()) app.refresh_all();
}

void CashOperationsPage::_transfer() {
    // A transfer needs one account to take from and another to give to, so a single one isn't
    // enough.
    if (database.list_bookable_accounts().size() < 2) {
        tk::prompts().information(path(), "Недостатъчно сметки",
                                  "За трансфер са необходими поне две сметки или каси.");
        return;
    }
    TransferDialog dialog(interp, path(), database);
    if (dialog.show()) app.refresh_all();
}

namespace {

// Why a file that was read gives nothing to book, in the words of its kind,
// with the first lines left out and their reasons.
std::string nothing_to_import(const StatementFile& file, bool xml) {
    std::string message =
        xml ? "Във файла няма нито една осчетоводена операция, която да може да бъде внесена."
            : "Във файла няма нито един прочетен ред. Проверете дали това е извлечението и дали "
              "колоните са посочени вярно.";
    // At most three reasons are listed, to keep the message box short. With 5 skipped lines it
    // shows three and ends with "… и още 2."; with 3 or fewer there is no such ending.
    const std::size_t shown = std::min<std::size_t>(file.skipped.size(), 3);
    for (std::size_t index = 0; index < shown; ++index) {
        message += "\nРед " + std::to_string(file.skipped[index].line_number) + ": " +
                   file.skipped[index].reason;
    }
    // The comparison also keeps the unsigned subtraction below from ever being zero or wrapping
    // round.
    if (file.skipped.size() > shown) {
        message += "\n… и още " + std::to_string(file.skipped.size() - shown) + ".";
    }
    return message;
}

}  // namespace

void CashOperationsPage::_import_statement() {
    if (database.list_bookable_accounts().empty()) {
        tk::prompts().information(path(), "Липсва сметка",
                                  "Първо добавете банкова сметка в Номенклатури.");
        return;
    }
    const std::optional<std::string> chosen = tk::prompts().open_file(
        path(), tk::FileDialogOptions{.title = "Изберете банково извлечение",
                                      .default_extension = "",
                                      .file_types = {{"Банково извлечение", "*.xml *.csv *.txt"},
                                                     {"Всички файлове", "*"}},
                                      .initial_file = ""});
    if (!chosen) return;
    // Declared outside the lambda, which fills them by reference. `account` is set only on the CSV
    // path; for camt.053 it reaches the import window empty.
    std::optional<StatementFile> file;
    std::optional<Id> account;
    bool xml = false;
    const bool read = unless_refused(path(), "Файлът не може да бъде внесен", [&] {
        std::string bytes = read_statement_bytes(platform::path_from_utf8(*chosen));
        // The content decides the format, not the file's extension, so a camt.053 statement named
        // `.txt` is still read as XML.
        if (detect_statement_format(bytes) == StatementFormat::camt053) {
            xml = true;
            file = read_camt053(bytes);
            return;
        }
        // The bytes are moved into the dialog, so `bytes` must not be read after this line.
        // Leaving the dialog without a result returns with `file` still empty.
        CsvMappingDialog mapping(interp, path(), database, std::move(bytes));
        if (!mapping.show()) return;
        file = mapping.file();
        account = mapping.account_id();
    });
    // `read` alone isn't enough: a mapping dialog left without a result ends the lambda normally
    // but gives no file.
    if (!read || !file) return;
    // Statements without lines count as nothing to import, and so does a file with no statements,
    // for which `any_of` gives false. The check needs `file` whole, so it comes before the move
    // below.
    const bool any_line =
        std::any_of(file->statements.begin(), file->statements.end(),
                    [](const Statement& statement) { return !statement.lines.empty(); });
    if (!any_line) {
        tk::prompts().error(path(), "Файлът не може да бъде внесен", nothing_to_import(*file, xml));
        return;
    }
    StatementImportWindow window(interp, path(), database, std::move(*file), account);
    window.show();
    // Asked after `show()`, and about the bookings themselves, so the pages reload only if the
    // window booked something.
    if (window.booked_any()) app.refresh_all();
}

}  // namespace krestal
