/*
 * Gives tests a disposable workspace, file access and a way to run the real marvex-cli.
 * TempWorkspace sets up an AppContext on a temporary folder, and makeConfiguration then opens a
 * project in it. The file helpers report trouble as a non-fatal test failure and carry on, so a
 * caller still gets a value, possibly an empty one. The command-line runner works on a folder path
 * alone and shares nothing with the context but the files on disk.
 */
#include "TestSupport.h"
#include "core/shell/Configurations.h"
#include "foundation/Files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace marvex::test {

TempWorkspace::TempWorkspace()
{
    ctx = std::make_unique<AppContext>(dir.path());
    ctx->workspace.createFolders();
    ctx->messages.Load_Default_Messages();
}

// Built on first use and kept until the program ends, so the reference may be held freely.
const MessageTable& english()
{
    static const MessageTable table = [] {
        MessageTable t;
        t.Load_Default_Messages();
        return t;
    }();
    return table;
}

QString TempWorkspace::path(const QString& relative) const
{
    return relative.isEmpty() ? dir.path() : QDir(dir.path()).filePath(relative);
}

// The folders have to exist before the configuration is opened; mkpath on bin creates the parents
// too. The opened configuration replaces the one the context held before.
QString TempWorkspace::makeConfiguration(const QString& name)
{
    QString folder = ctx->workspace.configurationFolder(name);
    QDir().mkpath(folder + QStringLiteral("/bin"));
    ctx->configuration = openConfiguration(ctx->workspace, name, ctx->messages).value();
    ctx->settings.projectname = name;
    return folder;
}

// Overwrites Marvex.xml as a whole with nothing but the language, so other settings in it are
// lost. The messages already loaded in ctx stay as they are.
void TempWorkspace::speak(const char* language) const
{
    writeFile(path(QStringLiteral("Marvex.xml")),
              QByteArray("<Conf_Settings><lastlang><language>") + language + "</language></lastlang></Conf_Settings>");
    // The shipped file, as a start that may write puts it there.
    const QString file = QLatin1String(language) + QStringLiteral(".lng");
    QDir().mkpath(path(QStringLiteral("LANGUAGE")));
    writeFile(path(QStringLiteral("LANGUAGE/") + file), fixture(QStringLiteral("../languages/") + file));
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << path.toStdString();
    return f.readAll();
}

// Creates missing parent folders and replaces an existing file.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    f.write(bytes);
}

// The loop includes kLastBadCopy itself; one name left free would let the keeping succeed.
void takeEveryKeptCopyName(const QString& path)
{
    for (int number = 0; number <= kLastBadCopy; ++number)
        writeFile(badCopyPath(path, number), "an earlier copy");
}

QString fixturePath(const QString& relative)
{
    return QDir(QStringLiteral(MARVEX_TEST_DATA)).filePath(relative);
}

QByteArray fixture(const QString& relative)
{
    return readFile(fixturePath(relative));
}

// The workspace option goes before the caller's arguments. A program that does not start within
// ten seconds is a test failure and yields the default result with exit code -1.
CliResult runCli(const QString& root, const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.start(QStringLiteral(MARVEX_CLI), QStringList{QStringLiteral("--workspace"), root} + args);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "marvex-cli did not start: " << p.errorString().toStdString();
        return {};
    }
    if (!input.isEmpty())
        p.write(input);
    // Closing the channel lets a command that reads standard input see its end, even when no input
    // was given; bytes still pending are written first.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

bool runningUnderWine()
{
#ifdef _WIN32
    // Wine's ntdll has a function that Windows's lacks.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

} // namespace marvex::test
