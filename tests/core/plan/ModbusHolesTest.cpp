// Holes and pinned rows: their text forms, the merging of holes, and their files beside sdo.xml.
#include "TestSupport.h"
#include "core/lang/MessageTable.h"
#include "core/plan/ModbusHoles.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Checks how holes, ranges of addresses that requests must leave out, pass through text, lists and
// files. holeOf and holeText are tested as a pair, so that a text read and written again comes out
// in one settled form. addHoles and holeOfRefusedRead are checked on ranges that meet, stay apart
// or run past the last address. The last test saves and loads holes and pinned rows in a workspace
// and then puts broken files in their place to see which error comes back.
const Ipv4Address kSlave = Ipv4Address::of({10, 0, 0, 7});

TEST(ModbusHoles, ReadsAndWritesTheTextForm)
{
    using enum ModbusTable;
    // A null written means that the text already has the form holeText gives. Otherwise it holds
    // that form: port 502 is left out, the table name is in lower case, and a range of one address
    // such as 7-7 shrinks to 7.
    const struct {
        const char* text;
        ModbusHole hole;
        const char* written;
    } cases[] = {
        {"10.0.0.7/1/holding register/100-109", {kSlave, 502, 1, HoldingRegister, 100, 109}, nullptr},
        {" 10.0.0.7:1502/3/COIL/5 ", {kSlave, 1502, 3, Coil, 5, 5}, "10.0.0.7:1502/3/coil/5"},
        {"10.0.0.7:502/1/Discrete Input/0-65535",
         {kSlave, 502, 1, DiscreteInput, 0, 65535},
         "10.0.0.7/1/discrete input/0-65535"},
        {"10.0.0.7/255/input register/7-7", {kSlave, 502, 255, InputRegister, 7, 7}, "10.0.0.7/255/input register/7"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.text);
        const Expected<ModbusHole, QString> hole = holeOf(QString::fromLatin1(t.text), english());
        // The value may be read only after this check; a failed reading holds an error instead.
        ASSERT_TRUE(hole) << hole.error().toStdString();
        EXPECT_EQ(*hole, t.hole);
        EXPECT_EQ(holeText(*hole), QString::fromLatin1(t.written ? t.written : t.text));
    }
    // One fault apiece: three octets, an octet of 256, an unknown table name, a range that runs
    // backwards, an address above 65535, a port above 65535, a unit above 255, no address, no
    // text.
    for (const char* bad :
         {"10.0.0/1/coil/1", "10.0.0.256/1/coil/1", "10.0.0.7/1/register/1", "10.0.0.7/1/coil/9-3",
          "10.0.0.7/1/coil/65536", "10.0.0.7:70000/1/coil/1", "10.0.0.7/256/coil/1", "10.0.0.7/1/coil", ""}) {
        const Expected<ModbusHole, QString> hole = holeOf(QString::fromLatin1(bad), english());
        ASSERT_FALSE(hole) << bad;
        // The message quotes the whole input as it was given, not the part that failed.
        EXPECT_EQ(hole.error(), english().msg(Msg::PlanHoleInvalid).arg(QString::fromLatin1(bad)));
    }
}

TEST(ModbusHoles, MergesOverlappingAndTouchingRangesOfOneTableOnly)
{
    using enum ModbusTable;
    // The added ranges come out of order on purpose. 20-25 touches 10-19 and 5-12 overlaps it, so
    // the three become 5-25, while 27 stays alone because 26 is not a hole.
    const ModbusHoleList merged = addHoles({{kSlave, 502, 1, HoldingRegister, 10, 19}, {kSlave, 502, 1, Coil, 0, 3}},
                                           {{kSlave, 502, 1, HoldingRegister, 20, 25},
                                            {kSlave, 502, 1, HoldingRegister, 5, 12},
                                            {kSlave, 502, 2, HoldingRegister, 0, 100},
                                            {kSlave, 502, 1, HoldingRegister, 27, 27},
                                            {kSlave, 1502, 1, Coil, 0, 3}});
    // The comparison includes the order: port first, then unit, table and address. Equal addresses
    // under another unit or port stay holes of their own.
    EXPECT_EQ(merged, (ModbusHoleList{{kSlave, 502, 1, Coil, 0, 3},
                                      {kSlave, 502, 1, HoldingRegister, 5, 25},
                                      {kSlave, 502, 1, HoldingRegister, 27, 27},
                                      {kSlave, 502, 2, HoldingRegister, 0, 100},
                                      {kSlave, 1502, 1, Coil, 0, 3}}));
    // The hole of a refused read is the addresses it asked for, within the address space.
    EXPECT_EQ(holeOfRefusedRead(kSlave, 502, 4, InputRegister, 100, 10),
              (ModbusHole{kSlave, 502, 4, InputRegister, 100, 109}));
    // 65530 + 2000 - 1 would be 67529, so the end is cut to the last Modbus address.
    EXPECT_EQ(holeOfRefusedRead(kSlave, 502, 1, Coil, 65530, 2000).last, 65535);
}

TEST(ModbusHoles, KeepsHolesAndPinnedRowsInFilesOfTheirOwn)
{
    TempWorkspace ws;
    ws.makeConfiguration(QStringLiteral("Line1"));
    const ActiveConfiguration& cfg = ws.ctx->configuration;
    // No file: none.
    ASSERT_TRUE(loadHoles(holesPath(cfg), english()));
    // A file that does not exist counts as an empty list and not as an error.
    EXPECT_TRUE(loadHoles(holesPath(cfg), english())->empty());
    EXPECT_TRUE(loadPinnedRows(planPath(cfg), english())->empty());

    // Port 1502 stands before 502, unlike the order addHoles gives, so the comparison below also
    // shows that saving and loading keep the order.
    const ModbusHoleList holes = {{kSlave, 1502, 2, ModbusTable::InputRegister, 3, 9},
                                  {kSlave, 502, 1, ModbusTable::Coil, 0, 0}};
    ASSERT_TRUE(saveHoles(holesPath(cfg), holes));
    EXPECT_EQ(*loadHoles(holesPath(cfg), english()), holes);
    const std::vector<PinnedRow> pinned = {{SdoList::Read, 3}, {SdoList::Write, 512}};
    ASSERT_TRUE(savePinnedRows(planPath(cfg), pinned));
    EXPECT_EQ(*loadPinnedRows(planPath(cfg), english()), pinned);
    // Saving holes and pinned rows must not create the file of the request lists.
    EXPECT_FALSE(QFileInfo::exists(cfg.sdoPath()));

    // A file that is not one of them is refused, naming it.
    const QString path = QDir::toNativeSeparators(holesPath(cfg));
    // The fault message takes the path, the place of the element among the root's children counted
    // from 1, and its name. The root message takes the name found and then the name wanted.
    const struct {
        const char* xml;
        QString error;
    } refused[] = {
        {"<Holes><Hole Slave='10.0.0.7' Port='502' Unit='1' Table='coil' First='4' Last='2'/></Holes>",
         english().msg(Msg::PlanFileFault).arg(path, "1", "Hole")},
        {"<Holes><Hole Slave='10.0.0.7' Port='502' Unit='1' Table='coil' First='1' Last='2'/><Keep/></Holes>",
         english().msg(Msg::PlanFileFault).arg(path, "2", "Keep")},
        {"<Plan/>", english().msg(Msg::PlanFileRoot).arg(path, "Plan", "Holes")},
    };
    for (const auto& t : refused) {
        writeFile(holesPath(cfg), t.xml);
        const Expected<ModbusHoleList, Error> loaded = loadHoles(holesPath(cfg), english());
        ASSERT_FALSE(loaded) << t.xml;
        EXPECT_EQ(loaded.error().kind, ErrorKind::InputRefused);
        EXPECT_EQ(loaded.error().text, t.error);
    }
    // Text that is no well-formed XML is a file that cannot be read, another kind of error than
    // the refused contents above.
    writeFile(holesPath(cfg), "<Holes>");
    EXPECT_EQ(loadHoles(holesPath(cfg), english()).error().kind, ErrorKind::FileUnreadable);
    // One past row 512, which was saved and loaded above.
    writeFile(planPath(cfg), "<Plan><Keep List='read' Row='513'/></Plan>");
    EXPECT_FALSE(loadPinnedRows(planPath(cfg), english()));

    // The space in front and the letter case of the list name do not matter.
    EXPECT_EQ(*pinnedRowOf(QStringLiteral(" WRITE:7"), english()), (PinnedRow{SdoList::Write, 7}));
    // No row, a row below 1, a row above 512, an unknown list, and a part too many.
    for (const char* bad : {"read", "read:0", "read:513", "both:1", "read:1:2"})
        EXPECT_EQ(pinnedRowOf(QString::fromLatin1(bad), english()).error(),
                  english().msg(Msg::PlanRowInvalid).arg(QString::fromLatin1(bad)));
}

} // namespace
} // namespace marvex::test
