#include "shell/DesignerInstance.h"

#include "model/LabelLibrary.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <cstdio>

namespace vantrix {

namespace {

constexpr int kConnectMs = 2000;
// A designer that has not answered by then is taken as hung: the start opens the file itself.
constexpr int kAnswerMs = 5000;
constexpr int kLockMs = 5000;
// A connection that has not sent its request by then is dropped.
constexpr int kIdleConnectionMs = 10000;
constexpr int kRetryOpenMs = 200;
// sun_path holds 108 bytes with the terminating NUL.
constexpr qsizetype kMaxSocketPathBytes = 107;

} // namespace

QByteArray EncodeOpenRequest(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    QByteArray frame(kOpenRequestMarker, 4);
    char length[4];
    qToBigEndian(static_cast<quint32>(utf8.size()), length);
    frame.append(length, 4);
    frame.append(utf8);
    return frame;
}

OpenRequestFrame DecodeOpenRequest(const QByteArray& bytes, QString& path) {
    path.clear();
    const QByteArray marker(kOpenRequestMarker, 4);
    if (!marker.startsWith(bytes.left(4)))
        return OpenRequestFrame::Invalid;
    if (bytes.size() < kOpenRequestHeaderBytes)
        return OpenRequestFrame::Incomplete;
    const quint64 length = qFromBigEndian<quint32>(bytes.constData() + 4);
    if (length == 0 || length > static_cast<quint64>(kOpenRequestMaxPathBytes))
        return OpenRequestFrame::Invalid;
    const qsizetype size = static_cast<qsizetype>(length);
    if (bytes.size() < kOpenRequestHeaderBytes + size)
        return OpenRequestFrame::Incomplete;
    const QByteArray utf8 = bytes.mid(kOpenRequestHeaderBytes, size);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(utf8);
    if (decoder.hasError() || utf8.contains('\0') || !QDir::isAbsolutePath(text))
        return OpenRequestFrame::Invalid;
    path = std::move(text);
    return OpenRequestFrame::Complete;
}

QString AbsoluteRequestPath(const QString& path, const QString& workingFolder) {
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    if (workingFolder.endsWith(QLatin1Char('/')))
        return workingFolder + path;
    return workingFolder + QLatin1Char('/') + path;
}

QString DesignerSocketPath(const QString& programFolder) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    QString folder = QFileInfo(programFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = PathAsOpened(programFolder);
    const QByteArray hash =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString path = runtime + QStringLiteral("/QVRStandard-") + QString::fromLatin1(hash);
    if (QFile::encodeName(path).size() > kMaxSocketPathBytes) {
        std::fprintf(stderr, "QVRStandard: the runtime folder's path is too long for a socket; "
                             "files opened from the desktop start designers of their own.\n");
        return {};
    }
    return path;
}

// The designer's end of the socket, on its own thread: reads one request a connection,
// answers once it is queued, and drops garbage and connections that stay silent.
class OpenRequestListener : public QObject {
public:
    explicit OpenRequestListener(DesignerInstance* owner) : owner_(owner) {}

    bool Listen(const QString& socketPath) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        if (!server_->listen(socketPath)) {
            std::fprintf(stderr, "QVRStandard: cannot listen on %s: %s\n", qPrintable(socketPath),
                         qPrintable(server_->errorString()));
            return false;
        }
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = server_->nextPendingConnection())
                Accept(socket);
        });
        return true;
    }

private:
    void Accept(QLocalSocket* socket) {
        auto* buffer = new QByteArray;
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] { Drop(socket); });
        idle->start(kIdleConnectionMs);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, idle] {
            if (!idle->isActive())
                return; // answered or dropped already
            *buffer += socket->read(kOpenRequestHeaderBytes + kOpenRequestMaxPathBytes -
                                    buffer->size() + 1);
            QString path;
            switch (DecodeOpenRequest(*buffer, path)) {
            case OpenRequestFrame::Incomplete:
                return;
            case OpenRequestFrame::Invalid:
                idle->stop();
                Drop(socket);
                return;
            case OpenRequestFrame::Complete:
                idle->stop();
                Answer(socket, path);
                return;
            }
        });
    }

    static void Drop(QLocalSocket* socket) {
        socket->abort();
        socket->deleteLater();
    }

    // A sender that left before the answer opens the file itself: its request is dropped.
    void Answer(QLocalSocket* socket, const QString& path) {
        if (socket->state() != QLocalSocket::ConnectedState) {
            Drop(socket);
            return;
        }
        socket->write(&kOpenRequestQueued, 1);
        if (!socket->flush() || socket->bytesToWrite() > 0 ||
            socket->state() != QLocalSocket::ConnectedState) {
            Drop(socket);
            return;
        }
        QMetaObject::invokeMethod(
            owner_, [owner = owner_, path] { owner->Enqueue(path); }, Qt::QueuedConnection);
        socket->disconnectFromServer();
    }

    DesignerInstance* owner_;
    QLocalServer* server_ = nullptr;
};

DesignerInstance::DesignerInstance(QString socketPath)
    : socketPath_(std::move(socketPath)), retry_(new QTimer(this)) {
    retry_->setSingleShot(true);
    retry_->setInterval(kRetryOpenMs);
    connect(retry_, &QTimer::timeout, this, [this] { Drain(); });
}

DesignerInstance::~DesignerInstance() {
    if (thread_) {
        thread_->quit();
        thread_->wait();
        delete listener_; // closes the server and removes its socket
    }
}

// Connects to the socket: None when nobody listens there (no file, or a killed designer's),
// Answering when a designer accepted, else Silent. A request is sent when `path` is given:
// then Answering only when it was queued.
DesignerInstance::Peer DesignerInstance::Send(const QString* path) {
    if (socketPath_.isEmpty())
        return Peer::None;
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(kConnectMs)) {
        const auto error = socket.error();
        return error == QLocalSocket::ServerNotFoundError ||
                       error == QLocalSocket::ConnectionRefusedError
                   ? Peer::None
                   : Peer::Silent;
    }
    if (!path)
        return Peer::Answering;
    const QDeadlineTimer deadline(kAnswerMs);
    socket.write(EncodeOpenRequest(*path));
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(deadline.remainingTime())) {
    }
    while (socket.bytesAvailable() < 1 && socket.waitForReadyRead(deadline.remainingTime())) {
    }
    char answer = 0;
    if (socket.getChar(&answer) && answer == kOpenRequestQueued)
        return Peer::Answering;
    socket.abort();
    return Peer::Silent;
}

bool DesignerInstance::HandOver(const QString& path) {
    Peer peer = Send(&path);
    if (peer != Peer::None || socketPath_.isEmpty())
        return peer == Peer::Answering;
    {
        // Another start may be taking the socket this very moment: the lock decides.
        QLockFile lock(socketPath_ + QStringLiteral(".lock"));
        if (!lock.tryLock(kLockMs))
            return false;
        peer = Send(nullptr);
        if (peer == Peer::None) {
            StartListening();
            return false;
        }
    }
    return peer == Peer::Answering && Send(&path) == Peer::Answering;
}

void DesignerInstance::Listen() {
    if (socketPath_.isEmpty() || Send(nullptr) != Peer::None)
        return;
    QLockFile lock(socketPath_ + QStringLiteral(".lock"));
    if (lock.tryLock(kLockMs) && Send(nullptr) == Peer::None)
        StartListening();
}

bool DesignerInstance::StartListening() {
    // Only reached when nobody accepts on the socket: what is left is a dead designer's.
    QLocalServer::removeServer(socketPath_);
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("OpenRequests"));
    listener_ = new OpenRequestListener(this);
    listener_->moveToThread(thread_.get());
    thread_->start();
    bool listening = false;
    QMetaObject::invokeMethod(
        listener_, [this, &listening] { listening = listener_->Listen(socketPath_); },
        Qt::BlockingQueuedConnection);
    if (!listening) {
        thread_->quit();
        thread_->wait();
        delete listener_;
        listener_ = nullptr;
        thread_.reset();
    }
    return listening;
}

bool DesignerInstance::IsListening() const {
    return thread_ != nullptr;
}

void DesignerInstance::SetOpener(std::function<void(const QString&)> opener) {
    opener_ = std::move(opener);
    Drain();
}

void DesignerInstance::Enqueue(const QString& path) {
    queue_ << path;
    QTimer::singleShot(0, this, [this] { Drain(); });
}

void DesignerInstance::Drain() {
    if (draining_ || !opener_)
        return;
    while (!queue_.isEmpty()) {
        // Not under a modal window, an open menu or inside a nested event loop: the label
        // would open beneath a dialog that does not expect it.
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
            QThread::currentThread()->loopLevel() > 1) {
            retry_->start();
            return;
        }
        draining_ = true;
        opener_(queue_.takeFirst());
        draining_ = false;
    }
}

} // namespace vantrix
