#include "foundation/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace marvex {

namespace {

std::filesystem::path nativePath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    const QByteArray encoded = QFile::encodeName(path);
    return std::filesystem::path(std::string(encoded.constData(), std::size_t(encoded.size())));
#endif
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// "<file>: <the system's reason>"; the platform layer gives the reason in UTF-8 on Windows
// and in the locale's encoding elsewhere.
QString systemFailure(const QString& path, const std::string& reason)
{
#ifdef Q_OS_WIN
    const QString text = QString::fromStdString(reason);
#else
    const QString text = QString::fromLocal8Bit(reason.data(), qsizetype(reason.size()));
#endif
    return QStringLiteral("%1: %2").arg(shown(path), text);
}

// The texts lent by the living FileRefusalTexts objects, the last created at the back. The
// program reads its files on one thread.
std::vector<const FileRefusalTexts*>& lentTexts()
{
    static std::vector<const FileRefusalTexts*> texts;
    return texts;
}

QString notARegularFile(const QString& path, platform::FileKind kind)
{
    if (!lentTexts().empty())
        return lentTexts().back()->notARegularFile(shown(path), kind);
    return QStringLiteral("%1: not a regular file").arg(shown(path));
}

QString tooLarge(const QString& path, ReadLimit limit)
{
    if (!lentTexts().empty())
        return lentTexts().back()->tooLarge(shown(path), limit);
    return QStringLiteral("%1: larger than %2 bytes").arg(shown(path)).arg(limit.bytes);
}

} // namespace

FileRefusalTexts::FileRefusalTexts()
{
    lentTexts().push_back(this);
}

FileRefusalTexts::~FileRefusalTexts()
{
    std::vector<const FileRefusalTexts*>& texts = lentTexts();
    texts.erase(std::remove(texts.begin(), texts.end(), this), texts.end());
}

Result<QByteArray> readWholeFile(const QString& path, ReadLimit limit)
{
    Expected<platform::ReadableFile, platform::OpenFailure> file = platform::ReadableFile::open(nativePath(path));
    if (!file) {
        const platform::OpenFailure& failure = file.error();
        if (failure.reason.empty())
            return fail(notARegularFile(path, failure.kind));
        return fail(systemFailure(path, failure.reason));
    }
    if (file->size() > std::uint64_t(limit.bytes))
        return fail(tooLarge(path, limit));

    // At most one byte past the limit is read: it tells a file that grew past the limit while
    // it was read. The first buffer holds the whole file and that one byte, so that the end
    // is seen without growing it; a file that reports no size (a file of /proc) grows it.
    const qint64 most = limit.bytes + 1;
    QByteArray bytes(std::min<qint64>(qint64(file->size()) + 1, most), Qt::Uninitialized);
    qint64 filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() == most)
                break;
            bytes.resize(std::min<qint64>(most, std::max<qint64>(bytes.size() * 2, 4096)));
        }
        const Expected<std::size_t, std::string> got =
            file->read(bytes.data() + filled, std::size_t(bytes.size() - filled));
        if (!got)
            return fail(systemFailure(path, got.error()));
        if (*got == 0)
            break;
        filled += qint64(*got);
    }
    if (filled > limit.bytes)
        return fail(tooLarge(path, limit));
    bytes.truncate(filled);
    return bytes;
}

Result<> writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    const Expected<void, std::string> replaced =
        platform::replaceFile(nativePath(path), std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!replaced)
        return fail(systemFailure(path, replaced.error()));
    return {};
}

namespace {
// Whether something holds the name: a file, a folder, or a link, even one that leads nowhere.
bool nameTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}
} // namespace

QString badCopyPath(const QString& path, int number)
{
    QString copy = path + QStringLiteral(".bad");
    if (number > 0)
        copy += QLatin1Char('.') + QString::number(number);
    return copy;
}

QString firstFreeBadCopyPath(const QString& path)
{
    for (int number = 0; number <= kLastBadCopy; ++number) {
        if (QString copy = badCopyPath(path, number); !nameTaken(copy))
            return copy;
    }
    return {};
}

Expected<QString, BadCopyFailure> copyAsBad(const QString& path, ReadLimit limit)
{
    const QString first = firstFreeBadCopyPath(path);
    if (first.isEmpty())
        return fail(BadCopyFailure{});
    const Result<QByteArray> bytes = readWholeFile(path, limit);
    if (!bytes)
        return fail(BadCopyFailure{first, bytes.error()});

    // The whole copy under a temporary name first, so that a kept copy is never half a file;
    // a copy cut short leaves a temporary that the next write of the file removes.
    Expected<platform::TemporaryFile, std::string> temporary = platform::TemporaryFile::write(
        nativePath(path), std::string_view(bytes->constData(), std::size_t(bytes->size())));
    if (!temporary)
        return fail(BadCopyFailure{first, systemFailure(first, temporary.error())});
    // The rename fails on a name that exists (it never replaces), so a name that another
    // program took after the search above is passed over like the others.
    for (int number = 0; number <= kLastBadCopy; ++number) {
        const QString copy = badCopyPath(path, number);
        if (nameTaken(copy))
            continue;
        const Expected<bool, std::string> renamed = temporary->renameToFree(nativePath(copy));
        if (!renamed)
            return fail(BadCopyFailure{copy, systemFailure(copy, renamed.error())});
        if (*renamed)
            return copy;
    }
    return fail(BadCopyFailure{});
}

} // namespace marvex
