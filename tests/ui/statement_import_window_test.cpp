// The statement review window: lines matched, one proposal changed, three
// lines booked, the balance compared, and the same file read again.

#include "dialogs/statement_import_window.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dialogs/csv_mapping_dialog.h"
#include "dialogs/line_proposal_dialog.h"
#include "statements/camt053_reader.h"
#include "support/dialog_fixture.h"
#include "support/main_window_fixture.h"
#include "support/page_support.h"
#include "support/sample_items.h"
#include "support/statement_samples.h"
#include "tk/program_window.h"
#include "utils/codes.h"

namespace krestal::testing {
namespace {

// Stands on the test account and in the sample statement alike. This match lets the window choose
// the account by itself, so tests that need an unknown statement overwrite the IBAN in the file.
constexpr const char* OWN_IBAN = "BG80BNBG96611020345678";

class StatementImportWindowTest : public DialogTest {
  protected:
    // Amounts are in cents: 1 200,00, 500,00 and 700,00. The two sales to one customer belong
    // together: a payment of 800,00 covers the one due first in full and leaves 300,00 for the
    // other, which then has 400,00 open.
    StatementImportWindowTest() {
        bank_ = db().save_account("Разплащателна", ACCOUNT_BANK, "", std::nullopt, OWN_IBAN);
        sale_1_ = add_sale("Алфа ООД", "1001", "2026-11-05", 120000);
        sale_2_ = add_sale("Бета АД", "2001", "2026-11-01", 50000);
        sale_3_ = add_sale("Бета АД", "2002", "2026-11-15", 70000);
    }

    Id add_sale(const std::string& counterparty, const std::string& number, const std::string& due,
                Minor amount) {
        return add_item(db(), {.type = ITEM_SALE,
                               .name = counterparty,
                               .net = amount,
                               .document_date = "2026-10-20",
                               .due = due,
                               .number = number});
    }

    // November: one invoice paid by number, one customer paying two of its
    // invoices in one sum, and a fee the program cannot match.
    static StatementFile november() {
        // Goes through XML and the camt.053 reader, so the windows get what the reader really
        // yields. The first payer is written in Latin letters, unlike the customer, which leaves
        // the number 1001 in the reason as the link; the second has the customer's name and no
        // number. The closing balance, 120000 + 80000 - 1500 = 198500, agrees with the lines.
        SampleStatement statement{
            .account_iban = OWN_IBAN,
            .currency = "EUR",
            .from_date = "2026-11-01",
            .to_date = "2026-11-30",
            .opening_minor = 0,
            .closing_minor = 120000 + 80000 - 1500,
            .entries = {
                {"2026-11-10", true, 120000, "ALFA OOD", "", "Плащане по фактура 1001", "R-1", ""},
                {"2026-11-18", true, 80000, "БЕТА АД", "", "плащане", "R-2", ""},
                {"2026-11-30", false, 1500, "Банката", "", "Такса обслужване", "R-3", ""},
            }};
        return read_camt053(camt053_xml(statement));
    }

    // Reads one column from top to bottom, of the statement's table and of the CSV preview alike.
    // An empty tree gives an empty list; a row with too few values throws, since at() checks the
    // index.
    std::vector<std::string> column(const std::string& tree, std::size_t index) {
        std::vector<std::string> cells;
        for (const TreeRow& row : tree_rows(interp, tree)) cells.push_back(row.values.at(index));
        return cells;
    }

    Id bank_ = 0, sale_1_ = 0, sale_2_ = 0, sale_3_ = 0;
};

TEST_F(StatementImportWindowTest, BooksThreeLinesAndTheBalanceEqualsTheStatements) {
    StatementImportWindow window(interp, ".", db(), november());
    // The account is found by the statement's IBAN.
    EXPECT_EQ(window.account_variable().get(), "Разплащателна (EUR)");
    // Column 6 holds the state of a line and column 5 what it would be booked against. The second
    // line is split: 800,00 - 500,00 leaves 300,00 as a part of invoice 2002.
    EXPECT_EQ(column(window.tree(), 6),
              (std::vector<std::string>{"Ново", "Ново", "Без съвпадение"}));
    EXPECT_EQ(column(window.tree(), 5),
              (std::vector<std::string>{"№ 1001", "№ 2001; № 2002 (част: 300,00)", "—"}));

    // The fee becomes a correction through the proposal dialog.
    interp.call({window.tree(), "focus", "3"});
    // Scheduled before the dialog opens, because _change_proposal returns only once it is closed:
    // the timer fires while the dialog waits, picks the correction and saves. Tree items count
    // from 1, so the focused "3" is the fee, index 2 in column().
    interp.after(20, [this, &window] {
        const std::string dialog = find_widget(interp, window.path(), tk::PROGRAM_WINDOW_CLASS);
        ASSERT_FALSE(dialog.empty());
        interp.call({dialog + ".body.choices.correction", "invoke"});
        interp.call({dialog + ".body.buttons.save", "invoke"});
    });
    window._change_proposal();
    EXPECT_EQ(column(window.tree(), 5).at(2), "Корекция");

    press(window.book_button());
    EXPECT_TRUE(prompts->asked.empty());
    EXPECT_EQ(column(window.tree(), 6),
              (std::vector<std::string>{"Вече внесено", "Вече внесено", "Вече внесено"}));
    EXPECT_EQ(window.result_text(),
              "Осчетоводени редове: 3. Салдото на сметката към 2026-11-30 (1 985,00 EUR) е равно "
              "на крайното салдо по извлечението.");
    EXPECT_TRUE(window.booked_any());
    // The first two sales are paid in full; the third had 70000 and received 30000.
    EXPECT_EQ(db().get_cash_item(sale_1_)->remaining_minor, 0);
    EXPECT_EQ(db().get_cash_item(sale_2_)->remaining_minor, 0);
    EXPECT_EQ(db().get_cash_item(sale_3_)->remaining_minor, 40000);

    // The same file again books nothing.
    StatementImportWindow again(interp, ".", db(), november());
    // The second window shares only the database with the first, so the lines are recognised from
    // what was booked. None of them is ticked: the button merely says that nothing is chosen, and
    // the balance stays at 198500 instead of doubling.
    EXPECT_EQ(column(again.tree(), 6),
              (std::vector<std::string>{"Вече внесено", "Вече внесено", "Вече внесено"}));
    press(again.book_button());
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0].title, "Няма избрани редове");
    EXPECT_EQ(db().account_balance(bank_), 198500);
}

// The statement says it opened at 1 000,00 and closed at 2 985,00, but its
// fee is missing: it is said before anything is booked, and every note and
// the table still fit in the window of the smallest main window.
TEST_F(StatementImportWindowTest, AStatementThatDoesNotAddUpIsSaidBeforeBookingAndFits) {
    interp.call({"wm", "geometry", ".", "1180x720"});
    interp.update();
    StatementFile file = november();
    // Without the fee, the opening 1 000,00 and the payments 1 200,00 and 800,00 make 3 000,00,
    // while the closing balance is raised to 2 985,00. The difference is closing less computed,
    // hence -15,00. In balances, index 0 is the opening and 1 the closing balance.
    file.statements[0].lines.pop_back();
    file.statements[0].balances.at(0).amount_minor = 100000;
    file.statements[0].balances.at(1).amount_minor += 100000;
    // A skipped entry brings up the header's skipped note too, so the window is measured with its
    // notes showing together.
    file.skipped = {{40, "Операцията не е осчетоводена от банката (статус PDNG)."}};
    StatementImportWindow window(interp, ".", db(), file);
    const std::string said =
        "Началното салдо и редовете по извлечението дават 3 000,00 EUR, а крайното му салдо е "
        "2 985,00 EUR (разлика -15,00 EUR). Проверете пропуснатите редове от файла, преди да "
        "осчетоводите, или изтеглете извлечението от банката отново.";
    EXPECT_EQ(window.mismatch_text(), said);
    EXPECT_EQ(db().account_balance(bank_), 0) << "nothing is booked";

    interp.update();
    const auto size = [&](const std::string& what, const std::string& widget) {
        return interp.call({"winfo", what, widget}).as_int();
    };
    EXPECT_LE(size("width", window.path()), 1180);
    EXPECT_LE(size("height", window.path()), 720);
    const std::string body = window.path() + ".body";
    for (const std::string& label :
         {body + ".header.period", body + ".header.skipped", body + ".header.mismatch",
          body + ".reason", body + ".buttons.count"}) {
        SCOPED_TRACE(label);
        EXPECT_TRUE(interp.call({"winfo", "viewable", label}).as_bool());
        // reqheight and reqwidth are what the label asks for, height and width what the layout
        // gave it; less than asked would cut the text. The last check uses screen coordinates to
        // see that the label ends inside the window.
        EXPECT_GE(size("height", label), size("reqheight", label)) << "cut below";
        EXPECT_GE(size("width", label), size("reqwidth", label)) << "cut on the right";
        EXPECT_LE(size("rootx", label) + size("width", label),
                  size("rootx", window.path()) + size("width", window.path()));
    }
    // The table keeps room for a few rows.
    EXPECT_GE(size("height", window.tree()), 150);

    press(window.book_button());
    EXPECT_TRUE(window.result_text().starts_with("Осчетоводени редове: 2. Салдото на сметката"))
        << window.result_text();
    // Booking fills the result text but leaves the warning standing, since the file's own sums
    // have not changed.
    EXPECT_EQ(window.mismatch_text(), said);
}

TEST_F(StatementImportWindowTest, EnterInTheTableOpensTheLinesProposalAndBooksNothing) {
    StatementImportWindow window(interp, ".", db(), november());
    interp.update();
    interp.call({window.tree(), "focus", "3"});
    std::string opened;
    interp.after(20, [&] {
        opened = find_widget(interp, window.path(), tk::PROGRAM_WINDOW_CLASS);
        if (!opened.empty()) interp.call({opened + ".body.buttons.cancel", "invoke"});
    });
    // Key events go to the widget with the focus, and -force takes it even from another
    // application. The generated key is handled before the call returns: the dialog opens, the
    // timer cancels it, and opened is already filled on the next line.
    interp.call({"focus", "-force", window.tree()});
    interp.call({"event", "generate", window.tree(), "<Return>"});
    EXPECT_FALSE(opened.empty());
    EXPECT_TRUE(window.exists());
    EXPECT_EQ(db().account_balance(bank_), 0);
}

TEST_F(StatementImportWindowTest, AStatementOfAnUnknownIbanWaitsForItsAccount) {
    StatementFile file = november();
    // No account carries this IBAN, so the window opens without an account and with an empty
    // table, and the book button asks for an account first.
    file.statements[0].account_iban = "DE89370400440532013000";
    StatementImportWindow window(interp, ".", db(), file);
    EXPECT_EQ(window.account_variable().get(), "");
    EXPECT_TRUE(tree_rows(interp, window.tree()).empty());
    press(window.book_button());
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0].title, "Изберете сметка");

    // The account has another IBAN than the statement: it is taken only
    // when the user says so; until then the lines wait unticked.
    prompts->asked.clear();
    window.account_variable().set("Разплащателна (EUR)");
    // Setting the variable from code raises no selection event, so the handler is called by hand,
    // here and in the tests below.
    window._choose_account();
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0].title, "Друга сметка");
    EXPECT_EQ(window.account_variable().get(), "");
    EXPECT_TRUE(tree_rows(interp, window.tree()).empty());

    // With no answer queued, the question above counted as declined; this one is accepted. The two
    // matched lines are then ticked, while the fee, having no match, is left to the user.
    prompts->yes_no_answers.push_back(true);
    window.account_variable().set("Разплащателна (EUR)");
    window._choose_account();
    EXPECT_EQ(window.account_variable().get(), "Разплащателна (EUR)");
    EXPECT_EQ(column(window.tree(), 0), (std::vector<std::string>{"☑", "☑", "☐"}));
    EXPECT_EQ(window.review()->ticked_count(), 2u);
}

TEST_F(StatementImportWindowTest, AnotherAccountThanTheStatementsIsConfirmedAndRemembered) {
    // Saved without an IBAN, so nothing ties it to the statement and choosing it has to be
    // confirmed.
    const Id savings = db().save_account("Спестовна", ACCOUNT_BANK);
    StatementFile file = november();
    file.statements.push_back(file.statements[0]);
    file.statements[1].account_iban = "DE89370400440532013000";
    StatementImportWindow window(interp, ".", db(), file);
    EXPECT_EQ(window.account_variable().get(), "Разплащателна (EUR)");

    // Declined: the statement's own account comes back.
    window.account_variable().set("Спестовна (EUR)");
    window._choose_account();
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_NE(prompts->asked[0].message.find("„Разплащателна“"), std::string::npos)
        << prompts->asked[0].message;
    EXPECT_EQ(window.account_variable().get(), "Разплащателна (EUR)");
    EXPECT_EQ(window.review()->account_id(), bank_);

    // Confirmed: the lines are ticked and the choice stays with the statement.
    prompts->yes_no_answers.push_back(true);
    window.account_variable().set("Спестовна (EUR)");
    window._choose_account();
    EXPECT_EQ(window.review()->account_id(), savings);
    EXPECT_EQ(window.review()->ticked_count(), 2u);

    // The second statement's unknown IBAN: the account is asked for; coming
    // back to the first asks nothing again.
    window.statement_variable().set(
        interp.call({window.path() + ".body.header.statement", "cget", "-values"})
            .elements(interp.raw())
            .at(1)
            .str());
    window._choose_statement();
    EXPECT_EQ(window.account_variable().get(), "");
    // Cleared after the switch to the second statement, so the list holds only what coming back to
    // the first would ask.
    prompts->asked.clear();
    window.statement_variable().set(
        interp.call({window.path() + ".body.header.statement", "cget", "-values"})
            .elements(interp.raw())
            .at(0)
            .str());
    window._choose_statement();
    EXPECT_TRUE(prompts->asked.empty());
    EXPECT_EQ(window.account_variable().get(), "Спестовна (EUR)");
    EXPECT_EQ(window.review()->ticked_count(), 2u);
}

TEST_F(StatementImportWindowTest, TheProposalDialogRefusesDocumentsThatDoNotMakeTheLinesSum) {
    StatementImportWindow window(interp, ".", db(), november());
    // Customer Beta's line starts with both its invoices ticked, the later one in part.
    LineProposalDialog dialog(interp, window.path(), *window.review(), 1);
    EXPECT_EQ(dialog.selection().ticked(), (std::set<Id>{sale_2_, sale_3_}));
    // With invoice 2001 unticked, only the 300,00 proposed for 2002 is left against a line of
    // 800,00, so saving is refused and the dialog has no answer.
    dialog._toggle(std::to_string(sale_2_));
    dialog._save();
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0].message,
              "Сумата по избраните документи (300,00 EUR) трябва да е равна на сумата на реда "
              "(800,00 EUR). Използвайте „Разпредели сумата на реда“.");
    EXPECT_FALSE(dialog.answer());

    // Spread over what is ticked, the line's sum no longer fits: the user is told.
    prompts->asked.clear();
    // Invoice 2002 alone can take 700,00 at most, 100,00 short of the line. Once both are ticked
    // again, 500,00 goes to 2001 and the remaining 300,00 to 2002, and saving succeeds.
    dialog._distribute();
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0].title, "Разпределяне");
    dialog._toggle(std::to_string(sale_2_));
    dialog._distribute();
    dialog._save();
    ASSERT_TRUE(dialog.answer());
    EXPECT_EQ(dialog.answer()->allocations,
              (std::vector<std::pair<Id, Minor>>{{sale_2_, 50000}, {sale_3_, 30000}}));
}

TEST_F(StatementImportWindowTest, ACsvFilesColumnsAreGuessedAndRememberedForTheAccount) {
    const std::string csv =
        "Дата;Контрагент;Основание;Дебит;Кредит\r\n"
        "10.11.2026;Алфа ООД;Фактура 1001;;1 200,00\r\n"
        "30.11.2026;Банката;Такса;15,00;\r\n";
    CsvMappingDialog first(interp, ".", db(), csv);
    EXPECT_EQ(first.column_variable(CsvMappingDialog::DATE).get(), "1: Дата");
    EXPECT_EQ(first.column_variable(CsvMappingDialog::CREDIT).get(), "5: Кредит");
    // The heading Основание stands over column 3, so finding column 2 in the second dialog shows
    // that the choice was stored and not guessed again.
    first.column_variable(CsvMappingDialog::REASON).set("2: Контрагент");
    press(first.save_button());
    ASSERT_TRUE(first.result);
    EXPECT_EQ(first.account_id(), bank_);
    ASSERT_EQ(first.file().statements.at(0).lines.size(), 2u);
    EXPECT_EQ(first.file().statements[0].lines[0].remittance, "Алфа ООД");

    CsvMappingDialog second(interp, ".", db(), csv);
    EXPECT_EQ(second.column_variable(CsvMappingDialog::REASON).get(), "2: Контрагент");
    EXPECT_EQ(second.note(), "");
    // The preview shows the rows as the chosen columns read them.
    EXPECT_EQ(column(second.preview(), 4), (std::vector<std::string>{"Алфа ООД", "Банката"}));
    EXPECT_EQ(column(second.preview(), 2), (std::vector<std::string>{"1 200,00", "-15,00"}));

    // The bank's export changes its columns: they are recognised afresh and
    // the dialog says so.
    CsvMappingDialog changed(interp, ".", db(),
                             "Дата;Сума;Основание\r\n10.11.2026;-3,00;Такса\r\n");
    // The new export has three columns instead of five, so the stored numbers would point at other
    // data; the headings decide again.
    EXPECT_NE(changed.note().find("колоните са разпознати наново"), std::string::npos);
    EXPECT_EQ(changed.column_variable(CsvMappingDialog::AMOUNT).get(), "2: Сума");
    EXPECT_EQ(changed.column_variable(CsvMappingDialog::REASON).get(), "3: Основание");
    EXPECT_EQ(column(changed.preview(), 4), (std::vector<std::string>{"Такса"}));
}

TEST_F(StatementImportWindowTest, TheCsvPreviewSaysWhatIsMissingAndWhatIsLeftOut) {
    CsvMappingDialog dialog(interp, ".", db(),
                            "Нещо;Друго\r\n10.11.2026;1,00\r\n31.11.2026;2,00\r\n");
    // Neither heading tells what its column holds, so the preview is a single row with the request
    // in its reason column.
    EXPECT_EQ(column(dialog.preview(), 4),
              (std::vector<std::string>{
                  "Посочете колоната с датата и колоната със сумата (или колоните за дебит и "
                  "кредит)."}));
    dialog.column_variable(CsvMappingDialog::DATE).set("1: Нещо");
    dialog.column_variable(CsvMappingDialog::AMOUNT).set("2: Друго");
    // Both choices are set first and one selection event is enough, as the preview is rebuilt from
    // all the columns chosen. The second row is left out because November has 30 days; its
    // unreadable date shows as a dash.
    interp.call({"event", "generate", dialog.path() + ".body.column1", "<<ComboboxSelected>>"});
    EXPECT_EQ(column(dialog.preview(), 1), (std::vector<std::string>{"2026-11-10", "—"}));
    EXPECT_EQ(column(dialog.preview(), 4),
              (std::vector<std::string>{"—", "Пропуснат: Датата „31.11.2026“ не е валидна."}));
}

TEST_F(StatementImportWindowTest, ACsvFilesCurrencyAndMarkerColumnsAreChosenLikeTheOthers) {
    const std::string csv =
        "Дата;Сума;Вал.;Вид;Основание\r\n"
        "10.11.2026;1 200,00;EUR;К;Фактура 1001\r\n"
        "11.11.2026;50,00;USD;Д;Такса\r\n";
    CsvMappingDialog dialog(interp, ".", db(), csv);
    const std::string labels = dialog.path() + ".body.column_label";
    EXPECT_EQ(text_of(labels + std::to_string(CsvMappingDialog::CURRENCY)), "Валута");
    EXPECT_EQ(text_of(labels + std::to_string(CsvMappingDialog::MARKER)), "Дебит/кредит на сумата");
    EXPECT_EQ(dialog.column_variable(CsvMappingDialog::CURRENCY).get(), "3: Вал.");
    EXPECT_EQ(dialog.column_variable(CsvMappingDialog::MARKER).get(), "4: Вид");
    // The marker gives the sign: К leaves 1 200,00 positive, Д turns the unsigned 50,00 into
    // -50,00. The currency from the file follows the amount.
    EXPECT_EQ(column(dialog.preview(), 2),
              (std::vector<std::string>{"1 200,00 EUR", "-50,00 USD"}));

    // Without the marker the amounts go by their sign; any column may be
    // chosen as the marker, and one of other values refuses the file.
    const std::string marker =
        dialog.path() + ".body.column" + std::to_string(CsvMappingDialog::MARKER);
    dialog.column_variable(CsvMappingDialog::MARKER).set("—");
    interp.call({"event", "generate", marker, "<<ComboboxSelected>>"});
    EXPECT_EQ(column(dialog.preview(), 2), (std::vector<std::string>{"1 200,00 EUR", "50,00 USD"}));
    dialog.column_variable(CsvMappingDialog::MARKER).set("5: Основание");
    // The error names row 2 because the heading counts as row 1. A refused file leaves the dialog
    // usable, so the steps below correct the marker and save again.
    press(dialog.save_button());
    expect_one_error(dialog,
                     "Ред 2 на файла: „Фактура 1001“ в колоната за дебит/кредит не е познат знак "
                     "(очаква се „Д“ или „К“, „Дт“ или „Кт“, „DR“ или „CR“). Файлът не е внесен: "
                     "поправете реда или посочете друга колона за дебит/кредит.");

    dialog.column_variable(CsvMappingDialog::MARKER).set("4: Вид");
    press(dialog.save_button());
    ASSERT_TRUE(dialog.result);
    // The CSV names no IBAN, so the account chosen in the dialog is handed on. The second line is
    // refused for its currency, USD on an account in EUR; a fee that merely had no match would
    // read „Без съвпадение“.
    StatementImportWindow window(interp, ".", db(), dialog.file(), dialog.account_id());
    EXPECT_EQ(column(window.tree(), 4), (std::vector<std::string>{"1 200,00 EUR", "-50,00 USD"}));
    EXPECT_EQ(column(window.tree(), 6), (std::vector<std::string>{"Ново", "Отказано"}));
}

}  // namespace
}  // namespace krestal::testing
