#include "foundation/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace marvex {

namespace {
QString fileError(const QString& path, const QFileDevice& file)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
}
} // namespace

Result<QByteArray> readWholeFile(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return bytes;
    }
    return fail(fileError(path, file));
}

Result<> writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(fileError(path, file));
    if (file.write(bytes) != bytes.size()) {
        const QString error = fileError(path, file);
        file.cancelWriting();
        return fail(error);
    }
    if (!file.commit())
        return fail(fileError(path, file));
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
        if (const QString copy = badCopyPath(path, number); !nameTaken(copy))
            return copy;
    }
    return {};
}

Expected<QString, BadCopyFailure> copyAsBad(const QString& path)
{
    const QString first = firstFreeBadCopyPath(path);
    if (first.isEmpty())
        return fail(BadCopyFailure{});
    const Result<QByteArray> bytes = readWholeFile(path);
    if (!bytes)
        return fail(BadCopyFailure{first, bytes.error()});

    // The whole copy under a temporary name first, so that a kept copy is never half a file.
    QTemporaryFile temporary(path + QStringLiteral(".keep-XXXXXX"));
    if (!temporary.open() || temporary.write(*bytes) != bytes->size() || !temporary.flush())
        return fail(BadCopyFailure{first, fileError(first, temporary)});
    // The rename fails on a name that exists (it never replaces), so a name that another
    // program took after the search above is passed over like the others.
    for (int number = 0; number <= kLastBadCopy; ++number) {
        const QString copy = badCopyPath(path, number);
        if (nameTaken(copy))
            continue;
        if (temporary.rename(copy)) {
            temporary.setAutoRemove(false);
            return copy;
        }
        if (!nameTaken(copy))
            return fail(BadCopyFailure{copy, fileError(copy, temporary)});
    }
    return fail(BadCopyFailure{});
}

} // namespace marvex
