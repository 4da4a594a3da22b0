/*
 * Produces configuration files for the device image tests and checks what the build makes of them.
 * Row, parGenXml and sdoXml turn default values with a test's changes into XML, which
 * ImageConfiguration writes into a temporary workspace. From there build and checkLines work on
 * the same configuration, and expectRefusedAsCheck holds their results against each other. Files
 * must therefore be put in place before either is called. The byte helpers at the end read and
 * compare image contents.
 */
#include "ImageTestSupport.h"

#include "core/access/Configuration.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace marvex::test {

// Replaces the value in place, so the attribute order stays; a new name goes to the end. Returning
// the row lets calls be chained.
Row& Row::set(const QString& name, const QString& value)
{
    for (auto& a : attrs) {
        if (a.first == name) {
            a.second = value;
            return *this;
        }
    }
    attrs.emplace_back(name, value);
    return *this;
}

// Removes every attribute of that name; a name that is absent leaves the row unchanged.
Row& Row::drop(const QString& name)
{
    std::erase_if(attrs, [&](const auto& a) { return a.first == name; });
    return *this;
}

// Values are escaped, so quotes and angle brackets survive as text, while names go in as given.
// Passing both to one arg call keeps a "%1" inside a value from being replaced.
QString Row::xml() const
{
    QString text = QStringLiteral("<row");
    for (const auto& [name, value] : attrs)
        text += QStringLiteral(" %1=\"%2\"").arg(name, value.toHtmlEscaped());
    return text + QStringLiteral("/>");
}

// Carries no OnChange attribute, unlike writeRow.
Row readRow()
{
    return Row{{{"Enable", "Y"},
                {"IP1", "10"},
                {"IP2", "1"},
                {"IP3", "2"},
                {"IP4", "3"},
                {"Port", "502"},
                {"Slave_ID", "1"},
                {"Type", "Holding Register"},
                {"Address_Mod", "0"},
                {"NPoint", "1"},
                {"PollTime", "1000"},
                {"MaxError", "0"},
                {"Address_Profi", "0"},
                {"Bit", "0"},
                {"Swap", "N"},
                {"Mnemonic", ""}}};
}

// The same values as readRow plus OnChange, placed between PollTime and MaxError.
Row writeRow()
{
    return Row{{{"Enable", "Y"},
                {"IP1", "10"},
                {"IP2", "1"},
                {"IP3", "2"},
                {"IP4", "3"},
                {"Port", "502"},
                {"Slave_ID", "1"},
                {"Type", "Holding Register"},
                {"Address_Mod", "0"},
                {"NPoint", "1"},
                {"PollTime", "1000"},
                {"OnChange", "N"},
                {"MaxError", "0"},
                {"Address_Profi", "0"},
                {"Bit", "0"},
                {"Swap", "N"},
                {"Mnemonic", ""}}};
}

// Starts from a full set of elements, applies the overrides and then leaves out the dropped names.
// Setting TCP_Port to "503" changes it where it stands, while an unknown name is appended. A name
// both set and dropped is missing from the result, since drop is applied last.
QByteArray parGenXml(const std::vector<std::pair<QString, QString>>& set, const QStringList& drop)
{
    std::vector<std::pair<QString, QString>> elements = {
        {"Device_Type", "1"},    {"TCP_IP_1", "192"},        {"TCP_IP_2", "168"},     {"TCP_IP_3", "0"},
        {"TCP_IP_4", "5"},       {"TCP_SM_1", "255"},        {"TCP_SM_2", "255"},     {"TCP_SM_3", "255"},
        {"TCP_SM_4", "0"},       {"TCP_GA_1", "192"},        {"TCP_GA_2", "168"},     {"TCP_GA_3", "0"},
        {"TCP_GA_4", "1"},       {"TCP_EN_GAT", "0"},        {"TCP_Port", "502"},     {"TCP_Disconnect", "0"},
        {"TCP_TimeOut", "1000"}, {"TCP_Write_on_Data", "0"}, {"TCP_CyclicT", "100"},  {"Profi_ID", "1"},
        {"Profi_Baud", "10"},    {"Profi_NB_IN", "244"},     {"Profi_NB_OUT", "244"},
    };
    for (const auto& entry : set) {
        auto it = std::find_if(elements.begin(), elements.end(), [&](const auto& e) { return e.first == entry.first; });
        if (it != elements.end())
            it->second = entry.second;
        else
            elements.push_back(entry);
    }
    QString xml = QStringLiteral("<GeneralParameter>\n");
    for (const auto& [name, value] : elements) {
        if (!drop.contains(name))
            xml += QStringLiteral("  <%1>%2</%1>\n").arg(name, value.toHtmlEscaped());
    }
    xml += QStringLiteral("</GeneralParameter>\n<!--SW_VERSION = 2.008-->\n");
    return xml.toUtf8();
}

// An empty vector still writes its list element, just without rows, so this cannot produce a file
// that lacks one of the lists.
QByteArray sdoXml(const std::vector<Row>& readRows, const std::vector<Row>& writeRows)
{
    auto list = [](const char* name, const std::vector<Row>& rows) {
        QString text = QStringLiteral("  <%1>\n").arg(QLatin1String(name));
        // Rows are appended after arg has filled the opening tag, so a percent sign in a value is
        // not taken for a placeholder.
        for (const Row& r : rows)
            text += QStringLiteral("    ") + r.xml() + QLatin1Char('\n');
        return text + QStringLiteral("  </%1>\n").arg(QLatin1String(name));
    };
    return (QStringLiteral("<Serial_to_ProfiBus>\n") + list("ProfiBUS_IN", readRows) + list("ProfiBUS_OUT", writeRows)
            + QStringLiteral("</Serial_to_ProfiBus>\n<!--SW_VERSION = 2.008-->\n"))
        .toUtf8();
}

ImageConfiguration::ImageConfiguration()
{
    folder = ws.makeConfiguration(QStringLiteral("plant"));
}

void ImageConfiguration::putParGen(const QByteArray& xml) const
{
    writeFile(ws.ctx->configuration.parGenPath(), xml);
}

void ImageConfiguration::putSdo(const QByteArray& xml) const
{
    writeFile(ws.ctx->configuration.sdoPath(), xml);
}

// A fixture may hold just one of the two files. A missing one is skipped, and whatever the
// configuration folder already has under that name stays.
void ImageConfiguration::copyFixtureInputs(const QString& name) const
{
    for (const QString& file : {QStringLiteral("ParGen.xml"), QStringLiteral("sdo.xml")}) {
        const QString source = fixturePath(QStringLiteral("core/image/fixtures/%1/%2").arg(name, file));
        if (QFileInfo::exists(source))
            writeFile(folder + QLatin1Char('/') + file, readFile(source));
    }
}

Expected<DeviceImage, Error> ImageConfiguration::build() const
{
    return BuildDeviceImage(ws.ctx->configuration, ws.ctx->messages);
}

// Keeps the order in which the faults were reported; an empty list means none were found.
QStringList ImageConfiguration::checkLines() const
{
    QStringList lines;
    for (const ConfigurationFault& fault : readConfiguration(ws.ctx->configuration, ws.ctx->messages).faults)
        lines << fault.text;
    return lines;
}

// Expects the build to stop with the first fault that the check lists, and ignores later ones. The
// ASSERT lines guard lines.front() and built.error(), which need a fault and a failed build. They
// leave only this function, so the calling test goes on after a failure.
void expectRefusedAsCheck(const ImageConfiguration& config, RefusedIn file)
{
    const QStringList lines = config.checkLines();
    ASSERT_FALSE(lines.isEmpty()) << "check passes";
    const Expected<DeviceImage, Error> built = config.build();
    ASSERT_FALSE(built) << "the build succeeds; check: " << lines.front().toStdString();
    EXPECT_EQ(built.error().kind, ErrorKind::InputRefused);
    const ActiveConfiguration& active = config.ws.ctx->configuration;
    const QString path = QDir::toNativeSeparators(file == RefusedIn::ParGen ? active.parGenPath() : active.sdoPath());
    // Named expects the check's line unchanged; the other choices expect the native path of the
    // file, a colon and a blank before it.
    const QString expected = file == RefusedIn::Named ? lines.front() : path + QStringLiteral(": ") + lines.front();
    EXPECT_EQ(built.error().text.toStdString(), expected.toStdString());
}

QString ImageConfiguration::bankPath() const
{
    return ws.ctx->configuration.bankPath();
}

// Low word first, matching u16At: the bytes 78 56 34 12 give 0x12345678. Four bytes must be
// present from offset on.
std::uint32_t u32At(const QByteArray& bytes, int offset)
{
    return u16At(bytes, offset) | (u16At(bytes, offset + 2) << 16);
}

// Low byte first. Going through uint8_t stops sign extension, which would turn a byte of 0x80 into
// 0xFFFFFF80 and spoil the upper bits.
std::uint32_t u16At(const QByteArray& bytes, int offset)
{
    return std::uint32_t(std::uint8_t(bytes.at(offset))) | (std::uint32_t(std::uint8_t(bytes.at(offset + 1))) << 8);
}

// Blanks may group the digits: "DE AD" gives two bytes. fromHex skips characters that are not hex
// digits, so a typing slip changes the bytes instead of raising an error.
QByteArray hexBytes(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

qsizetype firstDifference(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a.at(i) != b.at(i))
            return i;
    }
    // With no difference in the shared part, the shorter length is the answer: 4 bytes against the
    // same 4 and one more give 4. Equal arrays, two empty ones included, give -1.
    return a.size() == b.size() ? -1 : n;
}

} // namespace marvex::test
