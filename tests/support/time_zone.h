#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "support/environment.h"

namespace krestal::testing {

// The local time zone set through TZ (POSIX form: "EET-2" is two hours east
// of UTC) for the life of the object; the C library reads the variable again
// only when told to.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const std::string& zone) {
        variable_.emplace("TZ", zone);
        reread();
    }
    ~ScopedTimeZone() {
        variable_.reset();
        reread();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    static void reread() {
#ifdef _WIN32
        _tzset();
#else
        tzset();
#endif
    }

    std::optional<ScopedEnvironment> variable_;
};

}  // namespace krestal::testing
