/*
 * Lets the user say how a bank's CSV file is to be read, shows the first rows read that way, and
 * on saving reads the whole file. Choosing an account picks a layout, remembered or guessed, and
 * show_layout() writes it into the fields; layout_from_fields() goes the other way after an edit.
 * Separator, encoding and header rows change the column titles, so they go through show_layout()
 * again, while the other format and column fields only renew the preview. The file's bytes stay in
 * `bytes_` and are parsed afresh each time. A successful save stores the layout under the
 * account's own key.
 */
#include "dialogs/csv_mapping_dialog.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "dialogs/form_grid.h"
#include "statements/csv_layout_memory.h"
#include "tk/dropdown_width.h"
#include "tk/work_area.h"
#include "utils/codes.h"
#include "utils/errors.h"
#include "utils/money.h"
#include "utils/text.h"
#include "widgets/table.h"

namespace krestal {
namespace {

using tk::Obj;

constexpr const char* TITLE = "Колони на банковия файл";
constexpr int WIDTH = 940;
constexpr int HEIGHT = 700;
// The height that leaves the preview its rows beside ten column fields, where
// the screen has room for it.
constexpr int ROOMY_HEIGHT = 760;
// How many of the file's first rows the preview shows.
constexpr std::size_t PREVIEW_ROWS = 4;
constexpr const char* HEADER_CHANGED =
    "Заглавният ред на файла не е като запомнения за тази сметка: колоните са разпознати "
    "наново от файла. Проверете ги.";
constexpr const char* NO_COLUMN = "—";

// The labels serve as values too: layout_from_fields() finds the separator by its label. The first
// entry is what separator_label() shows for a character not listed here.
constexpr std::array<std::pair<char, const char*>, 4> SEPARATORS = {{
    {';', "Точка и запетая (;)"},
    {',', "Запетая (,)"},
    {'\t', "Табулация"},
    {'|', "Вертикална черта (|)"},
}};
constexpr const char* UTF8 = "UTF-8";
constexpr const char* WINDOWS_1251 = "Windows-1251 (кирилица)";
constexpr const char* DECIMAL_COMMA = "Запетая (1 234,56)";
constexpr const char* DECIMAL_POINT = "Точка (1,234.56)";
constexpr const char* DAY_MONTH_YEAR = "ДД.ММ.ГГГГ";
constexpr const char* ISO = "ГГГГ-ММ-ДД";

// The order must match the column indices such as DATE and AMOUNT and the array in show_layout(),
// since all of them index `columns_`. A label moved on its own would stand beside another column's
// field.
constexpr std::array<const char*, CsvMappingDialog::COLUMN_COUNT> COLUMN_LABELS = {
    "Дата *",
    "Сума (със знак)",
    "Дебит/кредит на сумата",
    "Дебит (изходящи)",
    "Кредит (входящи)",
    "Валута",
    "Контрагент",
    "IBAN на контрагента",
    "Основание",
    "Референция на банката",
};

const char* separator_label(char separator) {
    for (const auto& [mark, label] : SEPARATORS) {
        if (mark == separator) return label;
    }
    return SEPARATORS[0].second;
}

Obj labels_of(const std::vector<std::string>& texts) {
    std::vector<Obj> labels;
    for (const std::string& text : texts) labels.emplace_back(text);
    return Obj::list(labels);
}

}  // namespace

// Account 7 gives "statement_csv_layout_7". Layouts already stored are found only by this exact
// text, so changing it makes every account start from a guess again.
std::string CsvMappingDialog::layout_key(Id account_id) {
    return "statement_csv_layout_" + std::to_string(account_id);
}

CsvMappingDialog::CsvMappingDialog(tk::Interp& interp, const std::string& parent,
                                   const Database& database, std::string bytes)
    : ModalDialog(interp, parent, TITLE, WIDTH, HEIGHT),
      database(database),
      bytes_(std::move(bytes)),
      accounts_(account_choices(database)),
      account_(var(accounts_.empty() ? "" : accounts_.front().first)),
      separator_(var()),
      encoding_(var()),
      decimal_(var()),
      date_format_(var()),
      header_rows_(var()) {
    // The order of these steps matters: build() binds widgets to the column variables, so they
    // must exist first, and _choose_account() fills the drop-downs and the preview, so it needs
    // the widgets that build() makes.
    for (tk::Var*& column : columns_) column = &var(NO_COLUMN);
    fit_to_screen();
    build();
    _choose_account();
}

// A smaller work area keeps the least height; the preview then scrolls.
void CsvMappingDialog::fit_to_screen() {
    // A work area 1080 high gives 1020, cut to 760; one of 800 gives 740; one of 720 gives 660,
    // raised to 700.
    const int height = std::clamp(tk::work_area(interp).height - 60, HEIGHT, ROOMY_HEIGHT);
    interp.call({"wm", "geometry", path(), std::to_string(WIDTH) + "x" + std::to_string(height)});
}

void CsvMappingDialog::build() {
    const std::string body = path() + ".body";
    // The file's format on the left, its columns on the right.
    FormGrid form(interp, body, TITLE, 14,
                  FormGrid::Layout{.padding = 24, .row_gap = 3, .columns = 4, .cancel_style = ""});
    interp.call({"grid", "columnconfigure", body, 3, "-weight", 1});
    int row = 1;
    // Each call takes the next row on the left through the captured `row`, so the order of the
    // calls is the order on screen. The widget's path is returned for binding events to it.
    auto combo = [&](const std::string& name, const char* label, tk::Var& variable,
                     const std::vector<std::string>& values) {
        const std::string widget = body + "." + name;
        interp.call({"ttk::combobox", widget, "-textvariable", variable.name(), "-values",
                     labels_of(values), "-state", "readonly", "-width", 22});
        tk::fit_dropdown_to_entries(interp, widget);
        form.add_row(row++, label, widget);
        return widget;
    };
    std::vector<std::string> account_labels;
    for (const auto& [label, id] : accounts_) account_labels.push_back(label);
    const std::string account = combo("account", "Сметка *", account_, account_labels);
    interp.call({"bind", account, "<<ComboboxSelected>>",
                 interp.command_for(account, [this] { _choose_account(); })});

    std::vector<std::string> separators;
    for (const auto& [mark, label] : SEPARATORS) separators.emplace_back(label);
    const std::string separator = combo("separator", "Разделител", separator_, separators);
    const std::string encoding = combo("encoding", "Кодиране", encoding_, {UTF8, WINDOWS_1251});
    combo("decimal", "Десетичен знак", decimal_, {DECIMAL_COMMA, DECIMAL_POINT});
    combo("date_format", "Формат на датата", date_format_, {DAY_MONTH_YEAR, ISO});
    // The -command runs when the arrows are used. A number typed by hand is read the next time
    // layout_from_fields() runs, at the latest on saving.
    interp.call({"ttk::spinbox", body + ".header_rows", "-from", 0, "-to", 50, "-width", 6,
                 "-textvariable", header_rows_.name(), "-command",
                 interp.command_for(body + ".header_rows", [this] { _reread_titles(); })});
    form.add_row(row++, "Редове преди данните", body + ".header_rows", {.field_sticky = "w"});
    // Both decide how the bytes are split into titled columns, so the titles have to be read again
    // and not just the preview.
    for (const std::string& widget : {separator, encoding}) {
        interp.call({"bind", widget, "<<ComboboxSelected>>",
                     interp.command_for(widget, [this] { _reread_titles(); })});
    }
    // The drop-downs have no values yet; show_layout() supplies them once the file's titles are
    // known. Index 0 goes on row 1, level with the account field, in the right-hand pair of grid
    // columns.
    for (std::size_t index = 0; index < COLUMN_COUNT; ++index) {
        const std::string label = body + ".column_label" + std::to_string(index);
        const std::string widget = body + ".column" + std::to_string(index);
        interp.call({"ttk::label", label, "-text", COLUMN_LABELS[index]});
        interp.call({"ttk::combobox", widget, "-textvariable", columns_[index]->name(), "-state",
                     "readonly", "-width", 22});
        const int column_row = static_cast<int>(index) + 1;
        form.place(label, column_row, 2, "w", tk::pad(24, 12));
        form.place(widget, column_row, 3, "ew");
        interp.call({"bind", widget, "<<ComboboxSelected>>",
                     interp.command_for(widget, [this] { show_preview(); })});
    }
    for (const std::string& widget : {body + ".decimal", body + ".date_format"}) {
        interp.call({"bind", widget, "<<ComboboxSelected>>",
                     interp.command_for(widget, [this] { show_preview(); })});
    }
    // Ten column fields end on row 10, so the note, the preview's title and its table take rows
    // 11, 12 and 13, and the buttons row 14. A row added to the preview has to move the buttons
    // too.
    build_preview(form, static_cast<int>(COLUMN_COUNT) + 1);
    form.add_buttons(
        static_cast<int>(COLUMN_COUNT) + 4, 14, path(), "Продължи", [this] { _save(); },
        [this] { destroy(); });
    focus_first(account);
}

// Under the fields: whether the columns were recognised afresh, and the
// file's first rows as they will be read.
void CsvMappingDialog::build_preview(FormGrid& form, int row) {
    const std::string body = form.body();
    note_label_ = body + ".note";
    interp.call({"ttk::label", note_label_, "-style", "Subtitle.TLabel", "-foreground", "#874047",
                 "-wraplength", WIDTH - 60, "-justify", "left"});
    interp.call({"grid", note_label_, "-row", row, "-column", 0, "-columnspan", 4, "-sticky", "w",
                 "-pady", tk::pad(10, 0)});
    // Shown only when it has something to say, so the preview keeps its room.
    interp.call({"grid", "remove", note_label_});
    const std::string title = body + ".preview_title";
    interp.call({"ttk::label", title, "-text", "Първите редове, както ще бъдат прочетени", "-style",
                 "Subtitle.TLabel"});
    interp.call({"grid", title, "-row", row + 1, "-column", 0, "-columnspan", 4, "-sticky", "w",
                 "-pady", tk::pad(8, 4)});
    const std::string holder = body + ".preview";
    interp.call({"ttk::frame", holder});
    interp.call(
        {"grid", holder, "-row", row + 2, "-column", 0, "-columnspan", 4, "-sticky", "nsew"});
    form.stretch_row(row + 2);
    preview_ = make_tree(interp, holder,
                         {
                             {"line", "Ред", 50, "e"},
                             {"date", "Дата", 95, "center", ColumnKind::date},
                             {"amount", "Сума", 120, "e", ColumnKind::money},
                             {"name", "Контрагент", 200, "w"},
                             {"description", "Основание", 300, "w"},
                         },
                         static_cast<int>(PREVIEW_ROWS));
    preview_rows_ = std::make_unique<TreeRows>(interp, preview_);
}

// The first rows read with the layout the fields show: each line as it will
// be booked, each left-out row with its reason; a layout that cannot be
// read yet says what is missing instead.
void CsvMappingDialog::show_preview() {
    std::vector<TableRow> rows;
    try {
        // The layout is read inside the try, so a wrong number of header rows also ends up as a
        // message in the table instead of leaving this method as an exception.
        const StatementFile head = read_bank_csv_head(bytes_, layout_from_fields(), PREVIEW_ROWS);
        for (const StatementLine& line : head.statements.at(0).lines) {
            const Minor amount = signed_amount(line);
            rows.push_back({row_id(line.source_line),
                            {std::to_string(line.source_line), line.booking_date,
                             format_money(amount, line.currency), or_dash(line.counterparty_name),
                             or_dash(line.remittance)},
                            line.credit ? "incoming" : "outgoing"});
        }
        for (const SkippedStatementLine& skipped : head.skipped) {
            rows.push_back({row_id(skipped.line_number),
                            {std::to_string(skipped.line_number), "—", "—", "—",
                             "Пропуснат: " + skipped.reason},
                            "overdue"});
        }
    } catch (const ValidationError& refusal) {
        rows.push_back({"message", {"", "—", "—", "—", refusal.what()}, ""});
    }
    std::sort(rows.begin(), rows.end(), [](const TableRow& left, const TableRow& right) {
        return id_of_row(left.id).value_or(0) < id_of_row(right.id).value_or(0);
    });
    // Booked and left-out rows share one limit, applied after sorting so that the earliest lines
    // are the ones kept.
    if (rows.size() > PREVIEW_ROWS) rows.resize(PREVIEW_ROWS);
    preview_rows_->show(rows);
}

std::string CsvMappingDialog::note() const {
    return interp.text({note_label_, "cget", "-text"});
}

// Place 0 is the "no column" entry and the column with index i is at place i + 1, which
// set_column() relies on. The number in front keeps columns with equal or empty titles apart, and
// column_of() reads it back.
std::vector<std::string> CsvMappingDialog::column_labels() const {
    std::vector<std::string> labels{NO_COLUMN};
    for (std::size_t index = 0; index < titles_.size(); ++index) {
        labels.push_back(std::to_string(index + 1) + ": " + titles_[index]);
    }
    return labels;
}

// Only the number before the colon counts: a label starting "3:" gives index 2, whatever title
// follows. The "no column" dash does not parse and gives -1, the value for a column not chosen.
// Reading `*end` is valid at the end of the text too, where a std::string holds a null character.
int CsvMappingDialog::column_of(const tk::Var& field) const {
    const std::string text = field.get();
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data() || *end != ':') return -1;
    return number - 1;
}

void CsvMappingDialog::set_column(tk::Var& field, int column) {
    const std::vector<std::string> labels = column_labels();
    const std::size_t place = static_cast<std::size_t>(column + 1);
    // The reverse of column_of(): index 2 picks place 3, labelled "3: …". An index of -1, or one
    // past the file's last column, shows the dash, so a layout wider than the file selects nothing
    // that is not there. The sign is tested first because a negative index could wrap to a huge
    // place.
    field.set(column >= 0 && place < labels.size() ? labels[place] : NO_COLUMN);
}

// Builds the layout from the field texts alone and throws a ValidationError for a bad number of
// header rows. Whether the needed columns are chosen is left to _save(), so that the preview can
// work with a half-filled form. The `header` member is not set here.
CsvLayout CsvMappingDialog::layout_from_fields() const {
    CsvLayout layout;
    for (const auto& [mark, label] : SEPARATORS) {
        if (separator_.get() == label) layout.separator = mark;
    }
    layout.encoding =
        encoding_.get() == WINDOWS_1251 ? CsvEncoding::windows1251 : CsvEncoding::utf8;
    layout.decimal_comma = decimal_.get() != DECIMAL_POINT;
    layout.date_format =
        date_format_.get() == ISO ? CsvDateFormat::iso : CsvDateFormat::day_month_year;
    const std::string rows = trimmed(header_rows_.get());
    int header_rows = 0;
    const auto [end, error] = std::from_chars(rows.data(), rows.data() + rows.size(), header_rows);
    // The whole text must be the number: " 3 " is trimmed and passes, "3a" stops before the end,
    // and an empty text gives an error. All of these are refused alike, as is anything outside 0
    // to 50.
    if (error != std::errc() || end != rows.data() + rows.size() || header_rows < 0 ||
        header_rows > 50) {
        throw ValidationError("Броят редове преди данните трябва да е цяло число от 0 до 50.");
    }
    layout.header_rows = header_rows;
    layout.date_column = column_of(*columns_[DATE]);
    layout.amount_column = column_of(*columns_[AMOUNT]);
    layout.debit_column = column_of(*columns_[DEBIT]);
    layout.credit_column = column_of(*columns_[CREDIT]);
    layout.counterparty_column = column_of(*columns_[COUNTERPARTY]);
    layout.iban_column = column_of(*columns_[IBAN]);
    layout.reason_column = column_of(*columns_[REASON]);
    layout.reference_column = column_of(*columns_[REFERENCE]);
    layout.currency_column = column_of(*columns_[CURRENCY]);
    layout.marker_column = column_of(*columns_[MARKER]);
    return layout;
}

// Setting the variables from code does not raise <<ComboboxSelected>>, so the handlers stay quiet
// and the preview is drawn once, at the end.
void CsvMappingDialog::show_layout(const CsvLayout& layout) {
    separator_.set(separator_label(layout.separator));
    encoding_.set(layout.encoding == CsvEncoding::windows1251 ? WINDOWS_1251 : UTF8);
    decimal_.set(layout.decimal_comma ? DECIMAL_COMMA : DECIMAL_POINT);
    date_format_.set(layout.date_format == CsvDateFormat::iso ? ISO : DAY_MONTH_YEAR);
    header_rows_.set(std::to_string(layout.header_rows));
    // Must come before column_labels() and set_column(), which both build their labels from
    // `titles_`; otherwise the fields would offer the titles of the previous layout.
    titles_ = csv_column_titles(bytes_, layout);
    const Obj values = labels_of(column_labels());
    for (std::size_t index = 0; index < COLUMN_COUNT; ++index) {
        const std::string widget = path() + ".body.column" + std::to_string(index);
        interp.call({widget, "configure", "-values", values});
        tk::fit_dropdown_to_entries(interp, widget);
    }
    // Listed in the order of COLUMN_LABELS, with the debit/credit marker third, and not in the
    // order layout_from_fields() uses. The position in this array decides which field shows the
    // column.
    const int columns[COLUMN_COUNT] = {layout.date_column,         layout.amount_column,
                                       layout.marker_column,       layout.debit_column,
                                       layout.credit_column,       layout.currency_column,
                                       layout.counterparty_column, layout.iban_column,
                                       layout.reason_column,       layout.reference_column};
    for (std::size_t index = 0; index < COLUMN_COUNT; ++index)
        set_column(*columns_[index], columns[index]);
    show_preview();
}

// The layout remembered for the account, unless the file says otherwise, or
// the file's own guess.
void CsvMappingDialog::_choose_account() {
    // Stays empty when no account is chosen, nothing is stored for it or the stored text is
    // refused; the layout then comes from the file alone. Choosing another account replaces
    // whatever was set in the fields.
    std::optional<CsvLayout> remembered;
    if (const std::optional<Id> account = chosen_account(accounts_, account_.get())) {
        if (const std::optional<std::string> json = database.get_setting(layout_key(*account))) {
            try {
                remembered = csv_layout_from_json(*json);
            } catch (const ValidationError&) {
                // A layout that cannot be read is guessed again, as for a first import.
            }
        }
    }
    const CsvLayoutChoice choice = layout_for_file(bytes_, remembered);
    interp.call({note_label_, "configure", "-text", choice.header_changed ? HEADER_CHANGED : ""});
    // "grid remove" keeps the label's row, span and padding, so a bare "configure" puts it back in
    // its place.
    interp.call({"grid", choice.header_changed ? "configure" : "remove", note_label_});
    show_layout(choice.layout);
}

// Another separator, encoding or header gives other column titles; the
// chosen columns keep their numbers.
void CsvMappingDialog::_reread_titles() {
    try {
        // A chosen column the new split no longer has falls back to the dash: with column 5 chosen
        // and only three titles now, set_column() finds no place 5.
        show_layout(layout_from_fields());
    } catch (const ValidationError&) {
        // An unfinished number of rows: the titles follow once it is one.
    }
}

void CsvMappingDialog::_save() {
    // The checks come before the full read, so a missing choice is named without parsing the file.
    // Everything runs inside the callback, so the errors thrown here reach write_and_close().
    write_and_close([&] {
        const std::optional<Id> account = chosen_account(accounts_, account_.get());
        if (!account) throw ValidationError("Изберете сметката, по която е извлечението.");
        const CsvLayout layout = layout_from_fields();
        if (layout.date_column < 0) throw ValidationError("Посочете колоната с датата.");
        // The amount column is enough on its own, and so is either the debit or the credit column.
        if (layout.amount_column < 0 && layout.debit_column < 0 && layout.credit_column < 0) {
            throw ValidationError("Посочете колоната със сумата или колоните за дебит и кредит.");
        }
        // Read before the layout is stored, so a layout that makes the read throw is not
        // remembered for the account.
        file_ = read_bank_csv(bytes_, layout);
        CsvLayout remembered = layout;
        // The header row is saved with the layout so that a later file's header can be compared
        // with it; layout_from_fields() leaves it out, hence the copy.
        remembered.header = csv_header_row(bytes_, layout);
        database.set_setting(layout_key(*account), csv_layout_to_json(remembered));
        // Set last, so the account's id is there only after both the read and the store call have
        // gone through.
        account_id_ = account;
    });
}

}  // namespace krestal
