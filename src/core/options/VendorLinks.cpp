/*
 * Builds addresses on one web server by joining a fixed path to the host from ProductIdentity. The
 * home page and the version query also carry the software code as their only query item.
 */
#include "core/options/VendorLinks.h"

#include "foundation/ProductIdentity.h"

#include <QUrlQuery>

namespace marvex {

namespace {

QUrl onVendorServer(const QString& path)
{
    return QUrl(QStringLiteral("http://%1%2").arg(ProductIdentity::vendorServer(), path));
}

QUrl withSoftwareCode(QUrl url, const QString& key)
{
    QUrlQuery query;
    query.addQueryItem(key, QString::fromUtf8(ProductIdentity::kSoftwareCode));
    url.setQuery(query);
    return url;
}

} // namespace

QUrl homePageUrl()
{
    return withSoftwareCode(onVendorServer(QStringLiteral("/HOME/default.asp")), QStringLiteral("frompg"));
}

QUrl downloadPageUrl()
{
    QUrl url = onVendorServer(QStringLiteral("/Home/download/download.asp"));
    // A fragment is resolved by the browser and is not part of the request sent to the server.
    url.setFragment(QStringLiteral("DE30418R"));
    return url;
}

QUrl versionQueryUrl()
{
    return withSoftwareCode(onVendorServer(QStringLiteral("/home/download/GetversionSW.asp")),
                            QStringLiteral("nomesw"));
}

} // namespace marvex
