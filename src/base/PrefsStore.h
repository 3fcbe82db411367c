#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace hf {

// The kind of a stored value, as the settings store reports it.
enum class PrefsValueType {
    Text,       // a text value
    ExpandText, // a text value meant for environment expansion (never expanded here)
    Number,     // a 32-bit number
    Other,      // anything else (binary data, lists, ...)
};

struct PrefsValue {
    PrefsValueType type = PrefsValueType::Text;
    std::string text;        // Text and ExpandText: 8-bit (CP1252) text, possibly with NULs
    std::int32_t number = 0; // Number
};

// An open key of the settings store. Destroying it closes it.
class PrefsKey {
public:
    virtual ~PrefsKey() = default;
    // Stores a text value; false when the store refused it.
    virtual bool SetTextValue(const std::string &name, const std::string &value) = 0;
    // The value with its type, or nothing when it is absent or does not fit a buffer of
    // bufferBytes bytes (for text: its 8-bit bytes and a terminating zero).
    virtual std::optional<PrefsValue> QueryValue(const std::string &name,
                                                 std::size_t bufferBytes) = 0;
};

// A persistent store of named values under keys named by a "\"-separated path.
class PrefsStore {
public:
    virtual ~PrefsStore() = default;
    // Opens the key; with create set, missing parts of the path are created. Nothing when the
    // key cannot be opened (or is missing and create is not set).
    virtual std::unique_ptr<PrefsKey> OpenKey(const std::string &path, bool create) = 0;
};

// How many bytes a text value takes in a query buffer: its 8-bit bytes and the terminator.
inline std::size_t QueryBytes(const std::string &text)
{
    return text.size() + 1;
}

} // namespace hf
