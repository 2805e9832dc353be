#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

struct StoredSetting {
    QString section;
    QString key;
    QString value;
};

// The per-user settings store: text values by section and key.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Empty when the key is not stored.
    virtual std::optional<QString> read(const QString& section, const QString& key) const = 0;
    // The key's value as it stands on its line, before the store reads it: what a comment mark cuts off
    // is still there. Empty when the key is not stored.
    virtual std::optional<QString> stored_line(const QString& section, const QString& key) const
    {
        return read(section, key);
    }
    // Writes all the settings in one pass; the keys it does not name stay as they are. An unreadable
    // store is first kept under kept_name(). Returns why the write failed, or nothing when it went through.
    virtual std::optional<QString> write_all(const QList<StoredSetting>& settings) = 0;
    std::optional<QString> write(const QString& section, const QString& key, const QString& value)
    {
        return write_all({{section, key, value}});
    }
    // Where the settings are kept, as a box names it.
    virtual QString location() const = 0;
    // Why what is there cannot be read (a folder in the file's place, no permission, no text of settings);
    // empty when it can be read or nothing is there.
    virtual QString read_problem() const { return {}; }
    // The name an unreadable store is kept under when a write replaces it.
    virtual QString kept_name() const { return {}; }
};

// QSettings, organisation and application "Pelmora" (~/.config/Pelmora/Pelmora.conf on Linux).
class QtSettingsStore : public SettingsStore {
public:
    std::optional<QString> read(const QString& section, const QString& key) const override;
    std::optional<QString> stored_line(const QString& section, const QString& key) const override;
    std::optional<QString> write_all(const QList<StoredSetting>& settings) override;
    QString location() const override;
    QString read_problem() const override;
    QString kept_name() const override;
};

class MemorySettingsStore : public SettingsStore {
public:
    std::optional<QString> read(const QString& section, const QString& key) const override;
    std::optional<QString> write_all(const QList<StoredSetting>& settings) override;
    QString location() const override { return QStringLiteral("memory"); }
    // Keys in the order they were written, as "section/key".
    QStringList write_order;
    QMap<QString, QString> values;
    // Calls of write_all.
    int passes = 0;
    // Fault injection: every write fails with this reason and changes nothing.
    QString refuse_writes;
};
