// Texts that are not the dialogs' own (blanks, letter case, leading zeros, a plus sign) mean
// the same to check, build, map, simulate and update: what check passes is what the image holds
// and what the simulator sends.
#include "ImageTestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// One row in an unusual spelling, together with the values that the image, the map and the
// simulator must all draw from it.
struct Case {
    const char* name;
    const char* deviceType;
    bool write; // the row is in the write list
    const char* type;
    const char* points;
    const char* address;
    bool currentLayout;
    int function;  // current layout: the function code; older: the entry's type code
    int bytesUsed; // the bytes of its area the map counts
};

// Twelve coils or inputs are packed eight to a byte and need 2 bytes; twelve registers of two
// bytes each need 24. Written coils have function 15 in the current layout, but type code 1 in the
// older one, the same as coils that are read.
const Case kCases[] = {
    {"leading blank coil", "1", false, " Coil Status", "12", "7", true, 1, 2},
    {"trailing blank input status", "1", false, "Input Status ", "12", "7", true, 2, 2},
    {"two leading blanks holding", "1", false, "  Holding Register", "12", "7", true, 3, 24},
    {"input register in capitals", "1", false, "input REGISTER", "12", "7", true, 4, 24},
    {"write coils in lower case", "1", true, " coil status", "12", "7", true, 15, 2},
    {"leading zeros and a plus sign", "1", false, "Holding Register", "012", "+7", true, 3, 24},
    {"Device_Type 01", "01", false, "Coil Status", "12", "7", true, 1, 2},
    {"Device_Type with a blank", " 1", false, "Coil Status", "12", "7", true, 1, 2},
    {"Device_Type +1", "+1", false, "Coil Status", "12", "7", true, 1, 2},
    {"older layout, coil with blanks", "0", false, " coil status ", "12", "7", false, 1, 2},
    {"older layout, written coils", "0", true, "COIL STATUS", "12", "7", false, 1, 2},
};

TEST(CliOneReading, EveryCommandReadsTheSameTextsTheSameWay)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ImageConfiguration config;
        config.putParGen(parGenXml({{"Device_Type", c.deviceType}}));
        Row row = (c.write ? writeRow() : readRow())
                      .set("Type", c.type)
                      .set("NPoint", c.points)
                      .set("Address_Mod", c.address)
                      .set("IP1", "127")
                      .set("IP2", "0")
                      .set("IP3", "0")
                      .set("IP4", "1")
                      .set("Port", "9");
        // The other list stays empty, so the row is the first entry of the image and the single
        // record of the simulator.
        config.putSdo(c.write ? sdoXml({}, {row}) : sdoXml({row}, {}));
        const QString root = config.ws.path();

        const CliResult checked = runCli(root, {"check", "plant"});
        EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString() << checked.err.toStdString();

        const CliResult built = runCli(root, {"build", "plant"});
        // An ASSERT, as are the size checks below: the code that follows reads bytes at fixed
        // places and must not do so in an image that is missing or short.
        ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
        const QByteArray image = readFile(config.bankPath());
        if (c.currentLayout) {
            ASSERT_EQ(image.size(), 34816);
            // The byte goes through uint8_t because char may be signed, and a code above 127 would
            // then come out negative.
            EXPECT_EQ(int(std::uint8_t(image.at(9))), c.function);
            // "+7" must arrive as 7, and on the next line "012" as twelve, not as the octal number
            // ten.
            EXPECT_EQ(u16At(image, 10), 7u);
            EXPECT_EQ(u16At(image, 12), 12u);
        } else {
            // The older image grows with its rows: 8 bytes of header, 9 for the one row and 28 for
            // the parameter block make 45.
            ASSERT_EQ(image.size(), 8 + 9 + 28);
            // The entry starts after the 8 bytes of header. Its type code is at byte 4 for a row
            // that is read and at byte 8 for one that is written, so at 12 or 16 of the image.
            EXPECT_EQ(int(std::uint8_t(image.at(8 + (c.write ? 8 : 4)))), c.function);
        }

        const CliResult map = runCli(root, {"map", "plant"});
        EXPECT_EQ(map.exitCode, 0) << map.err.toStdString();
        // The count proves that the map took type and points from the odd spelling: a type it
        // failed to recognise could not give 2 bytes for coils and 24 for registers.
        EXPECT_TRUE(map.out.contains(QStringLiteral("(%1 list): 244 bytes, %2 used")
                                         .arg(QLatin1String(c.write ? "write" : "read"))
                                         .arg(c.bytesUsed)
                                         .toUtf8()))
            << map.out.toStdString();

        // Nothing answers on port 9: the request is sent and fails, with the function built.
        const CliResult simulated = runCli(root, {"simulate", "plant", "--seconds", "0.3", "--json"});
        // The exit code is left unchecked, as the request is meant to fail; what counts is the
        // record in the JSON output. If the output is not JSON, the array is empty and the size
        // check stops the test with both streams printed.
        const QJsonObject json = QJsonDocument::fromJson(simulated.out).object();
        const QJsonArray records = json.value(QStringLiteral("records")).toArray();
        ASSERT_EQ(records.size(), 1) << simulated.out.toStdString() << simulated.err.toStdString();
        // The older layout has type code 1 for coils in both directions, but writing several coils
        // is Modbus function 15, so the expected function is not simply the code in the image.
        const int sent = c.currentLayout ? c.function : (c.write ? 15 : c.function);
        EXPECT_EQ(records[0].toObject().value(QStringLiteral("function")).toInt(), sent);
        EXPECT_EQ(records[0].toObject().value(QStringLiteral("points")).toInt(), 12);

        // The way of updating follows the same hardware: the other option is refused, naming it.
        const CliResult update = runCli(root, c.currentLayout ? QStringList{"update", "--port", "COM1", "plant"}
                                                              : QStringList{"update", "--ip", "127.0.0.1", "plant"});
        // The current layout is updated with --ip and the older one with --port. Each run gives
        // the option of the other hardware, so the refusal comes from Device_Type as update reads
        // it.
        EXPECT_EQ(update.exitCode, 1);
        EXPECT_TRUE(update.err.contains(c.currentLayout ? "--ip" : "--port")) << update.err.toStdString();
    }
}

TEST(CliOneReading, CheckAndBuildRefuseWhatTheImageCannotMean)
{
    // The build refuses with the first line of check, after the path of sdo.xml.
    struct Refused {
        const char* name;
        // These replace values of an otherwise valid row, so the error can come from nothing else.
        std::vector<std::pair<QString, QString>> attributes;
        const char* check; // the check's text, after "Error row 1"
    };
    // Address 65535 with 2 points reaches 65535 + 2 = 65537, one more than allowed; with a single
    // point it would just fit. Address 70000 is too large for 16 bits on its own.
    const Refused cases[] = {
        {"a type none of the four", {{"Type", "Coils"}}, "!! [Modbus Read] Type must be"},
        {"points past address 65535",
         {{"Address_Mod", "65535"}, {"NPoint", "2"}},
         "!! [Modbus Read] Address + NPoint must not exceed 65536"},
        {"an address wider than its field", {{"Address_Mod", "70000"}}, "!! [Modbus Read] Address must be"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        ImageConfiguration config;
        config.putParGen(parGenXml());
        Row row = readRow();
        for (const auto& [name, value] : c.attributes)
            row.set(name, value);
        config.putSdo(sdoXml({row}, {}));
        // An image from earlier stands in the way on purpose: a refused build must neither
        // overwrite nor delete it.
        writeFile(config.bankPath(), "previous image");
        const CliResult checked = runCli(config.ws.path(), {"check", "plant"});
        EXPECT_EQ(checked.exitCode, 1);
        EXPECT_TRUE(checked.out.startsWith(QByteArray("Error row 1") + c.check)) << checked.out.toStdString();
        const CliResult built = runCli(config.ws.path(), {"build", "plant"});
        EXPECT_EQ(built.exitCode, 1);
        // The line is taken with its line break. If check printed nothing, indexOf gives -1 and
        // the line is empty, so the comparison with the build's error fails.
        const QByteArray firstLine = checked.out.left(checked.out.indexOf('\n') + 1);
        EXPECT_EQ(built.err,
                  QDir::toNativeSeparators(config.ws.ctx->configuration.sdoPath()).toUtf8() + ": " + firstLine);
        EXPECT_EQ(readFile(config.bankPath()), QByteArray("previous image"));
    }
}

TEST(CliOneReading, WhatCheckRefusesBuildRefusesWithTheSameText)
{
    // Configurations where check refused and build put a default or a cut value into the
    // image, or check passed and build refused: both now refuse, with the same first text.
    struct Case {
        const char* name;
        const char* deviceType;
        bool write;
        std::vector<std::pair<QString, QString>> attributes; // of row 1 of its list
        // Elements added to ParGen.xml. Whether there are any also decides which file the build is
        // expected to name.
        std::vector<std::pair<QString, QString>> parGen;
        int readRows = 1; // copies of the read row
    };
    // 2^63 is one past the largest signed 64-bit number, and 2^64 would wrap to 0 in an unsigned
    // one, so a careless conversion could turn either into a valid value. A register takes two
    // bytes, and from byte 243 the second would fall outside the 244 bytes of the area. The list
    // of 513 rows is one over its limit of 512. Fields left out of a case are empty, with one read
    // row.
    const Case cases[] = {
        {"blank Port", "1", false, {{"Port", ""}}, {}},
        {"Slave_ID of blanks", "1", true, {{"Slave_ID", "  "}}, {}},
        {"PollTime with a trailing blank", "1", false, {{"PollTime", "5 "}}, {}},
        {"MaxError no number", "1", true, {{"MaxError", "abc"}}, {}},
        {"Start Bit of a coil row with a trailing blank", "1", false, {{"Type", "Coil Status"}, {"Bit", "5 "}}, {}},
        {"PollTime 2^63", "1", false, {{"PollTime", "9223372036854775808"}}, {}},
        {"Port of twenty digits", "1", true, {{"Port", "99999999999999999999"}}, {}},
        {"Slave_ID 2^64", "1", false, {{"Slave_ID", "18446744073709551616"}}, {}},
        {"a register row at the last byte of its area", "1", false, {{"Address_Profi", "243"}}, {}},
        {"TCP_Port 70000 on the DIP-switch hardware", "1", false, {}, {{"TCP_Port", "70000"}}},
        {"a disabled older write row with IP3 \"5 \"", "0", true, {{"Enable", "N"}, {"IP3", "5 "}}, {}},
        {"513 rows in the read list", "1", false, {}, {}, 513},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageConfiguration config;
        std::vector<std::pair<QString, QString>> parGen{{"Device_Type", c.deviceType}};
        parGen.insert(parGen.end(), c.parGen.begin(), c.parGen.end());
        config.putParGen(parGenXml(parGen));
        Row row = c.write ? writeRow() : readRow();
        for (const auto& [name, value] : c.attributes)
            row.set(name, value);
        // Both lists always have rows, and the ones not under test are valid, so the first line of
        // check belongs to the changed row. For a read case the changed row itself is repeated,
        // which is how the list of 513 comes about.
        const std::vector<Row> reads(std::size_t(c.readRows), c.write ? readRow() : row);
        config.putSdo(c.write ? sdoXml(reads, {row}) : sdoXml(reads, {writeRow()}));
        writeFile(config.bankPath(), "previous image");

        const CliResult checked = runCli(config.ws.path(), {"check", "plant"});
        EXPECT_EQ(checked.exitCode, 1) << checked.out.toStdString() << checked.err.toStdString();
        const QByteArray firstLine = checked.out.left(checked.out.indexOf('\n') + 1);
        const CliResult built = runCli(config.ws.path(), {"build", "plant"});
        EXPECT_EQ(built.exitCode, 1);
        const ActiveConfiguration& active = config.ws.ctx->configuration;
        const QByteArray path =
            QDir::toNativeSeparators(c.parGen.empty() ? active.sdoPath() : active.parGenPath()).toUtf8();
        // Some lines of check already begin with the path of the file; the build must then repeat
        // the line as it is and not put the path in front twice.
        EXPECT_EQ(built.err, firstLine.startsWith(path) ? firstLine : path + ": " + firstLine);
        EXPECT_EQ(readFile(config.bankPath()), QByteArray("previous image"));
    }
}

} // namespace
} // namespace marvex::test
