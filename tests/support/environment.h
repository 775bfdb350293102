#pragma once

#include <optional>
#include <string>

namespace krestal::testing {

// A variable of the process environment set (or removed, for an absent value)
// for the life of the object; its former value comes back afterwards.
class ScopedEnvironment {
  public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace krestal::testing
