/*
 * Turns the store's bookable accounts into label and id pairs, so that a drop-down shows the
 * labels while the dialog keeps the pairs and finds the picked account's id again by exact text.
 */
#include "dialogs/account_choices.h"

namespace krestal {

AccountChoices account_choices(const Database& database) {
    AccountChoices choices;
    for (const AccountView& account : database.list_bookable_accounts()) {
        choices.emplace_back(account.name + " (" + account.currency_code + ")", account.id);
    }
    return choices;
}

std::optional<Id> chosen_account(const AccountChoices& choices, const std::string& label) {
    for (const auto& [shown, id] : choices) {
        if (shown == label) return id;
    }
    return std::nullopt;
}

tk::Obj choice_labels(const AccountChoices& choices) {
    std::vector<tk::Obj> labels;
    for (const auto& [label, id] : choices) labels.emplace_back(label);
    return tk::Obj::list(labels);
}

}  // namespace krestal
