/*
 * Runs the cloud label service end to end against a local CloudTestServer over TLS. Uploads and
 * the list, fetch and remove workers go through the real request code and the real wait dialog.
 * Each test then checks what the server logged and what RecordingPrompt captured. FormRun wraps
 * RunCloudWait so that a worker's reply and downloaded path land in plain fields, and it can act
 * on the dialog while a transfer runs. SilentListener and EscapeWhen set up transfers that stop
 * before or after the request goes out, and the fetch tests seed an earlier cache file that must
 * survive every failed reply byte for byte.
 */
#include "shell/CloudStorage.h"

#include "model/LabelFile.h"
#include "tests/canvas/CanvasTestSupport.h"

#include "tests/shell/CloudTestServer.h"
#include "tests/shell/ShellTestSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vantrix;
using shelltest::RecordingPrompt;

namespace {

// Points the endpoint at the test server on loopback and adds its CA file. Without that file the
// handshake is refused, as UntrustedCertificatesAreRefused checks.
CloudEndpoint EndpointOf(const CloudTestServer& server) {
    CloudEndpoint endpoint;
    endpoint.host = QStringLiteral("127.0.0.1");
    endpoint.port = server.port();
    endpoint.caFile = server.caFile();
    return endpoint;
}

// Encodes a label with no elements and a fixed id, so two copies differ only by width. The tests
// use 5000, 6000 and 7000 to tell one copy from another.
QByteArray LabelBytes(int32_t width) {
    DPaper paper;
    paper.labelWidth = width;
    paper.labelHeight = 3000;
    paper.labelId = QStringLiteral("AAAAAAAA-1111-2222-3333-444444444444");
    std::vector<char> bytes;
    EncodeZLFLabel(&paper, ElementMap(), bytes);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Returns "<missing>" when the file cannot be opened, so a vanished cache fails the comparisons
// instead of matching an empty expected body.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs a form request behind the real wait dialog and collects what reaches the UI thread.
struct FormRun {
    QWidget owner;
    QByteArray reply;
    QString downloaded;
    // Tells an empty reply apart from no reply at all.
    bool replied = false;

    // Results are read right after RunCloudWait returns, so the call only ends once the task is
    // over. The poll timer is therefore started before the call, so that its ticks run while the
    // dialog waits.
    void Run(LoadingTask task, const CloudEndpoint& endpoint, const QByteArray& body,
             const QString& path = {}, const std::function<void(CLoadingDlg&)>& whileWaiting = {}) {
        CloudRequestParam param;
        param.owner = &owner;
        param.endpoint = endpoint;
        param.body = body;
        param.path = path;
        param.onReply = [this](const QByteArray& bytes) {
            replied = true;
            reply = bytes;
        };
        param.onDownloaded = [this](const QString& file) { downloaded = file; };
        if (whileWaiting) {
            // Once the wait dialog is up and its task runs, act on it as a person would.
            QTimer poll;
            poll.setInterval(50);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto* dialog = dynamic_cast<CLoadingDlg*>(QApplication::activeModalWidget());
                if (dialog && dialog->workerRunning()) {
                    poll.stop();
                    // The 500 ms delay lets the transfer get under way. Because dialog is the
                    // context object, Qt drops the call if the dialog is destroyed first.
                    // whileWaiting is captured by reference, which stays valid because
                    // RunCloudWait has not returned yet.
                    QTimer::singleShot(500, dialog,
                                       [dialog, &whileWaiting] { whileWaiting(*dialog); });
                }
            });
            poll.start();
            RunCloudWait(task, &param, QStringLiteral("正在加载云端标签列表..."), nullptr,
                         &param.cancelled);
            return;
        }
        RunCloudWait(task, &param, QStringLiteral("正在加载云端标签列表..."), nullptr,
                     &param.cancelled);
    }
};

} // namespace

TEST(CloudStorage, UploadReachesTheServiceAsFiveParts) {
    CloudTestServer server;
    ASSERT_TRUE(server.Start());
    RecordingPrompt prompt;
    // The fake clock fixes the time stamp that the expected status line at the end carries.
    shelltest::FakeClock clock;
    QWidget mainWindow;
    // The explicit length 19 keeps the embedded NUL. The CR LF, the leading "--" and the 0xfe byte
    // check that the file part travels as raw bytes and is never read as a boundary.
    QByteArray label("ZLF\0label\r\n--bytes\xfe", 19);
    UploadLabelToCloud(QStringLiteral("GUID-1"), QStringLiteral("标签"), label, &mainWindow,
                       QStringLiteral("MID-7"), EndpointOf(server));
    const QJsonArray requests = server.Requests();
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject request = requests.at(0).toObject();
    EXPECT_EQ(request["path"].toString(), "/SaveLabel.ashx");
    const QString ctype = request["ctype"].toString();
    ASSERT_TRUE(
        ctype.startsWith("multipart/form-data; boundary=----------ei4Ij5I5Ef1gL6KM7Ef1ch2ae0ei4"));
    // Everything after the first '=' of the content type is the boundary. The body must close with
    // that boundary followed by "--" and CR LF.
    const QByteArray boundary = ctype.section('=', 1).toLatin1();
    const QByteArray body = QByteArray::fromHex(request["body_hex"].toString().toLatin1());
    EXPECT_TRUE(body.endsWith("\r\n--" + boundary + "--\r\n"));
    const QJsonArray parts = request["parts"].toArray();
    ASSERT_EQ(parts.size(), 5);
    // The parts must come in this order with exactly these bytes, and the label name is sent as
    // UTF-8.
    const QStringList names{"MachineId", "LabelId", "LabelName", "ProductType", "File"};
    const QList<QByteArray> values{"MID-7", "GUID-1", QStringLiteral("标签").toUtf8(),
                                   "QVRStandard", label};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(parts.at(i)["name"].toString(), names.at(i));
        EXPECT_EQ(parts.at(i)["hex"].toString().toLatin1(), values.at(i).toHex());
    }
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('|').toStdString();
    EXPECT_EQ(prompt.statuses, QStringList{"[09:05:07] 标签上传到云端成功！"});

    // A second upload gets another boundary; a refusal shows the service's text as it is.
    server.Answer("/SaveLabel.ashx", 200, R"({"ret":3,"msg":"<b>满</b>"})");
    // An empty id and an empty name still send a request, since the count becomes 2. Only the
    // three cases further down block sending.
    UploadLabelToCloud({}, {}, label, &mainWindow, QStringLiteral("MID-7"), EndpointOf(server));
    ASSERT_EQ(server.Requests().size(), 2);
    EXPECT_NE(server.Requests().at(1)["ctype"].toString(), ctype);
    EXPECT_EQ(prompt.messages, QStringList{"<b>满</b>"});

    // Nothing is sent without an identifier, a main window or a service address.
    UploadLabelToCloud({}, {}, label, &mainWindow, {}, EndpointOf(server));
    UploadLabelToCloud({}, {}, label, nullptr, "M", EndpointOf(server));
    UploadLabelToCloud({}, {}, label, &mainWindow, "M", CloudEndpoint{});
    // The count stays at 2, so each of the three calls returned without connecting.
    EXPECT_EQ(server.Requests().size(), 2);
}

TEST(CloudStorage, UntrustedCertificatesAreRefused) {
    // Both certificate kinds must fail the handshake. The server then logs no request and the
    // upload shows the network failure message.
    for (const auto certificate :
         {CloudTestServer::Certificate::OtherCa, CloudTestServer::Certificate::OtherHost}) {
        CloudTestServer server;
        ASSERT_TRUE(server.Start(certificate));
        RecordingPrompt prompt;
        QWidget mainWindow;
        UploadLabelToCloud({}, {}, "x", &mainWindow, "M", EndpointOf(server));
        EXPECT_EQ(prompt.messages, QStringList{"操作失败：网络故障！"});
        EXPECT_TRUE(server.Requests().isEmpty());
        // Without the extra CA the system store does not know the test CA either.
        CloudEndpoint plain = EndpointOf(server);
        plain.caFile.clear();
        // A direct CloudPost checks the same refusal below the upload code and expects Failed as
        // its outcome.
        EXPECT_EQ(CloudPost(plain, "/GetStorageInfo.ashx", kFormContentType, "a=b").outcome,
                  CloudHttpReply::Outcome::Failed);
        EXPECT_TRUE(server.Requests().isEmpty());
    }
}

TEST(CloudStorage, StatusFailuresAndFormValues) {
    CloudTestServer server;
    ASSERT_TRUE(server.Start());
    RecordingPrompt prompt;
    // Both paths answer with status 500. The fetch message carries the body "busy", while the list
    // message is a fixed text and "oops" never shows.
    server.Answer("/GetLabelFile.ashx", 500, "busy");
    server.Answer("/GetStorageInfo.ashx", 500, "oops");
    QTemporaryDir temp;
    FormRun fetch;
    fetch.Run(&CloudFetchWorker, EndpointOf(server),
              CloudFormBody(CloudRequest::Fetch, "MID", "x&LabelId=y"), temp.filePath("a.zlf"));
    EXPECT_EQ(prompt.messages, QStringList{"获取标签文件失败：busy"});
    EXPECT_TRUE(fetch.downloaded.isEmpty());
    // A failed fetch leaves no file at its target path.
    EXPECT_FALSE(QFile::exists(temp.filePath("a.zlf")));
    FormRun list;
    list.Run(&CloudListWorker, EndpointOf(server), CloudFormBody(CloudRequest::List, "MID"));
    EXPECT_EQ(prompt.messages.value(1), "操作失败：服务器内部错误！");
    EXPECT_FALSE(list.replied);

    const QJsonArray requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0)["ctype"].toString(), "application/x-www-form-urlencoded");
    const QJsonObject form = requests.at(0)["form"].toObject();
    // QJsonObject returns its keys sorted, so this line checks the set of fields, not the order
    // they were sent in.
    EXPECT_EQ(form.keys(), (QStringList{"LabelId", "MachineId", "ProductType"}));
    EXPECT_EQ(form["LabelId"].toArray(), QJsonArray{"x&LabelId=y"});
    EXPECT_EQ(form["ProductType"].toArray(), QJsonArray{"QVRStandard"});
    EXPECT_EQ(requests.at(1)["path"].toString(), "/GetStorageInfo.ashx");

    // A good list reply reaches the UI thread as sent.
    server.Answer("/GetStorageInfo.ashx", 200, R"({"ret":0,"msg":"","data":null})");
    FormRun good;
    good.Run(&CloudListWorker, EndpointOf(server), CloudFormBody(CloudRequest::List, "MID"));
    EXPECT_TRUE(good.replied);
    EXPECT_EQ(good.reply, R"({"ret":0,"msg":"","data":null})");
}

TEST(CloudStorage, FetchKeepsTheEarlierCopyUnlessComplete) {
    CloudTestServer server;
    ASSERT_TRUE(server.Start());
    RecordingPrompt prompt;
    QTemporaryDir temp;
    const QString cache = temp.filePath("标签.zlf");
    {
        // The cache is seeded with text that is not a label, so any write by a failed fetch shows
        // up in ReadFile.
        QFile earlier(cache);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier copy");
    }
    const QByteArray label = LabelBytes(5000);
    const auto body = CloudFormBody(CloudRequest::Fetch, "MID", "F1");
    struct Case {
        QString mode;
        QByteArray answer;
    };
    // The huge reply is one byte over kMaxCloudReplyBytes. It is served once in "normal" mode and
    // once in "nolength" mode, and both must be refused.
    const QByteArray huge(kMaxCloudReplyBytes + 1, 'h');
    const QByteArray longLabel = LabelBytes(5000) + QByteArray(100000, 'L');
    // Each case must end with the network failure message and no download. The earlier bytes must
    // be intact, and the folder must hold no second file, which rules out a leftover partial file.
    for (const Case& c : {Case{"cut", longLabel}, Case{"normal", huge}, Case{"nolength", huge}}) {
        SCOPED_TRACE(c.mode.toStdString());
        prompt.messages.clear();
        server.Answer("/GetLabelFile.ashx", 200, c.answer, c.mode);
        FormRun run;
        run.Run(&CloudFetchWorker, EndpointOf(server), body, cache);
        EXPECT_EQ(prompt.messages, QStringList{"获取标签文件失败：网络故障！"});
        EXPECT_TRUE(run.downloaded.isEmpty());
        EXPECT_EQ(ReadFile(cache), "earlier copy");
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList{"标签.zlf"});
    }
    // A complete label at status 200 replaces the cache, and the fetch reports its path.
    server.Answer("/GetLabelFile.ashx", 200, label);
    prompt.messages.clear();
    FormRun run;
    run.Run(&CloudFetchWorker, EndpointOf(server), body, cache);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(run.downloaded, cache);
    EXPECT_EQ(ReadFile(cache), label);

    // A cache file that cannot be written.
    FormRun blocked;
    // The parent folder does not exist, so creating the cache file fails and a message of its own
    // appears.
    blocked.Run(&CloudFetchWorker, EndpointOf(server), body, temp.filePath("missing/x.zlf"));
    EXPECT_EQ(prompt.messages, QStringList{"获取标签文件失败：创建缓存文件出错！"});
    EXPECT_TRUE(blocked.downloaded.isEmpty());
}

// A reply of status 200 that is no label must not cost the good copy of the cache.
TEST(CloudStorage, FetchedBytesMustReadAsALabelBeforeTheyReplaceTheCache) {
    CloudTestServer server;
    ASSERT_TRUE(server.Start());
    RecordingPrompt prompt;
    QTemporaryDir temp;
    const QString cache = temp.filePath("标签.zlf");
    const QByteArray good = LabelBytes(5000);
    {
        QFile earlier(cache);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(good);
    }
    const auto body = CloudFormBody(CloudRequest::Fetch, "MID", "F1");
    // Width 6000 differs from the cached 5000 label, so any partial overwrite by the truncated
    // copy would show. Chopping 3 bytes makes the copy one that must be reported as damaged.
    QByteArray truncated = LabelBytes(6000);
    truncated.chop(3);
    // These are four replies at status 200: HTML, an empty body, a truncated label and a JSON
    // error. Each must be rejected with the damaged-label message and leave the cached label
    // unchanged byte for byte.
    for (const QByteArray& bad : {QByteArray("<html>maintenance</html>"), QByteArray(), truncated,
                                  QByteArray(R"({"ret":1,"msg":"no such label"})")}) {
        SCOPED_TRACE(bad.left(40).toStdString());
        prompt.messages.clear();
        server.Answer("/GetLabelFile.ashx", 200, bad);
        FormRun run;
        run.Run(&CloudFetchWorker, EndpointOf(server), body, cache);
        EXPECT_EQ(prompt.messages, QStringList{"标签文件已损坏！"});
        EXPECT_TRUE(run.downloaded.isEmpty());
        EXPECT_EQ(ReadFile(cache), good);
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList{"标签.zlf"});
    }
    // Another good label does replace it.
    const QByteArray newer = LabelBytes(7000);
    server.Answer("/GetLabelFile.ashx", 200, newer);
    prompt.messages.clear();
    FormRun run;
    run.Run(&CloudFetchWorker, EndpointOf(server), body, cache);
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('|').toStdString();
    EXPECT_EQ(run.downloaded, cache);
    EXPECT_EQ(ReadFile(cache), newer);
}

// The cases show the default limits as a 60000 ms floor plus one second for every 8192 bytes sent
// and received together, rounded down. For example, 200 bytes add 200 * 1000 / 8192 = 24 ms, and
// 8192 + 8192 bytes add 2000 ms.
TEST(CloudStorage, TimeLimitGrowsWithTheBodiesFromAFloor) {
    using std::chrono::milliseconds;
    struct Case {
        uint64_t sent, received;
        milliseconds expected;
    } cases[] = {
        {0, 0, milliseconds(60000)},
        {200, 0, milliseconds(60024)},
        {8192, 8192, milliseconds(62000)},
        {0, kMaxCloudReplyBytes, milliseconds(60000 + 1024 * 1000)},
        {UINT64_MAX, UINT64_MAX, milliseconds(60000 + (uint64_t(2) << 40) * 1000 / 8192)},
    };
    // Receiving kMaxCloudReplyBytes adds 1024 s at the default rate. Two UINT64_MAX counts must
    // give the limit for 2 << 40 bytes, not a wrapped sum.
    for (const Case& c : cases)
        EXPECT_EQ(CloudTimeLimit(CloudEndpoint{}.limits, c.sent, c.received), c.expected)
            << c.sent << " " << c.received;
    // With a 1500 ms floor and 1 << 20 bytes per second, 2 MiB of traffic adds 2000 ms, giving
    // 3500.
    EXPECT_EQ(CloudTimeLimit({milliseconds(1500), 1 << 20}, 1 << 20, 1 << 20), milliseconds(3500));
    // A rate of 0 counts as one byte per second: 3 bytes give 3000 ms on a zero floor.
    EXPECT_EQ(CloudTimeLimit({milliseconds(0), 0}, 3, 0), milliseconds(3000)); // no zero rate
}

// A server that announces 100000 bytes and sends one every half second would keep each
// request for half a day; every request ends at its time limit with the network message.
TEST(CloudStorage, SlowServerRequestsEndAtTheirTimeLimit) {
    CloudTestServer server;
    ASSERT_TRUE(server.Start());
    RecordingPrompt prompt;
    QTemporaryDir temp;
    const QString cache = temp.filePath("标签.zlf");
    {
        QFile earlier(cache);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier copy");
    }
    for (const char* path :
         {"/GetStorageInfo.ashx", "/RemoveLabel.ashx", "/GetLabelFile.ashx", "/SaveLabel.ashx"})
        server.Answer(path, 200, R"({"ret":0,"msg":""})", "slow");
    CloudEndpoint endpoint = EndpointOf(server);
    // Short limits make each slow request time out quickly; the default limits would allow more
    // than a minute.
    endpoint.limits = {std::chrono::milliseconds(1500), 1 << 20};
    // Remove reports through the list's failure message, so the first two cases expect the same
    // text.
    struct Case {
        LoadingTask task;
        CloudRequest request;
        QString message;
    } cases[] = {
        {&CloudListWorker, CloudRequest::List, "获取云端标签列表失败：网络故障！"},
        {&CloudRemoveWorker, CloudRequest::Remove, "获取云端标签列表失败：网络故障！"},
        {&CloudFetchWorker, CloudRequest::Fetch, "获取标签文件失败：网络故障！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        prompt.messages.clear();
        QElapsedTimer clock;
        clock.start();
        FormRun run;
        run.Run(c.task, endpoint, CloudFormBody(c.request, "MID", "F1"), cache);
        // Far below the half day the server would take; the limit here is 1.6 s.
        EXPECT_LT(clock.elapsed(), 30000);
        EXPECT_EQ(prompt.messages, QStringList{c.message});
        EXPECT_FALSE(run.replied);
        EXPECT_TRUE(run.downloaded.isEmpty());
    }
    // The timed-out fetch left the earlier cache content in place.
    EXPECT_EQ(ReadFile(cache), "earlier copy");

    prompt.messages.clear();
    QElapsedTimer clock;
    clock.start();
    QWidget mainWindow;
    UploadLabelToCloud("GUID-1", "标签", LabelBytes(5000), &mainWindow, "MID", endpoint);
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(prompt.messages, QStringList{"操作失败：网络故障！"});
    // Four logged requests show that each slow request reached the server before its time limit
    // cut it off.
    EXPECT_EQ(server.Requests().size(), 4);
}

// Escape or closing the wait dialog ends a transfer long before its time limit, and says so.
TEST(CloudStorage, WaitDialogEscapeOrCloseCancelsTheTransfer) {
    CloudTestServer server;
    ASSERT_TRUE(server.Start());
    RecordingPrompt prompt;
    server.Answer("/GetStorageInfo.ashx", 200, R"({"ret":0,"msg":""})", "slow");
    // Each way is applied through FormRun's whileWaiting hook, half a second after the list task
    // starts running.
    const std::function<void(CLoadingDlg&)> ways[] = {
        [](CLoadingDlg& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
        [](CLoadingDlg& dialog) { dialog.close(); },
    };
    for (const auto& way : ways) {
        prompt.messages.clear();
        QElapsedTimer clock;
        clock.start();
        FormRun run;
        run.Run(&CloudListWorker, EndpointOf(server), CloudFormBody(CloudRequest::List, "MID"), {},
                way);
        // The time limit is a minute; a cancelled transfer ends within a few seconds.
        EXPECT_LT(clock.elapsed(), 30000);
        // The user stopped it: no network failure to report.
        EXPECT_EQ(prompt.messages, QStringList{"操作已取消！"});
        EXPECT_FALSE(run.replied);
    }
}

namespace {

// A TCP listener on 127.0.0.1 that never accepts: connections complete in the kernel's
// backlog and the TLS handshake is never answered, so no request ever goes out.
class SilentListener {
public:
    SilentListener() {
        // The zeroed address asks for port 0, so the kernel picks a free port, and getsockname
        // reads it back into addr.
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
            ADD_FAILURE() << "no listener";
        port_ = ntohs(addr.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    // Copying is deleted because the destructor closes fd_; two copies would close the same
    // descriptor twice.
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Presses Escape on the wait dialog, as a person would, once its task runs and `ready` holds.
class EscapeWhen {
public:
    // Polls every 20 ms and presses Escape only once, then stops. The object must exist before the
    // upload or Run call starts, so that its timer ticks while the dialog waits.
    explicit EscapeWhen(std::function<bool()> ready) : ready_(std::move(ready)) {
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<CLoadingDlg*>(QApplication::activeModalWidget());
            if (dialog && dialog->workerRunning() && ready_()) {
                poll_.stop();
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        });
        poll_.start();
    }

private:
    std::function<bool()> ready_;
    QTimer poll_;
};

} // namespace

// Escape while the reply of an upload or a delete trickles in: the service has the request
// (and, for the upload, the label), so the message must not say nothing happened. A fetch
// changes nothing on the service, and a request stopped before it went out (the peer never
// answers the TLS handshake) did nothing: both say "操作已取消！".
TEST(CloudStorage, AStopAfterTheRequestWentOutSaysTheResultIsUnknown) {
    CloudTestServer server;
    ASSERT_TRUE(server.Start());
    SilentListener silent;
    RecordingPrompt prompt;
    QTemporaryDir temp;
    for (const char* path : {"/RemoveLabel.ashx", "/GetLabelFile.ashx", "/SaveLabel.ashx"})
        server.Answer(path, 200, R"({"ret":0,"msg":""})", "slow");
    // Upload and delete that reached the service expect the unknown-result text; every other case
    // expects the plain cancel text.
    const QString unknown = QStringLiteral("操作已取消，但服务器可能已完成该操作！");
    const QString cancelled = QStringLiteral("操作已取消！");
    struct Case {
        const char* name;
        CloudRequest request;
        bool silentPeer;
        QString message;
    } const cases[] = {
        {"upload received", CloudRequest::Upload, false, unknown},
        {"delete received", CloudRequest::Remove, false, unknown},
        {"fetch received", CloudRequest::Fetch, false, cancelled},
        {"upload never sent", CloudRequest::Upload, true, cancelled},
        {"delete never sent", CloudRequest::Remove, true, cancelled},
    };
    const QByteArray label = LabelBytes(5000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.messages.clear();
        // Counting the requests first lets the readiness check and the final count look only at
        // this case's request.
        const qsizetype before = server.Requests().size();
        CloudEndpoint endpoint = EndpointOf(server);
        if (c.silentPeer)
            endpoint.port = silent.port();
        QElapsedTimer clock;
        clock.start();
        // Escape once the service logged the whole request, or after half a second of a
        // handshake that gets no answer.
        EscapeWhen escape([&] {
            return c.silentPeer ? clock.elapsed() > 500 : server.Requests().size() > before;
        });
        if (c.request == CloudRequest::Upload) {
            QWidget mainWindow;
            UploadLabelToCloud("GUID-1", "标签", label, &mainWindow, "MID", endpoint);
        } else {
            FormRun run;
            run.Run(c.request == CloudRequest::Remove ? &CloudRemoveWorker : &CloudFetchWorker,
                    endpoint, CloudFormBody(c.request, "MID", "F1"), temp.filePath("标签.zlf"));
            EXPECT_FALSE(run.replied);
            EXPECT_TRUE(run.downloaded.isEmpty());
        }
        EXPECT_LT(clock.elapsed(), 30000); // the time limit would be over a minute
        EXPECT_EQ(prompt.messages, QStringList{c.message});
        const QJsonArray requests = server.Requests();
        // A request reached the service exactly when the peer was the real server.
        ASSERT_EQ(requests.size(), before + (c.silentPeer ? 0 : 1));
        if (c.request == CloudRequest::Upload && !c.silentPeer) {
            const QJsonArray parts = requests.last()["parts"].toArray();
            ASSERT_EQ(parts.size(), 5);
            // The logged upload holds the whole label in its fifth part, so the service had the
            // label before Escape was pressed.
            EXPECT_EQ(parts.at(4)["hex"].toString().toLatin1(), label.toHex());
        }
    }
    // No fetch case completed, so the cache file was never created.
    EXPECT_FALSE(QFile::exists(temp.filePath("标签.zlf")));
}

TEST(CloudStorage, DocumentUploadNeedsASavedLabel) {
    CloudTestServer server;
    ASSERT_TRUE(server.Start());
    RecordingPrompt prompt;
    QWidget mainWindow;
    canvastest::CanvasFixture fixture(400, 300, 5000, 3000);
    UIBaseCanvas& canvas = *fixture.canvas;
    canvas.paper.labelId = QStringLiteral("AAAAAAAA-1111-2222-3333-444444444444");
    // One undo step followed by MarkSaved gives a saved state that has no file path yet.
    canvas.PushUndo(0);
    canvas.MarkSaved();

    // No file path yet, then a path with unsaved changes: nothing reaches the service.
    UploadDocumentToCloud(canvas, "标签", &mainWindow, "MID", EndpointOf(server));
    canvas.SetFilePath("/labels/标签.zlf");
    canvastest::AddEveryElementKind(canvas);
    canvas.PushUndo(3);
    UploadDocumentToCloud(canvas, "标签", &mainWindow, "MID", EndpointOf(server));
    EXPECT_EQ(prompt.messages, (QStringList{"请选保存标签！", "请选保存标签！"}));
    EXPECT_TRUE(server.Requests().isEmpty());

    canvas.MarkSaved();
    prompt.messages.clear();
    UploadDocumentToCloud(canvas, "标签", &mainWindow, "MID", EndpointOf(server));
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('|').toStdString();
    ASSERT_EQ(server.Requests().size(), 1);
    std::vector<char> bytes;
    // The file part must equal a fresh encoding of the canvas's paper and elements. The id part
    // must be the paper's label id and the name part the given name.
    EncodeZLFLabel(&canvas.paper, canvas.elements, bytes);
    const QJsonArray parts = server.Requests().at(0)["parts"].toArray();
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts.at(1)["hex"].toString().toLatin1(), canvas.paper.labelId.toLatin1().toHex());
    EXPECT_EQ(parts.at(2)["hex"].toString().toLatin1(), QStringLiteral("标签").toUtf8().toHex());
    EXPECT_EQ(parts.at(4)["hex"].toString().toLatin1(),
              QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex());
}
