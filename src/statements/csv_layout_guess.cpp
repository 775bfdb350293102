#include "statements/csv_layout_guess.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "statements/csv_header_titles.h"
#include "statements/csv_row_money.h"
#include "utils/errors.h"
#include "utils/text.h"

namespace krestal {

namespace {

constexpr const char* COLUMNS_NOT_RECOGNISED =
    "Не можах да разпозная колоните на файла. Посочете ги ръчно.";

// A header may follow a few lines about the account; the data rows after it
// are what the formats are guessed from.
constexpr std::size_t SAMPLE_ROWS = 60;
constexpr std::size_t HEADER_SEARCH_ROWS = 20;

constexpr std::array<char, 4> SEPARATORS = {';', '\t', ',', '|'};

struct Guess {
    CsvLayout layout;
    bool complete = false;
};

// The header row found among the first rows, and the separator it is split by.
struct HeaderRow {
    HeaderColumns columns;
    std::size_t cells = 0;
    std::size_t index = 0;
    char separator = ';';
};

// The row, among the first ones and with any separator, whose titles name
// the most columns, a complete set before any other; among equals, the one
// split into more cells ("Дата,Нещо" is two). Absent when no row names any.
std::optional<HeaderRow> find_header(std::string_view text) {
    std::optional<HeaderRow> best;
    const auto rank = [](const HeaderColumns& columns, std::size_t cells) {
        return std::tuple(columns.complete(), columns.found, cells);
    };
    for (char separator : SEPARATORS) {
        const std::vector<CsvRow> rows = split_csv_head(text, separator, HEADER_SEARCH_ROWS);
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const HeaderColumns columns = header_columns(rows[index].fields);
            if (columns.found == 0) continue;
            const std::size_t cells = rows[index].fields.size();
            if (best && rank(columns, cells) <= rank(best->columns, best->cells)) continue;
            best = HeaderRow{columns, cells, index, separator};
        }
    }
    return best;
}

// The separator that splits the first rows into the same number of fields
// (more than one) most often.
char separator_by_count(std::string_view text) {
    char best = ';';
    std::size_t best_score = 0;
    for (char separator : SEPARATORS) {
        const std::vector<CsvRow> rows = split_csv_head(text, separator, HEADER_SEARCH_ROWS);
        std::vector<std::size_t> counts;
        for (const CsvRow& row : rows) {
            if (row.fields.size() > 1) counts.push_back(row.fields.size());
        }
        std::size_t score = 0;
        for (std::size_t count : counts) {
            score = std::max<std::size_t>(score, std::count(counts.begin(), counts.end(), count));
        }
        if (score > best_score) {
            best = separator;
            best_score = score;
        }
    }
    return best;
}

void guess_date_format(const std::vector<CsvRow>& data, CsvLayout& layout) {
    int iso = 0;
    int day_first = 0;
    for (const CsvRow& row : data) {
        const std::string* text = field_at(row, layout.date_column);
        if (!text) continue;
        if (csv_date(*text, CsvDateFormat::iso)) ++iso;
        if (csv_date(*text, CsvDateFormat::day_month_year)) ++day_first;
    }
    layout.date_format = iso > day_first ? CsvDateFormat::iso : CsvDateFormat::day_month_year;
}

// Which of "," and "." the amounts end in before one or two digits.
void guess_decimal_mark(const std::vector<CsvRow>& data, CsvLayout& layout) {
    int comma = 0;
    int point = 0;
    for (const CsvRow& row : data) {
        for (int column : {layout.amount_column, layout.debit_column, layout.credit_column}) {
            const std::string* text = field_at(row, column);
            if (!text) continue;
            const std::string_view value = trim(*text);
            const std::size_t mark = value.find_last_of(",.");
            if (mark == std::string_view::npos) continue;
            const std::size_t decimals = value.size() - mark - 1;
            if (decimals < 1 || decimals > 2) continue;
            (value[mark] == ',' ? comma : point) += 1;
        }
    }
    if (comma != point) {
        layout.decimal_comma = comma > point;
    } else {
        layout.decimal_comma = layout.separator != ',';
    }
}

// Whether every value a column has in the first rows is a debit/credit
// marker, whether any is, and whether any is a word rather than a lone sign
// (which a column may hold for "nothing").
struct MarkerValues {
    bool all = true;
    bool any = false;
    bool word = false;
};

MarkerValues marker_values(const std::vector<CsvRow>& data, int column) {
    MarkerValues values;
    for (const CsvRow& row : data) {
        const std::string* text = field_at(row, column);
        if (!text || trim(*text).empty()) continue;
        if (!direction_marker(*text)) {
            values.all = false;
            continue;
        }
        values.any = true;
        if (trim(*text) != "-" && trim(*text) != "+") values.word = true;
    }
    return values;
}

// Amounts without a sign of their own need a marker to say which way they go.
bool amounts_unsigned(const std::vector<CsvRow>& data, const CsvLayout& layout) {
    return std::none_of(data.begin(), data.end(), [&](const CsvRow& row) {
        const std::string* text = field_at(row, layout.amount_column);
        return text && text->find_first_of("+-") != std::string::npos;
    });
}

// A column titled only by its kind is the amount's debit/credit marker when
// every value it has in the first rows is one, and it has some. Beside
// unsigned amounts, some markers among other texts are a marker column too:
// reading it then refuses the first row whose value is none, rather than
// booking that row's money as come in.
void take_kind_for_marker(const std::vector<CsvRow>& data, int kind, CsvLayout& layout) {
    if (kind < 0 || layout.marker_column >= 0 || layout.amount_column < 0) return;
    const MarkerValues values = marker_values(data, kind);
    if (values.any && (values.all || amounts_unsigned(data, layout))) layout.marker_column = kind;
}

// Beside unsigned amounts, a column whatever its title whose every value is
// a marker says which way they go.
void take_marker_by_values(const std::vector<CsvRow>& data, CsvLayout& layout) {
    if (layout.marker_column >= 0 || layout.amount_column < 0 || !amounts_unsigned(data, layout)) {
        return;
    }
    std::size_t width = 0;
    for (const CsvRow& row : data) width = std::max(width, row.fields.size());
    for (int column = 0; column < static_cast<int>(width); ++column) {
        if (uses_column(layout, column)) continue;
        const MarkerValues values = marker_values(data, column);
        if (values.word && values.all) {
            layout.marker_column = column;
            return;
        }
    }
}

bool has_date(const CsvRow& row) {
    return std::any_of(row.fields.begin(), row.fields.end(), [](const std::string& field) {
        return csv_date(field, CsvDateFormat::iso) ||
               csv_date(field, CsvDateFormat::day_month_year);
    });
}

// The first data rows that are not blank.
std::vector<CsvRow> sample_data(const std::vector<CsvRow>& rows, const CsvLayout& layout) {
    std::vector<CsvRow> data;
    for (std::size_t index = header_row_count(layout);
         index < rows.size() && data.size() < CSV_SAMPLE_DATA_ROWS; ++index) {
        if (!is_blank(rows[index])) data.push_back(rows[index]);
    }
    return data;
}

Guess guess(std::string_view bytes) {
    Guess result;
    CsvLayout& layout = result.layout;
    layout.encoding = guess_csv_encoding(bytes);
    const std::string text = csv_sample_text(bytes, layout.encoding);

    const std::optional<HeaderRow> header = find_header(text);
    layout.separator = header ? header->separator : separator_by_count(text);
    const std::vector<CsvRow> rows = split_csv_head(text, layout.separator, SAMPLE_ROWS);
    if (header) {
        apply_header_columns(header->columns, layout);
        layout.header_rows = static_cast<int>(header->index) + 1;
    } else {
        layout.header_rows = !rows.empty() && has_date(rows.front()) ? 0 : 1;
    }
    const std::vector<CsvRow> data = sample_data(rows, layout);
    if (header) take_kind_for_marker(data, header->columns.kind, layout);
    if (header) take_marker_by_values(data, layout);
    guess_date_format(data, layout);
    guess_decimal_mark(data, layout);
    result.complete = header && header->columns.complete();
    return result;
}

}  // namespace

CsvLayout guess_csv_layout(std::string_view bytes) {
    Guess result = guess(bytes);
    if (!result.complete) throw ValidationError(COLUMNS_NOT_RECOGNISED);
    return result.layout;
}

CsvLayout guess_csv_layout_partially(std::string_view bytes) {
    return guess(bytes).layout;
}

}  // namespace krestal
