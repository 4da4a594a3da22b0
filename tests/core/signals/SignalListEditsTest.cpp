// The editing of the signal list without a display: every edit one step of Undo and Redo,
// the block paste, clear and copy, the sort, and the reading of the rows as the window shows
// them and OK checks them.
#include "TestSupport.h"
#include "core/access/Configuration.h"
#include "core/lang/MessageTable.h"
#include "core/signals/SignalListEdits.h"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// The texts of a row: name, list, slave, unit, table, address, type; the rest as given.
SignalRow row(const char* name, const char* table, const char* address, const char* type, const char* bit = "")
{
    SignalRow r;
    const char* texts[] = {name, "read", "10.0.0.7", "1", table, address, type, bit};
    for (std::size_t f = 0; f < std::size(texts); ++f)
        r[f] = QString::fromUtf8(texts[f]);
    return r;
}

Signal signalOfRow(const SignalRow& r)
{
    SignalTexts texts;
    for (std::size_t f = 0; f < r.size(); ++f)
        texts[f] = r[f];
    return *signalOf(texts, english());
}

SignalList listOf(std::initializer_list<SignalRow> rows)
{
    SignalList list;
    for (const SignalRow& r : rows)
        list.push_back(signalOfRow(r));
    return list;
}

QStringList column(const SignalListEdits& edits, SignalField field)
{
    QStringList texts;
    for (const SignalRow& r : edits.rows())
        texts << r[std::size_t(field)];
    return texts;
}

const QString kName = QStringLiteral("Name");

TEST(SignalListEditsTest, EveryEditIsOneStepOfUndoAndRedo)
{
    SignalListEdits edits;
    edits.load(listOf({row("A", "holding register", "0", "INT16"), row("B", "holding register", "1", "INT16")}));
    const SignalRows loaded = edits.rows();
    EXPECT_FALSE(edits.changed());
    EXPECT_FALSE(edits.undo());

    // An edit that changes nothing is no step.
    EXPECT_FALSE(edits.setText(0, SignalField::Name, QStringLiteral("A")));
    EXPECT_TRUE(edits.setText(0, SignalField::Name, QStringLiteral("Boiler")));
    EXPECT_TRUE(edits.addRow(2));
    EXPECT_TRUE(edits.sortBy(SignalField::Name, true));
    EXPECT_EQ(column(edits, SignalField::Name), (QStringList{"", "B", "Boiler"}));
    EXPECT_TRUE(edits.deleteRows(0, 1));
    EXPECT_TRUE(edits.clear(CellBlock{0, 0, 0, 1}));
    EXPECT_TRUE(edits.replace(listOf({row("C", "coil", "4", "BOOL")})));
    EXPECT_TRUE(edits.append(listOf({row("D", "coil", "5", "BOOL"), row("E", "coil", "6", "BOOL")})));
    EXPECT_FALSE(edits.append({}));
    EXPECT_TRUE(edits.changed());

    const std::vector<QStringList> names = {
        {"C", "D", "E"},     {"C"},           {""},      {"Boiler"}, {"", "B", "Boiler"},
        {"Boiler", "B", ""}, {"Boiler", "B"}, {"A", "B"}};
    for (std::size_t i = 1; i < names.size(); ++i) {
        ASSERT_TRUE(edits.undo()) << i;
        EXPECT_EQ(column(edits, SignalField::Name), names[i]) << i;
    }
    EXPECT_FALSE(edits.undo());
    EXPECT_EQ(edits.rows(), loaded);
    EXPECT_FALSE(edits.changed());
    for (std::size_t i = names.size() - 1; i-- > 0;) {
        ASSERT_TRUE(edits.redo()) << i;
        EXPECT_EQ(column(edits, SignalField::Name), names[i]) << i;
    }
    EXPECT_FALSE(edits.redo());

    // A new edit drops what was left to redo.
    ASSERT_TRUE(edits.undo());
    EXPECT_TRUE(edits.setText(0, SignalField::Units, QStringLiteral("°C")));
    EXPECT_FALSE(edits.redo());
}

TEST(SignalListEditsTest, PasteFillsABlockAddingRowsAndCopyGivesItBack)
{
    SignalListEdits edits;
    edits.load(listOf({row("A", "holding register", "0", "INT16")}));
    // CR LF lines, a last line end, cells past Description dropped, rows added below.
    const QString text = QStringLiteral("T1\tread\r\nT2\twrite\r\n");
    EXPECT_FALSE(edits.paste(QString(), {0, 0}));
    EXPECT_FALSE(edits.paste(text, {0, kSignalFieldCount}));
    EXPECT_FALSE(edits.paste(text, {2, 0}));
    EXPECT_EQ(edits.paste(text, {0, 0}), (RowSpan{0, 1}));
    ASSERT_EQ(edits.rows().size(), 2U);
    EXPECT_EQ(edits.rows()[0][std::size_t(SignalField::Slave)], QStringLiteral("10.0.0.7"));
    EXPECT_EQ(edits.rows()[1][std::size_t(SignalField::List)], QStringLiteral("write"));
    EXPECT_EQ(edits.blockText(CellBlock{0, 1, 0, 1}), QString(text).remove(QLatin1Char(QChar::CarriageReturn)));

    EXPECT_EQ(edits.paste(QStringLiteral("kWh\tmeter\textra\n"), {1, int(SignalField::Units)}), (RowSpan{1, 1}));
    EXPECT_EQ(edits.rows()[1][std::size_t(SignalField::Description)], QStringLiteral("meter"));
    // Blocks past the list are cut to it.
    EXPECT_EQ(edits.blockText(CellBlock{1, 5, 11, 20}), QStringLiteral("kWh\tmeter\n"));
    EXPECT_TRUE(edits.undo());
    EXPECT_TRUE(edits.undo());
    EXPECT_EQ(column(edits, SignalField::Name), QStringList{"A"});
}

TEST(SignalListEditsTest, SortComparesNumbersByValueAndKeepsTheOrderOfEqualTexts)
{
    SignalListEdits edits;
    SignalList list =
        listOf({row("b", "holding register", "10", "INT16"), row("a", "holding register", "9", "INT16"),
                row("C", "holding register", "100", "INT16"), row("a2", "holding register", "9", "INT16")});
    list[0].slave = Ipv4Address::of({10, 0, 0, 10});
    list[2].slave = Ipv4Address::of({10, 0, 0, 2});
    edits.load(list);
    EXPECT_TRUE(edits.sortBy(SignalField::Address, true));
    EXPECT_EQ(column(edits, SignalField::Name), (QStringList{"a", "a2", "b", "C"}));
    EXPECT_TRUE(edits.sortBy(SignalField::Address, false));
    EXPECT_EQ(column(edits, SignalField::Name), (QStringList{"C", "b", "a", "a2"}));
    EXPECT_TRUE(edits.sortBy(SignalField::Name, true));
    EXPECT_EQ(column(edits, SignalField::Name), (QStringList{"a", "a2", "b", "C"}));
    EXPECT_TRUE(edits.sortBy(SignalField::Slave, true));
    EXPECT_EQ(column(edits, SignalField::Slave), (QStringList{"10.0.0.2", "10.0.0.7", "10.0.0.7", "10.0.0.10"}));
    EXPECT_FALSE(edits.sortBy(SignalField::Slave, true));
}

ModbusRequest holding(int row, int address, int points, int position)
{
    ModbusRequest r;
    r.list = SdoList::Read;
    r.row = row;
    r.slave = Ipv4Address::of({10, 0, 0, 7});
    r.type = RequestType::HoldingRegister;
    r.function = functionCodeOf(SdoList::Read, r.type, points);
    r.address = address;
    r.points = points;
    r.position = position;
    return r;
}

TEST(SignalListEditsTest, RowsReadWithTheirFaultsPlacesAndWhatOkRefuses)
{
    // Holding registers 100..103 at byte 4 (row 1), 104..105 at byte 20 (row 2).
    Configuration placedOn;
    placedOn.read = {holding(1, 100, 4, 4), holding(2, 104, 2, 20)};
    const SignalRows rows = {
        row("Carried", "holding register", "101", "FLOAT32"),
        row("Torn", "holding register", "103", "INT32"),
        row("Away", "holding register", "500", "INT16"),
        SignalRow{},
        row("Bad", "coil", "x", "INT16"),
        row("carried", "holding register", "100", "BOOL", "9"),
    };
    const std::vector<SignalRowRead> reads = readSignalRows(rows, &placedOn, english());
    ASSERT_EQ(reads.size(), rows.size());
    EXPECT_EQ(reads[0].place->state, SignalState::Carried);
    EXPECT_EQ(reads[0].place->byte, 6);
    EXPECT_EQ(reads[0].plcAddress, QStringLiteral("%IW3"));
    EXPECT_EQ(reads[1].place->state, SignalState::Torn);
    EXPECT_EQ(reads[1].place->rows, (std::vector<int>{1, 2}));
    EXPECT_EQ(reads[2].place->state, SignalState::NotCarried);
    EXPECT_TRUE(reads[2].plcAddress.isEmpty());
    EXPECT_FALSE(reads[3].signal); // a blank row is no signal and no fault
    EXPECT_TRUE(reads[3].faults.empty());
    ASSERT_FALSE(reads[4].signal);
    std::vector<SignalField> fields;
    for (const SignalFault& f : reads[4].faults)
        fields.push_back(f.field);
    EXPECT_EQ(fields, (std::vector<SignalField>{SignalField::Address, SignalField::Type}));
    // A name an earlier row has, in another letter case, is the Name cell's fault.
    ASSERT_EQ(reads[5].faults.size(), 1U);
    EXPECT_EQ(reads[5].faults[0].field, SignalField::Name);
    EXPECT_EQ(reads[5].place->areaBit, 1);
    EXPECT_FALSE(readSignalRows(rows, nullptr, english())[0].place);

    const SignalRowsCheck check = checkSignalRows(rows, &placedOn, english());
    EXPECT_FALSE(check.signalList);
    ASSERT_EQ(check.refusals.size(), 4) << check.refusals.join('\n').toStdString();
    EXPECT_TRUE(check.refusals[0].startsWith(QStringLiteral("Row 5, Address: "))) << check.refusals[0].toStdString();
    EXPECT_TRUE(check.refusals[1].startsWith(QStringLiteral("Row 5, Type: "))) << check.refusals[1].toStdString();
    // The fields and names of the rows first, then where the signals lie.
    EXPECT_EQ(check.refusals[2], QStringLiteral("Row 6, Name: the name carried is already used by signal 1"));
    EXPECT_TRUE(check.refusals[3].contains(QStringLiteral("Torn"))) << check.refusals[3].toStdString();
    ASSERT_EQ(check.warnings.size(), 1);
    EXPECT_TRUE(check.warnings[0].contains(QStringLiteral("Away")));

    // Without the failing rows the list passes, the blank row left out, the warning kept.
    const SignalRowsCheck passing = checkSignalRows({rows[0], rows[2], rows[3]}, &placedOn, english());
    ASSERT_TRUE(passing.signalList);
    EXPECT_EQ(passing.signalList->size(), 2U);
    EXPECT_EQ(passing.warnings.size(), 1);
    // Without requests the places are not checked.
    EXPECT_EQ(checkSignalRows({rows[1]}, nullptr, english()).signalList->size(), 1U);
}

} // namespace
} // namespace marvex::test
