// Digest formats: stateless objects that turn bytes into text and back.
#pragma once

#include "EngineUtil.h"

#include <cstdint>
#include <string>

// A format is reached through its class reference `ClassRef`; a parameter
// "format, or none" is a pointer that may be null.
class TFormat : public TEngineObject {
public:
    virtual const char* ClassName() const = 0;

    std::string Encode(const std::string& value) const;
    std::string Encode(const void* value, std::int32_t size) const;
    std::string Decode(const std::string& value) const;
    std::string Decode(const void* value, std::int32_t size) const;
    bool IsValid(const std::string& value) const;
    bool IsValid(const void* value, std::int32_t size) const;

protected:
    constexpr TFormat() = default;

    virtual std::string EncodeData(const void* value, std::int32_t size) const = 0;
    virtual std::string DecodeData(const void* value, std::int32_t size) const = 0;
    virtual bool CheckData(const void* value, std::int32_t size) const = 0;
};

// The identity format: the bytes themselves.
class TFormat_Copy : public TFormat {
public:
    static const TFormat_Copy ClassRef;
    const char* ClassName() const override { return "TFormat_Copy"; }

protected:
    std::string EncodeData(const void* value, std::int32_t size) const override;
    std::string DecodeData(const void* value, std::int32_t size) const override;
    bool CheckData(const void* value, std::int32_t size) const override;
};

// Upper-case hexadecimal, high half of each byte first, no separators.
class TFormat_HEX : public TFormat {
public:
    static const TFormat_HEX ClassRef;
    const char* ClassName() const override { return "TFormat_HEX"; }

    // 48 characters: the 16 digits, the prefix marks X and $, and the
    // characters that CheckData tolerates.
    virtual const char* CharTable() const;

protected:
    std::string EncodeData(const void* value, std::int32_t size) const override;
    std::string DecodeData(const void* value, std::int32_t size) const override;
    bool CheckData(const void* value, std::int32_t size) const override;
};

const TFormat& FormatOrCopy(const TFormat* format);

// Position of the first `ch` among the first n bytes of table, or -1.
int CharIndex(char ch, const char* table, int n);
