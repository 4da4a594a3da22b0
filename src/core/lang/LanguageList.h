#pragma once
// The languages offered for a switch: the language files of the LANGUAGE folder, their flag
// pictures, and the pages of six languages on which the options dialog shows them.
#include <QString>
#include <QStringList>

namespace marvex {

inline constexpr int kLanguagesPerPage = 6;

// The file names ("Name.lng", without folder) of the listable language files in
// languageDir, sorted by the user's locale without regard to case. Hidden files count; folders,
// links and other non-regular entries do not, nor do read-only files.
QStringList Create_Lang_List(const QString& languageDir);

// Sorts language file names case-insensitively and locale-aware (ties in plain order, so
// the result does not depend on the folder's order).
void sortLanguageNames(QStringList& names);

// The language's name: the file name without its last four characters (".lng").
QString languageDisplayName(const QString& fileName);

// The language's name in its own words wherever a text names it ("German" is "Deutsch"); a
// language the program does not ship keeps its file's name.
QString languageOwnName(const QString& language);

// The flag picture of a language: Name.bmp, else DefaultFlag.bmp, else empty (no picture).
QString flagPicturePath(const QString& languageDir, const QString& language);

// What one page of the language list shows.
struct LanguagePage {
    int pages = 0; // (count + 5) div 6; 0 for an empty list
    int first = 0; // list position of slot 1
    int shown = 0; // slots 1..shown are in use, 0 to 6
    bool prevVisible = false;
    bool nextVisible = false;
};
LanguagePage languagePage(int count, int pageNumber);

// The list position named by slot (1 to 6) on page pageNumber, or -1 when it names none.
int languageSlotPosition(int count, int pageNumber, int slot);

} // namespace marvex
