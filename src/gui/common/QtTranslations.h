#pragma once
// Qt's own texts (the Yes, No and OK buttons of the message boxes, the file dialog) in the
// language of the message table: Qt's translation catalogue "qtbase_<locale>" from Qt's
// translations folder, for the locale that qtLocaleOf gives.
#include <QString>

namespace marvex {

// Replaces the catalogue in use by the one of language; with none for the language, or none
// installed, Qt's texts are English. Returns whether a catalogue is in use.
bool useQtTranslations(const QString& language);

} // namespace marvex
