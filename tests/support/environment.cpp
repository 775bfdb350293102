#include "support/environment.h"

#include <cstdlib>
#include <utility>

#include "platform/paths.h"

namespace krestal::testing {

namespace {

void set_variable(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // Through the wide-character API, as the program reads them; an empty
    // value removes a variable on Windows.
    auto wide = [](const std::string& text) { return platform::path_from_utf8(text).wstring(); };
    _wputenv_s(wide(name).c_str(), value ? wide(*value).c_str() : L"");
#else
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
#endif
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), previous_(platform::environment_variable(name_.c_str())) {
    set_variable(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    set_variable(name_, previous_);
}

}  // namespace krestal::testing
