#include "pages/dashboard_page.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "utils/codes.h"
#include "utils/money.h"
#include "widgets/table.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using tk::Obj;

constexpr int CARD_PADDING = 16;
constexpr int CARD_BODY_PADDING_X = 15;
constexpr int CARD_LABEL_FONT_SIZE = 9;   // CardLabel.TLabel
constexpr int CARD_VALUE_FONT_SIZE = 18;  // CardValue.TLabel
constexpr int CARD_VALUE_MIN_FONT_SIZE = 12;
// The rows of the list of coming items: what dashboard_overview gives by default.
constexpr std::size_t UPCOMING_LIMIT = 12;
// The panes' requested widths, in the proportion of their weights.
constexpr int PANE_WIDTH_UNIT = 100;
// What the list keeps beside its whole columns: the scrollbar and a part of a name.
constexpr int SCROLLBAR_ROOM = 20;
constexpr int NAME_ROOM = 110;

std::string no_value() {
    return "—";
}

}  // namespace

DashboardPage::DashboardPage(tk::Interp& interp, const std::string& parent,
                             const Database& database, PageHost& app)
    : BasePage(interp, parent, database, app),
      cards_{{
          {"balance", "Наличност", std::string(color("blue")), nullptr, {}},
          {"receivables", "Неполучени вземания", std::string(color("success")), nullptr, {}},
          {"payables", "Неплатени задължения", std::string(color("warning")), nullptr, {}},
          {"overdue_in", "Просрочени вземания", "#D26A43", nullptr, {}},
          {"overdue_out", "Просрочени задължения", std::string(color("danger")), nullptr, {}},
      }},
      low_point_(std::make_unique<tk::Var>(interp)) {
    title_block("Обобщение", "Текуща ликвидност, вземания, задължения и 30-дневна прогноза");
    build_cards();
    build_panes();
}

void DashboardPage::build_cards() {
    const std::string row = path() + ".cards";
    interp.call({"ttk::frame", row});
    interp.call({"pack", row, "-fill", "x", "-pady", tk::pad(0, 18)});

    const int last = static_cast<int>(cards_.size()) - 1;
    for (int index = 0; index <= last; ++index) {
        Card& card = cards_[index];
        card.value = std::make_unique<tk::Var>(interp, no_value());
        interp.call({"grid", "columnconfigure", row, index, "-weight", 1, "-uniform", "cards"});

        // Classic frames: the white card with its thin border and the accent strip
        // take their colours directly.
        const std::string frame = row + "." + card.key;
        interp.call({"frame", frame, "-background", color("surface"), "-borderwidth", 0,
                     "-highlightthickness", 1, "-highlightbackground", color("border"),
                     "-highlightcolor", color("border")});
        interp.call({"grid", frame, "-row", 0, "-column", index, "-sticky", "nsew", "-padx",
                     Obj::list({index == 0 ? 0 : 5, index == last ? 0 : 5})});

        interp.call({"frame", frame + ".strip", "-height", 4, "-background", card.accent,
                     "-borderwidth", 0, "-highlightthickness", 0});
        interp.call({"pack", frame + ".strip", "-side", "top", "-fill", "x"});

        const std::string body = frame + ".body";
        interp.call({"ttk::frame", body, "-style", "Surface.TFrame", "-padding",
                     Obj::list({15, 14, 15, 14})});
        interp.call({"pack", body, "-fill", "both", "-expand", 1});
        interp.call(
            {"ttk::label", body + ".label", "-text", card.label, "-style", "CardLabel.TLabel"});
        interp.call({"pack", body + ".label", "-anchor", "w"});
        interp.call({"ttk::label", body + ".value", "-textvariable", card.value->name(), "-style",
                     "CardValue.TLabel"});
        interp.call({"pack", body + ".value", "-anchor", "w", "-pady", tk::pad(7, 0)});
        card.body = body;
        interp.call({"bind", body, "<Configure>",
                     interp.command_for(body, [this, index] { fit_card(cards_[index]); })});
    }
}

void DashboardPage::fit_card(const Card& card) {
    const std::int64_t width = interp.call({"winfo", "width", card.body}).as_int();
    // Not laid out yet: the binding runs again once the card has its size.
    if (width <= 1) return;
    const std::int64_t inside = std::max<std::int64_t>(1, width - 2 * CARD_BODY_PADDING_X);
    const std::string label = card.body + ".label";
    const std::string value = card.body + ".value";

    wrap_to_fit(label, arial_bold(CARD_LABEL_FONT_SIZE), card.label, inside);
    // The value steps down from the style's size until the whole amount with
    // its currency code fits, but no further than a still readable size; on a
    // card narrower still, the code wraps onto a line of its own.
    interp.call({value, "configure", "-wraplength", 0});
    int size = CARD_VALUE_FONT_SIZE;
    interp.call({value, "configure", "-font", arial_bold(size)});
    while (size > CARD_VALUE_MIN_FONT_SIZE && requested_width(value) > inside) {
        interp.call({value, "configure", "-font", arial_bold(--size)});
    }
    wrap_to_fit(value, arial_bold(size), card.value->get(), inside);
}

std::int64_t DashboardPage::requested_width(const std::string& widget) {
    return interp.call({"winfo", "reqwidth", widget}).as_int();
}

// A label asks for its text's width plus the theme's border around it; when
// that is more than there is room for, the text wraps within the room left.
void DashboardPage::wrap_to_fit(const std::string& label, const tk::Obj& font,
                                const std::string& text, std::int64_t room) {
    interp.call({label, "configure", "-wraplength", 0});
    const std::int64_t needed = requested_width(label);
    if (needed <= room) return;
    const std::int64_t border = needed - interp.call({"font", "measure", font, text}).as_int();
    interp.call({label, "configure", "-wraplength", std::max<std::int64_t>(1, room - border)});
}

void DashboardPage::build_panes() {
    const std::string panes = path() + ".panes";
    panes_ = panes;
    interp.call({"ttk::panedwindow", panes, "-orient", "horizontal"});
    interp.call({"pack", panes, "-fill", "both", "-expand", 1});
    interp.call({"bind", panes, "<Configure>", interp.command_for(panes, [this] { fit_panes(); })});

    // The panes share the width by their weights alone: each card asks for a
    // width in the same 3 : 2 proportion whatever it holds, so a long text or
    // a wide table never moves the divider.
    const std::string chart_card = panes + ".chart_card";
    interp.call({"ttk::frame", chart_card, "-style", "Card.TFrame", "-padding", CARD_PADDING,
                 "-width", 3 * PANE_WIDTH_UNIT});
    interp.call({"pack", "propagate", chart_card, 0});
    interp.call({panes, "add", chart_card, "-weight", 3});
    chart_ = std::make_unique<SimpleChart>(interp, chart_card + ".chart",
                                           std::vector<Obj>{"-height", 360});
    // Packed first, at the bottom, so the line keeps its room when the page is
    // low and the chart gives up height instead.
    const std::string low_point = chart_card + ".low_point";
    interp.call(
        {"ttk::label", low_point, "-textvariable", low_point_->name(), "-style", "Surface.TLabel"});
    interp.call({"pack", low_point, "-side", "bottom", "-anchor", "w", "-pady", tk::pad(8, 0)});
    interp.call({"pack", chart_->path(), "-side", "top", "-fill", "both", "-expand", 1});
    chart_card_ = chart_card;
    low_point_label_ = low_point;
    interp.call({"bind", chart_card, "<Configure>",
                 interp.command_for(chart_card, [this] { fit_low_point(); })});

    const std::string list_card = panes + ".list_card";
    interp.call({"ttk::frame", list_card, "-style", "Card.TFrame", "-padding", CARD_PADDING,
                 "-width", 2 * PANE_WIDTH_UNIT});
    interp.call({"pack", "propagate", list_card, 0});
    interp.call({panes, "add", list_card, "-weight", 2});
    interp.call({"ttk::label", list_card + ".heading", "-text", "Предстоящи и просрочени позиции",
                 "-style", "Surface.TLabel", "-font", arial_bold(11)});
    interp.call({"pack", list_card + ".heading", "-anchor", "w", "-pady", tk::pad(0, 10)});
    tree_ = make_tree(interp, list_card,
                      {
                          {"due", "Падеж", 92, "center"},
                          {"type", "Вид", 92, "w"},
                          {"name", "Контрагент/описание", 180, "w"},
                          {"remaining", "Остатък", 115, "e"},
                      },
                      10);
}

std::string DashboardPage::card_value(const std::string& key) const {
    for (const Card& card : cards_) {
        if (card.key == key) return card.value->get();
    }
    throw std::out_of_range("no dashboard card " + key);
}

void DashboardPage::refresh() {
    // One read gives the figures, the projection and the open items alike.
    const DashboardOverview overview = database.dashboard_overview(UPCOMING_LIMIT);
    fill_cards(overview.stats);
    fill_table(overview);
    fill_chart(overview.forecast);
    fill_low_point(overview.stats);
}

void DashboardPage::fill_cards(const DashboardStats& stats) {
    const std::array<Minor, 5> values = {stats.balance_minor, stats.receivables_minor,
                                         stats.payables_minor, stats.overdue_receivables_minor,
                                         stats.overdue_payables_minor};
    for (std::size_t index = 0; index < cards_.size(); ++index) {
        cards_[index].value->set(format_money(values[index], currency));
        fit_card(cards_[index]);
    }
}

void DashboardPage::fill_table(const DashboardOverview& overview) {
    interp.call({tree_, "delete", interp.call({tree_, "children", ""})});
    // The real open items first, by due date (as many as the list holds);
    // planned obligations fill what is left of it, the earliest first, so a
    // plan never stands above or in place of a real item.
    struct Row {
        std::vector<std::string> cells;
        const char* tag;
    };
    std::vector<std::pair<std::string, Row>> merged;
    for (const CashItemView& item : overview.upcoming) {
        merged.push_back({item.due_date,
                          {{item.due_date, std::string(label_for(ITEM_LABELS, item.item_type)),
                            item.display_name, format_money(item.remaining_minor, currency)},
                           item.status == STATUS_OVERDUE ? "overdue" : nullptr}});
    }
    std::vector<PendingOccurrence> planned = overview.planned;
    std::stable_sort(planned.begin(), planned.end(),
                     [](const auto& a, const auto& b) { return a.due_date < b.due_date; });
    const std::size_t room = UPCOMING_LIMIT - std::min(UPCOMING_LIMIT, merged.size());
    if (planned.size() > room) planned.resize(room);
    for (const PendingOccurrence& occurrence : planned) {
        merged.push_back(
            {occurrence.due_date,
             {{occurrence.due_date,
               std::string(label_for(ITEM_LABELS, occurrence.item_type)) + " (план)",
               occurrence.display_name, format_money(occurrence.gross_amount_minor, currency)},
              "planned"}});
    }
    if (merged.size() > UPCOMING_LIMIT) merged.resize(UPCOMING_LIMIT);

    std::vector<std::vector<std::string>> rows;
    rows.reserve(merged.size());
    for (const auto& [due, row] : merged) {
        rows.push_back(row.cells);
        std::vector<Obj> values(row.cells.begin(), row.cells.end());
        const Obj tags = row.tag ? Obj::list({row.tag}) : Obj::list({});
        interp.call({tree_, "insert", "", "end", "-values", Obj::list(values), "-tags", tags});
    }
    fit_columns_to_cells(
        interp, tree_, rows.size(),
        [&rows](std::size_t index) -> const std::vector<std::string>& { return rows[index]; });
}

void DashboardPage::fill_chart(const std::vector<ForecastDay>& forecast) {
    std::vector<std::string> labels;
    ChartSeries series{"Прогнозна наличност", {}, std::string(color("teal"))};
    for (const ForecastDay& day : forecast) {
        labels.push_back(day.date.substr(5));
        series.values.push_back(static_cast<double>(day.projected_balance_minor) / 100.0);
    }
    chart_->set_data("Прогнозна обща наличност (" + currency + ")", std::move(labels),
                     {std::move(series)}, "line");
}

void DashboardPage::fill_low_point(const DashboardStats& stats) {
    if (!stats.low_point) return;
    const ForecastDay& day = *stats.low_point;
    std::string text =
        "Най-ниска прогнозна наличност: " + format_money(day.projected_balance_minor, currency) +
        " на " + day.date;
    if (day.projected_balance_minor < 0) text += " — ликвиден недостиг";
    low_point_->set(text);
    fit_low_point();
}

// The line wraps inside its card rather than running past its edge.
// The list keeps room for its dates, kinds and amounts whole, a part of each
// name and the names' heading whole; in a narrow window the chart gives up
// the width it needs.
void DashboardPage::fit_panes() {
    const std::int64_t width = interp.call({"winfo", "width", panes_}).as_int();
    if (width <= 1 || tree_.empty()) return;
    // The names' heading stays whole.
    std::int64_t needed = 2 * CARD_PADDING + SCROLLBAR_ROOM +
                          std::max<std::int64_t>(NAME_ROOM, heading_width(interp, tree_, "name"));
    for (const Obj& key : interp.call({tree_, "cget", "-columns"}).elements(interp.raw())) {
        if (key.str() != "name") needed += interp.call({tree_, "column", key, "-width"}).as_int();
    }
    const std::int64_t by_weight = width * 3 / 5;
    const std::int64_t sash = std::max<std::int64_t>(0, std::min(by_weight, width - needed));
    if (interp.call({panes_, "sashpos", 0}).as_int() != sash) {
        interp.call({panes_, "sashpos", 0, sash});
    }
}

void DashboardPage::fit_low_point() {
    const std::int64_t width = interp.call({"winfo", "width", chart_card_}).as_int();
    if (width <= 1) return;
    wrap_to_fit(low_point_label_, interp.call({"ttk::style", "lookup", "Surface.TLabel", "-font"}),
                low_point_->get(), width - 2 * CARD_PADDING);
}

}  // namespace krestal
