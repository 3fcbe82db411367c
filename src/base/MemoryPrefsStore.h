#pragma once

#include "base/PrefsStore.h"

#include <map>
#include <string>

namespace hf {

// A settings store held in memory, for tests: values of every type can be put in directly, and
// writes can be made to fail.
class MemoryPrefsStore : public PrefsStore {
public:
    using Values = std::map<std::string, PrefsValue>;

    std::unique_ptr<PrefsKey> OpenKey(const std::string &path, bool create) override;

    // The values of a key (created empty when missing).
    Values &key(const std::string &path) { return keys[path]; }
    bool hasKey(const std::string &path) const { return keys.count(path) != 0; }
    // The text of a value, or nothing when absent or not text.
    std::optional<std::string> text(const std::string &path, const std::string &name) const;

    std::map<std::string, Values> keys;
    bool failOpen = false;   // every OpenKey fails
    bool failWrites = false; // every SetTextValue fails
    int openKeys = 0;        // keys opened and not yet closed
};

} // namespace hf
