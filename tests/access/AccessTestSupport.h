#pragma once
// Helpers of the access tests: XML compared element by element, small ParGen.xml files and
// request rows built from a few fields.
#include "access/RequestTable.h"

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

// A valid enabled register row of the list for the current hardware: 192.168.1.10, port 502,
// slave 1, Holding Register at 0, 1 point, poll 1000, max error 0, position 0, bit 0.
void setValidRow(RequestTable& table, int row);

} // namespace marvex::test
