#include "ImageTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

// A file whose first root element reads well but which is not well-formed as a whole is
// refused by every command that reads it, with the file, line and column of the fault, and
// nothing is written.
TEST(CliStrictXml, EveryCommandRefusesADocumentThatIsNotWellFormed)
{
    struct Fault {
        const char* label;
        QByteArray tail; // appended to a good file
    };
    const Fault faults[] = {
        {"a second root element", "<Extra/>"},
        {"text after the root", "stray text"},
        {"a bare ampersand", "<!-- ok --><?pi ok?>&"},
        {"an undefined entity", "&undefined;"},
    };
    struct Command {
        const char* file;
        QStringList args;
    };
    const Command commands[] = {
        {"sdo.xml", {"check", "plant"}},
        {"sdo.xml", {"build", "plant"}},
        {"ParGen.xml", {"build", "plant"}},
        {"ParGen.xml", {"gsd", "plant", "@OUT"}},
    };
    for (const Fault& fault : faults) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(fault.label) + " in " + command.file + ", "
                         + command.args.join(' ').toStdString());
            ImageConfiguration config;
            const bool sdo = QByteArray(command.file) == "sdo.xml";
            config.putParGen(parGenXml() + (sdo ? QByteArray() : fault.tail));
            config.putSdo(sdoXml({readRow()}, {}) + (sdo ? fault.tail : QByteArray()));
            QStringList args = command.args;
            const QString out = config.ws.path(QStringLiteral("plant"));
            args.replaceInStrings(QStringLiteral("@OUT"), out);
            const CliResult r = runCli(config.ws.path(), args);
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_TRUE(r.err.contains(command.file)) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains("line ") && r.err.contains("column ")) << r.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(config.bankPath()));
            EXPECT_FALSE(QFileInfo::exists(out + ".gsd"));
        }
    }
}

// A file libxml2 cannot convert (characters of four bytes, in an encoding it fails on or that
// cannot hold them) is refused with Marvex's one line: the file, libxml2's reason, line and
// column. Nothing libxml2 writes of its own reaches stderr.
TEST(CliStrictXml, AFileThatCannotBeConvertedGivesMarvexsLineOnly)
{
    const QString faces = QString(40, QChar(0)).replace(QChar(0), QStringLiteral("\U0001F600"));
    const QString parGen =
        QStringLiteral("<GeneralParameter><Device_Type>%1</Device_Type></GeneralParameter>").arg(faces);
    const QString sdo =
        QStringLiteral("<Serial_to_ProfiBus Note=\"%1\"><ProfiBUS_IN/><ProfiBUS_OUT/></Serial_to_ProfiBus>").arg(faces);
    auto utf32 = [](const QString& text) {
        QByteArray bytes;
        for (const char32_t c : text.toUcs4())
            for (int shift = 0; shift < 32; shift += 8)
                bytes.append(char((c >> shift) & 0xFF));
        return bytes;
    };
    // The Windows build's libxml2 converts neither encoding: it refuses them as unsupported.
    struct Fault {
        const char* label;
        const char* file;
        QByteArray bytes;
        const char* windowsReason;
    };
    const Fault faults[] = {
        {"UTF-32", "ParGen.xml", utf32(parGen), "encoding not supported USC4 little endian"},
        {"declared Shift_JIS", "ParGen.xml", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + parGen.toUtf8(),
         "Unsupported encoding Shift_JIS"},
        {"declared Shift_JIS", "sdo.xml", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + sdo.toUtf8(),
         "Unsupported encoding Shift_JIS"},
    };
    for (const Fault& fault : faults) {
        for (const char* command : {"check", "build"}) {
            SCOPED_TRACE(std::string(fault.label) + " in " + fault.file + ", " + command);
            ImageConfiguration config;
            const bool inSdo = QByteArray(fault.file) == "sdo.xml";
            config.putParGen(inSdo ? parGenXml() : fault.bytes);
            config.putSdo(inSdo ? fault.bytes : sdoXml({readRow()}, {}));
            const CliResult r = runCli(config.ws.path(), {QString::fromLatin1(command), QStringLiteral("plant")});
            EXPECT_EQ(r.exitCode, 2);
            const QStringList lines = QString::fromUtf8(r.err).split('\n', Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), 1) << r.err.toStdString();
#ifdef Q_OS_WIN
            const QString reason = QString::fromLatin1(fault.windowsReason);
#else
            const QString reason = QStringLiteral("input conversion failed");
#endif
            EXPECT_TRUE(lines[0].startsWith(QDir::toNativeSeparators(config.folder + '/' + fault.file) + ": " + reason))
                << r.err.toStdString();
            EXPECT_TRUE(lines[0].contains(QStringLiteral(" at line 1, column "))) << r.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(config.bankPath()));
        }
    }
}
