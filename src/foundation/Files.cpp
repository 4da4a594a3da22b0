#include "foundation/Files.h"

#include <QDir>
#include <QFile>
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

QString badCopyPath(const QString& path)
{
    return path + QStringLiteral(".bad");
}

Result<QString> copyAsBad(const QString& path, ReadLimit limit)
{
    const QString copy = badCopyPath(path);
    const Result<QByteArray> bytes = readWholeFile(path, limit);
    if (!bytes)
        return fail(bytes.error());
    if (const Result<> written = writeFileAtomically(copy, *bytes); !written)
        return fail(written.error());
    return copy;
}

} // namespace marvex
