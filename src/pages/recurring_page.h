/*
 * Declares a page built around two tables, obligations and their pending occurrences. For each it
 * holds the table's widget path, a TreeRows object it owns and a vector of records. The lookups
 * return optionals by value, so code acting on a choice must first test that there is one.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/base_page.h"
#include "tk/var.h"
#include "widgets/tree_rows.h"

namespace krestal {

// "Регулярни плащания": the recurring obligations, and below them their
// occurrences up to a month ahead that are neither booked nor skipped, each
// booked as an item through the editor, all at once, or skipped.
class RecurringPage : public BasePage {
  public:
    RecurringPage(tk::Interp& interp, const std::string& parent, const Database& database,
                  PageHost& app);

    void refresh() override;
    bool is_items_page() const override { return true; }
    void _add() override;

    const std::string& obligations_tree() const { return obligations_tree_; }
    const std::string& pending_tree() const { return pending_tree_; }
    // This path and those below are put together from path() on each call: a page at ".p" gives
    // ".p.obligations_bar.toggle". The suffix must match the name the widget is created under; the
    // compiler cannot catch a mismatch.
    std::string toggle_button() const { return path() + ".obligations_bar.toggle"; }
    std::string book_button() const { return path() + ".pending_bar.book"; }
    std::string book_all_button() const { return path() + ".pending_bar.book_all"; }
    std::string skip_button() const { return path() + ".pending_bar.skip"; }
    std::string restore_button() const { return path() + ".pending_bar.restore"; }
    std::string show_skipped_check() const { return path() + ".pending_bar.show_skipped"; }
    // Dereferences without a check, so show_skipped_ must already be set; the reference lasts only
    // as long as that variable.
    tk::Var& show_skipped() { return *show_skipped_; }

    void _edit();
    void _toggle();
    void _book();
    void _book_all();
    void _skip();
    void _restore();

  private:
    void build_obligations();
    void build_pending();
    std::optional<PendingOccurrence> selected_occurrence() const;
    std::optional<RecurringView> obligation(Id id) const;
    void show_toggle_text();
    // The caller passes the day, so the rows of one load can share it even across midnight.
    TableRow row_of(const PendingOccurrence& occurrence, const std::string& today) const;
    void say_it_is_skipped() const;
    void fit_obligations_height();

    std::string obligations_tree_;
    std::string pending_tree_;
    std::unique_ptr<TreeRows> obligation_rows_;
    std::unique_ptr<TreeRows> pending_rows_;
    std::vector<RecurringView> obligations_;
    std::vector<PendingOccurrence> pending_;
    std::unique_ptr<tk::Var> show_skipped_;
};

}  // namespace krestal
