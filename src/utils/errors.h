#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utils/text.h"

namespace krestal {

// Common base of the three failures the program reports to the user.
class KrestalError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    // The kind's name as written into logs ("ValidationError", ...).
    virtual const char* kind() const noexcept = 0;
};

// User input or a business rule was refused; the message is shown as is.
class ValidationError : public KrestalError {
  public:
    using KrestalError::KrestalError;
    const char* kind() const noexcept override { return "ValidationError"; }
};

// A precondition of the program's state does not hold.
class StateError : public KrestalError {
  public:
    using KrestalError::KrestalError;
    const char* kind() const noexcept override { return "StateError"; }
};

// The kind of database rule that refused a write.
enum class ConstraintKind { unique, primary_key, not_null, check, foreign_key, other };

// A database constraint refused a write; carries SQLite's own text and which
// rule it was: its kind, and for a rule on columns, the table and the columns.
class ConstraintError : public KrestalError {
  public:
    explicit ConstraintError(const std::string& message,
                             ConstraintKind constraint = ConstraintKind::other,
                             std::string table = {}, std::vector<std::string> columns = {})
        : KrestalError(message),
          constraint_(constraint),
          table_(std::move(table)),
          columns_(std::move(columns)) {}
    const char* kind() const noexcept override { return "ConstraintError"; }

    ConstraintKind constraint() const noexcept { return constraint_; }
    // Empty when the engine names no table (checks and foreign keys).
    const std::string& table() const noexcept { return table_; }
    const std::vector<std::string>& columns() const noexcept { return columns_; }

    // Whether a uniqueness rule on `table` refused the write.
    bool is_unique_in(std::string_view table) const {
        return (constraint_ == ConstraintKind::unique ||
                constraint_ == ConstraintKind::primary_key) &&
               table_ == table;
    }

  private:
    ConstraintKind constraint_;
    std::string table_;
    std::vector<std::string> columns_;
};

// What the user is told of a library's failure: the program's own sentence
// (what failed, what to do), then the library's words in parentheses for
// whoever has to look deeper. Those words may quote bytes of a damaged file,
// which are made showable.
inline std::string with_cause(std::string_view sentence, std::string_view cause) {
    return std::string(sentence) + " (" + valid_utf8(cause) + ")";
}

}  // namespace krestal
