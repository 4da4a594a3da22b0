#pragma once
// A small HTTP server on 127.0.0.1 for the version query, on a thread of its own (the client
// blocks the test's thread while it waits). Each connection gets the canned answer once the
// request head has arrived; an empty answer keeps the connection open without answering.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace marvex::test {

class LocalHttpServer {
public:
    explicit LocalHttpServer(QByteArray answer)
        : answer_(std::move(answer))
    {
        thread_.start();
        anchor_.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &anchor_, [this] { listen(); }, Qt::BlockingQueuedConnection);
    }
    ~LocalHttpServer()
    {
        QMetaObject::invokeMethod(
            &anchor_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    // An answer with the given status line and body.
    static QByteArray answer(const QByteArray& status, const QByteArray& body, const QByteArray& extraHeaders = {})
    {
        return "HTTP/1.0 " + status + "\r\nContent-Type: text/html\r\nContent-Length: "
               + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
    }

    quint16 port() const { return port_; }
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    QList<QByteArray> requests() const
    {
        QMutexLocker lock(&mutex_);
        return requests_;
    }

private:
    void listen()
    {
        server_ = new QTcpServer(&anchor_);
        server_->listen(QHostAddress::LocalHost, 0);
        port_ = server_->serverPort();
        QObject::connect(server_, &QTcpServer::newConnection, server_, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection())
                serve(socket);
        });
    }

    void serve(QTcpSocket* socket)
    {
        auto* head = new QByteArray;
        QObject::connect(socket, &QObject::destroyed, [head] { delete head; });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
            head->append(socket->readAll());
            if (!head->contains("\r\n\r\n"))
                return;
            {
                QMutexLocker lock(&mutex_);
                requests_ << *head;
            }
            head->clear();
            if (answer_.isEmpty())
                return;
            socket->write(answer_);
            socket->disconnectFromHost();
        });
    }

    QByteArray answer_;
    QThread thread_;
    QObject anchor_;
    QTcpServer* server_ = nullptr;
    quint16 port_ = 0;
    mutable QMutex mutex_;
    QList<QByteArray> requests_;
};

// Sets MARVEX_VENDOR_SERVER for the life of the object.
class VendorServerOverride {
public:
    explicit VendorServerOverride(const QString& server)
        : previous_(qgetenv("MARVEX_VENDOR_SERVER"))
        , had_(qEnvironmentVariableIsSet("MARVEX_VENDOR_SERVER"))
    {
        qputenv("MARVEX_VENDOR_SERVER", server.toUtf8());
    }
    ~VendorServerOverride()
    {
        if (had_)
            qputenv("MARVEX_VENDOR_SERVER", previous_);
        else
            qunsetenv("MARVEX_VENDOR_SERVER");
    }

private:
    QByteArray previous_;
    bool had_;
};

// A port on 127.0.0.1 where nothing listens.
inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace marvex::test
