#pragma once
// Whether the maker's web server names a newer version of the configurator, and when the
// main window asks on its own.
#include "core/options/HttpGetter.h"

#include <QString>

namespace marvex {

// The update timer: the first check a minute after the timer is enabled, then every two hours.
inline constexpr int kFirstUpdateCheckMs = 60000;
inline constexpr int kLaterUpdateCheckMs = 7200000;

// The number of a version text: after the first blank (the whole text without one), trimmed,
// the 1st, 3rd, 4th and 5th characters read as a decimal number ("2.008" -> 2008); -1 when
// fewer than five characters remain or those four are not all digits.
int Conv_Version(const QString& Ver_str);

// The headers sent with the version query.
HttpHeaders versionQueryHeaders();

// The answer of the version query means a newer version than this one. Any failure of the
// request and any unexpected answer mean no.
bool isNewerVersionAnswer(const QByteArray& answer);

// Sends the version query for this software to the maker's web server and judges the answer.
bool Check_Version(HttpGetter& http);

// The announcement: a link to the download page with the given text (rich text).
QString announcementLink(const QString& text);

} // namespace marvex
