/*
 * Runs the gsd command of marvex-cli on a temporary workspace and checks the written file, the
 * exit code and the messages. The fixture makes the configuration Plant1 and an output folder;
 * each test then puts its own ParGen.xml in place before it calls the command, since the sizes in
 * the GSD file come from there. Successful runs are compared with the text that gsdText builds for
 * the same two sizes. Refused runs must leave the target as it was, whether absent or holding an
 * earlier file.
 */
#include "GsdTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

struct CliGsd : ::testing::Test {
    void SetUp() override
    {
        ws.makeConfiguration(QStringLiteral("Plant1"));
        // This is just the path; the tests write the file there themselves or remove it.
        parGen = ws.ctx->configuration.parGenPath();
        outDir = ws.path(QStringLiteral("out"));
        // The command does not make the folder of its output file: the case "folder of OUT
        // missing" below ends with exit code 2. So the folder has to exist beforehand.
        QDir().mkpath(outDir);
    }
    QString out(const QString& name) const { return QDir(outDir).filePath(name); }
    // The arguments start with the configuration's name, as the subcommand is put in front here.
    CliResult gsd(const QStringList& args) { return runCli(ws.path(), QStringList{QStringLiteral("gsd")} + args); }

    TempWorkspace ws;
    QString parGen;
    QString outDir;
};

TEST_F(CliGsd, WritesTheFileUnderTheNameRule)
{
    writeParGen(parGen, "10", "100");
    const CliResult r = gsd({QStringLiteral("Plant1"), out(QStringLiteral("Plant"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(out(QStringLiteral("Plant.gsd"))), gsdText(10, 100));
    EXPECT_TRUE(r.out.contains("Plant.gsd")) << r.out.toStdString();
    // The name without an extension gets .gsd added, and no file may be left under the bare name.
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("Plant"))));

    // An extension in capitals counts as the extension and keeps its spelling.
    const CliResult upper = gsd({QStringLiteral("Plant1"), out(QStringLiteral("Line.GSD"))});
    EXPECT_EQ(upper.exitCode, 0) << upper.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out(QStringLiteral("Line.GSD"))));
}

TEST_F(CliGsd, ExistingFileNeedsForce)
{
    writeParGen(parGen, "244", "0");
    const QString target = out(QStringLiteral("Plant.gsd"));
    writeFile(target, "earlier file");

    const CliResult refused = gsd({QStringLiteral("Plant1"), target});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("--force")) << refused.err.toStdString();
    // The refusal must come before the file is opened for writing, or the earlier content would be
    // gone.
    EXPECT_EQ(readFile(target), QByteArray("earlier file"));

    const CliResult forced = gsd({QStringLiteral("Plant1"), target, QStringLiteral("--force")});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_EQ(readFile(target), gsdText(244, 0));

    // In the workspace's language.
    ws.speak("German");
    const CliResult german = gsd({QStringLiteral("Plant1"), target});
    EXPECT_EQ(german.exitCode, 1);
    EXPECT_EQ(german.err.toStdString(),
              (QDir::toNativeSeparators(target) + QStringLiteral(": die Datei existiert; --force ersetzt sie\n"))
                  .toStdString());
}

TEST_F(CliGsd, RefusalsAndTheirExitCodes)
{
    const QString target = out(QStringLiteral("Plant.gsd"));
    struct Case {
        const char* label;
        // An empty array is not the same as nullopt: it writes an empty ParGen.xml, while nullopt
        // leaves the file absent.
        std::optional<QByteArray> parGen; // nullopt: no ParGen.xml
        QStringList args;
        int exitCode;
        QString stderrHas;
    };
    // Exit code 1 marks a configuration or a value that is refused, 2 a file that cannot be read
    // or written or a missing argument. The size 300 is past the 244 bytes that the area can have.
    const Case cases[] = {
        {"no ParGen.xml", std::nullopt, {QStringLiteral("Plant1"), target}, 1, ws.ctx->msg(Msg::GsdNeedsCommunication)},
        {"unknown configuration", QByteArray(), {QStringLiteral("Nope"), target}, 1, ws.ctx->msg(Msg::ProjectNotValid)},
        {"size outside the area",
         QByteArray("<GeneralParameter><Device_Type>1</Device_Type><Profi_NB_IN>300</Profi_NB_IN></GeneralParameter>"),
         {QStringLiteral("Plant1"), target},
         1,
         QStringLiteral("Profi_NB_IN = 300")},
        {"ParGen.xml not well-formed",
         QByteArray("<GeneralParameter>"),
         {QStringLiteral("Plant1"), target},
         2,
         QStringLiteral("ParGen.xml")},
        {"folder of OUT missing",
         QByteArray("<GeneralParameter><Device_Type>1</Device_Type></GeneralParameter>"),
         {QStringLiteral("Plant1"), out(QStringLiteral("missing/Plant"))},
         2,
         QStringLiteral("missing")},
        {"OUT missing",
         QByteArray("<GeneralParameter><Device_Type>1</Device_Type></GeneralParameter>"),
         {QStringLiteral("Plant1")},
         2,
         QStringLiteral("OUT is missing")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this, the ParGen.xml of the case before would still be there for a case that
        // sets none.
        QFile::remove(parGen);
        if (c.parGen)
            writeFile(parGen, *c.parGen);
        const CliResult r = gsd(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(c.stderrHas)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        // Checked for the cases with another OUT or none as well, so a refusal cannot fall back on
        // this name.
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

} // namespace
} // namespace marvex::test
