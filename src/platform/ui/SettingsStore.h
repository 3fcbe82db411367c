#pragma once

#include "base/PrefsStore.h"

#include <QSettings>

namespace hf {

// The settings store on QSettings: organisation "Grenmarch Tools", application "Hullforge",
// per user. A key path such as "Software\Grenmarch Tools\Hullforge" becomes a group path, the
// value names are kept. Text is held as a QString (converted from and to the program's 8-bit
// text), numbers as int values; anything else reads as another type.
class SettingsStore : public PrefsStore {
public:
    SettingsStore();
    // A store in an explicit settings file, for tools and tests.
    explicit SettingsStore(QString fileName);

    std::unique_ptr<PrefsKey> OpenKey(const std::string &path, bool create) override;

    // Stores a 32-bit number (a store written by other tools may hold numbers).
    bool SetNumberValue(const std::string &path, const std::string &name, std::int32_t value);

private:
    std::unique_ptr<QSettings> openSettings() const;
    QString fileName_;
};

} // namespace hf
