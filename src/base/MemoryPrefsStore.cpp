/*
 * Serves settings from nested maps, path to key and name to value. OpenKey hands out a MemoryKey
 * that works directly on the store's own map, so a write shows at once in text() and in other
 * handles on the same path. The store must outlive its handles, since each keeps references into
 * it and counts itself in openKeys until destroyed.
 */
#include "base/MemoryPrefsStore.h"

namespace hf {

namespace {

class MemoryKey : public PrefsKey {
public:
    MemoryKey(MemoryPrefsStore &store, MemoryPrefsStore::Values &values)
        : store_(store)
        , values_(values)
    {
        ++store_.openKeys;
    }
    ~MemoryKey() override { --store_.openKeys; }

    bool SetTextValue(const std::string &name, const std::string &value) override
    {
        // The flag is read at each write, so a test can set it while a key is already open.
        if (store_.failWrites)
            return false;
        values_[name] = PrefsValue{PrefsValueType::Text, value, 0};
        return true;
    }

    std::optional<PrefsValue> QueryValue(const std::string &name, std::size_t bufferBytes) override
    {
        const auto it = values_.find(name);
        if (it == values_.end())
            return std::nullopt;
        const PrefsValue &value = it->second;
        std::size_t bytes = 0;
        switch (value.type) {
        case PrefsValueType::Text:
        case PrefsValueType::ExpandText:
            bytes = QueryBytes(value.text);
            break;
        case PrefsValueType::Number:
            bytes = 4;
            break;
        case PrefsValueType::Other:
            bytes = value.text.size();
            break;
        }
        // A value too big for the caller's buffer looks the same as a missing one: a number needs
        // 4 bytes, so a buffer of 3 yields nothing.
        if (bytes > bufferBytes)
            return std::nullopt;
        return value;
    }

private:
    MemoryPrefsStore &store_;
    MemoryPrefsStore::Values &values_;
};

} // namespace

std::unique_ptr<PrefsKey> MemoryPrefsStore::OpenKey(const std::string &path, bool create)
{
    if (failOpen)
        return nullptr;
    auto it = keys.find(path);
    if (it == keys.end()) {
        if (!create)
            return nullptr;
        it = keys.emplace(path, Values{}).first;
    }
    // The reference stays good while other keys are added, because std::map does not move its
    // elements; erasing this path would leave it dangling.
    return std::make_unique<MemoryKey>(*this, it->second);
}

std::optional<std::string> MemoryPrefsStore::text(const std::string &path,
                                                  const std::string &name) const
{
    const auto key = keys.find(path);
    if (key == keys.end())
        return std::nullopt;
    const auto value = key->second.find(name);
    if (value == key->second.end()
        || (value->second.type != PrefsValueType::Text
            && value->second.type != PrefsValueType::ExpandText))
        return std::nullopt;
    return value->second.text;
}

} // namespace hf
