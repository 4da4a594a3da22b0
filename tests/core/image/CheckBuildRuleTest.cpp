// The one rule between check and build: marvex-cli check passes exactly when the image builds,
// and a build that is refused says what the first line of check says. Edge values of numbers,
// one field or element at a time, on both hardware generations.
#include "ImageTestSupport.h"
#include "core/access/Configuration.h"
#include "core/shell/ActiveConfiguration.h"

#include <QDir>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

const char* const kEdgeValues[] = {
    "-1", "0",  "65535", "65536", "2147483648", "4294967296", "9223372036854775808", "18446744073709551616",
    "",   "  ", "$FF",   " 5",    "5 "};

// Check and build of the configuration agree; a refusal is check's first line after the path
// of its file (or that line alone when it names the file, as for the ParGen.xml elements that
// Set Communication does not show). Returns whether it built.
bool expectCheckAgreesWithBuild(const ImageConfiguration& config)
{
    const ConfigurationRead read = readConfiguration(config.ws.ctx->configuration, config.ws.ctx->messages);
    const Expected<DeviceImage, Error> built = config.build();
    EXPECT_EQ(built.ok(), read.faults.empty()) << (built ? "built; check: " + read.faults.front().text.toStdString()
                                                         : "refused: " + built.error().text.toStdString());
    if (!built && !read.faults.empty()) {
        const ConfigurationFault& first = read.faults.front();
        const ActiveConfiguration& active = config.ws.ctx->configuration;
        const QString path = QDir::toNativeSeparators(
            first.file == ConfigurationFault::File::ParGen ? active.parGenPath() : active.sdoPath());
        const QString expected =
            first.text.startsWith(path + QStringLiteral(": ")) ? first.text : path + ": " + first.text;
        EXPECT_EQ(built.error().text.toStdString(), expected.toStdString());
        EXPECT_EQ(built.error().kind, ErrorKind::InputRefused);
    }
    return built.ok();
}

TEST(CheckBuildRule, EdgeValuesOfEachRowField)
{
    struct Field {
        const char* attribute;
        bool write;
        bool coil; // the row is a coil row, whose Start Bit counts
    };
    const Field fields[] = {
        {"Port", false, false},    {"Slave_ID", true, false},      {"PollTime", false, false},
        {"PollTime", true, false}, {"MaxError", true, false},      {"Bit", false, true},
        {"Bit", true, true},       {"Address_Mod", false, false},  {"NPoint", false, false},
        {"NPoint", true, true},    {"Address_Profi", true, false}, {"IP3", false, false},
    };
    for (bool current : {true, false}) {
        for (const Field& f : fields) {
            int builds = 0;
            for (const char* value : kEdgeValues) {
                SCOPED_TRACE(std::string(current ? "current " : "older ") + (f.write ? "write " : "read ") + f.attribute
                             + " \"" + value + "\"");
                Row row = f.write ? writeRow() : readRow();
                if (f.coil)
                    row.set("Type", "Coil Status");
                row.set(f.attribute, value);
                ImageConfiguration config;
                config.putParGen(parGenXml({{"Device_Type", current ? "1" : "0"}}));
                config.putSdo(f.write ? sdoXml({readRow()}, {row}) : sdoXml({row}, {writeRow()}));
                builds += expectCheckAgreesWithBuild(config) ? 1 : 0;
            }
            // Some values pass; on the current hardware, which reads every one of these fields,
            // some are refused.
            EXPECT_GT(builds, 0) << f.attribute;
            if (current) {
                EXPECT_LT(builds, int(std::size(kEdgeValues))) << f.attribute;
            }
        }
    }
}

TEST(CheckBuildRule, EdgeValuesOfEachParGenElement)
{
    struct Element {
        const char* element;
        const char* deviceType;
    };
    const Element elements[] = {
        {"TCP_Port", "1"},    {"TCP_Port", "0"},    {"TCP_TimeOut", "1"},
        {"TCP_TimeOut", "0"}, {"Profi_NB_IN", "0"}, {"Profi_NB_IN", "1"},
    };
    for (const Element& e : elements) {
        int builds = 0;
        for (const char* value : kEdgeValues) {
            SCOPED_TRACE(std::string("Device_Type ") + e.deviceType + " " + e.element + " \"" + value + "\"");
            ImageConfiguration config;
            config.putParGen(parGenXml({{"Device_Type", e.deviceType}, {e.element, value}}));
            config.putSdo(sdoXml({readRow()}, {writeRow()}));
            builds += expectCheckAgreesWithBuild(config) ? 1 : 0;
        }
        EXPECT_GT(builds, 0) << e.element;
        EXPECT_LT(builds, int(std::size(kEdgeValues))) << e.element;
    }
}

} // namespace
} // namespace marvex::test
