/*
 * Gathers the listable language files into a sorted list, finds a language's own name and flag,
 * and splits a list into pages. List entries keep their extension, while the own-name and flag
 * lookups expect it already removed. The paging functions see only a count, so a position fits
 * only the list that was counted.
 */
#include "core/lang/LanguageList.h"

#include "core/lang/LanguageFileAttributes.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <string>

namespace marvex {

namespace {
const QString kExtension = QStringLiteral(".lng");
}

void sortLanguageNames(QStringList& names)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) {
        // Names differing only in case compare equal here, and std::sort keeps no order among
        // equals.
        const int c = collator.compare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
}

QStringList Create_Lang_List(const QString& languageDir)
{
    QStringList names;
    for (const std::string& name : listableLanguageFileNames(QDir(languageDir).filesystemAbsolutePath()))
        names << QString::fromStdString(name);
    sortLanguageNames(names);
    return names;
}

QString languageDisplayName(const QString& fileName)
{
    // Cuts by length without checking the ending; the minimum keeps chopped() within its valid
    // range for shorter names.
    return fileName.chopped(std::min<qsizetype>(fileName.size(), kExtension.size()));
}

QString languageOwnName(const QString& language)
{
    struct Named {
        const char* file;
        const char* own;
    };
    static constexpr Named kShipped[] = {
        {"English", "English"},  {"French", "Français"}, {"German", "Deutsch"},
        {"Italian", "Italiano"}, {"Spanish", "Español"},
    };
    for (const Named& n : kShipped)
        if (language.compare(QLatin1String(n.file), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(n.own);
    return language;
}

QString flagPicturePath(const QString& languageDir, const QString& language)
{
    const QDir dir(languageDir);
    for (const QString& name : {language + QStringLiteral(".bmp"), QStringLiteral("DefaultFlag.bmp")}) {
        QString path = dir.filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

LanguagePage languagePage(int count, int pageNumber)
{
    LanguagePage page;
    // Rounds up: 14 languages give 19 / 6 = 3 pages.
    page.pages = (count + kLanguagesPerPage - 1) / kLanguagesPerPage;
    page.first = (pageNumber - 1) * kLanguagesPerPage;
    // With 14 languages, page 3 starts at 12 and shows 2; a page past the end clamps to 0.
    page.shown = std::clamp(count - page.first, 0, kLanguagesPerPage);
    page.prevVisible = pageNumber != 1;
    page.nextVisible = pageNumber != page.pages;
    return page;
}

int languageSlotPosition(int count, int pageNumber, int slot)
{
    const LanguagePage page = languagePage(count, pageNumber);
    if (slot < 1 || slot > page.shown)
        return -1;
    return page.first + slot - 1;
}

} // namespace marvex
