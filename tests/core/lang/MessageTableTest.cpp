/*
 * Checks how a message table is filled from built-in English texts and then overridden by language
 * text. Most tests start from a table holding the defaults, apply lines directly or through a file
 * in a temporary workspace, and read entries back by index. Overrides are laid over what the table
 * already holds, so an entry that no line sets keeps its earlier text. Loading by language name is
 * the exception, since it resets to the built-in texts first. The last test closes the loop by
 * writing a table out as a template and loading it again.
 */
#include "TestSupport.h"
#include "core/lang/BuiltinMessages.h"
#include "core/lang/LanguageTemplate.h"
#include "core/lang/MessageTable.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace marvex;

namespace {

// Returns a new table on each call, so overrides applied in one case cannot leak into the next.
MessageTable defaults()
{
    MessageTable t;
    t.Load_Default_Messages();
    return t;
}

} // namespace

TEST(MessageTable, BuiltInTextsAreExact)
{
    const MessageTable t = defaults();
    ASSERT_EQ(t.Message_Count(), int(kMessageCount));
    EXPECT_EQ(t[0], "Begin");
    EXPECT_EQ(t[367], "Read with Input Register");
    EXPECT_EQ(t.msg(Msg::AboutCaption), "About...");
    EXPECT_EQ(t.msg(Msg::ImageNotWritten), "The device image could not be written: %1");
    // Leading and trailing blanks belong to the texts: callers get entry 9 with its final blank,
    // and 23 and 24 are a single blank rather than empty.
    EXPECT_EQ(t[9], "None Configuration Opened ");
    EXPECT_EQ(t[11], "Opened Configuration of the Converter : ");
    EXPECT_EQ(t[44], " / ");
    EXPECT_EQ(t[23], " ");
    EXPECT_EQ(t[24], " ");
    EXPECT_EQ(t[94], " Select Device ");
    EXPECT_EQ(t[28], "OK");
    EXPECT_EQ(t[36], "OK");
    EXPECT_EQ(t[122], "Error Modbus TCP Slave!! PORT must be between 0 and 65535 and different to 10000");
}

TEST(MessageTable, LanguageLinesFollowTheFileRules)
{
    // For a line that must be ignored, index names an entry that has to stay as built in: "STR-1"
    // and "STRabc" are both checked against entry 0.
    struct Case {
        const char* line;
        int index;
        QString expected; // entry index after applying the line to the built-in table
    };
    const QString pilcrow(QChar(0x00B6));
    // The prefix is case-sensitive and the first equals sign splits the line, so "a = b" survives
    // as a value. "STR12=Cancel" lands in entry 1, not 12, as if the character before the equals
    // sign were always the separating blank. Text between pilcrows keeps its blanks, and a lone
    // pilcrow ends the text. "¶¶" sets an empty text, whereas a value of only blanks or only a
    // comment leaves the entry alone.
    const Case cases[] = {
        {"STR017 = Update Device", 17, "Update Device"},
        {"STR044 = \u00B6 / \u00B6", 44, " / "},
        {"STR009 = \u00B6None Configuration Opened \u00B6", 9, "None Configuration Opened "},
        {"STR028 = OK /#/ button caption", 28, "OK"},
        {"STR12=Cancel", 1, "Cancel"},
        {"str005 = Step five", 5, "Step 5"},
        {"STR0005 = Step five", 5, "Step five"},
        {"STR005 = a = b", 5, "a = b"},
        {"STR023 = \u00B6\u00B6", 23, ""},
        {"STR-1 = minus", 0, "Begin"},
        {"STR010 = /#/ only a comment", 10, "Use Step1 to open or create new configuration"},
        {"STR010 =    ", 10, "Use Step1 to open or create new configuration"},
        {"STRabc = x", 0, "Begin"},
        {"   STR003 = Third   ", 3, "Third"},
        {"STR004 = \u00B6 keep \u00B6 rest", 4, " keep "},
        {"STR006 = tail\u00B6 cut", 6, "tail"},
    };
    for (const Case& c : cases) {
        MessageTable t = defaults();
        t.applyLanguageText(QString::fromUtf8(c.line));
        EXPECT_EQ(t[c.index], c.expected) << c.line;
        EXPECT_EQ(t.Message_Count(), int(kMessageCount));
    }
    // An index past the table changes nothing and adds no entry.
    MessageTable t = defaults();
    // kMessageCount is the first index past the end. Comparing the last entry as well shows that
    // the index is not clamped onto it.
    t.applyLanguageText(QStringLiteral("STR%1 = Text").arg(kMessageCount));
    EXPECT_EQ(t.Message_Count(), int(kMessageCount));
    EXPECT_EQ(t[int(kMessageCount) - 1], QString::fromUtf8(kBuiltinMessages.back()));
}

// A language file written when the table had 368 entries sets those; the entries added since
// keep their English texts.
TEST(MessageTable, FilesFromBeforeTheAddedEntriesStillLoad)
{
    QString text;
    // Both %1 markers take the same zero-padded number, so i = 7 gives "STR007 = ¶Testo 007¶".
    for (int i = 0; i < 368; ++i)
        text += QStringLiteral("STR%1 = \u00B6Testo %1\u00B6\r\n").arg(i, 3, 10, QLatin1Char('0'));
    test::TempWorkspace ws;
    const QString path = ws.path("LANGUAGE/Vecchio.lng");
    test::writeFile(path, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    MessageTable t = defaults();
    ASSERT_TRUE(t.Load_Language_File(path).ok());
    EXPECT_EQ(t[0], "Testo 000");
    EXPECT_EQ(t[367], "Testo 367");
    for (int i = 368; i < t.Message_Count(); ++i)
        EXPECT_EQ(t[i], QString::fromUtf8(kBuiltinMessages[size_t(i)])) << i;
    EXPECT_EQ(t.msg(Msg::SettingsNotSaved), "The settings could not be saved.");
}

TEST(MessageTable, LaterEntryWinsAndTwinEntriesStaySeparate)
{
    MessageTable t = defaults();
    // Mixes CRLF, LF and a lone CR as line ends, and leaves the last line without one. Entry 28 is
    // set twice, while 36, which has the same built-in "OK", must not follow it.
    t.applyLanguageText(
        QStringLiteral("; heading\r\nSTR028 = Va bene\r\nSTR028 = Conferma\nSTR001 = Passo 1\rSTR002 = Passo 2"));
    EXPECT_EQ(t[28], "Conferma");
    EXPECT_EQ(t[36], "OK");
    EXPECT_EQ(t[1], "Passo 1");
    EXPECT_EQ(t[2], "Passo 2");
}

TEST(MessageTable, EncodingsGiveTheSameTexts)
{
    const QString text = QStringLiteral("STR044 = \u00B6 \u20AC / \u00E8 \u00B6\r\nSTR017 = Gr\u00FC\u00DFe\r\n");
    QStringEncoder le(QStringConverter::Utf16LE);
    QStringEncoder be(QStringConverter::Utf16BE);
    // Windows-1252: the euro sign is 0x80, the pilcrow 0xB6.
    QByteArray cp1252 = text.toLatin1();
    // Latin-1 has no euro sign, so the conversion leaves a question mark there, and the text
    // contains no other. The remaining characters have the same codes in Windows-1252.
    cp1252.replace('?', '\x80');
    // The encoders write no byte order mark by default, so the marks are put in front by hand. The
    // Windows-1252 bytes carry none and have to be recognised without it.
    const QByteArray files[] = {
        QByteArray("\xEF\xBB\xBF") + text.toUtf8(),
        QByteArray("\xFF\xFE") + QByteArray(le.encode(text)),
        QByteArray("\xFE\xFF") + QByteArray(be.encode(text)),
        cp1252,
    };
    test::TempWorkspace ws;
    for (const QByteArray& bytes : files) {
        const QString path = ws.path("LANGUAGE/Test.lng");
        test::writeFile(path, bytes);
        MessageTable t = defaults();
        ASSERT_TRUE(t.Load_Language_File(path).ok());
        EXPECT_EQ(t[44], QStringLiteral(" \u20AC / \u00E8 "));
        EXPECT_EQ(t[17], QStringLiteral("Gr\u00FC\u00DFe"));
    }
}

TEST(MessageTable, LoadLanguageFallsBackToEnglishAndStartsFromBuiltIns)
{
    test::TempWorkspace ws;
    const QString dir = ws.ctx->workspace.language();
    test::writeFile(dir + "/Italiano.lng", "STR005 = Passo 5\r\nSTR001 = Passo 1\r\n");
    test::writeFile(dir + "/Deutsch.lng", "STR001 = Schritt 1\r\n");
    // Left without defaults on purpose: Load_Language has to supply the built-in texts itself.
    MessageTable t;
    EXPECT_EQ(languageInEffect(dir, "Italiano"), "Italiano");
    EXPECT_TRUE(t.Load_Language(dir, "Italiano"));
    EXPECT_EQ(t[5], "Passo 5");
    EXPECT_EQ(t.language(), "Italiano");
    // A language whose file leaves message 5 out shows the English text, not the previous one.
    EXPECT_TRUE(t.Load_Language(dir, "Deutsch"));
    EXPECT_EQ(t[5], "Step 5");
    EXPECT_EQ(t[1], "Schritt 1");
    // A missing file falls back to English; without English.lng the built-in texts stand.
    EXPECT_EQ(languageInEffect(dir, "Klingon"), "English");
    // The fallback counts as success even though English.lng does not exist yet; it is written
    // only further down, to show that it then overrides the built-in texts.
    EXPECT_TRUE(t.Load_Language(dir, "Klingon"));
    EXPECT_EQ(t[1], "Step 1");
    EXPECT_EQ(t.language(), "English");
    test::writeFile(dir + "/English.lng", "STR001 = First step\r\n");
    EXPECT_TRUE(t.Load_Language(dir, "Klingon"));
    EXPECT_EQ(t[1], "First step");
}

TEST(MessageTable, TemplateLoadsBackToTheSameTable)
{
    test::TempWorkspace ws;
    MessageTable source = defaults();
    // Picks the values most easily lost on the way out and back: blanks at the edges, and an empty
    // text, which must not be skipped as a missing value.
    source.applyLanguageText(QStringLiteral("STR044 = \u00B6 : \u00B6\r\nSTR017 = Aggiorna\r\nSTR023 = \u00B6\u00B6"));
    const QByteArray bytes = languageTemplate(source);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Skips the three bytes of the byte order mark. Splitting at LF leaves the CR on each piece,
    // which the loop checks, and an empty piece after a final line end, which it passes over.
    const QList<QByteArray> lines = bytes.mid(3).split('\n');
    int entries = 0;
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        ASSERT_TRUE(line.endsWith('\r')) << line.toStdString();
        if (line.startsWith("STR")) {
            // Three digits at least; the index beyond 999 takes four.
            const QByteArray prefix = QStringLiteral("STR%1 = ").arg(entries, 3, 10, QLatin1Char('0')).toUtf8();
            EXPECT_EQ(line.left(prefix.size()), prefix);
            ++entries;
        }
    }
    EXPECT_EQ(entries, int(kMessageCount));

    const QString path = ws.path("LANGUAGE/Round.lng");
    test::writeFile(path, bytes);
    MessageTable loaded = defaults();
    // Overwrites the defaults first. Otherwise an entry missing from the template would still
    // match source through its built-in text.
    for (int i = 0; i < loaded.Message_Count(); ++i)
        loaded.replace(i, QStringLiteral("sentinel"));
    ASSERT_TRUE(loaded.Load_Language_File(path).ok());
    for (int i = 0; i < loaded.Message_Count(); ++i)
        EXPECT_EQ(loaded[i], source[i]) << i;
}
