// sdo.xml read row by row: which attribute fills which field, whatever the order, the
// near-miss names and the encoding of the file.
#include "TestSupport.h"
#include "core/access/SdoFile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <map>

namespace marvex::test {
namespace {

using Expected = std::map<SdoField, const char*>;

struct RowCase {
    const char* attributes;
    Expected read;  // the fields taken when the row is in the read list
    Expected write; // ... in the write list
};

const RowCase kRows[] = {
    // Field order, as the program writes rows.
    {R"(Enable="Y" IP1="1" IP2="2" IP3="3" IP4="4" Port="502" Slave_ID="9" Type="Coil Status" Address_Mod="7" )"
     R"(NPoint="8" PollTime="1000" OnChange="Y" MaxError="0" Address_Profi="2" Bit="1" Swap="N" Mnemonic="m")",
     {{F_Enable, "Y"},
      {F_IP1, "1"},
      {F_IP2, "2"},
      {F_IP3, "3"},
      {F_IP4, "4"},
      {F_Port, "502"},
      {F_Slave_ID, "9"},
      {F_Type, "Coil Status"},
      {F_Address_Mod, "7"},
      {F_NPoint, "8"},
      {F_PollTime, "1000"},
      {F_MaxError, "0"},
      {F_Address_Profi, "2"},
      {F_Bit, "1"},
      {F_Swap, "N"},
      {F_Mnemonic, "m"}},
     {{F_Enable, "Y"},
      {F_IP1, "1"},
      {F_IP2, "2"},
      {F_IP3, "3"},
      {F_IP4, "4"},
      {F_Port, "502"},
      {F_Slave_ID, "9"},
      {F_Type, "Coil Status"},
      {F_Address_Mod, "7"},
      {F_NPoint, "8"},
      {F_PollTime, "1000"},
      {F_OnChange, "Y"},
      {F_MaxError, "0"},
      {F_Address_Profi, "2"},
      {F_Bit, "1"},
      {F_Swap, "N"},
      {F_Mnemonic, "m"}}},
    // Any order.
    {R"(Mnemonic="z" IP4="4" OnChange="N" Enable="N")",
     {{F_Mnemonic, "z"}, {F_IP4, "4"}, {F_Enable, "N"}},
     {{F_Mnemonic, "z"}, {F_IP4, "4"}, {F_OnChange, "N"}, {F_Enable, "N"}}},
    // Names that differ from a field's name by a letter, a case, a missing or an extra
    // character, and names longer than any field's, are no field.
    {R"(IP="a" IP10="b" ip1="c" Enabl="d" Enable_="e" Address_Profix="f" Address_Prof="g" )"
     R"(Address_Profi_and_more_text="h" Typé="i" Swap="j")",
     {{F_Swap, "j"}},
     {{F_Swap, "j"}}},
    // Empty values are values; a row without attributes has no fields.
    {R"(Port="" Bit="")", {{F_Port, ""}, {F_Bit, ""}}, {{F_Port, ""}, {F_Bit, ""}}},
    {"", {}, {}},
};

QByteArray sdoText()
{
    QByteArray rows;
    for (const RowCase& r : kRows)
        rows += QByteArray("    <row ") + r.attributes + "/>\n";
    return "<Serial_to_ProfiBus>\n  <ProfiBUS_IN>\n" + rows + "  </ProfiBUS_IN>\n  <ProfiBUS_OUT>\n" + rows
           + "  </ProfiBUS_OUT>\n</Serial_to_ProfiBus>\n";
}

// The rows of a list, as the view reads them one by one.
std::vector<SdoRowsView::Row> rowsOf(const SdoRowsView& view, SdoList list)
{
    std::vector<SdoRowsView::Row> rows;
    view.forEachRow(list, [&rows](std::size_t, const SdoRowsView::Row& row) {
        rows.push_back(row);
        return true;
    });
    return rows;
}

TEST(SdoRowsView, EachAttributeFillsItsFieldInEveryEncoding)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("sdo.xml"));
    const QString text = QString::fromUtf8(sdoText());
    // UTF-8 is read where it lies in the file's bytes; UTF-16 is converted first.
    for (const QStringConverter::Encoding encoding : {QStringConverter::Utf8, QStringConverter::Utf16LE}) {
        QStringEncoder encode(encoding, QStringEncoder::Flag::WriteBom);
        writeFile(path, encode(text));
        SdoRowsView view;
        const Result<> loaded = view.load(path);
        ASSERT_TRUE(loaded) << loaded.error().toStdString();
        ASSERT_TRUE(view.exists);
        for (const SdoList list : {SdoList::Read, SdoList::Write}) {
            ASSERT_EQ(view.list(list).rowCount, std::size(kRows));
            const std::vector<SdoRowsView::Row> rows = rowsOf(view, list);
            ASSERT_EQ(rows.size(), std::size(kRows));
            for (std::size_t i = 0; i < std::size(kRows); ++i) {
                const Expected& expected = list == SdoList::Read ? kRows[i].read : kRows[i].write;
                for (int f = 0; f < SdoFieldCount; ++f) {
                    const auto e = expected.find(SdoField(f));
                    const char* actual = rows[i].attr[f];
                    SCOPED_TRACE(testing::Message() << "encoding " << int(encoding) << ", list " << int(list)
                                                    << ", row " << i + 1 << ", " << kSdoAttribute[f]);
                    if (e == expected.end())
                        EXPECT_EQ(actual, nullptr);
                    else
                        EXPECT_STREQ(actual, e->second);
                }
            }
        }
    }
}

TEST(SdoRowsView, EachLoadReplacesTheLastOne)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("sdo.xml"));
    SdoRowsView view;
    writeFile(path, sdoText());
    ASSERT_TRUE(view.load(path));
    ASSERT_EQ(view.list(SdoList::Read).rowCount, std::size(kRows));

    // A file that is not well-formed fails with the parser's reason and leaves nothing loaded.
    writeFile(path, "<Serial_to_ProfiBus><ProfiBUS_IN>");
    const Result<> unreadable = view.load(path);
    ASSERT_FALSE(unreadable);
    EXPECT_TRUE(unreadable.error().contains(QStringLiteral("line 1"))) << unreadable.error().toStdString();
    EXPECT_FALSE(view.exists);
    EXPECT_FALSE(view.list(SdoList::Read).present);

    // No file is no failure: a configuration without lists yet.
    writeFile(path, sdoText());
    ASSERT_TRUE(view.load(path));
    QFile::remove(path);
    EXPECT_TRUE(view.load(path));
    EXPECT_FALSE(view.exists);
    EXPECT_EQ(view.list(SdoList::Read).rowCount, 0u);
    EXPECT_TRUE(rowsOf(view, SdoList::Write).empty());
}

} // namespace
} // namespace marvex::test
