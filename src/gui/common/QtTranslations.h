#pragma once
// Qt's own texts (the Yes, No and OK buttons of the message boxes, the file dialog) in the
// language of the message table: Qt's translation catalogue "qtbase_<locale>" from Qt's
// translations folder, for the locale that qtLocaleOf gives.
#include <QString>

namespace marvex {

// Replaces the catalogue in use by the one of language; with none for the language, or none
// installed, Qt's texts are English. Returns whether a catalogue is in use.
bool useQtTranslations(const QString& language);

// Every window follows a new language of the message table: Qt's own texts first
// (useQtTranslations), then Qt's LanguageChange event, sent at once to each window that has no
// parent and by Qt from there to every widget inside it. Each MarvexDialog answers it with its
// Set_Lang, the main window too, so a new window follows without being listed anywhere.
void switchLanguage(const QString& language);

} // namespace marvex
