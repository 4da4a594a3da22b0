#pragma once
// The addresses on the maker's web server (ProductIdentity::vendorServer(), "host" or
// "host:port", over plain HTTP): the home page, the download page and the version query.
#include <QUrl>

namespace marvex {

// "/HOME/default.asp?frompg=RO30418": L_Korvane of the main window and the About box.
QUrl homePageUrl();
// "/Home/download/download.asp#DE30418R": the new-version announcement.
QUrl downloadPageUrl();
// "/home/download/GetversionSW.asp?nomesw=RO30418": the version query.
QUrl versionQueryUrl();

} // namespace marvex
