#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QThread;
class QTimer;

namespace vantrix {

// The request a start with "open FILE" sends to the designer already running: a marker, the
// length of the path in four big-endian bytes, then the path in UTF-8 (a file name may hold a
// line end). The designer answers one byte once the path is queued.
inline constexpr char kOpenRequestMarker[] = "QVRo";
inline constexpr qsizetype kOpenRequestHeaderBytes = 8;
// Far above any path the system accepts: a longer frame is garbage.
inline constexpr qsizetype kOpenRequestMaxPathBytes = 16384;
inline constexpr char kOpenRequestQueued = '+';

QByteArray EncodeOpenRequest(const QString& path);
enum class OpenRequestFrame { Incomplete, Complete, Invalid };
// Reads the request at the front of `bytes`. Invalid for another marker, an empty or
// over-long path, bytes that are not UTF-8, a NUL or a path that is not absolute.
OpenRequestFrame DecodeOpenRequest(const QByteArray& bytes, QString& path);

// `path` as the sender names it, made absolute by joining it to `workingFolder`, without
// cleaning: "lnk/.." must stay for the opener to resolve as the file system does.
QString AbsoluteRequestPath(const QString& path, const QString& workingFolder);

// The socket of the designer of `programFolder` for this user: in the user's runtime folder,
// named after a hash of the folder's canonical path. Empty when there is no runtime folder or
// the path is too long for a socket.
QString DesignerSocketPath(const QString& programFolder);

class OpenRequestListener;

// The one designer of a user and program folder. A start first looks for the designer
// already running; only when none answers the socket, under a lock file beside it, does it
// take the socket over (a killed designer's socket stays behind). The listener runs on a
// thread of its own and answers at once; the queued files open on the window's thread once
// nothing modal is up and no nested event loop (a print run's) is running.
class DesignerInstance : public QObject {
public:
    explicit DesignerInstance(QString socketPath);
    ~DesignerInstance() override;

    // "open FILE": true when the running designer took the absolute `path` (this run ends).
    // Otherwise this run becomes the designer, listening unless a designer that does not
    // answer holds the socket.
    bool HandOver(const QString& path);
    // A plain start: listens unless a designer is running.
    void Listen();
    bool IsListening() const;

    // Files handed over open through `opener`, in the order they came.
    void SetOpener(std::function<void(const QString&)> opener);
    void Enqueue(const QString& path);

private:
    enum class Peer { None, Answering, Silent };
    Peer Send(const QString* path);
    bool StartListening();
    void Drain();

    QString socketPath_;
    std::unique_ptr<QThread> thread_;
    OpenRequestListener* listener_ = nullptr; // lives on thread_
    std::function<void(const QString&)> opener_;
    QStringList queue_;
    QTimer* retry_;
    bool draining_ = false;
};

} // namespace vantrix
