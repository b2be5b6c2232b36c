#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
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
// nothing modal is up and no nested event loop (a print run's) is running. A designer that
// quits gives the files it took but did not open to the next one (Close).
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
    // Whether this designer takes the files opened from the desktop now.
    bool IsListening() const;

    // Files handed over open through `opener`, in the order they came. An opener that
    // returns false (the window has closed: the designer is quitting) keeps the file queued.
    void SetOpener(std::function<bool(const QString&)> opener);
    void Enqueue(const QString& path);

    // Stops listening and gives back every file taken and not opened, those still on their
    // way from the listener included: they open in the designer started next.
    QStringList Close();

private:
    friend class OpenRequestListener;
    // From the listener's thread: a file whose sender was told it is taken.
    void Arrived(const QString& path);
    bool StartListening();
    void StopListening();
    void TakeArrived();
    void Drain();

    QString socketPath_;
    std::unique_ptr<QThread> thread_;
    OpenRequestListener* listener_ = nullptr; // lives on thread_
    std::atomic<bool> listening_{false};
    std::function<bool(const QString&)> opener_;
    QMutex arrivedMutex_;
    QStringList arrived_; // under arrivedMutex_
    QStringList queue_;
    QTimer* retry_;
    bool draining_ = false;
};

// Starts `program` as a designer for `files` ("open FILE..."), on its own.
bool StartDesignerFor(const QString& program, const QStringList& files);

} // namespace vantrix
