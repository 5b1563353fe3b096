/*
 * Converts bytes to text and back and checks such text, either unchanged or as hexadecimal. The
 * public overloads reduce a string to a pointer and a size, then hand over to the virtual
 * EncodeData, DecodeData and CheckData of the concrete format. The hexadecimal format runs all
 * three off one character table, in which a character's position decides its meaning.
 */
#include "EngineFormats.h"
#include "AsciiChars.h"

const TFormat_Copy TFormat_Copy::ClassRef;
const TFormat_HEX TFormat_HEX::ClassRef;

std::string TFormat::Encode(const std::string& value) const {
    return EncodeData(value.data(), static_cast<std::int32_t>(value.size()));
}
std::string TFormat::Encode(const void* value, std::int32_t size) const {
    return EncodeData(value, size);
}
std::string TFormat::Decode(const std::string& value) const {
    return DecodeData(value.data(), static_cast<std::int32_t>(value.size()));
}
std::string TFormat::Decode(const void* value, std::int32_t size) const {
    return DecodeData(value, size);
}
bool TFormat::IsValid(const std::string& value) const {
    return CheckData(value.data(), static_cast<std::int32_t>(value.size()));
}
bool TFormat::IsValid(const void* value, std::int32_t size) const {
    return CheckData(value, size);
}

std::string TFormat_Copy::EncodeData(const void* value, std::int32_t size) const {
    if (size <= 0) return {};
    return std::string(static_cast<const char*>(value), static_cast<std::size_t>(size));
}

std::string TFormat_Copy::DecodeData(const void* value, std::int32_t size) const {
    return EncodeData(value, size);
}

bool TFormat_Copy::CheckData(const void*, std::int32_t size) const {
    return size >= 0;
}

const char* TFormat_HEX::CharTable() const {
    // The order carries the meaning: positions 0 to 15 are the digit values, 16 and 17 the prefix
    // marks, and from 18 on a character counts for CheckData only.
    static constexpr char Table[] = "0123456789ABCDEF"
                                    "X$ "
                                    "abcdef"
                                    "hHx"
                                    "()[]{}"
                                    ",;:-"
                                    "_/\\*+"
                                    "\"'"
                                    "\t\n\r";
    static_assert(sizeof Table == 48 + 1);
    return Table;
}

std::string TFormat_HEX::EncodeData(const void* value, std::int32_t size) const {
    if (size <= 0) return {};
    const char* table = CharTable();
    const auto* bytes = static_cast<const std::uint8_t*>(value);
    std::string text(2 * static_cast<std::size_t>(size), '\0');
    for (std::int32_t i = 0; i < size; ++i) {
        text[2 * i] = table[bytes[i] >> 4];
        text[2 * i + 1] = table[bytes[i] & 0x0F];
    }
    return text;
}

std::string TFormat_HEX::DecodeData(const void* value, std::int32_t size) const {
    if (size <= 0) return {};
    const char* table = CharTable();
    const auto* chars = static_cast<const char*>(value);
    // An odd last digit is written behind the whole pairs, hence the extra byte: "ABC" gets 3 / 2
    // + 1 = 2 bytes, C lands in the second as 0xC0, and the final resize to 1 drops it.
    std::string bytes(static_cast<std::size_t>(size) / 2 + 1, '\0');
    std::size_t current = 0;
    unsigned nibbles = 0;
    bool prefixSeen = false;
    for (std::int32_t i = 0; i < size; ++i) {
        const char ch = chars[i];
        int k = CharIndex(ch, table, 18);
        if (k < 0) {
            // The retry searches the digits alone, so 'a' counts as 'A' and gives 10.
            k = CharIndex(UpperAscii(ch), table, 16);
        }
        if (k < 0)
            throw EEngineError("Input is not an valid " + ClassNameTail(ClassName()) + " format.");
        if (k >= 16) {
            // The first prefix mark ("X" or "$") starts the value afresh.
            if (!prefixSeen) {
                // In "0X1F" the 0 before the mark is discarded and the result is the single byte
                // 0x1F; later marks are skipped.
                prefixSeen = true;
                current = 0;
                nibbles = 0;
            }
        } else {
            if (nibbles % 2 == 0) {
                // Assigned, not or-ed, so that bits written before a prefix mark do not survive.
                bytes[current] = static_cast<char>(k << 4);
            } else {
                bytes[current] = static_cast<char>(bytes[current] | k);
                ++current;
            }
            ++nibbles;
        }
    }
    bytes.resize(current);
    return bytes;
}

bool TFormat_HEX::CheckData(const void* value, std::int32_t size) const {
    const char* table = CharTable();
    const auto* chars = static_cast<const char*>(value);
    // Neither the order nor the number of digits matters here, and a size of 0 or less passes.
    for (std::int32_t i = 0; i < size; ++i)
        if (CharIndex(chars[i], table, 48) < 0) return false;
    return true;
}

const TFormat& FormatOrCopy(const TFormat* format) {
    return format != nullptr ? *format : TFormat_Copy::ClassRef;
}

int CharIndex(char ch, const char* table, int n) {
    for (int i = 0; i < n; ++i)
        if (table[i] == ch) return i;
    return -1;
}
