#include "widgets/tree_rows.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <utility>

#include "utils/codes.h"
#include "widgets/table.h"

namespace krestal {

std::string row_id(Id id) {
    return std::to_string(id);
}

std::optional<Id> id_of_row(const std::string& row) {
    Id id = 0;
    const char* end = row.data() + row.size();
    auto [stop, failure] = std::from_chars(row.data(), end, id);
    if (failure != std::errc() || stop != end) return std::nullopt;
    return id;
}

std::optional<Id> selected_id(tk::Interp& interp, const std::string& tree) {
    const std::vector<tk::Obj> selection = interp.call({tree, "selection"}).elements(interp.raw());
    if (selection.empty()) return std::nullopt;
    return id_of_row(selection.front().str());
}

std::string_view status_tag(std::string_view status) {
    if (status == STATUS_OVERDUE) return "overdue";
    if (status == STATUS_PARTIAL) return "partial";
    if (status == STATUS_PAID) return "paid";
    return "";
}

namespace {

using tk::Obj;

// Rows held beyond the view on each side: at least a page and a turn of the
// wheel, so that Page Up, Page Down, the arrows and the wheel find their rows
// held and the table scrolls them in by itself.
constexpr std::size_t LEAST_MARGIN = 20;

Obj list_of(const std::vector<std::string>& texts) {
    std::vector<Obj> words;
    words.reserve(texts.size());
    for (const std::string& text : texts) words.emplace_back(text);
    return Obj::list(words);
}

Obj tags_of(const TableRow& row) {
    return row.tag.empty() ? Obj::list({}) : Obj::list({row.tag});
}

// The bind tag through which this object hears the table's events, beside
// the table's own (which its owner binds) and the class's.
std::string bind_tag_of(const std::string& tree) {
    return "rows" + tree;
}

// What moves the table's view by itself: before each, the rows around the
// view are held again, so that the step finds its rows.
constexpr std::array<const char*, 7> STEPS = {"<Button-4>", "<Button-5>", "<MouseWheel>", "<Up>",
                                              "<Down>",     "<Prior>",    "<Next>"};

constexpr std::array<const char*, 5> OWN_EVENTS = {"<<TreeviewSelect>>", "<Configure>", "<Home>",
                                                   "<End>", "<FocusIn>"};

std::size_t margin_for(std::size_t visible) {
    return std::max(visible, LEAST_MARGIN);
}

std::optional<std::string> first_word(tk::Interp& interp, const Obj& list) {
    const std::vector<Obj> words = list.elements(interp.raw());
    if (words.empty()) return std::nullopt;
    return words.front().str();
}

}  // namespace

TreeRows::TreeRows(tk::Interp& interp, std::string tree)
    : interp_(interp), tree_(std::move(tree)), self_(std::make_shared<TreeRows*>(this)) {
    // The scrollbar make_tree set beside the table now follows the list.
    scrollbar_ = first_word(interp_, interp_.call({tree_, "cget", "-yscrollcommand"})).value_or("");
    bind_events();
    render(0);
}

TreeRows::~TreeRows() {
    *self_ = nullptr;
    try {
        if (interp_.application_destroyed()) return;
        for (const char* event : STEPS) interp_.call({"bind", bind_tag_of(tree_), event, ""});
        for (const char* event : OWN_EVENTS) {
            interp_.call({"bind", bind_tag_of(tree_), event, ""});
        }
        if (interp_.exists(tree_)) interp_.call({tree_, "configure", "-yscrollcommand", ""});
        if (!scrollbar_.empty() && interp_.exists(scrollbar_)) {
            interp_.call({scrollbar_, "configure", "-command", ""});
        }
    } catch (const std::exception&) {
        // The windows are going too; nothing is left to detach.
    }
}

void TreeRows::bind_events() {
    const std::shared_ptr<TreeRows*> self = self_;
    const auto on = [this, self](auto member) {
        return interp_.command_for(tree_, [self, member] {
            if (TreeRows* rows = *self) (rows->*member)();
        });
    };
    interp_.call({tree_, "configure", "-yscrollcommand", on(&TreeRows::follow_table_scroll)});
    if (!scrollbar_.empty()) {
        interp_.call({scrollbar_, "configure", "-command",
                      interp_.command_for(tree_, tk::Handler([self](const std::vector<Obj>& words) {
                                              if (TreeRows* rows = *self) {
                                                  rows->follow_scrollbar(words);
                                              }
                                              return Obj();
                                          }))});
    }
    const std::string tag = bind_tag_of(tree_);
    std::vector<Obj> tags = interp_.call({"bindtags", tree_}).elements(interp_.raw());
    tags.insert(tags.begin() + 1, Obj(tag));
    interp_.call({"bindtags", tree_, Obj::list(tags)});
    interp_.call({"bind", tag, "<<TreeviewSelect>>", on(&TreeRows::take_marks_from_table)});
    interp_.call({"bind", tag, "<Configure>", on(&TreeRows::follow_resize)});
    interp_.call({"bind", tag, "<Home>", on(&TreeRows::select_first)});
    interp_.call({"bind", tag, "<End>", on(&TreeRows::select_last)});
    const std::string step = on(&TreeRows::follow_table_scroll);
    for (const char* event : STEPS) interp_.call({"bind", tag, event, step});
    // Instead of the table's own: the row to take the focus is one of the list.
    interp_.call({"bind", tree_, "<FocusIn>", ""});
    interp_.call({"bind", tag, "<FocusIn>", on(&TreeRows::give_focus_on_entry)});
}

void TreeRows::show(std::vector<TableRow> rows) {
    take_marks_from_table();
    if (window_.held() > 0) interp_.call({tree_, "delete", interp_.call({tree_, "children", ""})});
    window_ = RowWindow{window_.top, 0, 0};
    rows_ = std::move(rows);
    position_.clear();
    position_.reserve(rows_.size());
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        position_.emplace(rows_[index].id, index);
    }
    if (selected_ && !position_.contains(*selected_)) selected_.reset();
    if (focused_ && !position_.contains(*focused_)) focused_.reset();
    fit_columns(rows_);
    render(window_.top);
}

void TreeRows::update_row(const TableRow& row) {
    const std::optional<std::size_t> index = index_of(row.id);
    if (!index) return;
    TableRow& listed = rows_[*index];
    if (listed.cells == row.cells && listed.tag == row.tag) return;
    listed = row;
    if (window_.holds(*index)) {
        interp_.call({tree_, "item", row.id, "-values", list_of(row.cells), "-tags", tags_of(row)});
    }
    fit_columns({row});
}

std::optional<std::string> TreeRows::selected_row() {
    take_marks_from_table();
    return selected_;
}

std::optional<std::string> TreeRows::focused_row() {
    take_marks_from_table();
    return focused_;
}

std::optional<Id> TreeRows::selected_id() {
    const std::optional<std::string> row = selected_row();
    return row ? id_of_row(*row) : std::nullopt;
}

void TreeRows::select(const std::string& row) {
    const std::optional<std::size_t> index = index_of(row);
    if (!index) return;
    take_marks_from_table();
    selected_ = row;
    focused_ = row;
    const std::size_t visible = visible_rows();
    std::size_t top = window_.top;
    if (*index < top) top = *index;
    if (*index >= top + visible) top = *index + 1 - visible;
    render(top);
}

void TreeRows::clear_selection() {
    take_marks_from_table();
    selected_.reset();
    interp_.call({tree_, "selection", "set", Obj::list({})});
}

void TreeRows::scroll_to(std::size_t index) {
    take_marks_from_table();
    render(index);
}

std::size_t TreeRows::visible_rows() {
    const std::int64_t height = interp_.call({"winfo", "height", tree_}).as_int();
    if (row_height_ == 0 && window_.held() > 0 && height > 1) measure_rows();
    if (row_height_ > 0 && height > rows_top_) {
        return std::max<std::size_t>(1,
                                     static_cast<std::size_t>((height - rows_top_) / row_height_));
    }
    // Not laid out yet: as many rows as the table was made to show.
    return std::max<std::int64_t>(1, interp_.call({tree_, "cget", "-height"}).as_int());
}

// Where the rows begin below the headings and how tall one is, read from the
// first row in view once the table has been laid out.
void TreeRows::measure_rows() {
    const std::vector<Obj> box =
        interp_.call({tree_, "bbox", rows_[window_.top].id}).elements(interp_.raw());
    if (box.size() != 4 || box[3].as_int() <= 0) return;
    rows_top_ = box[1].as_int();
    row_height_ = box[3].as_int();
}

void TreeRows::render(std::size_t wanted_top) {
    const std::size_t visible = visible_rows();
    const RowWindow wanted = window_for(wanted_top, visible, rows_.size(), margin_for(visible));
    hold(wanted);
    window_ = wanted;
    restore_marks();
    place_view(visible);
}

// Changes the rows the table holds to those of `wanted`: rows held already
// stay, those beyond go, the missing ones come at either end.
void TreeRows::hold(const RowWindow& wanted) {
    const bool overlaps = window_.start < wanted.end && wanted.start < window_.end;
    std::vector<Obj> gone;
    for (std::size_t index = window_.start; index < window_.end; ++index) {
        if (!overlaps || !wanted.holds(index)) gone.emplace_back(rows_[index].id);
    }
    if (!gone.empty()) interp_.call({tree_, "delete", Obj::list(gone)});
    const std::size_t kept_start = overlaps ? std::max(window_.start, wanted.start) : wanted.end;
    const std::size_t kept_end = overlaps ? std::min(window_.end, wanted.end) : wanted.end;
    for (std::size_t index = wanted.start; index < kept_start; ++index) {
        insert(rows_[index], Obj(static_cast<long long>(index - wanted.start)));
    }
    const Obj end("end");
    for (std::size_t index = kept_end; index < wanted.end; ++index) insert(rows_[index], end);
}

void TreeRows::insert(const TableRow& row, const Obj& position) {
    interp_.call({tree_, "insert", "", position, "-id", row.id, "-values", list_of(row.cells),
                  "-tags", tags_of(row)});
}

// The table scrolled to the first row in view, the scrollbar showing the
// view's place in the whole list.
void TreeRows::place_view(std::size_t visible) {
    interp_.call({tree_, "yview", "moveto", 0});
    if (window_.top > window_.start) {
        interp_.call({tree_, "yview", "scroll", static_cast<long long>(window_.top - window_.start),
                      "units"});
    }
    show_place(visible);
}

void TreeRows::show_place(std::size_t visible) {
    if (scrollbar_.empty() || !interp_.exists(scrollbar_)) return;
    const auto [first, last] = scrollbar_fractions(window_.top, visible, rows_.size());
    interp_.call({scrollbar_, "set", first, last});
}

void TreeRows::restore_marks() {
    if (selected_ && held(*selected_)) {
        if (first_word(interp_, interp_.call({tree_, "selection"})) != selected_) {
            interp_.call({tree_, "selection", "set", Obj::list({Obj(*selected_)})});
        }
    }
    if (focused_ && held(*focused_)) interp_.call({tree_, "focus", *focused_});
}

// The table's selection and focus, as the mouse and the keys left them, for
// the rows it holds; a mark on a row out of view stays as it was.
void TreeRows::take_marks_from_table() {
    const std::optional<std::string> selection =
        first_word(interp_, interp_.call({tree_, "selection"}));
    if (selection) {
        selected_ = selection;
    } else if (selected_ && held(*selected_)) {
        selected_.reset();
    }
    const std::string focus = interp_.text({tree_, "focus"});
    if (!focus.empty()) {
        focused_ = focus;
    } else if (focused_ && held(*focused_)) {
        focused_.reset();
    }
}

// The table scrolled itself (the wheel, Page Up and Page Down, an arrow key
// past the view's edge), or is about to: its first row in view is the list's,
// and the rows around it are held again.
void TreeRows::follow_table_scroll() {
    const std::size_t visible = visible_rows();
    if (window_.held() == 0) return show_place(visible);
    const std::vector<Obj> view = interp_.call({tree_, "yview"}).elements(interp_.raw());
    const double first = view.empty() ? 0.0 : view.front().as_double();
    const std::size_t top =
        window_.start + std::min(top_at_fraction(first, window_.held()), window_.held() - 1);
    const RowWindow wanted = window_for(top, visible, rows_.size(), margin_for(visible));
    if (wanted.start == window_.start && wanted.end == window_.end) {
        window_.top = top;
        return show_place(visible);
    }
    take_marks_from_table();
    render(top);
}

void TreeRows::follow_scrollbar(const std::vector<Obj>& words) {
    if (words.empty()) return;
    const std::size_t visible = visible_rows();
    std::size_t top = window_.top;
    if (words[0].str() == "moveto" && words.size() >= 2) {
        top = top_at_fraction(words[1].as_double(), rows_.size());
    } else if (words[0].str() == "scroll" && words.size() >= 3) {
        // A page as the table's own Page Down: all but one row.
        const long long step =
            words[2].str().starts_with("page") ? std::max<long long>(1, visible - 1) : 1;
        top = moved_top(top, words[1].as_int() * step);
    }
    take_marks_from_table();
    render(top);
}

void TreeRows::follow_resize() {
    take_marks_from_table();
    render(window_.top);
}

void TreeRows::select_first() {
    if (!rows_.empty()) select(rows_.front().id);
}

void TreeRows::select_last() {
    if (!rows_.empty()) select(rows_.back().id);
}

// Up and Down move from the row with the keyboard focus; a table entered by
// Tab has none until one is given, so the selected or the first row takes it.
void TreeRows::give_focus_on_entry() {
    take_marks_from_table();
    if (focused_ || rows_.empty()) return;
    select(selected_.value_or(rows_.front().id));
}

void TreeRows::fit_columns(const std::vector<TableRow>& rows) {
    fit_columns_to_cells(interp_, tree_, rows.size(),
                         [&rows](std::size_t index) -> const std::vector<std::string>& {
                             return rows[index].cells;
                         });
}

std::optional<std::size_t> TreeRows::index_of(const std::string& row) const {
    const auto found = position_.find(row);
    if (found == position_.end()) return std::nullopt;
    return found->second;
}

bool TreeRows::held(const std::string& row) const {
    const std::optional<std::size_t> index = index_of(row);
    return index && window_.holds(*index);
}

}  // namespace krestal
