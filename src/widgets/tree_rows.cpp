#include "widgets/tree_rows.h"

#include <charconv>
#include <unordered_set>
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

constexpr std::size_t MAX_SLIPPED_IN = 200;

std::string content_of(const TableRow& row) {
    std::string content;
    for (const std::string& cell : row.cells) {
        content += cell;
        content += '\x1f';
    }
    content += '\x1e';
    content += row.tag;
    return content;
}

Obj list_of(const std::vector<std::string>& texts) {
    std::vector<Obj> words;
    words.reserve(texts.size());
    for (const std::string& text : texts) words.emplace_back(text);
    return Obj::list(words);
}

Obj tags_of(const TableRow& row) {
    return row.tag.empty() ? Obj::list({}) : Obj::list({row.tag});
}

}  // namespace

TreeRows::TreeRows(tk::Interp& interp, std::string tree)
    : interp_(interp), tree_(std::move(tree)) {}

void TreeRows::show(const std::vector<TableRow>& rows) {
    if (same_rows(rows)) {
        rewrite_changed(rows);
        return;
    }
    std::vector<Shown> shown;
    shown.reserve(rows.size());
    if (!keep_and_insert(rows, shown)) replace_all(rows, shown);
    fit_columns_to_cells(interp_, tree_, rows.size(),
                         [&rows](std::size_t index) -> const std::vector<std::string>& {
                             return rows[index].cells;
                         });
    shown_ = std::move(shown);
    position_.clear();
    position_.reserve(shown_.size());
    for (std::size_t index = 0; index < shown_.size(); ++index) {
        position_.emplace(shown_[index].id, index);
    }
}

// A reload most often lists the very rows shown, in the same order.
bool TreeRows::same_rows(const std::vector<TableRow>& rows) const {
    if (rows.size() != shown_.size()) return false;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (rows[index].id != shown_[index].id) return false;
    }
    return true;
}

void TreeRows::rewrite_changed(const std::vector<TableRow>& rows) {
    std::vector<std::size_t> changed;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        std::string content = content_of(rows[index]);
        if (content == shown_[index].content) continue;
        update(rows[index]);
        shown_[index].content = std::move(content);
        changed.push_back(index);
    }
    fit_columns_to_cells(interp_, tree_, changed.size(),
                         [&](std::size_t index) -> const std::vector<std::string>& {
                             return rows[changed[index]].cells;
                         });
}

void TreeRows::update_row(const TableRow& row) {
    auto found = position_.find(row.id);
    if (found == position_.end()) return;
    std::string content = content_of(row);
    if (shown_[found->second].content == content) return;
    update(row);
    shown_[found->second].content = std::move(content);
    fit_columns_to_cells(interp_, tree_, 1, [&row](std::size_t) -> const std::vector<std::string>& {
        return row.cells;
    });
}

// The rows shown already keep their places when they stay in the same order:
// those that go are deleted in one call, those that come are inserted where
// they belong, and only rows whose cells changed are rewritten.
bool TreeRows::keep_and_insert(const std::vector<TableRow>& rows, std::vector<Shown>& shown) {
    std::unordered_set<std::string> wanted;
    wanted.reserve(rows.size());
    for (const TableRow& row : rows) wanted.insert(row.id);

    std::vector<const Shown*> kept;
    std::vector<Obj> gone;
    for (const Shown& old : shown_) {
        if (wanted.contains(old.id)) {
            kept.push_back(&old);
        } else {
            gone.emplace_back(old.id);
        }
    }
    // The kept rows must come in the new order as they stand; and the toolkit
    // finds a place among the rows by counting from the first, so many rows to
    // slip in between kept ones cost more than showing everything anew.
    std::size_t next_kept = 0;
    std::size_t slipped_in = 0;
    for (const TableRow& row : rows) {
        if (next_kept < kept.size() && kept[next_kept]->id == row.id) {
            ++next_kept;
        } else if (next_kept < kept.size()) {
            ++slipped_in;
        }
    }
    if (next_kept != kept.size() || slipped_in > MAX_SLIPPED_IN) return false;

    if (!gone.empty()) interp_.call({tree_, "delete", Obj::list(gone)});
    next_kept = 0;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const TableRow& row = rows[index];
        std::string content = content_of(row);
        if (next_kept < kept.size() && kept[next_kept]->id == row.id) {
            if (kept[next_kept]->content != content) update(row);
            ++next_kept;
        } else {
            insert(row, next_kept < kept.size() ? Obj(static_cast<long long>(index)) : Obj("end"));
        }
        shown.push_back({row.id, std::move(content)});
    }
    return true;
}

void TreeRows::replace_all(const std::vector<TableRow>& rows, std::vector<Shown>& shown) {
    shown.clear();
    interp_.call({tree_, "delete", interp_.call({tree_, "children", ""})});
    const Obj end("end");
    for (const TableRow& row : rows) {
        insert(row, end);
        shown.push_back({row.id, content_of(row)});
    }
}

void TreeRows::insert(const TableRow& row, const Obj& position) {
    interp_.call({tree_, "insert", "", position, "-id", row.id, "-values", list_of(row.cells),
                  "-tags", tags_of(row)});
}

void TreeRows::update(const TableRow& row) {
    interp_.call({tree_, "item", row.id, "-values", list_of(row.cells), "-tags", tags_of(row)});
}

}  // namespace krestal
