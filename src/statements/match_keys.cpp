#include "statements/match_keys.h"

#include <algorithm>

#include "utils/letter_case.h"
#include "utils/text.h"

namespace krestal {

namespace {

bool is_ascii_alphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Characters that end a word of a remittance text: white space and the
// punctuation banks put between a number and the words around it.
bool ends_word(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ';' || c == ':' ||
           c == '(' || c == ')' || c == '"' || c == '\'' || c == '#';
}

std::vector<std::string_view> split_words(std::string_view text, bool (*separator)(char)) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    for (std::size_t index = 0; index <= text.size(); ++index) {
        if (index < text.size() && !separator(text[index])) continue;
        if (index > start) words.push_back(text.substr(start, index - start));
        start = index + 1;
    }
    return words;
}

}  // namespace

// Names as banks write them: any letter case, quotes, doubled spaces.
std::string name_key(std::string_view name) {
    std::string plain;
    for (std::string_view word : split_words(trim(name), ends_word)) {
        std::string clean;
        for (std::size_t index = 0; index < word.size(); ++index) {
            // „ “ ” « » are the quotes of Bulgarian names.
            static constexpr std::string_view QUOTES[] = {"„", "“", "”", "«", "»"};
            bool quote = false;
            for (std::string_view mark : QUOTES) {
                if (word.substr(index, mark.size()) == mark) {
                    index += mark.size() - 1;
                    quote = true;
                    break;
                }
            }
            if (!quote) clean += word[index];
        }
        if (clean.empty()) continue;
        if (!plain.empty()) plain += ' ';
        plain += clean;
    }
    return lower_case(plain);
}

std::string document_number_key(std::string_view number) {
    std::string key = lower_case(trim(number));
    const bool digits_only = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    if (digits_only) {
        const std::size_t first = key.find_first_not_of('0');
        key = first == std::string::npos ? "0" : key.substr(first);
    }
    return key;
}

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the run of digits at `at`.
std::size_t digits_at(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && is_digit(text[end])) ++end;
    return end - at;
}

// The length of a date written at `at` (15.11.2026, 5/3/26, 2026-11-15), or 0.
std::size_t date_at(std::string_view text, std::size_t at) {
    const std::size_t first = digits_at(text, at);
    if (first == 0 || at + first >= text.size()) return 0;
    const char separator = text[at + first];
    if (separator != '.' && separator != '/' && separator != '-') return 0;
    const std::size_t second = digits_at(text, at + first + 1);
    const std::size_t after_second = at + first + 1 + second;
    if (second == 0 || second > 2 || after_second >= text.size() ||
        text[after_second] != separator) {
        return 0;
    }
    const std::size_t third = digits_at(text, after_second + 1);
    const bool day_first = first <= 2 && third >= 2 && third <= 4;
    const bool year_first = first == 4 && third >= 1 && third <= 2;
    return day_first || year_first ? after_second + 1 + third - at : 0;
}

// The length of an amount written at `at` with its hundredths (100.00,
// 12,50), or 0.
std::size_t amount_at(std::string_view text, std::size_t at) {
    const std::size_t whole = digits_at(text, at);
    const std::size_t mark = at + whole;
    if (whole == 0 || mark + 3 > text.size() || (text[mark] != '.' && text[mark] != ',')) return 0;
    return digits_at(text, mark + 1) == 2 ? whole + 3 : 0;
}

// The text with its dates and amounts blanked out: the day, month and year
// of a date, and the units of a sum, are never document numbers.
std::string without_dates_and_amounts(std::string_view text) {
    std::string result(text);
    for (std::size_t at = 0; at < result.size();) {
        const bool starts_run = is_digit(result[at]) && (at == 0 || !is_digit(result[at - 1]));
        std::size_t length = starts_run ? date_at(result, at) : 0;
        if (starts_run && length == 0) length = amount_at(result, at);
        if (length == 0) {
            ++at;
            continue;
        }
        std::fill_n(result.begin() + static_cast<std::ptrdiff_t>(at), length, ' ');
        at += length;
    }
    return result;
}

// Words that name a currency: a number beside one is a sum.
bool names_currency(std::string_view word) {
    const std::string lower = lower_case(word);
    for (std::string_view currency :
         {"лв", "лв.", "лева", "eur", "bgn", "usd", "gbp", "евро", "€", "$"}) {
        if (lower == currency) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> document_number_candidates(std::string_view text) {
    std::vector<std::string> candidates;
    const std::string plain = without_dates_and_amounts(text);
    const std::vector<std::string_view> words = split_words(plain, ends_word);
    for (std::size_t index = 0; index < words.size(); ++index) {
        std::string_view word = words[index];
        const bool beside_currency = (index > 0 && names_currency(words[index - 1])) ||
                                     (index + 1 < words.size() && names_currency(words[index + 1]));
        if (beside_currency && std::all_of(word.begin(), word.end(), is_digit)) continue;
        while (!word.empty() && (word.back() == '.' || word.back() == '/' || word.back() == '-')) {
            word.remove_suffix(1);
        }
        if (word.empty()) continue;
        candidates.push_back(document_number_key(word));
        // "ф-ра№123/15.11.2026": the number is one of the word's plain parts.
        for (std::string_view part :
             split_words(word, [](char c) { return !is_ascii_alphanumeric(c); })) {
            if (part.size() != word.size()) candidates.push_back(document_number_key(part));
        }
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    return candidates;
}

}  // namespace krestal
