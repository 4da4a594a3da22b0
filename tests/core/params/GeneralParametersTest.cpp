// ParGen.xml: the writer and the dialog's reading of it.
#include "TestSupport.h"
#include "XmlCompare.h"
#include "core/params/GeneralParameters.h"
#include "core/params/ParGenFile.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

namespace {

// The values of fixtures/ParGen_custom.xml as the dialog shows them.
GeneralParameters customValues()
{
    GeneralParameters p;
    p.Device_Type = Hardware::WithJumper;
    p.TCP_IP = {"10", "1", "2", "3"};
    p.TCP_SM = {"255", "255", "0", "0"};
    p.TCP_GA = {"10", "1", "0", "254"};
    p.TCP_EN_GAT = true;
    p.TCP_Port = "1502";
    p.TCP_Disconnect = true;
    p.TCP_TimeOut = "250";
    p.TCP_Write_on_Data = true;
    p.TCP_CyclicT = "20";
    p.Profi_ID = "7";
    p.Profi_NB_IN = "32";
    p.Profi_NB_OUT = "16";
    return p;
}

// The dialog's defaults for a file that exists: every element's default, hardware with jumper.
GeneralParameters fileDefaults()
{
    GeneralParameters p;
    p.Device_Type = Hardware::WithJumper;
    return p;
}

class ParGenFileTest : public ::testing::Test {
protected:
    QString path() const { return ws.path("ParGen.xml"); }
    // What the dialog shows for the file at path(), which must be readable.
    GeneralParameters shown() const
    {
        const Result<ParGenFile> file = ParGenFile::load(path());
        EXPECT_TRUE(file) << file.error().toStdString();
        return file ? GeneralParameters::fromFile(*file) : GeneralParameters::forUnreadableFile();
    }
    GeneralParameters readBack(const QByteArray& bytes)
    {
        writeFile(path(), bytes);
        return shown();
    }
    TempWorkspace ws;
};

} // namespace

TEST_F(ParGenFileTest, WritesRootElementsInOrderCommentAfterRootAndFixedBaudRate)
{
    ASSERT_TRUE(GeneralParameters{}.save(path()));
    EXPECT_TRUE(sameXml(readFile(path()), fixture("core/params/fixtures/ParGen_defaults.xml")));

    // Profi_Baud is "10" whatever the file held before; every other value is written as held.
    ASSERT_TRUE(customValues().save(path()));
    QByteArray expected = fixture("core/params/fixtures/ParGen_custom.xml");
    expected.replace("<Profi_Baud>3</Profi_Baud>", "<Profi_Baud>10</Profi_Baud>");
    EXPECT_TRUE(sameXml(readFile(path()), expected));
    // No declaration: the root is the first thing in the file.
    EXPECT_TRUE(readFile(path()).startsWith("<GeneralParameter>"));
}

TEST_F(ParGenFileTest, TextsAreWrittenAsTyped)
{
    GeneralParameters p;
    p.TCP_Port = "";
    p.TCP_GA[3] = " 0x1F";
    ASSERT_TRUE(p.save(path()));
    EXPECT_EQ(shown(), p);
}

TEST_F(ParGenFileTest, ReadsWrittenAndReorderedFilesAlike)
{
    EXPECT_EQ(readBack(fixture("core/params/fixtures/ParGen_custom.xml")), customValues());
    EXPECT_EQ(readBack(fixture("core/params/fixtures/ParGen_reordered.xml")), customValues());
}

TEST_F(ParGenFileTest, MissingElementTakesItsDefaultAlone)
{
    QByteArray bytes = fixture("core/params/fixtures/ParGen_custom.xml");
    bytes.replace("<TCP_IP_4>3</TCP_IP_4>", "");
    bytes.replace("<Profi_NB_OUT>16</Profi_NB_OUT>", "");
    bytes.replace("<TCP_Disconnect>1</TCP_Disconnect>", "");
    GeneralParameters expected = customValues();
    expected.TCP_IP[3] = "5";
    expected.Profi_NB_OUT = "244";
    expected.TCP_Disconnect = false;
    EXPECT_EQ(readBack(bytes), expected);

    // A file with nothing in it but the root: every default, hardware with jumper.
    EXPECT_EQ(readBack("<GeneralParameter/>"), fileDefaults());
}

TEST_F(ParGenFileTest, DeclarationAheadOfRootIsPassedOver)
{
    // Every XML tool writes a declaration first; the root element after it is read.
    const QByteArray withDeclaration = fixture("core/params/fixtures/ParGen_declaration.xml");
    const qsizetype root = withDeclaration.indexOf("<GeneralParameter>");
    ASSERT_GT(root, 0);
    const GeneralParameters read = readBack(withDeclaration);
    EXPECT_EQ(read, readBack(withDeclaration.mid(root)));
    EXPECT_EQ(read.Device_Type, Hardware::WithDipSwitch);
    EXPECT_EQ(read.TCP_IP[0], "10");
}

TEST_F(ParGenFileTest, MissingFileProposesDipSwitchHardware)
{
    const Result<ParGenFile> file = ParGenFile::load(path());
    ASSERT_TRUE(file) << "a missing file is no failure";
    EXPECT_FALSE(file->exists());
    EXPECT_FALSE(file->text("Device_Type"));
    const GeneralParameters p = GeneralParameters::fromFile(*file);
    EXPECT_EQ(p, GeneralParameters{});
    EXPECT_EQ(p.Device_Type, Hardware::WithDipSwitch);
    EXPECT_EQ(p.TCP_IP[3], "5");
}

TEST_F(ParGenFileTest, DeviceTypeAndFlagTexts)
{
    struct Case {
        const char* deviceType;
        int shown;
    } cases[] = {{"1", 1}, {"0", 0}, {"2", 0}, {"7", 0}, {"-1", 0}, {"abc", 0}, {"", 0}, {"1 ", 0}, {"$1", 1}};
    for (const Case& c : cases) {
        const QByteArray bytes =
            QByteArray("<GeneralParameter><Device_Type>") + c.deviceType + "</Device_Type></GeneralParameter>";
        EXPECT_EQ(readBack(bytes).Device_Type == Hardware::WithDipSwitch ? 1 : 0, c.shown)
            << "Device_Type \"" << c.deviceType << "\"";
    }

    // A flag is on only for the text "1".
    const GeneralParameters flags = readBack("<GeneralParameter><TCP_EN_GAT>yes</TCP_EN_GAT>"
                                             "<TCP_Disconnect>1</TCP_Disconnect>"
                                             "<TCP_Write_on_Data>01</TCP_Write_on_Data></GeneralParameter>");
    EXPECT_FALSE(flags.TCP_EN_GAT);
    EXPECT_TRUE(flags.TCP_Disconnect);
    EXPECT_FALSE(flags.TCP_Write_on_Data);
}

TEST_F(ParGenFileTest, NotWellFormedFileIsUnreadableWithTheParsersReason)
{
    writeFile(path(), "<GeneralParameter><Device_Type>1</Device_Type>");
    const Result<ParGenFile> file = ParGenFile::load(path());
    ASSERT_FALSE(file);
    EXPECT_TRUE(file.error().contains("line 1")) << file.error().toStdString();
    // The dialog then shows the defaults with the hardware with jumper.
    EXPECT_EQ(GeneralParameters::forUnreadableFile(), fileDefaults());
}

// A value may hold a carriage return written as the reference &#13; (found by fuzz_pargen). A
// raw carriage return in a saved file is read back as a line feed, so saving what was read must
// write the reference again; the same writer saves sdo.xml and Marvex.xml.
TEST_F(ParGenFileTest, ACarriageReturnInAValueIsSavedSoThatItReadsBack)
{
    const GeneralParameters read = readBack(fixture("core/params/fixtures/ParGen_carriage_return.xml"));
    ASSERT_EQ(read.TCP_CyclicT, QStringLiteral("2\r0"));
    ASSERT_TRUE(read.save(path()));
    EXPECT_EQ(shown(), read);
}
