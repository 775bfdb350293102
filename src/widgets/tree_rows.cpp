#include "widgets/tree_rows.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <utility>

#include "utils/codes.h"
#include "widgets/row_source.h"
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
    : interp_(interp),
      tree_(std::move(tree)),
      source_(std::make_unique<ListedRows>(std::vector<TableRow>{})),
      self_(std::make_shared<TreeRows*>(this)) {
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
    show(std::make_unique<ListedRows>(std::move(rows)));
}

void TreeRows::show(std::unique_ptr<RowSource> source) {
    take_marks_from_table();
    if (!held_.empty()) interp_.call({tree_, "delete", interp_.call({tree_, "children", ""})});
    held_.clear();
    window_ = RowWindow{window_.top, 0, 0};
    source_ = std::move(source);
    if (selected_ && !source_->index_of(*selected_)) selected_.reset();
    if (focused_ && !source_->index_of(*focused_)) focused_.reset();
    fit_columns();
    render(window_.top);
}

void TreeRows::update_row(const TableRow& row) {
    const std::optional<std::size_t> index = source_->index_of(row.id);
    if (!index) return;
    if (!source_->replace(row)) return;
    if (window_.holds(*index)) {
        interp_.call({tree_, "item", row.id, "-values", list_of(row.cells), "-tags", tags_of(row)});
    }
    fit_columns_to_cells(interp_, tree_, 1, [&row](std::size_t) -> const std::vector<std::string>& {
        return row.cells;
    });
}

std::size_t TreeRows::row_count() const {
    return source_->size();
}

TableRow TreeRows::row(std::size_t index) {
    std::vector<TableRow> rows = source_->rows(index, 1);
    return rows.empty() ? TableRow{} : std::move(rows.front());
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
    const std::optional<std::size_t> index = source_->index_of(row);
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
    if (window_.held() > 0 && height > 1) measure_rows();
    if (row_height_ > 0 && height > rows_top_) {
        return std::max<std::size_t>(1,
                                     static_cast<std::size_t>((height - rows_top_) / row_height_));
    }
    // Not laid out yet: as many rows as the table was made to show.
    return std::max<std::int64_t>(1, interp_.call({tree_, "cget", "-height"}).as_int());
}

// Where the rows begin below the headings and how tall one is, read from the
// first row the table shows now (rows above its view have no box); read each
// time, as the headings and the rows may have been laid out again since.
void TreeRows::measure_rows() {
    for (const std::string& id : held_) {
        const std::vector<Obj> box = interp_.call({tree_, "bbox", id}).elements(interp_.raw());
        if (box.size() != 4 || box[3].as_int() <= 0) continue;
        rows_top_ = box[1].as_int();
        row_height_ = box[3].as_int();
        return;
    }
}

void TreeRows::render(std::size_t wanted_top) {
    const std::size_t visible = visible_rows();
    const RowWindow wanted = window_for(wanted_top, visible, source_->size(), margin_for(visible));
    hold(wanted);
    window_ = wanted;
    restore_marks();
    place_view(visible);
}

// Changes the rows the table holds to those of `wanted`: rows held already
// stay, those beyond go, the missing ones come at either end.
void TreeRows::hold(const RowWindow& wanted) {
    const bool overlaps = window_.start < wanted.end && wanted.start < window_.end;
    const std::size_t kept_start = overlaps ? std::max(window_.start, wanted.start) : wanted.end;
    const std::size_t kept_end = overlaps ? std::min(window_.end, wanted.end) : wanted.end;
    std::vector<Obj> gone;
    std::vector<std::string> kept;
    for (std::size_t index = window_.start; index < window_.end; ++index) {
        const std::string& id = held_[index - window_.start];
        if (index >= kept_start && index < kept_end) {
            kept.push_back(id);
        } else {
            gone.emplace_back(id);
        }
    }
    if (!gone.empty()) interp_.call({tree_, "delete", Obj::list(gone)});
    held_.clear();
    for (const TableRow& row : source_->rows(wanted.start, kept_start - wanted.start)) {
        insert(row, Obj(static_cast<long long>(held_.size())));
        held_.push_back(row.id);
    }
    held_.insert(held_.end(), kept.begin(), kept.end());
    const std::size_t from = std::max(kept_end, kept_start);
    const Obj end("end");
    for (const TableRow& row : source_->rows(from, wanted.end - from)) {
        insert(row, end);
        held_.push_back(row.id);
    }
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
    const auto [first, last] = scrollbar_fractions(window_.top, visible, source_->size());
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
    const RowWindow wanted = window_for(top, visible, source_->size(), margin_for(visible));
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
        top = top_at_fraction(words[1].as_double(), source_->size());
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
    if (const std::optional<std::string> first = id_at(0)) select(*first);
}

void TreeRows::select_last() {
    if (source_->size() == 0) return;
    if (const std::optional<std::string> last = id_at(source_->size() - 1)) select(*last);
}

// Up and Down move from the row with the keyboard focus; a table entered by
// Tab has none until one is given, so the selected or the first row takes it.
void TreeRows::give_focus_on_entry() {
    take_marks_from_table();
    if (focused_) return;
    if (selected_) return select(*selected_);
    if (const std::optional<std::string> first = id_at(0)) select(*first);
}

void TreeRows::fit_columns() {
    const RowSource& source = *source_;
    fit_columns_to_cells(interp_, tree_, source.fitting_rows(),
                         [&source](std::size_t index) -> const std::vector<std::string>& {
                             return source.fitting_cells(index);
                         });
}

std::optional<std::string> TreeRows::id_at(std::size_t index) {
    if (window_.holds(index)) return held_[index - window_.start];
    std::vector<TableRow> rows = source_->rows(index, 1);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front().id);
}

bool TreeRows::held(const std::string& row) const {
    return std::find(held_.begin(), held_.end(), row) != held_.end();
}

}  // namespace krestal
