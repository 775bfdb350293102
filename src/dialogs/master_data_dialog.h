#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "dialogs/form_grid.h"
#include "dialogs/modal_dialog.h"
#include "tk/obj.h"
#include "tk/var.h"
#include "utils/codes.h"

namespace krestal {

// The labels of a code table, in order, as one Tcl list.
template <class Code, std::size_t Size>
tk::Obj labels_of_codes(const LabelTable<Code, Size>& table) {
    std::vector<tk::Obj> labels;
    for (const auto& [code, label] : table) labels.emplace_back(label);
    return tk::Obj::list(labels);
}

// The form the editors of accounts and categories share: a name and a
// read-only choice of its kind, the editor's own rows below them, then
// "Запази" and "Отказ". The editor writes the record; a refused constraint
// can only be a name already taken, which the editor's own text explains.
class MasterDataDialog : public ModalDialog {
  public:
    // What one editor's form says and how large it is.
    struct Form {
        const char* title = "";  // of the window and of the form
        int width = 0;
        int height = 0;
        const char* kind_label = "";  // beside the choice of the kind
        tk::Obj kind_labels;          // the kinds offered, in order
        int buttons_gap = 0;          // pixels between the last row and the buttons
        const char* name_taken = "";  // shown when the name is refused as taken
    };

    tk::Var& name() { return name_; }

    // Widget paths.
    std::string body() const { return path() + ".body"; }
    std::string type_combo() const { return body() + ".type"; }
    std::string save_button() const { return body() + ".buttons.save"; }
    std::string cancel_button() const { return body() + ".buttons.cancel"; }

    // Handler of "Запази".
    void _save();

  protected:
    MasterDataDialog(tk::Interp& interp, const std::string& parent, const Database& database,
                     Form form, std::string_view name, std::string_view kind);

    // The selected label of the kind.
    tk::Var& kind() { return kind_; }

    // Builds the form. The editor calls it once its own variables exist.
    void build();

    const Database& database;

  private:
    // The editor's own rows from `row` on; returns the first row after them.
    virtual int add_rows(FormGrid& form, int row);
    // Stores the record as the form shows it.
    virtual void write() = 0;

    Form form_;
    tk::Var& name_;
    tk::Var& kind_;
};

}  // namespace krestal
