#pragma once

#include <tcl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace krestal::tk {

// A counted reference to a Tcl object. Texts go in and come out as valid UTF-8;
// a shared object is never modified. A moved-from Obj holds nothing and may
// only be assigned to or destroyed.
class Obj {
  public:
    Obj() : Obj(Tcl_NewObj()) {}
    explicit Obj(Tcl_Obj* object);
    Obj(const char* text) : Obj(std::string_view(text)) {}
    Obj(const std::string& text) : Obj(std::string_view(text)) {}
    Obj(std::string_view text);
    Obj(int value) : Obj(Tcl_NewWideIntObj(value)) {}
    Obj(long value) : Obj(Tcl_NewWideIntObj(value)) {}
    Obj(long long value) : Obj(Tcl_NewWideIntObj(value)) {}
    Obj(double value) : Obj(Tcl_NewDoubleObj(value)) {}
    Obj(const Obj& other) : Obj(other.object_) {}
    Obj(Obj&& other) noexcept;
    Obj& operator=(Obj other) noexcept;
    ~Obj();

    // A Tcl list of the given elements.
    static Obj list(const std::vector<Obj>& elements);

    Tcl_Obj* get() const { return object_; }
    // The text as standard UTF-8 (characters beyond U+FFFF rejoined).
    std::string str() const;
    std::int64_t as_int(Tcl_Interp* interp = nullptr) const;
    double as_double(Tcl_Interp* interp = nullptr) const;
    bool as_bool(Tcl_Interp* interp = nullptr) const;
    std::vector<Obj> elements(Tcl_Interp* interp = nullptr) const;

  private:
    Tcl_Obj* object_;
};

// Two gaps in pixels, before and after, as -padx and -pady take them.
inline Obj pad(int before, int after) {
    return Obj::list({before, after});
}

// Standard UTF-8 to Tcl's own encoding of strings, and back.
std::string to_tcl_utf8(std::string_view text);
std::string from_tcl_utf8(const char* bytes, int length);

}  // namespace krestal::tk
