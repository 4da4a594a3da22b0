#pragma once
// Helpers of the PLC variable tests: the PLCopen schema check with libxml2 and the read-back
// of an .xlsx workbook or a CSV file through LibreOffice Calc.
#include "platform/Expected.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

namespace marvex::test {

// The document is valid against the PLCopen TC6 2.01 schema (tests/support/plcopen); the
// failure names every error libxml2 reports.
::testing::AssertionResult validPlcOpen(const QByteArray& document);

// The first sheet of the workbook as CSV (UTF-8, comma-separated, text in double quotes
// where needed), as LibreOffice Calc converts it headless; the error says why it could not.
Expected<QByteArray, QString> workbookAsCsv(const QString& xlsx);

// A CSV file (commas, double quotes, UTF-8) as LibreOffice Calc opens it, saved again as CSV
// in the form above: what a spreadsheet user gets of it, column by column.
Expected<QByteArray, QString> csvAsCalcOpensIt(const QString& csv);

} // namespace marvex::test
