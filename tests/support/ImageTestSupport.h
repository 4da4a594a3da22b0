#pragma once
// Helpers of the image tests: a configuration in a temporary workspace, ParGen.xml and
// sdo.xml composed from a few changes to the values a new configuration gets, and readers
// of little-endian numbers.
#include "TestSupport.h"
#include "core/image/USaveBincc.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

namespace marvex::test {

// One request row of sdo.xml: its attributes in file order.
struct Row {
    std::vector<std::pair<QString, QString>> attrs;

    Row& set(const QString& name, const QString& value);
    Row& drop(const QString& name);
    QString xml() const;
};

// A complete enabled row of each list, valid for both layouts.
Row readRow();
Row writeRow();

// ParGen.xml with the values that the Set Communication dialog proposes (current hardware,
// gateway off); set replaces or adds elements, drop leaves elements out.
QByteArray parGenXml(const std::vector<std::pair<QString, QString>>& set = {}, const QStringList& drop = {});
QByteArray sdoXml(const std::vector<Row>& readRows, const std::vector<Row>& writeRows);

// A configuration "plant" opened in a temporary workspace.
struct ImageConfiguration {
    ImageConfiguration();
    void putParGen(const QByteArray& xml) const;
    void putSdo(const QByteArray& xml) const;
    // Copies the ParGen.xml and sdo.xml of fixtures/<name>/ that exist.
    void copyFixtureInputs(const QString& name) const;
    Expected<DeviceImage, Error> build() const;
    // The lines marvex-cli check prints for the configuration (readConfiguration's faults),
    // in their order.
    QStringList checkLines() const;
    QString bankPath() const;

    TempWorkspace ws;
    QString folder;
};

// The file whose path goes ahead of a refusal: Named when the check's line names its file.
enum class RefusedIn { ParGen, Sdo, Named };
// The build is refused as check refuses the configuration: check fails, and the build's
// error is the path of the file, ": " and the first line of check (or that line alone when
// it names its file). Expects a refusal of the input, never an unreadable file.
void expectRefusedAsCheck(const ImageConfiguration& config, RefusedIn file);

std::uint32_t u32At(const QByteArray& bytes, int offset);
std::uint32_t u16At(const QByteArray& bytes, int offset);
QByteArray hexBytes(const char* hex); // "FB 12 00 00"
// The first offset where two byte arrays differ, -1 when equal (lengths included).
qsizetype firstDifference(const QByteArray& a, const QByteArray& b);

} // namespace marvex::test
