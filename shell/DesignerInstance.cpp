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
#include <QProcess>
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
// Connections held at once (each a descriptor) stay far below the usual limit of 1,024;
// past the cap a new one is closed at once, so a flood never makes accept() fail.
constexpr int kMaxHeldConnections = 64;
// How often a designer whose server stopped (accept() failed) tries to listen again.
constexpr int kRelistenMs = 250;
// A designer quitting closes a request unanswered: the sender tries again for this long.
constexpr int kRefusedRetryMs = 100;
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

namespace {

enum class Peer { None, Answering, Silent, Closed };

// Connects to the socket: None when nobody listens there (no file, or a killed designer's),
// Answering when a designer accepted, Closed when it closed the connection without an
// answer (it is quitting, or holds too many connections), else Silent. A request is sent
// when `path` is given: then Answering only when it was queued.
Peer Knock(const QString& socketPath, const QString* path) {
    if (socketPath.isEmpty())
        return Peer::None;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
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
    const bool closed = socket.state() == QLocalSocket::UnconnectedState && !deadline.hasExpired();
    socket.abort();
    return closed ? Peer::Closed : Peer::Silent;
}

} // namespace

// The designer's end of the socket, on its own thread: reads one request a connection,
// answers once it is queued, and drops garbage and connections that stay silent. When the
// server stops on an error (accept() failing) it listens again by the rule of a start.
class OpenRequestListener : public QObject {
public:
    OpenRequestListener(DesignerInstance* owner, QString socketPath)
        : owner_(owner), socketPath_(std::move(socketPath)) {}

    bool Listen() {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        if (!server_->listen(socketPath_)) {
            std::fprintf(stderr, "QVRStandard: cannot listen on %s: %s\n", qPrintable(socketPath_),
                         qPrintable(server_->errorString()));
            return false;
        }
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = server_->nextPendingConnection())
                Accept(socket);
        });
        watch_ = new QTimer(this);
        connect(watch_, &QTimer::timeout, this, [this] { ListenAgain(); });
        watch_->start(kRelistenMs);
        return true;
    }

    // Closes the server (removing its socket) and every connection, on this thread, where
    // their timers live.
    void Shut() {
        delete watch_;
        watch_ = nullptr;
        delete server_;
        server_ = nullptr;
    }

private:
    void Accept(QLocalSocket* socket) {
        if (held_ >= kMaxHeldConnections) {
            Drop(socket);
            return;
        }
        ++held_;
        auto* buffer = new QByteArray;
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] { Drop(socket); });
        idle->start(kIdleConnectionMs);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        connect(socket, &QObject::destroyed, this, [this] { --held_; });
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
    // The path reaches the owner in this same call, so a designer that stops this thread
    // has every path it answered.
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
        owner_->Arrived(path);
        socket->disconnectFromServer();
    }

    // The server closes itself and removes its socket when accept() fails (no descriptor
    // left). Only when nobody answers there, under the lock, is the socket taken again;
    // a designer that took it meanwhile is the one.
    void ListenAgain() {
        if (server_->isListening())
            return;
        owner_->listening_ = false;
        switch (Knock(socketPath_, nullptr)) {
        case Peer::Answering:
            watch_->stop();
            return;
        case Peer::None:
            break;
        default:
            return; // next time: a designer that does not answer, or no descriptor to knock
        }
        QLockFile lock(socketPath_ + QStringLiteral(".lock"));
        if (!lock.tryLock(0) || Knock(socketPath_, nullptr) != Peer::None)
            return;
        QLocalServer::removeServer(socketPath_);
        if (server_->listen(socketPath_))
            owner_->listening_ = true;
    }

    DesignerInstance* owner_;
    const QString socketPath_;
    QLocalServer* server_ = nullptr;
    QTimer* watch_ = nullptr;
    int held_ = 0;
};

DesignerInstance::DesignerInstance(QString socketPath)
    : socketPath_(std::move(socketPath)), retry_(new QTimer(this)) {
    retry_->setSingleShot(true);
    retry_->setInterval(kRetryOpenMs);
    connect(retry_, &QTimer::timeout, this, [this] { Drain(); });
}

DesignerInstance::~DesignerInstance() {
    StopListening();
}

bool DesignerInstance::HandOver(const QString& path) {
    // A designer that is quitting closes the request unanswered: once its socket is gone
    // this run takes it.
    const QDeadlineTimer deadline(kAnswerMs);
    Peer peer = Knock(socketPath_, &path);
    while (peer == Peer::Closed && !deadline.hasExpired()) {
        QThread::msleep(kRefusedRetryMs);
        peer = Knock(socketPath_, &path);
    }
    if (peer != Peer::None || socketPath_.isEmpty())
        return peer == Peer::Answering;
    {
        // Another start may be taking the socket this very moment: the lock decides.
        QLockFile lock(socketPath_ + QStringLiteral(".lock"));
        if (!lock.tryLock(kLockMs))
            return false;
        peer = Knock(socketPath_, nullptr);
        if (peer == Peer::None) {
            StartListening();
            return false;
        }
    }
    return peer == Peer::Answering && Knock(socketPath_, &path) == Peer::Answering;
}

void DesignerInstance::Listen() {
    if (socketPath_.isEmpty() || Knock(socketPath_, nullptr) != Peer::None)
        return;
    QLockFile lock(socketPath_ + QStringLiteral(".lock"));
    if (lock.tryLock(kLockMs) && Knock(socketPath_, nullptr) == Peer::None)
        StartListening();
}

bool DesignerInstance::StartListening() {
    // Only reached when nobody accepts on the socket: what is left is a dead designer's.
    QLocalServer::removeServer(socketPath_);
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("OpenRequests"));
    listener_ = new OpenRequestListener(this, socketPath_);
    listener_->moveToThread(thread_.get());
    thread_->start();
    bool listening = false;
    QMetaObject::invokeMethod(
        listener_, [this, &listening] { listening = listener_->Listen(); },
        Qt::BlockingQueuedConnection);
    listening_ = listening;
    if (!listening)
        StopListening();
    return listening;
}

void DesignerInstance::StopListening() {
    if (!thread_)
        return;
    QMetaObject::invokeMethod(
        listener_, [listener = listener_] { listener->Shut(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete listener_;
    listener_ = nullptr;
    thread_.reset();
    listening_ = false;
}

bool DesignerInstance::IsListening() const {
    return listening_;
}

void DesignerInstance::SetOpener(std::function<bool(const QString&)> opener) {
    opener_ = std::move(opener);
    Drain();
}

void DesignerInstance::Enqueue(const QString& path) {
    queue_ << path;
    QTimer::singleShot(0, this, [this] { Drain(); });
}

void DesignerInstance::Arrived(const QString& path) {
    {
        const QMutexLocker lock(&arrivedMutex_);
        arrived_ << path;
    }
    QMetaObject::invokeMethod(
        this, [this] { Drain(); }, Qt::QueuedConnection);
}

void DesignerInstance::TakeArrived() {
    const QMutexLocker lock(&arrivedMutex_);
    queue_ += arrived_;
    arrived_.clear();
}

QStringList DesignerInstance::Close() {
    StopListening();
    TakeArrived();
    retry_->stop();
    QStringList left;
    left.swap(queue_);
    return left;
}

void DesignerInstance::Drain() {
    TakeArrived();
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
        const bool opened = opener_(queue_.front());
        draining_ = false;
        if (!opened)
            return;
        queue_.removeFirst();
    }
}

bool StartDesignerFor(const QString& program, const QStringList& files) {
    if (files.isEmpty())
        return true;
    if (QProcess::startDetached(program, QStringList{QStringLiteral("open")} + files))
        return true;
    std::fprintf(stderr, "QVRStandard: cannot start %s to open:\n", qPrintable(program));
    for (const QString& file : files)
        std::fprintf(stderr, "  %s\n", qPrintable(file));
    return false;
}

} // namespace vantrix
