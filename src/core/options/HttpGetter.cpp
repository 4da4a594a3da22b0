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

std::optional<QByteArray> runRequest(const QUrl& url, const HttpHeaders& headers, const QtHttpGetter::Limits& limits)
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
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    bool tooLong = false;

    QObject::connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    // The connect limit runs until the request is out; the read limit from then on.
    QObject::connect(reply.get(), &QNetworkReply::requestSent, &deadline, [&] { deadline.start(limits.readMs); });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        if (reply->bytesAvailable() > limits.maxBodyBytes) {
            tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(limits.connectMs);
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();

    if (tooLong || reply->error() != QNetworkReply::NoError)
        return std::nullopt;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        return std::nullopt;
    return reply->readAll();
}

} // namespace

std::optional<QByteArray> QtHttpGetter::get(const QUrl& url, const HttpHeaders& headers)
{
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty())
        return std::nullopt;
    std::optional<QByteArray> result;
    const Limits limits = limits_;
    std::unique_ptr<QThread> worker(QThread::create([&] { result = runRequest(url, headers, limits); }));
    worker->start();
    worker->wait();
    return result;
}

} // namespace marvex
