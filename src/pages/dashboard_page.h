#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pages/base_page.h"
#include "tk/var.h"
#include "widgets/simple_chart.h"

namespace krestal {

// The summary page: five figure cards, the 30-day projection of the total
// balance with its lowest point, and the next open items. It only reads.
class DashboardPage : public BasePage {
  public:
    DashboardPage(tk::Interp& interp, const std::string& parent, const Database& database,
                  PageHost& app);

    void refresh() override;

    // For inspection (tests, screenshots).
    // The shown text of a card: balance, receivables, payables, overdue_in, overdue_out.
    std::string card_value(const std::string& key) const;
    std::string low_point_text() const { return low_point_->get(); }
    const std::string& tree() const { return tree_; }
    SimpleChart& chart() { return *chart_; }

  private:
    struct Card {
        std::string key;
        std::string label;
        std::string accent;
        std::unique_ptr<tk::Var> value;
        std::string body;  // the white body holding the label and the value
    };

    void build_cards();
    void build_panes();
    // Wraps the card's label and steps its value's font down until both fit.
    void fit_card(const Card& card);
    void fit_low_point();
    void fit_panes();
    std::int64_t requested_width(const std::string& widget);
    void wrap_to_fit(const std::string& label, const tk::Obj& font, const std::string& text,
                     std::int64_t room);
    void fill_cards(const DashboardStats& stats);
    void fill_table(const DashboardOverview& overview);
    void fill_chart(const std::vector<ForecastDay>& forecast);
    void fill_low_point(const DashboardStats& stats);

    std::array<Card, 5> cards_;
    std::unique_ptr<tk::Var> low_point_;
    std::unique_ptr<SimpleChart> chart_;
    std::string tree_;
    std::string panes_;
    std::string chart_card_;
    std::string low_point_label_;
};

}  // namespace krestal
