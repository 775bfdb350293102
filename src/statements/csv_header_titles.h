#pragma once

#include <string>
#include <vector>

#include "statements/csv_layout.h"

namespace krestal {

// The columns a header row names by its titles (Bulgarian or English); -1
// for a column it does not name.
struct HeaderColumns {
    int date = -1, amount = -1, debit = -1, credit = -1;
    int counterparty = -1, iban = -1, reason = -1, reference = -1;
    int currency = -1;
    int marker = -1;  // debit/credit marker of the amount ("Дт/Кт", "D/C"...)
    // A column titled only by its kind ("Вид", "Тип"): a debit/credit marker
    // only when its values are markers, so it is not counted as found.
    int kind = -1;
    int found = 0;  // how many of them it names

    // A date and an amount, or debit and credit apart: enough to read lines by.
    bool complete() const { return date >= 0 && (amount >= 0 || (debit >= 0 && credit >= 0)); }
};

// What the cells of a row name. The first title of a kind wins, except that
// among dates the booking date goes before a plain date, and that before the
// value date.
HeaderColumns header_columns(const std::vector<std::string>& cells);

// The named columns into the layout. Debit and credit apart win over an
// amount column, which may then be a sum of both; a marker column goes with
// an amount column only. A column of `kind` is left to the caller, who sees
// its values.
void apply_header_columns(const HeaderColumns& columns, CsvLayout& layout);

}  // namespace krestal
