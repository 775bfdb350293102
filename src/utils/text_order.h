#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace krestal {

// A text as a sort key. Its first sixteen bytes are held as two numbers that
// order as the bytes do, so two texts of up to sixteen bytes (dates, codes)
// compare in a few instructions instead of a call that compares memory. It
// orders exactly as std::string_view does, and views the text, which must
// outlive it.
class TextOrder {
  public:
    explicit TextOrder(std::string_view text)
        : head_(packed(text, 0)), tail_(packed(text, 8)), text_(text) {}

    friend std::strong_ordering operator<=>(const TextOrder& left, const TextOrder& right) {
        if (left.head_ != right.head_) return left.head_ <=> right.head_;
        if (left.tail_ != right.tail_) return left.tail_ <=> right.tail_;
        // Equal first bytes with zeros after the shorter text: the shorter one
        // comes first, as a text comes before the texts it begins.
        if (left.text_.size() <= 16 && right.text_.size() <= 16) {
            return left.text_.size() <=> right.text_.size();
        }
        return left.text_.compare(right.text_) <=> 0;
    }

    friend bool operator==(const TextOrder& left, const TextOrder& right) {
        return (left <=> right) == 0;
    }

  private:
    // Eight bytes from `from` on, the first the highest, zeros past the end.
    static std::uint64_t packed(std::string_view text, std::size_t from) {
        std::uint64_t bytes = 0;
        for (std::size_t i = from; i < from + 8; ++i) {
            bytes <<= 8;
            if (i < text.size()) bytes |= static_cast<unsigned char>(text[i]);
        }
        return bytes;
    }

    std::uint64_t head_;
    std::uint64_t tail_;
    std::string_view text_;
};

}  // namespace krestal
