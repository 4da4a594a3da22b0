#pragma once
// Helpers of the access tests: XML compared element by element, small ParGen.xml files and
// request rows built from a few fields.
#include "TestSupport.h"
#include "core/access/RequestTable.h"
#include "core/access/RequestTableFile.h"
#include "core/access/SdoCheck.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

// Readable texts in the failure messages of the access tests.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace marvex::test {

// Both documents hold the same nodes in the same order: element names, attributes (names,
// values, order), comments and texts. Whitespace between elements is ignored.
::testing::AssertionResult sameXml(const QByteArray& expected, const QByteArray& actual);

// Writes a ParGen.xml whose root holds the given elements (name, text) in that order.
void writeParGen(const QString& path, std::initializer_list<std::pair<const char*, const char*>> elements);

using Fields = std::vector<std::pair<RequestField, const char*>>;
// Sets fields of a table row.
void setRow(RequestTable& table, int row, const Fields& fields);

// The parameters of a configuration's hardware (1: DIP switch, else jumper) and area sizes (NByte_IN, NByte_OUT).
AccessParameters accessParameters(int hardType = 1, int inBytes = 244, int outBytes = 244);

// A valid enabled register row of the list for the current hardware: 192.168.1.10, port 502,
// slave 1, Holding Register at 0, 1 point, poll 1000, max error 0, position 0, bit 0.
void setValidRow(RequestTable& table, int row);

// The load found sdo.xml and read every row of both lists.
::testing::AssertionResult loadedCompletely(const Expected<RequestTablesLoad, Error>& load);

// A configuration "Line1" whose sdo.xml is checked as marvex-cli check does.
struct SdoCheckTest : ::testing::Test {
    TempWorkspace ws;
    QString folder = ws.makeConfiguration(QStringLiteral("Line1"));
    const ActiveConfiguration& cfg() const { return ws.ctx->configuration; }
    Result<SdoCheckReport> check() const { return checkSdoFile(cfg(), ws.ctx->messages); }
    // The check's report of a readable sdo.xml.
    SdoCheckReport report() const
    {
        Result<SdoCheckReport> r = check();
        EXPECT_TRUE(r) << r.error().toStdString();
        return r.value_or(SdoCheckReport{});
    }

    // Read rows 1 and 2 and write row 1; read row 2 has NPoint 0 and no port, write row 1 a
    // position of 20.
    void storeInvalidLists()
    {
        RequestTable read(SdoList::Read);
        RequestTable write(SdoList::Write);
        setValidRow(read, 1);
        setValidRow(read, 2);
        read.setText(2, R_NPoint, QStringLiteral("0"));
        read.setText(2, R_Port, QString());
        setValidRow(write, 1);
        write.setText(1, R_Address_Profi, QStringLiteral("20"));
        ASSERT_TRUE(saveRequestTables(cfg().sdoPath(), read, write));
    }
};

} // namespace marvex::test
