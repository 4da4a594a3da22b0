// The proposed answer timeout taken over into ParGen.xml: written as Set Communication's OK
// writes the file with that one value changed, and refused, the file left as it was, where OK
// would refuse it or where there is no file to change.
#include "ImageTestSupport.h"
#include "core/lang/MessageTable.h"
#include "core/params/CommunicationParameters.h"
#include "core/params/GeneralParameters.h"
#include "core/params/ParGenFile.h"
#include "core/simulate/ProposedTimeout.h"

#include <QFile>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

TEST(ProposedTimeout, WritesTheAnswerTimeoutAsSetCommunicationWritesTheFile)
{
    ImageConfiguration config;
    // Values a dialog shows as they are, in a file written by hand (no version comment).
    config.putParGen(parGenXml({{"TCP_TimeOut", "1000"}, {"TCP_CyclicT", "25"}, {"Profi_ID", "7"}}));
    const ActiveConfiguration& active = config.ws.ctx->configuration;
    const Result<QString> before = configuredAnswerTimeout(active, english());
    ASSERT_TRUE(before) << before.error().toStdString();
    EXPECT_EQ(*before, QStringLiteral("1000"));

    // What OK of Set Communication writes once the user typed 130 into the timeout.
    const Result<ParGenFile> file = ParGenFile::load(active.parGenPath());
    ASSERT_TRUE(file);
    GeneralParameters typed = GeneralParameters::fromFile(*file);
    typed.TCP_TimeOut = QStringLiteral("130");
    const QString expectedPath = config.folder + QStringLiteral("/expected.xml");
    ASSERT_TRUE(typed.save(expectedPath));

    const Result<> used = useAnswerTimeout(active, 130, english());
    ASSERT_TRUE(used) << used.error().toStdString();
    EXPECT_EQ(readFile(active.parGenPath()), readFile(expectedPath));
    const Result<ParGenFile> after = ParGenFile::load(active.parGenPath());
    ASSERT_TRUE(after);
    const CommunicationParameters read = readCommunicationParameters(*after).values;
    EXPECT_EQ(read.timeOutMs, 130);
    EXPECT_EQ(read.cyclicDelayMs, 25);
    EXPECT_EQ(read.stationAddress, 7);
}

TEST(ProposedTimeout, RefusesWhatSetCommunicationWouldRefuseAndLeavesTheFileAsItWas)
{
    struct Case {
        const char* what;
        std::optional<QByteArray> parGen; // nullopt: no file
        QString reason;                   // a part of the refusal
    };
    const Case cases[] = {
        {"no file", std::nullopt, english().msg(Msg::SimTimeoutNoParGen)},
        {"not well-formed", QByteArray("<GeneralParameter><TCP_TimeOut>1000</GeneralParameter>"), "ParGen.xml"},
        {"another value out of range", parGenXml({{"Profi_ID", "200"}}), english().msg(Msg::ParGenProfibusIdRange)},
    };
    for (const Case& c : cases) {
        ImageConfiguration config;
        const QString path = config.ws.ctx->configuration.parGenPath();
        QFile::remove(path);
        if (c.parGen)
            config.putParGen(*c.parGen);
        const Result<> used = useAnswerTimeout(config.ws.ctx->configuration, 130, english());
        ASSERT_FALSE(used) << c.what;
        EXPECT_TRUE(used.error().startsWith(english().msg(Msg::SimTimeoutNotSet))) << c.what;
        EXPECT_TRUE(used.error().contains(c.reason)) << c.what << ": " << used.error().toStdString();
        EXPECT_EQ(QFile::exists(path), c.parGen.has_value()) << c.what;
        if (c.parGen) {
            EXPECT_EQ(readFile(path), *c.parGen) << c.what;
        }
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bad"))) << c.what;
    }
}

} // namespace
} // namespace marvex::test
