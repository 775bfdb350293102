/*
 * Drives a settlements page over a test database, with scripted prompts giving the user's answers.
 * A test normally stores its accounts and items through the helpers and then touches the page; the
 * first use of `page` builds and fills it, and later uses work on that same page. Helpers that act
 * as the user queue the answer before they call the page's handler, because the prompt is answered
 * during that call. The mouse fixture sends generated events instead, so the table's own bindings
 * take part too.
 */
#pragma once

// The settlements page on a small business of today, with the user's acts on it.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pages/settlements_page.h"
#include "platform/clock.h"
#include "support/page_support.h"
#include "support/sample_items.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "tk/interp.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "widgets/theme.h"

namespace krestal::testing {

using tk::Obj;

// Brackets, the dollar sign and the unmatched brace all have a meaning in Tcl, so this text comes
// back unchanged only where it is handled as a plain value and not evaluated as script.
inline constexpr const char* HOSTILE = "[exec touch /tmp/krestal-settlements-pwned] $env(HOME) {";
// Says that the amount must be positive and no more than what remains.
inline constexpr const char* AMOUNT_REFUSED =
    "Сумата трябва да е положителна и да не надвишава остатъка.";
// Says that the date field holds no valid date and asks for YYYY-MM-DD or DD.MM.YYYY.
inline constexpr const char* DATE_REFUSED =
    "Полето „Дата“ не съдържа валидна дата. Въведете я като ГГГГ-ММ-ДД или ДД.ММ.ГГГГ.";

// Scripted prompts that also keep the initial text of each one-line prompt.
class RecordingPrompts : public testing::ScriptedPrompts {
  public:
    std::vector<std::string> initial_texts;
    // What happens while the prompt is open (F5 works in every window).
    std::function<void()> while_asking;

    std::optional<std::string> ask_string(const std::string& parent, const std::string& title,
                                          const std::string& prompt,
                                          const std::string& initial) override {
        initial_texts.push_back(initial);
        // Runs before the base class records the question and takes an answer, so the callback
        // does not find this question in `asked` yet but can still queue the answer to it.
        if (while_asking) while_asking();
        return ScriptedPrompts::ask_string(parent, title, prompt, initial);
    }
};

// One question as a line, so a list of them compares and prints whole.
inline std::string line_of(const Asked& asked) {
    return asked.kind + " | " + asked.parent + " | " + asked.title + " | " + asked.message;
}

class SettlementsPageTest : public ::testing::Test {
  protected:
    // Members are initialized in the order of their declaration: `prompts` is bound while
    // `prompts_owner` still holds the object, and only then is the pointer handed to the scope.
    // After that, reach the prompts through the reference, not through `prompts_owner`.
    SettlementsPageTest()
        : today(platform::Clock().today()),
          prompts_owner(std::make_unique<RecordingPrompts>()),
          prompts(*prompts_owner),
          prompts_scope(std::move(prompts_owner)) {
        configure_styles(interp);
        interp.call({"wm", "geometry", ".", "1400x860"});
    }

    // `incoming` counts on the first call only. Helpers such as `rows` and `click` call this with
    // the default, so a test of the incoming page must call page(true) before them.
    SettlementsPage& page(bool incoming = false) {
        if (!page_) {
            page_ = std::make_unique<SettlementsPage>(interp, ".", database.db(), host, incoming);
            interp.call({"pack", page_->path(), "-fill", "both", "-expand", 1});
            // Set once the page exists, since the callback uses `page_` without checking it.
            host.reload = [this] { page_->refresh(); };
            page_->refresh();
        }
        return *page_;
    }

    Id account(const std::string& name, AccountType type, Minor opening) {
        const Id id = database.db().save_account(name, type);
        // A zero or negative opening amount leaves the account without any adjustment.
        if (opening > 0) {
            database.db().create_adjustment({.transaction_date = today,
                                             .account_id = id,
                                             .amount_minor = opening,
                                             .incoming = true,
                                             .description = "",
                                             .opening = true});
        }
        return id;
    }

    // The due date counts from today, not from the document date: with -5 the item fell due five
    // days ago, 15 days after its document.
    Id item(ItemType type, const std::string& name, Minor amount, int due_in_days,
            const std::string& number = "") {
        return add_item(database.db(), {.type = type,
                                        .name = name,
                                        .net = amount,
                                        .document_date = add_days(today, -20),
                                        .due = add_days(today, due_in_days),
                                        .number = number});
    }

    // A settlement made elsewhere (another page, another copy of the program).
    void pay_elsewhere(bool incoming, Id account_id, Id item_id, Minor amount) {
        settle(database.db(), incoming, today, account_id, std::nullopt, item_id, amount);
    }

    Id method_id(const std::string& name) {
        for (const PaymentMethod& method : database.db().list_payment_methods()) {
            if (method.name == name) return method.id;
        }
        throw std::runtime_error("no payment method " + name);
    }

    std::vector<std::string> row_ids() {
        std::vector<std::string> ids;
        // The empty item name stands for the table's hidden root, so these are the top-level rows
        // in the order shown.
        for (const Obj& id : interp.call({page().tree(), "children", ""}).elements()) {
            ids.push_back(id.str());
        }
        return ids;
    }

    std::vector<testing::ShownRow> rows() { return testing::shown_rows(interp, page().tree()); }

    // The shown text of one cell, by the row's item id and the column's key.
    std::string cell(Id id, const std::string& column) {
        return interp.text({page().tree(), "set", std::to_string(id), column});
    }

    void click(Id id, const std::string& column) { page()._click(std::to_string(id), column); }

    // A double click on the amount now, answering the prompt with `answer`.
    void enter_amount(Id id, std::optional<std::string> answer) {
        // A nullopt cancels the prompt. If the page does not ask, the answer stays queued and goes
        // to the next text question.
        prompts.text_answers.push_back(std::move(answer));
        page()._double_click(std::to_string(id), "#7");
    }

    void confirm_settlement(bool confirm) {
        // Queued even when `confirm` is false, so the refusal is planned; it too is left over if
        // the page does not ask.
        prompts.yes_no_answers.push_back(confirm);
        page()._settle();
    }

    std::vector<std::string> asked_lines() {
        std::vector<std::string> lines;
        for (const Asked& asked : prompts.asked) lines.push_back(line_of(asked));
        return lines;
    }

    std::vector<TransactionView> payments() {
        TransactionFilter filter;
        // Incoming settlements are left out, so a test of the incoming page needs a filter of its
        // own.
        filter.direction = DIRECTION_OUT;
        return database.db().list_transactions(filter);
    }

    std::vector<Asked> asked_of(const std::string& kind) {
        std::vector<Asked> found;
        for (const Asked& asked : prompts.asked) {
            if (asked.kind == kind) found.push_back(asked);
        }
        return found;
    }

    std::string account_label(const std::string& name, const std::string& balance) {
        return name + " — " + balance;
    }

    const std::string today;
    TestDatabase database;
    tk::Interp interp;
    std::unique_ptr<RecordingPrompts> prompts_owner;
    RecordingPrompts& prompts;
    tk::PromptsScope prompts_scope;
    testing::OnePageHost host;
    // Declared last so that it is destroyed first, while the interpreter, database and host it was
    // built on still exist.
    std::unique_ptr<SettlementsPage> page_;
};

// ---- the mouse, through the table's own bindings ----

// Presses and double clicks sent to the table as the display sends them.
class SettlementsMouseTest : public SettlementsPageTest {
  protected:
    using Point = std::pair<std::int64_t, std::int64_t>;

    Point centre(Id id, const std::string& column) {
        const std::string tree = page().tree();
        // Lets pending layout and drawing finish, because the table knows a cell's box only once
        // it is on screen.
        interp.update();
        const std::vector<Obj> box =
            interp.call({tree, "bbox", std::to_string(id), column}).elements();
        // The table returns an empty box for a row that is scrolled away or a column that is not
        // displayed.
        if (box.size() != 4) throw std::runtime_error("the cell is not in view");
        // The box is x, y, width, height: 100 40 81 36 gives the point 140, 58.
        return {box[0].as_int() + box[2].as_int() / 2, box[1].as_int() + box[3].as_int() / 2};
    }

    void press(Point at) {
        for (const char* event : {"<ButtonPress-1>", "<ButtonRelease-1>"}) {
            interp.call(
                {"event", "generate", page().tree(), event, "-x", at.first, "-y", at.second});
        }
    }

    void double_click(Point at) {
        // Tk itself joins two quick presses at one point into a double click, so the binding for a
        // single press runs as well.
        press(at);
        press(at);
    }
};

}  // namespace krestal::testing
