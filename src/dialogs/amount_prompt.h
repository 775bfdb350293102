#pragma once

#include <functional>
#include <string>

namespace krestal {

// The one-line prompt for the amount a document is settled with now.
struct AmountPrompt {
    std::string title;
    // The prompt's text, made anew at each asking: what the amount is for may
    // change while the prompt is open (F5 works in every window).
    std::function<std::string()> text;
    // The title of the error box that shows a refused amount.
    std::string refused_title;
};

// Asks for an amount, starting from `typed`, until `take` takes what was
// typed. `take` refuses a text by throwing a ValidationError: the refusal is
// shown in an error box owned by `owner` and the prompt comes back with what
// was typed, so a slip is corrected rather than typed anew. `take` returns
// false when what the amount was for is gone meanwhile. True when an amount
// was taken; false when the prompt was cancelled or there is nothing to take
// it for any more.
bool ask_amount(const std::string& owner, const AmountPrompt& prompt, std::string typed,
                const std::function<bool(const std::string& text)>& take);

}  // namespace krestal
