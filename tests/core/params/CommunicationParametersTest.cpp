// ParGen.xml read once into typed values: the defaults of missing elements, the checks of the
// dialog, and what each hardware's image takes that the dialog does not show.
#include "TestSupport.h"
#include "core/lang/MessageTable.h"
#include "core/params/CommunicationParameters.h"
#include "core/params/ParGenFile.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

namespace {

struct Element {
    const char* name;
    const char* text;
};

// Every element as Set Communication writes it for the hardware given, then the changes: a
// change with a null text leaves the element out.
QByteArray parGenXml(const char* deviceType, std::initializer_list<Element> changes = {})
{
    std::vector<Element> elements = {
        {"Device_Type", deviceType}, {"TCP_IP_1", "10"},         {"TCP_IP_2", "1"},      {"TCP_IP_3", "2"},
        {"TCP_IP_4", "3"},           {"TCP_SM_1", "255"},        {"TCP_SM_2", "255"},    {"TCP_SM_3", "0"},
        {"TCP_SM_4", "0"},           {"TCP_GA_1", "10"},         {"TCP_GA_2", "1"},      {"TCP_GA_3", "0"},
        {"TCP_GA_4", "254"},         {"TCP_EN_GAT", "1"},        {"TCP_Port", "1502"},   {"TCP_Disconnect", "1"},
        {"TCP_TimeOut", "250"},      {"TCP_Write_on_Data", "1"}, {"TCP_CyclicT", "20"},  {"Profi_ID", "7"},
        {"Profi_Baud", "10"},        {"Profi_NB_IN", "32"},      {"Profi_NB_OUT", "16"},
    };
    for (const Element& change : changes)
        for (Element& e : elements)
            if (std::string_view(e.name) == change.name)
                e.text = change.text;
    QByteArray xml = "<GeneralParameter>";
    for (const Element& e : elements)
        if (e.text)
            xml += QByteArray("<") + e.name + ">" + e.text + "</" + e.name + ">";
    return xml + "</GeneralParameter>";
}

class CommunicationParametersTest : public ::testing::Test {
protected:
    CommunicationParametersRead read(const QByteArray& xml)
    {
        writeFile(path(), xml);
        const Result<ParGenFile> file = ParGenFile::load(path());
        EXPECT_TRUE(file);
        return readCommunicationParameters(*file);
    }
    QStringList texts(const CommunicationParametersRead& r)
    {
        QStringList t;
        for (const ParGenFailure& f : r.failures)
            t << parGenFailureText(f, path(), ws.ctx->messages);
        return t;
    }
    QString path() const { return ws.path(QStringLiteral("ParGen.xml")); }
    QString shown() const { return QDir::toNativeSeparators(path()); }

    TempWorkspace ws;
};

} // namespace

TEST_F(CommunicationParametersTest, TypedValuesOfEachHardware)
{
    const CommunicationParametersRead dip = read(parGenXml("1"));
    ASSERT_TRUE(dip.failures.empty()) << texts(dip).join('\n').toStdString();
    const CommunicationParameters& v = dip.values;
    EXPECT_TRUE(v.fileExists);
    EXPECT_EQ(v.hardware, Hardware::WithDipSwitch);
    EXPECT_EQ(v.ownIp.text(), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(v.ownIp.number(), 0x0A010203u);
    EXPECT_EQ(v.subnetMask.text(), QStringLiteral("255.255.0.0"));
    EXPECT_TRUE(v.gatewayOn);
    EXPECT_EQ(v.gateway.text(), QStringLiteral("10.1.0.254"));
    EXPECT_EQ(v.port, 1502);
    EXPECT_EQ(v.timeOutMs, 250);
    EXPECT_EQ(v.cyclicDelayMs, 20);
    EXPECT_EQ(v.stationAddress, 7);
    EXPECT_EQ(v.inputBytes, 32);
    EXPECT_EQ(v.outputBytes, 16);
    // The options of the other hardware are not read.
    EXPECT_FALSE(v.keepSocketOpen);
    EXPECT_FALSE(v.writeOnChange);

    const CommunicationParametersRead jumper = read(parGenXml("0"));
    ASSERT_TRUE(jumper.failures.empty()) << texts(jumper).join('\n').toStdString();
    EXPECT_EQ(jumper.values.hardware, Hardware::WithJumper);
    EXPECT_FALSE(jumper.values.gatewayOn);
    EXPECT_TRUE(jumper.values.keepSocketOpen);
    EXPECT_TRUE(jumper.values.writeOnChange);
    EXPECT_EQ(jumper.values.baudCode, 10);

    // No file: the defaults and the hardware with jumper, which the image builds without a
    // parameter block; nothing fails.
    const Result<ParGenFile> none = ParGenFile::load(ws.path(QStringLiteral("none.xml")));
    ASSERT_TRUE(none);
    const CommunicationParametersRead missing = readCommunicationParameters(*none);
    EXPECT_TRUE(missing.failures.empty());
    EXPECT_EQ(missing.values, CommunicationParameters{});
}

TEST_F(CommunicationParametersTest, DefaultsOnlyForMissingElementsOfTheCurrentHardware)
{
    const CommunicationParametersRead r = read("<GeneralParameter><Device_Type>1</Device_Type></GeneralParameter>");
    EXPECT_TRUE(r.failures.empty()) << texts(r).join('\n').toStdString();
    EXPECT_EQ(r.values.ownIp.text(), QStringLiteral("192.168.0.5"));
    EXPECT_EQ(r.values.port, 502);
    EXPECT_EQ(r.values.inputBytes, 244);
    EXPECT_EQ(r.values.outputBytes, 244);
    EXPECT_FALSE(r.values.gatewayOn);
}

TEST_F(CommunicationParametersTest, WhatTheImageTakesAndTheDialogDoesNotShow)
{
    struct Case {
        const char* deviceType;
        Element change;
        const char* says; // after the file's path; nullptr: nothing fails
    };
    const Case cases[] = {
        // The current image takes TCP_Port, hidden on that hardware.
        {"1", {"TCP_Port", "70000"}, "the element TCP_Port is 70000; the image takes 0 to 65535"},
        {"1", {"TCP_Port", "abc"}, "the element TCP_Port is not an integer: \"abc\""},
        {"1", {"TCP_Port", "10000"}, nullptr},
        {"1", {"TCP_Disconnect", "5"}, nullptr}, // not read for this hardware
        {"1", {"Profi_Baud", nullptr}, nullptr},
        // The older image requires every element of its parameter block.
        {"0", {"TCP_TimeOut", nullptr}, "the element TCP_TimeOut is missing"},
        {"0", {"Profi_Baud", nullptr}, "the element Profi_Baud is missing"},
        {"0", {"TCP_EN_GAT", nullptr}, nullptr}, // not in that image
        // Its flags exactly as the dialog writes them; the hidden gateway and baud code in a byte.
        {"0", {"TCP_Disconnect", "5"}, "the element TCP_Disconnect is 5; the image takes 0 to 1"},
        {"0", {"TCP_Write_on_Data", "yes"}, "the element TCP_Write_on_Data is yes; the image takes 0 to 1"},
        {"0", {"TCP_GA_4", "256"}, "the element TCP_GA_4 is 256; the image takes 0 to 255"},
        {"0", {"Profi_Baud", "300"}, "the element Profi_Baud is 300; the image takes 0 to 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deviceType) + " " + c.change.name);
        // The gateway off: the dialog does not check its octets then.
        const CommunicationParametersRead r = read(parGenXml(c.deviceType, {{"TCP_EN_GAT", "0"}, c.change}));
        if (!c.says) {
            EXPECT_TRUE(r.failures.empty()) << texts(r).join('\n').toStdString();
            continue;
        }
        EXPECT_EQ(texts(r), QStringList{shown() + QStringLiteral(": ") + QLatin1String(c.says)});
        ASSERT_EQ(r.failures.size(), 1u);
        EXPECT_STREQ(r.failures[0].element, c.change.name);
    }
}

TEST_F(CommunicationParametersTest, TheDialogsChecksComeWithTheirOwnTexts)
{
    // A value the dialog shows fails with the dialog's message, as its OK would show it; on
    // the hardware with jumper a missing element is named before the dialog's checks.
    const CommunicationParametersRead r =
        read(parGenXml("0", {{"TCP_TimeOut", "5 "}, {"Profi_ID", "0"}, {"TCP_CyclicT", nullptr}}));
    EXPECT_EQ(texts(r), (QStringList{
                            shown() + QStringLiteral(": the element TCP_CyclicT is missing"),
                            ws.ctx->msg(Msg::ParGenMasterTimeOutRange),
                            ws.ctx->msg(Msg::ParGenProfibusIdRange),
                        }));
    EXPECT_EQ(r.failures[1].entry, ParGenEntry::MasterTimeOut);
    EXPECT_EQ(r.failures[1].element, nullptr);

    // With the gateway on, the dialog checks its octets on either hardware, and they are not
    // named twice.
    const CommunicationParametersRead gateway = read(parGenXml("0", {{"TCP_GA_1", " "}}));
    EXPECT_EQ(texts(gateway), QStringList{ws.ctx->msg(Msg::ParGenMasterGatewayRange1)});
}
