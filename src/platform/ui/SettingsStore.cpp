/*
 * Keeps the program's preferences in QSettings, either the per-user store or a named INI file.
 * Each call opens its own QSettings object. OpenKey passes that object to a SettingsKey, which
 * keeps the key's group open for as long as it lives, while SetNumberValue does its work and
 * closes the group again. Writes are synced at once, so that the returned result covers the write
 * to storage and not just the change in memory.
 */
#include "platform/ui/SettingsStore.h"

#include "base/Paths.h"
#include "platform/ui/QtText.h"

#include <QMetaType>

namespace hf {

namespace {

const char *const kOrganisation = "Grenmarch Tools";
const char *const kApplication = "Hullforge";

QString groupFromPath(const std::string &path)
{
    // QSettings separates nested groups with "/", so "A\B" becomes "A/B", group B inside group A.
    QString group = toQt(path);
    group.replace('\\', '/');
    return group;
}

class SettingsKey : public PrefsKey {
public:
    SettingsKey(std::unique_ptr<QSettings> settings, QString group)
        : settings_(std::move(settings))
        , group_(std::move(group))
    {
        // Stays open until the destructor, so the value names below are relative to this group.
        settings_->beginGroup(group_);
    }
    ~SettingsKey() override
    {
        settings_->endGroup();
        settings_->sync();
    }

    bool SetTextValue(const std::string &name, const std::string &value) override
    {
        if (!settings_->isWritable())
            return false;
        // The one text value is a folder, a path text (UTF-8); an 8-bit text is stored as
        // the letters it shows.
        settings_->setValue(toQt(name), toQt(value));
        // setValue changes only the copy in memory; a failed write shows in status() after the
        // sync.
        settings_->sync();
        return settings_->status() == QSettings::NoError;
    }

    std::optional<PrefsValue> QueryValue(const std::string &name, std::size_t bufferBytes) override
    {
        const QString key = toQt(name);
        if (!settings_->contains(key))
            return std::nullopt;
        const QVariant value = settings_->value(key);
        PrefsValue result;
        switch (value.typeId()) {
        case QMetaType::QString:
            result.type = PrefsValueType::Text;
            result.text = pathFromQt(value.toString());
            // A text too big for the caller's buffer counts as absent; it is not cut short.
            if (QueryBytes(result.text) > bufferBytes)
                return std::nullopt;
            return result;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            bool ok = false;
            const qlonglong number = value.toLongLong(&ok);
            // A 64-bit number outside the 32-bit range, such as 3000000000, is reported as Other
            // and not truncated.
            if (ok && number >= INT32_MIN && number <= INT32_MAX) {
                result.type = PrefsValueType::Number;
                result.number = static_cast<std::int32_t>(number);
                return result;
            }
            break;
        }
        default:
            break;
        }
        result.type = PrefsValueType::Other;
        return result;
    }

private:
    std::unique_ptr<QSettings> settings_;
    QString group_;
};

} // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(QString fileName)
    : fileName_(std::move(fileName))
{}

std::unique_ptr<QSettings> SettingsStore::openSettings() const
{
    if (!fileName_.isEmpty())
        return std::make_unique<QSettings>(fileName_, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::defaultFormat(), QSettings::UserScope,
                                       kOrganisation, kApplication);
}

std::unique_ptr<PrefsKey> SettingsStore::OpenKey(const std::string &path, bool create)
{
    auto settings = openSettings();
    const QString group = groupFromPath(path);
    if (settings->status() != QSettings::NoError)
        return nullptr;
    if (!create) {
        // Groups exist in QSettings only through their values.
        settings->beginGroup(group);
        // Child groups count too, so a path that holds only deeper keys still opens.
        const bool exists = !settings->childKeys().isEmpty() || !settings->childGroups().isEmpty();
        // SettingsKey begins the group again from the root; left open here, the path would be
        // nested twice.
        settings->endGroup();
        if (!exists)
            return nullptr;
    } else if (!settings->isWritable()) {
        // Creating a key writes nothing: the group appears with its first value, so only
        // writability is checked.
        return nullptr;
    }
    return std::make_unique<SettingsKey>(std::move(settings), group);
}

bool SettingsStore::SetNumberValue(const std::string &path, const std::string &name,
                                   std::int32_t value)
{
    auto settings = openSettings();
    if (!settings->isWritable())
        return false;
    settings->beginGroup(groupFromPath(path));
    settings->setValue(toQt(name), QVariant::fromValue<int>(value));
    settings->endGroup();
    settings->sync();
    return settings->status() == QSettings::NoError;
}

} // namespace hf
