#include "platform/settings_store.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString path_of(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }

QSettings pelmora_settings() { return QSettings(QStringLiteral("Pelmora"), QStringLiteral("Pelmora")); }

QString errno_text(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The reason, with the place it concerns when that is not the file itself.
QString errno_text(int error, const QString& place)
{
    return errno_text(error) + QStringLiteral(" (") + place + QLatin1Char(')');
}

// Which file is at the path: a write replaces the file, so another one (or another change time) tells
// that the write went through.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 changed_s = 0;
    qint64 changed_ns = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identity(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

// Why the file cannot be written, found by trying what a write needs: the file open for writing, a new
// file made in its folder (or in the nearest folder there is, where the missing ones would be made).
QString write_problem(const QString& file)
{
    const QFileInfo info(file);
    if (info.isDir())
        return errno_text(EISDIR);
    if (info.exists()) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0)
            return errno_text(errno);
        ::close(fd);
    }
    QString folder = info.absolutePath();
    while (!QFileInfo::exists(folder) && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    if (!QFileInfo(folder).isDir())
        return errno_text(ENOTDIR, folder);
    QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.pelmora-XXXXXX"));
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return errno_text(errno, folder);
    ::close(fd);
    ::unlink(probe.constData());
    return QStringLiteral("The file could not be written in full");
}

// A section or key as the file spells it (%20 for a blank, %U and four hex digits beyond Latin-1).
QString unescaped(QByteArrayView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool wide = text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'U';
        const qsizetype from = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        bool ok = false;
        const bool escape = text[i] == '%' && from + digits <= text.size();
        const uint code = escape ? text.sliced(from, digits).toByteArray().toUInt(&ok, 16) : 0;
        if (ok) {
            out += QChar(char16_t(code));
            i = from + digits - 1;
        } else {
            out += QChar::fromLatin1(text[i]);
        }
    }
    return out.trimmed();
}

}  // namespace

std::optional<QString> QtSettingsStore::read(const QString& section, const QString& key) const
{
    const QSettings s = pelmora_settings();
    const QVariant v = s.value(path_of(section, key));
    if (!v.isValid())
        return std::nullopt;
    // A value edited by hand as 9600,N,8,1 (without quotes) reads back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

std::optional<QString> QtSettingsStore::stored_line(const QString& section, const QString& key) const
{
    QFile f(location());
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = f.readAll();
    QString current;
    std::optional<QString> value;
    // Of two lines of one key the later one counts, as for QSettings.
    for (QByteArrayView line : text.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            current = unescaped(line.sliced(1, line.size() - 2));
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0 || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (current == section && unescaped(line.first(equals)) == key)
            value = QString::fromUtf8(line.sliced(equals + 1).trimmed());
    }
    return value;
}

std::optional<QString> QtSettingsStore::write_all(const QList<StoredSetting>& settings)
{
    const QString file = location();
    if (!read_problem().isEmpty()) {
        const QString kept = kept_name();
        if (::rename(QFile::encodeName(file).constData(), QFile::encodeName(kept).constData()) != 0)
            return errno_text(errno, kept);
    }
    const FileIdentity before = identity(file);
    {
        QSettings s = pelmora_settings();
        for (const StoredSetting& setting : settings)
            s.setValue(path_of(setting.section, setting.key), setting.value);
        s.sync();
        if (s.status() == QSettings::AccessError)
            return write_problem(file);
    }
    // QSettings reports only its first error, and a line of the old file it could not parse is one; so
    // the write is known to have gone through only when the file was replaced.
    const FileIdentity after = identity(file);
    if (!after.exists || after == before)
        return write_problem(file);
    return std::nullopt;
}

QString QtSettingsStore::location() const { return pelmora_settings().fileName(); }

QString QtSettingsStore::read_problem() const
{
    const QString file = location();
    const QFileInfo info(file);
    if (!info.exists())
        return {};
    if (info.isDir())
        return errno_text(EISDIR);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString();
    // A text with more than comments yields keys; UTF-16 yields only keys full of NULs.
    const auto content = [](QByteArrayView line) {
        line = line.trimmed();
        return !line.isEmpty() && !line.startsWith(';') && !line.startsWith('#');
    };
    const auto clean = [](const QString& key) {
        return std::none_of(key.begin(), key.end(), [](QChar c) { return c.unicode() < 0x20; });
    };
    const QList<QByteArray> lines = f.readAll().split('\n');
    const QStringList keys = QSettings(file, QSettings::IniFormat).allKeys();
    if (std::any_of(lines.begin(), lines.end(), content) && std::none_of(keys.begin(), keys.end(), clean))
        return QStringLiteral("Not a text file of settings");
    return {};
}

QString QtSettingsStore::kept_name() const
{
    const QString base = location() + QStringLiteral(".unreadable");
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

std::optional<QString> MemorySettingsStore::read(const QString& section, const QString& key) const
{
    const auto it = values.find(path_of(section, key));
    if (it == values.end())
        return std::nullopt;
    return it.value();
}

std::optional<QString> MemorySettingsStore::write_all(const QList<StoredSetting>& settings)
{
    ++passes;
    if (!refuse_writes.isEmpty())
        return refuse_writes;
    for (const StoredSetting& s : settings) {
        write_order << path_of(s.section, s.key);
        values[path_of(s.section, s.key)] = s.value;
    }
    return std::nullopt;
}
