// marvex-cli signals list, import and export: the signal list through its CSV form, where each
// signal lies, the exit codes, and the configuration's other files left alone.
#include "ImageTestSupport.h"
#include "TestSupport.h"
#include "core/signals/SignalFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

class CliSignalsTest : public ::testing::Test {
protected:
    CliSignalsTest() { ws.makeConfiguration(QStringLiteral("Line1")); }
    const ActiveConfiguration& cfg() const { return ws.ctx->configuration; }
    CliResult cli(const QStringList& args) const { return runCli(ws.path(), args); }

    TempWorkspace ws;
};

TEST_F(CliSignalsTest, ImportsWithAMappingAndExportsTheSameList)
{
    const QString in = ws.path(QStringLiteral("map.csv"));
    writeFile(in, "Tag;Direction;Device;Unit;Register;Table;Format;Factor\r\n"
                  "Flow;read;10.0.0.5;1;40101;holding register;FLOAT32;0.1\r\n"
                  "Run;write;10.0.0.5;1;00001;coil;BOOL;\r\n");
    // Unit and Table need no --map, as the headings already have those names, and direction=List
    // matches the heading Direction, so the case of a heading does not count.
    CliResult r = cli({"signals", "import", "Line1", in, "--map", "Tag=Name", "--map", "direction=List", "--map",
                       "Device=Slave", "--map", "Register=Address", "--map", "Format=Type", "--map", "Factor=Scale"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The numbers in the file count from 1 with the table in front: 40101 - 40001 gives holding
    // register 100, and 00001 is coil 0.
    EXPECT_EQ(r.out, "2 signals imported from " + QDir::toNativeSeparators(in).toUtf8()
                         + "; the addresses were read as register numbers (40001 is holding register 0).\n");
    EXPECT_FALSE(QFileInfo::exists(cfg().sdoPath()));
    const Expected<SignalList, Error> saved = loadSignals(cfg().signalsPath(), english());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 2U);
    EXPECT_EQ((*saved)[0].address, 100);

    const QString out = ws.path(QStringLiteral("out.csv"));
    r = cli({"signals", "export", "Line1", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray exported = readFile(out);
    // Empty cells of the import come back with their defaults: Order ABCD, Scale 1, Offset 0. The
    // file starts with the UTF-8 byte order mark; the N after it is no hex digit, so the escape
    // ends before it.
    EXPECT_EQ(exported,
              "\xEF\xBB\xBFName,List,Slave,Unit,Table,Address,Type,Bit,Order,Scale,Offset,Units,Description\r\n"
              "Flow,read,10.0.0.5,1,holding register,100,FLOAT32,,ABCD,0.1,0,,\r\n"
              "Run,write,10.0.0.5,1,coil,0,BOOL,,ABCD,1,0,,\r\n");

    // Marvex's own form reads back as protocol addresses and writes the same bytes.
    r = cli({"signals", "import", "Line1", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The addresses now stand as 100 and 0 in the file. Taken as register numbers again they would
    // be shifted, and the second export would differ from the first.
    EXPECT_TRUE(r.out.endsWith("protocol addresses (from 0).\n")) << r.out.toStdString();
    // The export goes to a file that exists already and replaces it without an option.
    r = cli({"signals", "export", "Line1", out});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(readFile(out), exported);
}

TEST_F(CliSignalsTest, RefusalsAndUsageErrorsChangeNothing)
{
    const QString in = ws.path(QStringLiteral("bad.csv"));
    writeFile(in, "Name,List,Slave,Unit,Table,Address,Type,Scale\r\nA,read,10.0.0.5,1,holding register,0,INT16,0\r\n");
    // A saved empty list gives the later comparisons something that a refused import could have
    // changed.
    writeFile(cfg().signalsPath(), signalsXml({}));
    const QByteArray before = readFile(cfg().signalsPath());

    CliResult r = cli({"signals", "import", "Line1", in});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QDir::toNativeSeparators(in).toUtf8()
                         + " was not imported; nothing was changed.\n"
                           "Line 2, column 8 (Scale): a scale of 0 would make every value 0\n");
    EXPECT_EQ(readFile(cfg().signalsPath()), before);

    // A missing file, a --map without its equals sign, an unknown subcommand and missing arguments
    // give 2; a configuration that does not exist gives 1.
    EXPECT_EQ(cli({"signals", "import", "Line1", ws.path(QStringLiteral("none.csv"))}).exitCode, 2);
    EXPECT_EQ(cli({"signals", "import", "Line1", in, "--map", "Scale"}).exitCode, 2);
    EXPECT_EQ(cli({"signals", "import", "NoSuch", in}).exitCode, 1);
    EXPECT_EQ(cli({"signals", "rename", "Line1"}).exitCode, 2);
    EXPECT_EQ(cli({"signals"}).exitCode, 2);
    EXPECT_EQ(cli({"signals", "export", "Line1"}).exitCode, 2);
    EXPECT_EQ(readFile(cfg().signalsPath()), before);

    // An unreadable list is not exported; a list that is not valid is refused.
    const QString out = ws.path(QStringLiteral("out.csv"));
    // Cut off after its first tag, the XML cannot be read at all, which gives 2. The next list is
    // well formed but its signal has nothing except a name, which gives 1.
    writeFile(cfg().signalsPath(), "<Signals>");
    EXPECT_EQ(cli({"signals", "export", "Line1", out}).exitCode, 2);
    writeFile(cfg().signalsPath(), "<Signals><Signal Name=\"A\"/></Signals>");
    EXPECT_EQ(cli({"signals", "export", "Line1", out}).exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(out));
    // Puts a valid list back, so that the next failure can come only from the folder that is
    // missing.
    writeFile(cfg().signalsPath(), before);
    EXPECT_EQ(cli({"signals", "export", "Line1", ws.path(QStringLiteral("no/dir/out.csv"))}).exitCode, 2);
}

TEST_F(CliSignalsTest, OneSignalIsCountedInTheSingular)
{
    const QString in = ws.path(QStringLiteral("one.csv"));
    // Optional cells may stay empty: only the first seven, Name to Type, are filled, and the row
    // is still accepted.
    writeFile(in, "Name,List,Slave,Unit,Table,Address,Type,Bit,Order,Scale,Offset,Units,Description\r\n"
                  "Level,read,10.0.0.5,1,holding register,7,UINT16,,,,,,\r\n");
    const CliResult r = cli({"signals", "import", "Line1", in});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "1 signal imported from " + QDir::toNativeSeparators(in).toUtf8()
                         + "; the addresses were read as protocol addresses (from 0).\n");
}

// Having no signals is a normal state and no error: exit code 0, with the heading line alone as
// text and an empty array as JSON.
TEST_F(CliSignalsTest, AConfigurationWithoutSignalsListsNone)
{
    CliResult r = cli({"signals", "list", "Line1"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "name\tdescription\tlist\tslave\tport\tunit\ttable\taddress\ttype\tbit\torder\tscale\toffset\t"
                     "units\tbyte\tarea_bit\tstate\tplc\n");
    EXPECT_EQ(r.err, "");

    r = cli({"signals", "list", "Line1", "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(r.out).object(), QJsonDocument::fromJson(R"({"signals": []})").object())
        << r.out.toStdString();
}

TEST_F(CliSignalsTest, ListsThatFailTheirChecksPlaceNothing)
{
    // NPoint 0 is one below the range of 1 to 125, and the error text, compared in full, shows
    // that nothing else in the row is reported.
    writeFile(cfg().sdoPath(), "<Serial_to_ProfiBus><ProfiBUS_IN><row Enable=\"Y\" IP1=\"10\" IP2=\"0\" IP3=\"0\" "
                               "IP4=\"7\" Port=\"502\" Slave_ID=\"1\" Type=\"Holding Register\" Address_Mod=\"0\" "
                               "NPoint=\"0\" PollTime=\"1000\" MaxError=\"0\" Address_Profi=\"0\" Bit=\"0\" Swap=\"N\" "
                               "Mnemonic=\"\"/></ProfiBUS_IN><ProfiBUS_OUT/></Serial_to_ProfiBus>");
    CliResult r = cli({"signals", "list", "Line1", "--json"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error row 1!! [Modbus Read] NPoint must be between 1 and 125\n");

    // An sdo.xml that cannot be read gives 2, while one that reads but fails its checks gave 1
    // above.
    writeFile(cfg().sdoPath(), "<Serial_to_ProfiBus><ProfiBUS_IN>");
    r = cli({"signals", "list", "Line1"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("sdo.xml")) << r.err.toStdString();
}

TEST_F(CliSignalsTest, ATemplateTakesTheSignalsOfOneSlaveToAnother)
{
    const QString in = ws.path(QStringLiteral("boiler.csv"));
    // Pump belongs to another slave, so the template must hold two of the three signals.
    writeFile(in, "Name,List,Slave,Unit,Table,Address,Type,Bit,Order,Scale,Offset,Units,Description\r\n"
                  "Flow,read,10.0.0.5,1,holding register,100,FLOAT32,,CDAB,,,,\r\n"
                  "Hours,read,10.0.0.5,1,input register,10,UINT32,,,,,,\r\n"
                  "Pump,write,10.0.0.9,1,coil,0,BOOL,,,,,,\r\n");
    ASSERT_EQ(cli({"signals", "import", "Line1", in}).exitCode, 0);
    CliResult r = cli({"template", "save", "Line1", "10.0.0.5", "Boiler"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("2 signals of slave 10.0.0.5 saved as template Boiler")) << r.out.toStdString();

    // Another configuration gets them for its slave; no request reads them yet.
    ws.makeConfiguration(QStringLiteral("Line2"));
    // The template's signals take the slave, its port and the unit from the command line; table,
    // address, type and order stay as they were saved, as the export below shows.
    r = cli({"template", "apply", "Line2", "Boiler", "10.0.1.7:1502", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "2 signals of template Boiler added for slave 10.0.1.7:1502, unit 3\n");
    // A signal without a request is a warning on standard error and the exit code stays 0, so
    // signals can be added before their requests.
    EXPECT_TRUE(r.err.contains("Signal \"Flow\": no enabled request of the read list carries")) << r.err.toStdString();
    r = cli({"signals", "export", "Line2", ws.path(QStringLiteral("line2.csv"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(ws.path(QStringLiteral("line2.csv"))),
              "\xEF\xBB\xBFName,List,Slave,Unit,Table,Address,Type,Bit,Order,Scale,Offset,Units,Description\r\n"
              "Flow,read,10.0.1.7:1502,3,holding register,100,FLOAT32,,CDAB,1,0,,\r\n"
              "Hours,read,10.0.1.7:1502,3,input register,10,UINT32,,ABCD,1,0,,\r\n");

    // Applied twice, the names clash and nothing changes; a slave without signals, a name that
    // names no file of its own and a template that does not exist are refused.
    const QByteArray before = readFile(ws.path(QStringLiteral("PROJECTS/Line2/signals.xml")));
    // The slave is a different one this time, yet the names Flow and Hours are taken: a name has
    // to be unique within the configuration, not just within a slave.
    r = cli({"template", "apply", "Line2", "Boiler", "10.0.1.8", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(readFile(ws.path(QStringLiteral("PROJECTS/Line2/signals.xml"))), before);
    EXPECT_EQ(cli({"template", "save", "Line1", "10.9.9.9", "None"}).exitCode, 1);
    EXPECT_EQ(cli({"template", "save", "Line1", "10.0.0.5", "../x"}).exitCode, 1);
    EXPECT_EQ(cli({"template", "apply", "Line2", "Missing", "10.0.1.8", "1"}).exitCode, 1);
    // Unit 256 is a wrong argument and gives 2, while the refusals before it give 1.
    EXPECT_EQ(cli({"template", "apply", "Line2", "Boiler", "10.0.1.8", "256"}).exitCode, 2);
}

TEST_F(CliSignalsTest, ARegisterMapImportedIsPlacedInTheAreas)
{
    // Row 1 reads holding registers 100..109 of 10.1.2.3 into the input area from byte 4, with
    // Swap on; row 2 coils 0..15 from byte 30, Start Bit 0.
    writeFile(cfg().parGenPath(), parGenXml());
    // Row 1 fills 10 registers of 2 bytes, bytes 4 to 23, and row 2 fills 16 coils, bytes 30 and
    // 31, so the two do not overlap. The second list, of write requests, is empty.
    writeFile(
        cfg().sdoPath(),
        sdoXml({readRow().set("Address_Mod", "100").set("NPoint", "10").set("Address_Profi", "4").set("Swap", "Y"),
                readRow()
                    .set("Type", "Coil Status")
                    .set("Address_Mod", "0")
                    .set("NPoint", "16")
                    .set("Address_Profi", "30")},
               {}));
    const QString in = ws.path(QStringLiteral("map.csv"));
    writeFile(in, "Tag;Device;Register;Format;Order\r\n"
                  "Temp;10.1.2.3;40103;FLOAT32;BADC\r\n"
                  "Valve;10.1.2.3;00010;BOOL;\r\n"
                  "Far;10.1.2.3;40201;UINT16;\r\n");
    CliResult r = cli({"signals", "import", "Line1", in, "--map", "Tag=Name", "--map", "Device=Slave", "--map",
                       "Register=Address", "--map", "Format=Type", "--map", "Order=Order"});
    // The map has no List, Unit or Table column: it is refused, naming them.
    EXPECT_EQ(r.exitCode, 1);
    // Replaces the same file with one that has the three columns. List and Unit are found by their
    // headings; Area needs a --map to Table.
    writeFile(in, "Tag;List;Device;Unit;Area;Register;Format;Order\r\n"
                  "Temp;read;10.1.2.3;1;holding register;40103;FLOAT32;BADC\r\n"
                  "Valve;read;10.1.2.3;1;coil;00010;BOOL;\r\n"
                  "Far;read;10.1.2.3;1;holding register;40201;UINT16;\r\n");
    r = cli({"signals", "import", "Line1", in, "--map", "Tag=Name", "--map", "Device=Slave", "--map", "Area=Table",
             "--map", "Register=Address", "--map", "Format=Type"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = cli({"signals", "list", "Line1", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray signalsArray = QJsonDocument::fromJson(r.out).object().value("signals").toArray();
    ASSERT_EQ(signalsArray.size(), 3);
    // Holding register 102 is the third of row 1: bytes 8..11 from byte 8.
    EXPECT_EQ(signalsArray[0].toObject().value("address").toInt(), 102);
    // Register number 40103 is holding register 102: byte 4 + (102 - 100) * 2 = 8. %IW counts in
    // words of two bytes, hence 8 / 2 = 4.
    EXPECT_EQ(signalsArray[0].toObject().value("byte").toInt(), 8);
    EXPECT_EQ(signalsArray[0].toObject().value("state").toString(), "carried");
    EXPECT_EQ(signalsArray[0].toObject().value("plc").toString(), "%IW4");
    // Coil 9 of row 2: bit 1 of byte 31.
    EXPECT_EQ(signalsArray[1].toObject().value("byte").toInt(), 31);
    // Number 00010 is coil 9: byte 30 + 9 / 8 = 31 and bit 9 % 8 = 1. %IX is written with the byte
    // and the bit.
    EXPECT_EQ(signalsArray[1].toObject().value("area_bit").toInt(), 1);
    EXPECT_EQ(signalsArray[1].toObject().value("plc").toString(), "%IX31.1");
    // No row reads holding register 200: a warning, and check still passes.
    EXPECT_EQ(signalsArray[2].toObject().value("state").toString(), "not-carried");
    // Null and not 0, because byte 0 is a real place in the area.
    EXPECT_TRUE(signalsArray[2].toObject().value("byte").isNull());
    r = cli({"check", "Line1"});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Signal \"Far\"")) << r.err.toStdString();
}

} // namespace
} // namespace marvex::test
