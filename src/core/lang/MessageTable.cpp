/*
 * Fills the message table in layers: the built-in texts go in first, then the lines of a language
 * file overwrite single entries, so an index the file leaves out keeps its built-in text.
 * Load_Language keeps this order; the bytes of the file pass through decodeLanguageFile and then
 * applyLanguageText. The texts for refused files come from a message table too.
 */
#include "core/lang/MessageTable.h"

#include "foundation/Files.h"

#include "foundation/Convert.h"
#include "foundation/XmlDocument.h"
#include "core/lang/BuiltinMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <utility>

namespace marvex {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five undefined codes map to
// the C1 controls as Windows itself does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

const QChar kPilcrow(0x00B6);

} // namespace

QString withReason(const QString& text, const QString& reason)
{
    return text + QLatin1Char('\n') + reason;
}

// A byte-order mark picks the encoding and is removed. Without one the bytes are read as
// Windows-1252, so a UTF-8 file that lacks its mark shows wrong characters for its non-ASCII
// letters.
QString decodeLanguageFile(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringConverter::Utf16LE);
        return decoder.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringConverter::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    QString text;
    text.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        text[i] = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(char16_t(b));
    }
    return text;
}

QString languageFilePath(const QString& languageDir, const QString& language)
{
    return QDir(languageDir).filePath(language + QStringLiteral(".lng"));
}

void MessageTable::Load_Default_Messages()
{
    language_ = QStringLiteral("English");
    // Emptied first so that a text's position equals its index on a repeated load too.
    texts_.clear();
    texts_.reserve(qsizetype(kMessageCount));
    for (const char* text : kBuiltinMessages)
        texts_.append(QString::fromUtf8(text));
}

void MessageTable::applyLanguageText(const QString& text)
{
    const int count = Message_Count();
    qsizetype pos = 0;
    const qsizetype n = text.size();
    // When the text ends with a line end, pos equals n once more; that empty line is skipped and
    // pos then passes n, which ends the loop.
    while (pos <= n) {
        // Lines end with CR LF, LF or CR; the last line needs no line end.
        qsizetype end = pos;
        while (end < n && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        const QString line = trimControl(text.mid(pos, end - pos));
        if (end < n && text.at(end) == QLatin1Char('\r') && end + 1 < n && text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        pos = end + 1;

        if (!line.startsWith(QLatin1String("STR")))
            continue;
        // The index stands between "STR" and the character directly before the first "=";
        // that character is skipped whatever it is.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // In "STR012 = x" the "=" is at 7, so three characters from position 3 are taken: "012".
        // In "STR012=x" it is at 6 and only "01" is taken.
        const qsizetype indexLength = eq - 4;
        if (indexLength <= 0)
            continue;
        const auto index = toInt(trimControl(line.mid(3, indexLength)));
        // Keeps the write to texts_ below in bounds; a file cannot add entries to the table.
        if (!index || *index < 0 || *index >= count)
            continue;
        QString entry = trimControl(line.mid(eq + 1));
        // An empty entry keeps the text already in the table; two pilcrows with nothing between
        // them set it to empty.
        if (entry.isEmpty())
            continue;
        // The comment is cut before the pilcrows are handled, so "/#/" ends the text even between
        // them.
        const qsizetype comment = entry.indexOf(QLatin1String("/#/"));
        if (comment >= 0) {
            entry = trimControl(entry.left(comment));
            if (entry.isEmpty())
                continue;
        }
        // Pilcrows keep blanks that trimming would remove.
        if (entry.startsWith(kPilcrow))
            entry.remove(0, 1);
        // Drops the closing pilcrow and what follows it. When an index occurs twice, the later
        // line wins.
        const qsizetype pilcrow = entry.indexOf(kPilcrow);
        if (pilcrow >= 0)
            entry.truncate(pilcrow);
        texts_[*index] = entry;
    }
}

Result<> MessageTable::Load_Language_File(const QString& path)
{
    // The table is touched only after the whole file has been read, so a failed read leaves its
    // texts as they were.
    const Result<QByteArray> bytes = readWholeFile(path, kLanguageFileLimit);
    if (!bytes)
        return fail(bytes.error());
    applyLanguageText(decodeLanguageFile(*bytes));
    return {};
}

QString MessageTableFileTexts::notARegularFile(const QString& shownPath, platform::FileKind kind) const
{
    Msg m = Msg::FileIsSpecial;
    switch (kind) {
    case platform::FileKind::Directory: m = Msg::FileIsFolder; break;
    case platform::FileKind::Fifo: m = Msg::FileIsPipe; break;
    case platform::FileKind::Device: m = Msg::FileIsDevice; break;
    case platform::FileKind::Socket: m = Msg::FileIsSocket; break;
    case platform::FileKind::Regular:
    case platform::FileKind::Other: break;
    }
    return table_.msg(m).arg(shownPath);
}

QString MessageTableFileTexts::tooLarge(const QString& shownPath, ReadLimit limit) const
{
    return table_.msg(Msg::FileTooLarge).arg(shownPath, QString::number(limit.bytes));
}

QString languageInEffect(const QString& languageDir, const QString& language)
{
    return QFileInfo(languageFilePath(languageDir, language)).isFile() ? language : QStringLiteral("English");
}

Result<> MessageTable::Load_Language(const QString& languageDir, const QString& language)
{
    Load_Default_Messages();
    const QString inEffect = languageInEffect(languageDir, language);
    const QString path = languageFilePath(languageDir, inEffect);
    // With neither the wanted file nor English.lng present, the built-in texts stay in effect and
    // this counts as success.
    if (!QFileInfo(path).isFile())
        return {};
    // An unreadable file leaves the built-in texts usable.
    Result<> loaded = Load_Language_File(path);
    // Set only after a successful load; otherwise the name stays English, matching the built-in
    // texts.
    if (loaded)
        language_ = inEffect;
    return loaded;
}

// Names match without regard to case, so "german" gives "de"; a language outside the table gives
// an empty string.
QString qtLocaleOf(const QString& language)
{
    static const std::pair<const char*, const char*> kLocales[] = {
        {"English", "en"}, {"French", "fr"}, {"German", "de"}, {"Italian", "it"}, {"Spanish", "es"},
    };
    for (const auto& [name, locale] : kLocales)
        if (language.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(locale);
    return {};
}

} // namespace marvex
