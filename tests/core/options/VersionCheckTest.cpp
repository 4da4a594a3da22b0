// The version number of a text, the judgement of the server's answer, and the query itself
// against a local HTTP server.
#include "LocalHttpServer.h"
#include "core/options/HttpGetter.h"
#include "core/options/VendorLinks.h"
#include "core/options/VersionCheck.h"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

TEST(ConvVersion, ReadsTheDigitsAroundThePoint)
{
    // "VER. 2.010" is cut after its first blank to "2.010"; the digit 2 and the three digits after
    // the skipped point join to 2010. "VER. 10.00" gives 1, skips the 0 and is left with ".00",
    // hence -1.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"2.008", 2008},          {"VER. 2.010", 2010}, {"2.010", 2010}, // no blank: the whole text
        {"VER. 3.1", -1},                                                // fewer than five characters
        {"VER. 10.00", -1},                                              // "1.00" is no number
        {"VER. 2.010\r\n", 2010},                                        // control characters trimmed
        {"VER.  2.010 ", 2010},                                          // blanks trimmed after the first one
        {"VER. 2,010", 2010},  // the second character is skipped whatever it is
        {"VER. 2.0105", 2010}, // only the first five characters count
        {"VER. x.123", -1},    // decimal only, no hexadecimal prefix
        {"VER. -.123", -1},       {"VER.", -1},         {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Conv_Version(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(VersionAnswer, OnlyAHigherVersionNumberIsNewer)
{
    // The rows enclose the version compared against: 2.008 is not newer, 2.010 is. An answer
    // without a readable number, such as the HTML page, counts as not newer. The blanks around the
    // whole answer must go before the first blank is looked for; otherwise the cut would fall in
    // front of "VER.".
    const struct {
        QByteArray answer;
        bool newer;
    } cases[] = {
        {"VER. 2.010", true},  {"VER. 2.008", false},
        {"VER. 1.999", false}, {"ver. 0.000", false},
        {"VER. 0.000", false}, {"2.010", true},
        {"ver. 2.010", true},  {"VER. 3.1", false},
        {"VER. 10.00", false}, {"\r\n  VER. 2.010 \r\n", true},
        {"", false},           {"<html><body>Server Error</body></html>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNewerVersionAnswer(c.answer), c.newer) << c.answer.toStdString();
}

TEST(VendorLinks, FollowTheServerSetting)
{
    // The address functions take no server argument, so the override has to be in place before
    // they are called.
    VendorServerOverride server(QStringLiteral("127.0.0.1:8080"));
    EXPECT_EQ(versionQueryUrl().toString(), "http://127.0.0.1:8080/home/download/GetversionSW.asp?nomesw=RO30418");
    EXPECT_EQ(downloadPageUrl().toString(), "http://127.0.0.1:8080/Home/download/download.asp#DE30418R");
    EXPECT_EQ(homePageUrl().toString(), "http://127.0.0.1:8080/HOME/default.asp?frompg=RO30418");
    // The title is escaped for HTML, so markup in an announcement shows as text inside the link.
    EXPECT_EQ(announcementLink(QStringLiteral("New <b>")),
              "<a href=\"http://127.0.0.1:8080/Home/download/download.asp#DE30418R\">New &lt;b&gt;</a>");
}

TEST(VersionQuery, SendsTheQueryWithItsHeadersAndNoCookies)
{
    // The answer tries to set a cookie, which gives the client something it could send back.
    LocalHttpServer server(LocalHttpServer::answer("200 OK", "VER. 2.010", "Set-Cookie: session=1\r\n"));
    VendorServerOverride vendor(server.hostAndPort());
    QtHttpGetter http;
    EXPECT_TRUE(Check_Version(http));
    // The second query uses the same getter, because a stored cookie would first appear in the
    // request after the one that received it.
    EXPECT_TRUE(Check_Version(http));

    const QList<QByteArray> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    for (const QByteArray& request : requests) {
        // The minor HTTP version is left open; method, path and query must match exactly.
        EXPECT_TRUE(request.startsWith("GET /home/download/GetversionSW.asp?nomesw=RO30418 HTTP/1."))
            << request.toStdString();
        EXPECT_TRUE(
            request.contains("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"));
        EXPECT_TRUE(request.contains("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"));
        EXPECT_TRUE(request.contains("\r\nHost: " + server.hostAndPort().toUtf8() + "\r\n"));
        // Header names are case-insensitive, so the request is lowered before the search.
        EXPECT_FALSE(request.toLower().contains("\r\ncookie:")) << request.toStdString();
    }
}

// The reason a query failed, checked to name the address and to end as expected.
::testing::AssertionResult failsWith(const Result<QByteArray>& answer, const QString& reason)
{
    if (answer)
        return ::testing::AssertionFailure() << "the query succeeded";
    const QString address = versionQueryUrl().toString() + QStringLiteral(": ");
    const QString expected = address + reason;
    // Beginning and end are compared separately, so an empty reason accepts any wording after the
    // address. That is how callers allow for the network library's own texts.
    if (!answer.error().startsWith(address) || !answer.error().endsWith(reason))
        return ::testing::AssertionFailure() << answer.error().toStdString() << " is not " << expected.toStdString();
    return ::testing::AssertionSuccess();
}

TEST(VersionQuery, JudgesTheServersAnswers)
{
    // failure: how the query's own failure text ends; nullptr when the query succeeds, ""
    // when the reason is the network library's.
    const struct {
        // The bodies with an error or redirect status carry 9.999, which would count as newer if
        // the status were ignored. The redirect must end as a failure with status 302 instead of
        // being followed.
        const char* what;
        QByteArray answer;
        bool newer;
        const char* failure;
    } cases[] = {
        {"newer", LocalHttpServer::answer("200 OK", "VER. 2.010"), true, nullptr},
        {"same", LocalHttpServer::answer("200 OK", "VER. 2.008"), false, nullptr},
        {"none", LocalHttpServer::answer("200 OK", "ver. 0.000"), false, nullptr},
        {"line breaks", LocalHttpServer::answer("200 OK", "\r\n VER. 2.010\r\n"), true, nullptr},
        {"error status", LocalHttpServer::answer("404 Not Found", "VER. 9.999"), false,
         "the answer has the HTTP status 404"},
        {"server error", LocalHttpServer::answer("500 Internal Server Error", "VER. 9.999"), false,
         "the answer has the HTTP status 500"},
        {"redirect", LocalHttpServer::answer("302 Found", "VER. 9.999", "Location: /elsewhere\r\n"), false,
         "the answer has the HTTP status 302"},
        {"not http", "VER. 9.999", false, ""},
    };
    for (const auto& c : cases) {
        // Each row gets its own server, and the override is renewed to match that server's
        // address.
        LocalHttpServer server(c.answer);
        VendorServerOverride vendor(server.hostAndPort());
        QtHttpGetter http;
        EXPECT_EQ(Check_Version(http), c.newer) << c.what;
        // Check_Version gives just a yes or no, so the same address and headers are queried again
        // to see the reason for a failure.
        const Result<QByteArray> answer = http.get(versionQueryUrl(), versionQueryHeaders());
        // The pointer itself is tested, not the text: an empty reason still means that the query
        // must fail.
        if (c.failure) {
            EXPECT_TRUE(failsWith(answer, QString::fromLatin1(c.failure))) << c.what;
        } else {
            EXPECT_TRUE(answer) << c.what << ": " << answer.error().toStdString();
        }
    }
}

TEST(VersionQuery, ARefusedConnectionMeansNoNewerVersion)
{
    // No server is started, so the connection itself has to fail.
    VendorServerOverride vendor(QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    QtHttpGetter http;
    EXPECT_TRUE(failsWith(http.get(versionQueryUrl(), versionQueryHeaders()), QString())); // the library's reason
    EXPECT_FALSE(Check_Version(http));
}

TEST(VersionQuery, AServerThatNeverAnswersRunsIntoTheReadLimit)
{
    // Braces are needed here: with round brackets the line would declare a function instead of
    // creating a server.
    LocalHttpServer server{QByteArray()};
    VendorServerOverride vendor(server.hostAndPort());
    // Short limits of its own keep the wait for the silent server brief.
    QtHttpGetter http(QtHttpGetter::Limits{300, 300, 65536});
    EXPECT_TRUE(failsWith(http.get(versionQueryUrl(), versionQueryHeaders()),
                          QStringLiteral("no answer within the time limit")));
    // The request did arrive, so the time ran out while waiting for the answer and not while
    // connecting. A count of one also shows that the query was not repeated.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(VersionQuery, AnOverlongAnswerIsRefused)
{
    // The status is 200, so the length is what must fail the query: 200000 bytes against a limit
    // of 65536.
    LocalHttpServer server(LocalHttpServer::answer("200 OK", QByteArray(200000, 'x')));
    VendorServerOverride vendor(server.hostAndPort());
    QtHttpGetter http;
    EXPECT_TRUE(failsWith(http.get(versionQueryUrl(), versionQueryHeaders()),
                          QStringLiteral("the answer is longer than 65536 bytes")));
}

TEST(VersionQuery, AServerSettingThatIsNoAddressFailsQuietly)
{
    // The host contains blanks and "abc" is no port number, so no usable address can be formed
    // from this setting.
    VendorServerOverride vendor(QStringLiteral("no such host:abc"));
    QtHttpGetter http;
    // The address keeps no host, so it is no HTTP address to ask.
    EXPECT_TRUE(
        failsWith(http.get(versionQueryUrl(), versionQueryHeaders()), QStringLiteral("not a plain HTTP address")));
    // The failure reaches the caller as "no newer version", the same outcome as a refused
    // connection.
    EXPECT_FALSE(Check_Version(http));
}

} // namespace
} // namespace marvex::test
