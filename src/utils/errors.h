#pragma once

#include <stdexcept>
#include <string>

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

// A database constraint refused a write; carries SQLite's own text.
class ConstraintError : public KrestalError {
public:
    using KrestalError::KrestalError;
    const char* kind() const noexcept override { return "ConstraintError"; }
};

}  // namespace krestal
