/*
 * Asks the server for a version text and compares it with the program's own. Check_Version sends
 * the query through the given HttpGetter, isNewerVersionAnswer judges the bytes received, and
 * Conv_Version turns both texts into integers that can be compared.
 */
#include "core/options/VersionCheck.h"

#include "foundation/Convert.h"
#include "foundation/ProductIdentity.h"
#include "core/options/VendorLinks.h"

namespace marvex {

int Conv_Version(const QString& Ver_str)
{
    const qsizetype blank = Ver_str.indexOf(QLatin1Char(' '));
    const QString text = trimControl(blank < 0 ? Ver_str : Ver_str.mid(blank + 1));
    if (text.size() < 5)
        return -1;
    // The second character, normally the point, is skipped.
    int number = 0;
    // Characters after the fifth are ignored: "Ver. 2.010 beta" is cut to "2.010 beta", gives the
    // digits 2, 0, 1, 0 and becomes 2010.
    for (const qsizetype i : {0, 2, 3, 4}) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        number = number * 10 + (c.unicode() - '0');
    }
    return number;
}

HttpHeaders versionQueryHeaders()
{
    return {
        {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
        {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"},
    };
}

bool isNewerVersionAnswer(const QByteArray& answer)
{
    const QString trimmed = trimControl(QString::fromUtf8(answer));
    const QString upper = trimmed.toUpper();
    if (upper.isEmpty() || upper == QLatin1String("VER. 0.000"))
        return false;
    const int local = Conv_Version(QString::fromUtf8(ProductIdentity::kVersion));
    const int remote = Conv_Version(trimmed);
    // With 2008 as the local number, 2010 is newer and 2008 is not.
    return local != -1 && remote != -1 && remote > local;
}

bool Check_Version(HttpGetter& http)
{
    // A failed query counts as no newer version; its reason is not shown.
    const Result<QByteArray> answer = http.get(versionQueryUrl(), versionQueryHeaders());
    return answer && isNewerVersionAnswer(*answer);
}

QString announcementLink(const QString& text)
{
    // Both parts are escaped, so a quote or an ampersand in them cannot break the markup.
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(downloadPageUrl().toString(QUrl::FullyEncoded).toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace marvex
