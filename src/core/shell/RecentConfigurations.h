#pragma once
// The configurations opened last, most recent first, as the File menu lists them and
// Marvex.xml keeps them.
#include <QString>
#include <QStringList>

namespace marvex {

inline constexpr int kMostRecentConfigurations = 8;

// Puts name first, taking out an earlier entry of the same name (the letters a to z taken as
// capitals, as configurations are searched), and keeps the first kMostRecentConfigurations.
void rememberRecent(QStringList& recent, const QString& name);

// Takes out every entry of that name; true when one was there.
bool forgetRecent(QStringList& recent, const QString& name);

} // namespace marvex
