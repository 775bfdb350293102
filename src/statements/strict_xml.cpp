#include "statements/strict_xml.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <set>

#include "utils/text.h"
#include "utils/windows_1251.h"

namespace krestal {

namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
constexpr const char* DOCTYPE_REFUSED =
    "Файлът съдържа декларация на тип на документа (DTD) и не се чете от съображения за "
    "сигурност.";

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_ignoring_ascii_case(std::string_view left, std::string_view right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](char a, char b) { return lower(a) == lower(b); });
}

// "<!DOCTYPE" anywhere in the bytes. A comment or CDATA section that only
// mentions one refuses the file too: bank files have no reason to.
bool has_doctype(std::string_view bytes) {
    constexpr std::string_view WORD = "DOCTYPE";
    for (std::size_t at = bytes.find("<!"); at != std::string_view::npos;
         at = bytes.find("<!", at + 2)) {
        if (same_ignoring_ascii_case(bytes.substr(at + 2, WORD.size()), WORD)) return true;
    }
    return false;
}

// The encoding the XML declaration names, in lower case; empty without one.
std::string declared_encoding(std::string_view bytes) {
    if (!bytes.starts_with("<?xml")) return "";
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return "";
    at = declaration.find_first_of("\"'", at);
    if (at == std::string_view::npos) return "";
    const std::size_t end = declaration.find(declaration[at], at + 1);
    std::string name(declaration.substr(at + 1, end == std::string_view::npos ? 0 : end - at - 1));
    for (char& c : name) c = lower(c);
    return name;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether XML allows the character (its Char production).
bool allowed_character(std::uint32_t code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The character a reference ("&#...;") stands for; absent when it is none.
std::optional<std::uint32_t> referenced_character(std::string_view reference) {
    const bool hex = reference.size() > 3 && reference[2] == 'x';
    const std::string_view digits =
        reference.substr(hex ? 3 : 2, reference.size() - (hex ? 3 : 2) - 1);
    if (digits.empty()) return std::nullopt;
    std::uint32_t code = 0;
    for (char c : digits) {
        int value = -1;
        if (c >= '0' && c <= '9') value = c - '0';
        if (hex && lower(c) >= 'a' && lower(c) <= 'f') value = lower(c) - 'a' + 10;
        if (value < 0) return std::nullopt;
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(value);
        // Past the last character: leading zeros alone may make it long.
        if (code > 0x10FFFF) return 0xFFFFFFFF;
    }
    return code;
}

// Why the reference at the start of `text` is not one XML knows without a
// document type, or empty when it is: a predefined entity or a character
// reference to a character XML allows.
std::string reference_fault(std::string_view text) {
    // The reference as far as it goes: a name or number, and its ";".
    std::size_t end = 1;
    while (end < text.size() && end < 32 &&
           (std::isalnum(static_cast<unsigned char>(text[end])) != 0 || text[end] == '#')) {
        ++end;
    }
    if (end < text.size() && text[end] == ';') ++end;
    const std::string_view reference = text.substr(0, end);
    for (std::string_view name : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
        if (reference == name) return "";
    }
    if (reference.starts_with("&#") && reference.ends_with(';')) {
        const std::optional<std::uint32_t> code = referenced_character(reference);
        if (code && allowed_character(*code)) return "";
        if (code)
            return "препратка към знак, който XML не допуска („" + valid_utf8(reference) + "“)";
    }
    return "непозната препратка „" + valid_utf8(reference) + "“";
}

// The first character XML does not allow, as its offset: control characters
// other than tab and line ends, and U+FFFE and U+FFFF. The text is valid UTF-8.
std::size_t first_disallowed_character(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return at;
        const std::string_view three = text.substr(at, 3);
        if (three == "\xEF\xBF\xBE" || three == "\xEF\xBF\xBF") return at;
    }
    return std::string_view::npos;
}

// Whether the XML declaration at the start, if any, is written as XML
// writes it: version 1.x, then optionally the encoding and standalone yes or
// no, each with its name, "=" and a quoted value.
bool well_formed_declaration(std::string_view text) {
    if (!text.starts_with("<?xml") || text.size() < 6 || !is_space(text[5])) return true;
    const std::size_t end = text.find("?>");
    if (end == std::string_view::npos) return false;
    std::string_view rest = text.substr(5, end - 5);
    const auto skip_spaces = [&] {
        const std::size_t before = rest.size();
        while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
        return rest.size() < before;
    };
    const auto pair = [&](std::string_view name) -> std::optional<std::string_view> {
        if (!rest.starts_with(name)) return std::nullopt;
        rest.remove_prefix(name.size());
        skip_spaces();
        if (!rest.starts_with('=')) return std::nullopt;
        rest.remove_prefix(1);
        skip_spaces();
        if (rest.empty() || (rest.front() != '"' && rest.front() != '\'')) return std::nullopt;
        const char quote = rest.front();
        const std::size_t close = rest.find(quote, 1);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view value = rest.substr(1, close - 1);
        rest.remove_prefix(close + 1);
        return value;
    };
    if (!skip_spaces()) return false;
    const std::optional<std::string_view> version = pair("version");
    if (!version || !version->starts_with("1.") || version->size() < 3 ||
        !std::all_of(version->begin() + 2, version->end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    bool spaced = skip_spaces();
    if (rest.starts_with("encoding")) {
        const std::optional<std::string_view> encoding = pair("encoding");
        if (!spaced || !encoding || encoding->empty()) return false;
        spaced = skip_spaces();
    }
    if (rest.starts_with("standalone")) {
        const std::optional<std::string_view> standalone = pair("standalone");
        if (!spaced || !standalone || (*standalone != "yes" && *standalone != "no")) return false;
        skip_spaces();
    }
    return rest.empty();
}

// Walks the text as XML's grammar sees it, past what the parser has already
// accepted, and refuses what it should not have.
class Scanner {
  public:
    Scanner(std::string_view text, const LineIndex& lines) : text_(text), lines_(lines) {}

    void scan() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '<') {
                markup();
            } else if (c == '&') {
                reference(at_);
                ++at_;
            } else {
                if (depth_ == 0 && !is_space(c)) fail(at_, "текст извън основния елемент");
                if (text_.substr(at_).starts_with("]]>")) fail(at_, "„]]>“ в текста");
                ++at_;
            }
        }
    }

  private:
    [[noreturn]] void fail(std::size_t offset, std::string_view what) const {
        throw not_valid_xml(lines_, static_cast<std::ptrdiff_t>(offset), what);
    }

    void reference(std::size_t offset) const {
        const std::string fault = reference_fault(text_.substr(offset));
        if (!fault.empty()) fail(offset, fault);
    }

    std::size_t end_of(std::string_view close, std::size_t from) const {
        const std::size_t end = text_.find(close, from);
        return end == std::string_view::npos ? text_.size() : end + close.size();
    }

    void markup() {
        const std::string_view rest = text_.substr(at_);
        if (rest.starts_with("<!--")) {
            const std::size_t end = end_of("-->", at_ + 4);
            const std::size_t dashes = text_.find("--", at_ + 4);
            if (dashes + 3 < end) fail(dashes, "„--“ в коментар");
            at_ = end;
        } else if (rest.starts_with("<![CDATA[")) {
            if (depth_ == 0) fail(at_, "текст извън основния елемент");
            at_ = end_of("]]>", at_ + 9);
        } else if (rest.starts_with("<?")) {
            if (at_ != 0 && same_ignoring_ascii_case(rest.substr(0, 5), "<?xml") &&
                rest.size() > 5 && is_space(rest[5])) {
                fail(at_, "декларацията <?xml ?> не е в началото на файла");
            }
            at_ = end_of("?>", at_ + 2);
        } else {
            tag();
        }
    }

    // A start, end or empty tag: quotes are followed, so that a "<" in a
    // value is seen and a ">" in one is no end.
    void tag() {
        const bool closing = at_ + 1 < text_.size() && text_[at_ + 1] == '/';
        char quote = 0;
        std::size_t end = at_ + 1;
        for (; end < text_.size(); ++end) {
            const char c = text_[end];
            if (quote != 0) {
                if (c == quote) quote = 0;
                if (c == '<') fail(end, "„<“ в стойност на атрибут");
                if (c == '&') reference(end);
                continue;
            }
            if (c == '"' || c == '\'') quote = c;
            if (c == '>') break;
        }
        const bool empty = end > at_ && text_[end - 1] == '/';
        if (closing) {
            if (--depth_ == 0) root_closed_ = true;
        } else {
            if (depth_ == 0 && root_closed_) fail(at_, "след основния елемент има още елемент");
            if (empty) {
                if (depth_ == 0) root_closed_ = true;
            } else {
                ++depth_;
            }
        }
        at_ = end + 1;
    }

    std::string_view text_;
    const LineIndex& lines_;
    std::size_t at_ = 0;
    int depth_ = 0;
    bool root_closed_ = false;
};

void require_unique_attributes(const pugi::xml_document& document, const LineIndex& lines) {
    for (pugi::xml_node node = document.first_child(); node;) {
        std::set<std::string_view> names;
        for (pugi::xml_attribute attribute : node.attributes()) {
            if (!names.insert(attribute.name()).second) {
                throw not_valid_xml(
                    lines, node.offset_debug(),
                    "атрибутът " + valid_utf8(attribute.name()) + " е даден два пъти");
            }
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling()) node = node.parent();
        if (node) node = node.next_sibling();
    }
}

}  // namespace

std::string_view xml_text_as_utf8(std::string_view bytes, std::string& storage) {
    const bool marked = bytes.starts_with(UTF8_BOM);
    if (marked) bytes.remove_prefix(UTF8_BOM.size());
    if (has_doctype(bytes)) throw ValidationError(DOCTYPE_REFUSED);
    // These messages are UTF-8; a bank that writes Cyrillic in Windows-1251
    // says so in the declaration, and the text is read as it says. A byte
    // order mark is the file's own word for UTF-8 and goes first.
    const std::string encoding = declared_encoding(bytes);
    const bool declared_utf8 = encoding == "utf-8" || encoding == "utf8";
    if (!marked && (encoding == "windows-1251" || encoding == "cp1251")) {
        storage = windows_1251_to_utf8(bytes);
        return storage;
    }
    if (!marked && !encoding.empty() && !declared_utf8) {
        throw ValidationError("Файлът е в кодировка " + valid_utf8(encoding) +
                              ", а извлеченията camt.053 се четат в UTF-8. Изтеглете "
                              "извлечението от банката в UTF-8.");
    }
    if (const std::size_t bad = first_invalid_utf8(bytes); bad != std::string_view::npos) {
        const LineIndex lines(bytes);
        throw ValidationError(
            std::string(declared_utf8 || marked ? "Файлът не е в кодировка UTF-8, както е обявено"
                                                : "Файлът не е в кодировка UTF-8") +
            " (ред " + std::to_string(lines.line_of(static_cast<std::ptrdiff_t>(bad))) +
            "). Изтеглете извлечението от банката отново.");
    }
    return bytes;
}

ValidationError not_valid_xml(const LineIndex& lines, std::ptrdiff_t offset,
                              std::string_view what) {
    return ValidationError("Файлът не е валиден XML (ред " + std::to_string(lines.line_of(offset)) +
                           (what.empty() ? std::string() : ": " + std::string(what)) +
                           "). Изтеглете извлечението от банката отново.");
}

void require_well_formed(std::string_view text, const pugi::xml_document& document,
                         const LineIndex& lines) {
    if (!well_formed_declaration(text)) {
        throw not_valid_xml(lines, 0, "декларацията <?xml ?> не е написана вярно");
    }
    if (const std::size_t bad = first_disallowed_character(text); bad != std::string_view::npos) {
        throw not_valid_xml(lines, static_cast<std::ptrdiff_t>(bad), "знак, който XML не допуска");
    }
    Scanner(text, lines).scan();
    require_unique_attributes(document, lines);
}

}  // namespace krestal
