/*
 * Loops between the string prompt and the caller's `take`, with each refused text becoming the
 * next prompt's starting value.
 */
#include "dialogs/amount_prompt.h"

#include <optional>
#include <utility>

#include "dialogs/refusal.h"
#include "tk/prompts.h"

namespace krestal {

bool ask_amount(const std::string& owner, const AmountPrompt& prompt, std::string typed,
                const std::function<bool(const std::string& text)>& take) {
    while (true) {
        const std::optional<std::string> text =
            tk::prompts().ask_string(owner, prompt.title, prompt.text(), typed);
        if (!text) return false;
        // Set anew each round; it counts only when `take` returned without a refusal.
        bool gone = false;
        if (unless_refused(owner, prompt.refused_title, [&] { gone = !take(*text); })) {
            return !gone;
        }
        typed = *text;
    }
}

}  // namespace krestal
