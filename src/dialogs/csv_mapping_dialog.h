#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"
#include "dialogs/account_choices.h"
#include "dialogs/form_grid.h"
#include "dialogs/modal_dialog.h"
#include "statements/bank_csv.h"
#include "statements/statement.h"
#include "widgets/tree_rows.h"

namespace krestal {

// "Колони на банковия файл": which account a bank's CSV file belongs to and
// where its date, amount (with its debit/credit marker, or debit and credit
// apart), currency, counterparty and reason are. It starts from what
// was confirmed last time for the account, unless the file's own bytes say
// otherwise (its encoding, another header row), else from what the file's
// own titles say; the file's first rows show as they will be read. On
// confirmation the layout is remembered for the account and the file is read
// with it.
class CsvMappingDialog : public ModalDialog {
  public:
    CsvMappingDialog(tk::Interp& interp, const std::string& parent, const Database& database,
                     std::string bytes);

    // After a confirmed dialog: the account and the file's lines.
    std::optional<Id> account_id() const { return account_id_; }
    const StatementFile& file() const { return file_; }

    // Handlers, for the tests as for the widgets.
    void _choose_account();
    void _reread_titles();
    void _save();

    // The fields, for the tests.
    tk::Var& account_variable() { return account_; }
    tk::Var& separator_variable() { return separator_; }
    tk::Var& encoding_variable() { return encoding_; }
    tk::Var& column_variable(std::size_t index) { return *columns_[index]; }
    std::string save_button() const { return path() + ".body.buttons.save"; }

    // The column fields' order.
    static constexpr std::size_t DATE = 0, AMOUNT = 1, MARKER = 2, DEBIT = 3, CREDIT = 4,
                                 CURRENCY = 5, COUNTERPARTY = 6, IBAN = 7, REASON = 8,
                                 REFERENCE = 9, COLUMN_COUNT = 10;

    // The settings key under which an account's layout is remembered.
    static std::string layout_key(Id account_id);

    const std::string& preview() const { return preview_; }
    std::string note() const;

  private:
    void fit_to_screen();
    void build();
    void build_preview(FormGrid& form, int row);
    void show_preview();
    void show_layout(const CsvLayout& layout);
    CsvLayout layout_from_fields() const;
    std::vector<std::string> column_labels() const;
    int column_of(const tk::Var& field) const;
    void set_column(tk::Var& field, int column);

    const Database& database;
    std::string bytes_;
    AccountChoices accounts_;
    std::vector<std::string> titles_;
    tk::Var& account_;
    tk::Var& separator_;
    tk::Var& encoding_;
    tk::Var& decimal_;
    tk::Var& date_format_;
    tk::Var& header_rows_;
    std::array<tk::Var*, COLUMN_COUNT> columns_{};
    std::optional<Id> account_id_;
    StatementFile file_;
    std::string note_label_;
    std::string preview_;
    std::unique_ptr<TreeRows> preview_rows_;
};

}  // namespace krestal
