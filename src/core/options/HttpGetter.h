#pragma once
// The HTTP client of the version query: an interface, so that windows and tests can use a
// scripted one, and the real client over Qt Network.
#include "foundation/Result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

namespace marvex {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

class HttpGetter {
public:
    virtual ~HttpGetter() = default;
    // Sends a GET and returns the body of a successful (2xx) answer. Fails, saying why, on
    // anything else: an address that is no plain HTTP one, no connection, a refused one, a
    // time limit passed, an answer too long, an error or redirect status.
    virtual Result<QByteArray> get(const QUrl& url, const HttpHeaders& headers) = 0;
};

// Plain HTTP over QNetworkAccessManager, without cookies, cache or redirects. The caller's
// thread waits for the answer without handling any events, as a blocking client would: the
// request runs on a thread of its own.
class QtHttpGetter : public HttpGetter {
public:
    struct Limits {
        int connectMs = 5000;        // until the request has been sent
        int readMs = 5000;           // from then until the whole answer has arrived
        qint64 maxBodyBytes = 65536; // a longer answer is no version text
    };
    QtHttpGetter() = default;
    explicit QtHttpGetter(Limits limits)
        : limits_(limits)
    {
    }
    Result<QByteArray> get(const QUrl& url, const HttpHeaders& headers) override;

private:
    Limits limits_;
};

} // namespace marvex
