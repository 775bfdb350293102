/*
 * Lays out and saves a short form of a name and a kind, leaving further rows and the actual write
 * to derived classes. They must call build themselves: it calls the virtual add_rows, which would
 * not reach them from this constructor.
 */
#include "dialogs/master_data_dialog.h"

#include <utility>

#include "tk/dropdown_width.h"

namespace krestal {

// The base is initialised first, so the title and size are read from form before it is moved into
// form_.
MasterDataDialog::MasterDataDialog(tk::Interp& interp, const std::string& parent,
                                   const Database& database, Form form, std::string_view name,
                                   std::string_view kind)
    : ModalDialog(interp, parent, form.title, form.width, form.height),
      database(database),
      form_(std::move(form)),
      name_(var(name)),
      kind_(var(kind)) {}

void MasterDataDialog::build() {
    FormGrid form(interp, body(), form_.title, 20);

    interp.call({"ttk::entry", body() + ".name", "-textvariable", name_.name()});
    form.add_row(1, "Наименование *", body() + ".name");
    interp.call({"ttk::combobox", type_combo(), "-textvariable", kind_.name(), "-values",
                 form_.kind_labels, "-state", "readonly"});
    tk::fit_dropdown_to_entries(interp, type_combo());
    form.add_row(2, form_.kind_label, type_combo());
    const int buttons_row = add_rows(form, 3);

    form.add_buttons(
        buttons_row, form_.buttons_gap, path(), "Запази", [this] { _save(); },
        [this] { destroy(); });
}

// By default no rows are added and the buttons take row 3.
int MasterDataDialog::add_rows(FormGrid&, int row) {
    return row;
}

void MasterDataDialog::_save() {
    write_and_close([this] { write(); }, refused_with(form_.name_taken));
}

}  // namespace krestal
