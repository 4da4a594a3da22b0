#pragma once
// The table of every user-visible text that changes with the language: kMessageCount entries
// addressed by a zero-based index, named in MessageIds.h. It starts from the built-in English
// texts; a language file then replaces entries one by one.
#include "foundation/Files.h"
#include "foundation/Result.h"
#include "core/lang/MessageIds.h"

#include <QString>
#include <QStringList>

namespace marvex {

class MessageTable {
public:
    // A table holds the built-in texts from the start, so that whatever is told before a
    // language is loaded (a language file that could not be copied) has its text.
    MessageTable() { Load_Default_Messages(); }
    // Clears the table and fills it with the built-in English texts.
    void Load_Default_Messages();
    // Applies one language file to the table. Fails when the file cannot be read; the table
    // is then left as it was.
    Result<> Load_Language_File(const QString& path);
    // Loads the built-in texts, then the file of languageInEffect(languageDir, language).
    // Fails when that file exists but cannot be read; the built-in texts are then in use.
    Result<> Load_Language(const QString& languageDir, const QString& language);
    // Applies language-file text (already decoded) to the table.
    void applyLanguageText(const QString& text);

    // The language whose texts are in use: the one whose file Load_Language applied, English
    // for the built-in texts alone.
    const QString& language() const { return language_; }

    int Message_Count() const { return int(texts_.size()); }
    const QString& msg(Msg m) const { return texts_.at(int(m)); }
    // Entry n by its index, for loops over the whole table.
    const QString& msg(int n) const { return texts_.at(n); }
    const QString& operator[](int n) const { return texts_.at(n); }
    void replace(int n, const QString& text) { texts_[n] = text; }

private:
    QStringList texts_;
    QString language_ = QStringLiteral("English");
};

// Lends the table's texts to the refusals of readWholeFile (foundation/Files.h) while it
// lives, in the language the table holds at the time; the AppContext holds one for its table.
class MessageTableFileTexts final : public FileRefusalTexts {
public:
    explicit MessageTableFileTexts(const MessageTable& table)
        : table_(table)
    {
    }
    QString notARegularFile(const QString& shownPath, platform::FileKind kind) const override;
    QString tooLarge(const QString& shownPath, ReadLimit limit) const override;

private:
    const MessageTable& table_;
};

// A text with what went wrong on the next line: "text\nreason". Entries hold no line break
// (a language file has one entry per line), so the reason is joined here.
QString withReason(const QString& text, const QString& reason);

// Decodes the bytes of a language file: a byte-order mark selects UTF-8, UTF-16LE or
// UTF-16BE; without one the bytes are Windows-1252.
QString decodeLanguageFile(const QByteArray& bytes);

// The language whose texts are loaded for the named one: itself when its file exists in
// languageDir, otherwise "English".
QString languageInEffect(const QString& languageDir, const QString& language);

// The locale of Qt's own texts (the buttons of the message boxes, the file dialog) in a
// language of Marvex: "en", "fr", "de", "it" and "es" for English, French, German, Italian
// and Spanish in any letter case; empty for any other language, whose Qt texts stay English.
QString qtLocaleOf(const QString& language);

// The path of a language's file in the language folder.
QString languageFilePath(const QString& languageDir, const QString& language);

} // namespace marvex
