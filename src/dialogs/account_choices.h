#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/database.h"
#include "tk/obj.h"

namespace krestal {

// The accounts a booking dialog offers: "{name} ({currency_code})" to account
// id, in the store's list order; an account whose balance cannot be summed
// is not offered.
using AccountChoices = std::vector<std::pair<std::string, Id>>;

AccountChoices account_choices(const Database& database);

// The id of the account shown as `label`; absent when none is.
std::optional<Id> chosen_account(const AccountChoices& choices, const std::string& label);

// The labels, for a drop-down's values.
tk::Obj choice_labels(const AccountChoices& choices);

}  // namespace krestal
