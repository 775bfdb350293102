/*
 * Wraps Tcl's reference-counted values and converts text between standard UTF-8 and Tcl's internal
 * form. Each non-empty Obj owns one reference, taken on construction and dropped on destruction.
 * Text is converted on the way in and again on the way out, but only when a scan of its bytes
 * finds a sequence that may differ. The reading methods throw TclError when the value does not
 * have the form asked for.
 */
#include "tk/obj.h"

#include <stdexcept>
#include <utility>

#include "tk/tcl_error.h"

namespace krestal::tk {

namespace {

Tcl_Encoding utf8_encoding() {
    // Looked up once and kept for the life of the process.
    static Tcl_Encoding encoding = Tcl_GetEncoding(nullptr, "utf-8");
    return encoding;
}

// Plain text without NUL or four-byte sequences means the same in both encodings.
bool needs_conversion(std::string_view text) {
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte == 0 || byte >= 0xF0) return true;
    }
    return false;
}

// May say yes when nothing differs: 0xED also starts the ordinary characters U+D000 to U+D7FF.
// That costs a conversion but does not change the text.
bool needs_conversion_back(const char* bytes, int length) {
    for (int i = 0; i < length; ++i) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        // 0xC0 0x80 encodes NUL; 0xED starts a surrogate half.
        if (byte == 0xC0 || byte == 0xED) return true;
    }
    return false;
}

}  // namespace

std::string to_tcl_utf8(std::string_view text) {
    if (!needs_conversion(text)) return std::string(text);
    Tcl_DString converted;
    // The call initialises `converted` itself. The bytes are copied out before the buffer is
    // freed.
    Tcl_ExternalToUtfDString(utf8_encoding(), text.data(), static_cast<int>(text.size()),
                             &converted);
    std::string result(Tcl_DStringValue(&converted),
                       static_cast<std::size_t>(Tcl_DStringLength(&converted)));
    Tcl_DStringFree(&converted);
    return result;
}

std::string from_tcl_utf8(const char* bytes, int length) {
    if (!needs_conversion_back(bytes, length)) {
        return std::string(bytes, static_cast<std::size_t>(length));
    }
    Tcl_DString converted;
    Tcl_UtfToExternalDString(utf8_encoding(), bytes, length, &converted);
    std::string result(Tcl_DStringValue(&converted),
                       static_cast<std::size_t>(Tcl_DStringLength(&converted)));
    Tcl_DStringFree(&converted);
    return result;
}

// Adds a reference of its own: a new object, whose count is zero, gets its first owner, and a
// shared one gets another. The pointer must not be null, so a moved-from Obj cannot be copied.
Obj::Obj(Tcl_Obj* object) : object_(object) {
    Tcl_IncrRefCount(object_);
}

Obj::Obj(std::string_view text) : object_(nullptr) {
    // Most texts mean the same in both encodings and go in without a copy.
    if (needs_conversion(text)) {
        std::string tcl_text = to_tcl_utf8(text);
        object_ = Tcl_NewStringObj(tcl_text.data(), static_cast<int>(tcl_text.size()));
    } else {
        object_ = Tcl_NewStringObj(text.data(), static_cast<int>(text.size()));
    }
    Tcl_IncrRefCount(object_);
}

// Takes over the reference without touching the count; the null left behind tells the destructor
// to do nothing.
Obj::Obj(Obj&& other) noexcept : object_(other.object_) {
    other.object_ = nullptr;
}

// The argument is already a copy or a moved value, so a swap is enough: the old reference goes
// away with `other`. Assigning an Obj to itself works too.
Obj& Obj::operator=(Obj other) noexcept {
    std::swap(object_, other.object_);
    return *this;
}

Obj::~Obj() {
    if (object_ != nullptr) Tcl_DecrRefCount(object_);
}

Obj Obj::list(const std::vector<Obj>& elements) {
    // Borrowed pointers; the new Tcl list takes its own reference to each element.
    std::vector<Tcl_Obj*> raw;
    raw.reserve(elements.size());
    for (const Obj& element : elements) raw.push_back(element.get());
    return Obj(Tcl_NewListObj(static_cast<int>(raw.size()), raw.data()));
}

std::string Obj::str() const {
    int length = 0;
    // The bytes belong to the Tcl object, so they are copied into the result.
    const char* bytes = Tcl_GetStringFromObj(object_, &length);
    return from_tcl_utf8(bytes, length);
}

// With a null interpreter Tcl leaves no message behind; the exception carries the text that failed
// to parse.
std::int64_t Obj::as_int(Tcl_Interp* interp) const {
    Tcl_WideInt value = 0;
    if (Tcl_GetWideIntFromObj(interp, object_, &value) != TCL_OK) {
        throw TclError("not an integer: " + str());
    }
    return value;
}

double Obj::as_double(Tcl_Interp* interp) const {
    double value = 0;
    if (Tcl_GetDoubleFromObj(interp, object_, &value) != TCL_OK) {
        throw TclError("not a number: " + str());
    }
    return value;
}

// Takes Tcl's boolean words, such as "yes" or "off", as well as numbers.
bool Obj::as_bool(Tcl_Interp* interp) const {
    int value = 0;
    if (Tcl_GetBooleanFromObj(interp, object_, &value) != TCL_OK) {
        throw TclError("not a boolean: " + str());
    }
    return value != 0;
}

std::vector<Obj> Obj::elements(Tcl_Interp* interp) const {
    int count = 0;
    Tcl_Obj** items = nullptr;
    if (Tcl_ListObjGetElements(interp, object_, &count, &items) != TCL_OK) {
        throw TclError("not a list: " + str());
    }
    // The array belongs to the list object. Each Obj made from it holds its own reference, so the
    // elements outlive the list.
    return std::vector<Obj>(items, items + count);
}

}  // namespace krestal::tk
