/*
 * Follows a gateway's two area sizes on their way into a GSD file: readGsdAreaSizes takes them
 * from a ParGen.xml, gsdModules cuts sizes into modules, gsdText gives the whole text and
 * Write_GSD_File puts it on disk. The tests enter this path at different points, so a wrong text
 * can be told from a wrong read or a failed write. Tests that touch files work in a TempWorkspace
 * of their own and share no state, so their order does not matter. Sizes run from 0 to 244; the
 * refusal cases hold both the reader and the writer to that range.
 */
#include "GsdTestSupport.h"

#include "foundation/Convert.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// A configuration's ParGen.xml as the GSD file reads it, and the file it must give.
struct FileCase {
    const char* label;
    // The raw element text, not a number, so that blanks and hexadecimal forms reach the
    // conversion; nullopt stands for a missing element.
    std::optional<QByteArray> nbIn;
    std::optional<QByteArray> nbOut;
    const char* fixture;
};

// Modules hold at most 64 bytes: 65 gives 64 + 1, and 10 in with 100 out gives input module 1 and
// output modules 2 and 3 of 64 and 36 bytes. The last three rows reuse fixtures of plain sizes,
// since a missing size must read as 244 and "  $40" as 64.
const FileCase kFileCases[] = {
    {"no modules", "0", "0", "in0_out0.gsd"},
    {"both areas full", "244", "244", "in244_out244.gsd"},
    {"one full input module", "64", "0", "in64_out0.gsd"},
    {"one byte spills into a second module", "65", "0", "in65_out0.gsd"},
    {"output modules numbered after the input", "10", "100", "in10_out100.gsd"},
    {"only an output module", "0", "10", "in0_out10.gsd"},
    {"an empty output area", "244", "0", "in244_out0.gsd"},
    // A missing size is the area the image and Set Access give the gateway.
    {"Profi_NB_OUT missing", "244", std::nullopt, "in244_out244.gsd"},
    {"both elements missing", std::nullopt, std::nullopt, "in244_out244.gsd"},
    {"hexadecimal and blanks as the integer conversion takes them", "  $40", "0x0", "in64_out0.gsd"},
};

TEST(GsdText, MatchesFixtureForEachAreaSizeCase)
{
    TempWorkspace ws;
    const QString parGen = ws.path(QStringLiteral("ParGen.xml"));
    for (const FileCase& c : kFileCases) {
        SCOPED_TRACE(c.label);
        // The same path is written again for each case, so this has to come before the read.
        writeParGen(parGen, c.nbIn, c.nbOut);
        const Expected<GsdAreaSizes, Error> sizes = readGsdAreaSizes(parGen, ws.ctx->messages);
        ASSERT_TRUE(sizes) << sizes.error().text.toStdString();
        const QByteArray expected = fixture(QStringLiteral("core/gsd/fixtures/") + QLatin1String(c.fixture));
        // Stops the test when there is nothing to compare with, so two empty texts cannot pass as
        // a match.
        ASSERT_FALSE(expected.isEmpty());
        // A fixed vendor goes in because the fixtures must not change with the vendor values of
        // the build.
        EXPECT_EQ(gsdText(sizes->nbIn, sizes->nbOut, fixtureVendor()).toStdString(), expected.toStdString());
    }
}

TEST(GsdText, ModulesCutIntoSixtyFourBytesInputsFirst)
{
    // Flattens the modules to (input, size) pairs and checks the numbering on the way: before a
    // pair is added, the size of the list plus one is the number due, so numbers run on from
    // inputs to outputs.
    const auto sizesOf = [](int in, int out) {
        std::vector<std::pair<bool, int>> r;
        for (const GsdModule& m : gsdModules(in, out)) {
            EXPECT_EQ(m.number, int(r.size()) + 1);
            r.emplace_back(m.input, m.size);
        }
        return r;
    };
    using V = std::vector<std::pair<bool, int>>;
    EXPECT_EQ(sizesOf(128, 0), (V{{true, 64}, {true, 64}}));
    // 129 is 64 + 64 + 1; the single output byte opens its own module instead of filling up the
    // last input one.
    EXPECT_EQ(sizesOf(129, 1), (V{{true, 64}, {true, 64}, {true, 1}, {false, 1}}));
    EXPECT_EQ(sizesOf(0, 244), (V{{false, 64}, {false, 64}, {false, 64}, {false, 52}}));
    EXPECT_TRUE(gsdModules(-3, 0).empty());
}

// The vendor lines stay inside the 85-character box, whatever their length, and the build's
// own values land where they belong.
TEST(GsdText, VendorLinesKeepTheBox)
{
    // Splitting at the line feed leaves the carriage return on each line, so sizes and endings
    // below count it.
    const auto lines = [](const QByteArray& text) { return text.split('\n'); };
    // The longest values that fit: 2 characters of border, 11 blanks, 71 of text and the closing
    // star make 85. Telephone, fax and mail lose 7 more to their captions, which leaves 64.
    const GsdVendor longest{QByteArray(71, 'a'), QByteArray(71, 'b'), QByteArray(71, 'c'),
                            QByteArray(64, '1'), QByteArray(64, '2'), QByteArray(64, 'e')};
    const QList<QByteArray> full = lines(gsdText(0, 0, longest));
    for (int i = 4; i < 11; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(full.at(i).size(), 86); // 85 characters and the CR
        EXPECT_TRUE(full.at(i).endsWith("*\r"));
    }
    EXPECT_EQ(full.at(5), ";*           " + QByteArray(71, 'a') + "*\r");
    EXPECT_EQ(full.at(8), ";*           Tel. : " + QByteArray(64, '1') + "*\r");

    const GsdVendor build = GsdVendor::fromBuild();
    const QList<QByteArray> built = lines(gsdText(0, 0));
    // Pads to 82 characters, so 2 + 82 + 1 gives the 85 of the box. leftJustified does not cut
    // longer content, so a vendor value that is too long shows up as a mismatch.
    const auto box = [](const QByteArray& content) { return ";*" + content.leftJustified(82) + "*\r"; };
    EXPECT_EQ(built.at(4), box(" Vendor:   Korvane"));
    EXPECT_EQ(built.at(5), box("           " + build.address1));
    EXPECT_EQ(built.at(6), box("           " + build.address2));
    EXPECT_EQ(built.at(7), box("           " + build.address3));
    EXPECT_EQ(built.at(8), box("           Tel. : " + build.telephone));
    EXPECT_EQ(built.at(9), box("           FAX. : " + build.fax));
    EXPECT_EQ(built.at(10), box("           eMail: " + build.email));
}

TEST(GsdFileName, AppendsTheExtensionUnlessPresentInAnyCase)
{
    // Only the end of the name counts: ".gsd" in the middle or as the start of ".gsdx" does not
    // stop the extension from being added, and an extension already there keeps its letter case.
    const std::pair<const char*, const char*> cases[] = {
        {"Plant", "Plant.gsd"},           {"Plant.GSD", "Plant.GSD"},           {"plant.Gsd", "plant.Gsd"},
        {"my.gsd.txt", "my.gsd.txt.gsd"}, {"/data/x.gsdx", "/data/x.gsdx.gsd"}, {"/data/Plant", "/data/Plant.gsd"},
    };
    for (const auto& [typed, saved] : cases)
        EXPECT_EQ(gsdFileName(QString::fromUtf8(typed)), QString::fromUtf8(saved)) << typed;
}

TEST(GsdAreaSizes, MissingOrUnreadableParGen)
{
    TempWorkspace ws;
    const QString parGen = ws.path(QStringLiteral("ParGen.xml"));
    // Has to run before the file is written below: a ParGen.xml that does not exist is a refused
    // input with its own text, not an unreadable file.
    const Expected<GsdAreaSizes, Error> missing = readGsdAreaSizes(parGen, ws.ctx->messages);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ErrorKind::InputRefused);
    EXPECT_EQ(missing.error().text, ws.ctx->msg(Msg::GsdNeedsCommunication));

    // The root element is never closed. Profi_NB_IN itself is complete, yet its 10 must not be
    // used from a file that fails to parse.
    writeFile(parGen, "<GeneralParameter><Profi_NB_IN>10</Profi_NB_IN>");
    const Expected<GsdAreaSizes, Error> sizes = readGsdAreaSizes(parGen, ws.ctx->messages);
    ASSERT_FALSE(sizes);
    EXPECT_EQ(sizes.error().kind, ErrorKind::FileUnreadable);
    const QString& problem = sizes.error().text;
    EXPECT_TRUE(problem.contains(QLatin1String("ParGen.xml"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QLatin1String("line "))) << problem.toStdString();
}

// Hand-edited sizes outside 0..244 would give malformed identifiers or negative lengths:
// they are refused, naming the element and its value, and nothing is written.
TEST(GsdAreaSizes, SizesOutsideTheAreaAreRefused)
{
    struct Case {
        QByteArray in, out;
        // Serves as trace label and as the part the error text must contain.
        const char* named;
    };
    const Case cases[] = {
        {"245", "0", "Profi_NB_IN = 245"},
        {"-1", "10", "Profi_NB_IN = -1"},
        {"10", "640", "Profi_NB_OUT = 640"},
        {"244", "-64", "Profi_NB_OUT = -64"},
        // A text that is no number is refused, as the image build refuses it.
        {"12x", "0", "the element Profi_NB_IN is not an integer: \"12x\""},
        {"10", "", "the element Profi_NB_OUT is not an integer: \"\""},
    };
    TempWorkspace ws;
    const QString parGen = ws.path(QStringLiteral("ParGen.xml"));
    const QString out = ws.path(QStringLiteral("Plant.gsd"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        writeParGen(parGen, c.in, c.out);
        const Expected<GsdAreaSizes, Error> sizes = readGsdAreaSizes(parGen, ws.ctx->messages);
        ASSERT_FALSE(sizes);
        EXPECT_EQ(sizes.error().kind, ErrorKind::InputRefused);
        EXPECT_TRUE(sizes.error().text.contains(QLatin1String(c.named))) << sizes.error().text.toStdString();

        // The writer takes integers, so the rows whose text is no number end after the read.
        if (!toInt(QString::fromUtf8(c.in)) || !toInt(QString::fromUtf8(c.out)))
            continue;
        // Called directly with the refused sizes, which shows that the writer checks the range
        // itself and does not rely on readGsdAreaSizes having run.
        const Result<> done = Write_GSD_File(out, c.in.toInt(), c.out.toInt(), ws.ctx->messages);
        ASSERT_FALSE(done.ok());
        const QString& error = done.error();
        EXPECT_TRUE(error.contains(QLatin1String(c.named))) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

TEST(WriteGsdFile, ReplacesTheWholeFile)
{
    TempWorkspace ws;
    const QString out = ws.path(QStringLiteral("Plant.gsd"));
    writeFile(out, QByteArray(20000, 'x'));
    const Result<> done = Write_GSD_File(out, 10, 100, ws.ctx->messages);
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    EXPECT_EQ(readFile(out), gsdText(10, 100));
    // Hidden files are listed too, so a temporary or backup file left beside the target would fail
    // here.
    EXPECT_EQ(QDir(ws.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Plant.gsd")});
}

TEST(WriteGsdFile, UnwritableFileReportsTheReason)
{
    TempWorkspace ws;
    // The folder is never created, so the write fails whatever rights the user has.
    const QString out = ws.path(QStringLiteral("missing-folder/Plant.gsd"));
    const Result<> done = Write_GSD_File(out, 10, 10, ws.ctx->messages);
    ASSERT_FALSE(done.ok());
    const QString& error = done.error();
    EXPECT_TRUE(error.contains(QLatin1String("missing-folder"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}

} // namespace
} // namespace marvex::test
