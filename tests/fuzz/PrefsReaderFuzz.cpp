// Feeds arbitrary stored values to the start-up reading of the preferences: the input gives,
// for each of the seventeen names in store order, whether the value is there, its kind and its
// text or number. Whatever was stored, the reading settles the store: a second start-up reads
// the very values the first one ended with.
#include "base/MemoryPrefsStore.h"
#include "base/QuietServices.h"
#include "frame/HullforgePrefs.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Takes the values from the input's bytes: a kind byte, then a length byte and that many bytes
// of text, or four bytes of a number.
void fillStore(hf::MemoryPrefsStore &store, const std::uint8_t *data, std::size_t size)
{
    std::size_t at = 0;
    const auto take = [&](std::size_t n) {
        const std::size_t start = at;
        at = std::min(size, at + n);
        return std::string(reinterpret_cast<const char *>(data) + start, at - start);
    };
    hf::MemoryPrefsStore::Values &values = store.key(hf::kPrefsKeyPath);
    for (const char *name : hf::kPrefNames) {
        if (at >= size)
            return;
        const std::uint8_t kind = data[at++] % 5;
        if (kind == 0)
            continue; // absent
        hf::PrefsValue value;
        if (kind == 3) {
            value.type = hf::PrefsValueType::Number;
            std::string bytes = take(4);
            bytes.resize(4, '\0');
            std::memcpy(&value.number, bytes.data(), 4);
        } else {
            value.type = kind == 1   ? hf::PrefsValueType::Text
                         : kind == 2 ? hf::PrefsValueType::ExpandText
                                     : hf::PrefsValueType::Other;
            const std::size_t length = at < size ? data[at++] : 0;
            value.text = take(length);
        }
        values[name] = value;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    hf::MemoryPrefsStore store;
    fillStore(store, data, size);
    const auto now = [] { return std::string("1.1.2024 10:00:00"); };
    hf::QuietLog log(3);
    hf::QuietErrors errors;
    hf::Preferences first;
    hf::CheckForHullforgePrefs(first, store, log, errors, now);
    hf::Preferences second;
    hf::CheckForHullforgePrefs(second, store, log, errors, now);
    for (const char *name : hf::kPrefNames)
        if (hf::StoredPrefText(first, name) != hf::StoredPrefText(second, name))
            __builtin_trap(); // the first reading left the store unsettled
    return 0;
}
