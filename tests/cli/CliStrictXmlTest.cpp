#include "ImageTestSupport.h"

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
