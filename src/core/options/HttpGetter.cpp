/*
 * Performs one blocking HTTP GET. The address is checked on the caller's thread; a worker thread
 * then runs the request with an event loop of its own while the caller waits for that thread to
 * end. One timer covers first the connect phase and then the read phase. The signal handlers set a
 * flag and abort, and the outcome is judged once the loop has ended, so a failure gets a single
 * text made of the address and a reason.
 */
#include "core/options/HttpGetter.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <memory>

namespace marvex {

namespace {

// "<address>: <reason>", the text of every failure.
QString requestFailure(const QUrl& url, const QString& reason)
{
    // Both texts go in through one arg call, so a sequence such as %2F in the address is not taken
    // for a placeholder.
    return QStringLiteral("%1: %2").arg(url.toString(), reason);
}

Result<QByteArray> runRequest(const QUrl& url, const HttpHeaders& headers, const QtHttpGetter::Limits& limits)
{
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // Declared after the manager, so the reply is deleted before it.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    bool tooLong = false;
    bool timedOut = false;

    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&] {
        timedOut = true;
        reply->abort();
    });
    // The connect limit runs until the request is out; the read limit from then on.
    QObject::connect(reply.get(), &QNetworkReply::requestSent, &deadline, [&] { deadline.start(limits.readMs); });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        // Nothing is read before the end, so the bytes available are the whole body so far. With a
        // limit of 65536, a body of exactly 65536 bytes passes and one more byte aborts.
        if (reply->bytesAvailable() > limits.maxBodyBytes) {
            tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(limits.connectMs);
    // A reply that has already finished emits no second finished signal, and the loop would then
    // have nothing to end it.
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();

    // Tested first, because an answer cut off here usually has a good status and also carries the
    // error of the abort.
    if (tooLong)
        return fail(requestFailure(url, QStringLiteral("the answer is longer than %1 bytes").arg(limits.maxBodyBytes)));
    // An answer with an error status is reported by its status rather than by the text the
    // network library gives it.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        return fail(requestFailure(url, QStringLiteral("the answer has the HTTP status %1").arg(status.toInt())));
    if (reply->error() != QNetworkReply::NoError) {
        // An abort by the timer would otherwise read as a cancelled operation.
        const QString reason = timedOut ? QStringLiteral("no answer within the time limit") : reply->errorString();
        return fail(requestFailure(url, reason));
    }
    if (!status.isValid())
        return fail(requestFailure(url, QStringLiteral("the answer has no HTTP status")));
    return reply->readAll();
}

} // namespace

Result<QByteArray> QtHttpGetter::get(const QUrl& url, const HttpHeaders& headers)
{
    // An invalid address has no text of its own: its parser's message names what was given.
    if (!url.isValid())
        return fail(QStringLiteral("not a valid address: %1").arg(url.errorString()));
    if (url.scheme() != QLatin1String("http") || url.host().isEmpty())
        return fail(requestFailure(url, QStringLiteral("not a plain HTTP address")));
    // The worker writes this variable by reference. It may be read only after wait() has returned,
    // which also keeps the captured locals alive for as long as the thread uses them.
    Result<QByteArray> result = fail(requestFailure(url, QStringLiteral("the request did not run")));
    const Limits limits = limits_;
    std::unique_ptr<QThread> worker(QThread::create([&] { result = runRequest(url, headers, limits); }));
    worker->start();
    worker->wait();
    return result;
}

} // namespace marvex
