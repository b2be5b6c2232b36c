/*
 * Tests the cloud request helpers without a network: the path for each request kind, the
 * URL-encoded form bodies, the multipart upload body, the judging of server replies, the cache
 * file names and the endpoint read from a settings file. Form and multipart bodies are parsed with
 * Python's standard library through runProcess, so those expectations rest on an independent
 * parser and not only on string matches. Reply judging and cache naming are checked case by case
 * from tables.
 */
#include "shell/CloudRequests.h"

#include "shell/CloudClient.h"

#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrix;
using namespace testsupport;

namespace {

// Python's email parser splits a multipart body and prints each part as JSON.
const char kParseMultipart[] = R"PY(
import sys, json, email, email.policy
body = sys.stdin.buffer.read()
ctype = sys.argv[1]
msg = email.message_from_bytes(b"Content-Type: " + ctype.encode() + b"\r\n\r\n" + body,
                               policy=email.policy.HTTP)
parts = []
for p in msg.iter_parts():
    parts.append({"name": p.get_param("name", header="content-disposition"),
                  "filename": p.get_filename(),
                  "type": p.get_content_type(),
                  "hex": p.get_payload(decode=True).hex()})
print(json.dumps(parts))
)PY";

// The header is "Content-Type: " followed by the value. mid drops the prefix so the script gets
// only the value with its boundary. A nonzero exit fails the test and prints Python's error.
QByteArray ParseWithPython(const CloudUpload& upload) {
    const QString ctype = upload.header.mid(QStringLiteral("Content-Type: ").size());
    const ProcessResult r = runProcess(QStringLiteral("/usr/bin/python3"),
                                       {QStringLiteral("-c"), kParseMultipart, ctype}, upload.body);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return r.out.trimmed();
}

// The five parts in the order the script prints them: MachineId M-1, an empty LabelId (the id
// passed to BuildCloudUpload is empty), the label name as UTF-8, the product type, and the file
// with its payload.
QByteArray ExpectedParts(const QByteArray& labelBytes) {
    return R"([{"name": "MachineId", "filename": null, "type": "text/plain", "hex": ")" +
           QByteArray("M-1").toHex() +
           R"("}, {"name": "LabelId", "filename": null, "type": "text/plain", "hex": ""}, )"
           R"({"name": "LabelName", "filename": null, "type": "text/plain", "hex": ")" +
           QStringLiteral("标签 1").toUtf8().toHex() +
           R"("}, {"name": "ProductType", "filename": null, "type": "text/plain", "hex": ")" +
           QByteArray("QVRStandard").toHex() +
           // The parser reads the backslash of "C:\1.zlf" as a quoted-pair.
           R"("}, {"name": "File", "filename": "C:1.zlf", "type": "application/octet-stream", "hex": ")" +
           labelBytes.toHex() + R"("}])";
}

} // namespace

TEST(CloudRequests, PathsAndFormBodies) {
    EXPECT_EQ(CloudRequestPath(CloudRequest::List), "/GetStorageInfo.ashx");
    EXPECT_EQ(CloudRequestPath(CloudRequest::Fetch), "/GetLabelFile.ashx");
    EXPECT_EQ(CloudRequestPath(CloudRequest::Remove), "/RemoveLabel.ashx");
    EXPECT_EQ(CloudRequestPath(CloudRequest::Upload), "/SaveLabel.ashx");
    // Values are percent-encoded beyond what forms need: the hyphen in ABC-12 becomes %2D. A list
    // body carries MachineId, then ProductType.
    EXPECT_EQ(CloudFormBody(CloudRequest::List, "ABC-12"),
              "MachineId=ABC%2D12&ProductType=QVRStandard");
    // A label id cannot add a parameter: Python's form parser sees one LabelId with the value.
    const QByteArray body = CloudFormBody(CloudRequest::Fetch, "M", "x&LabelId=y 标");
    // strict_parsing makes Python fail on any malformed pair, so exit code 0 also shows the body
    // is well formed.
    const ProcessResult r =
        runProcess(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import sys,urllib.parse,json;"
                                   "print(json.dumps(urllib.parse.parse_qs(sys.stdin.read(),"
                                   "strict_parsing=True),ensure_ascii=False))")},
                   body);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(
        QString::fromUtf8(r.out.trimmed()),
        QStringLiteral(
            R"({"MachineId": ["M"], "ProductType": ["QVRStandard"], "LabelId": ["x&LabelId=y 标"]})"));
    // A remove body ends with the label id as its last field.
    EXPECT_TRUE(CloudFormBody(CloudRequest::Remove, "M", "7").endsWith("&LabelId=7"));
}

TEST(CloudRequests, UploadBodyParsesAsFiveParts) {
    // The explicit length keeps the embedded NUL in the payload. The CR LF, the dashes and the
    // 0xff byte check that the file part is copied byte for byte.
    QByteArray label("ZLF\0\r\n--\xff\x01 bytes", 17);
    const CloudUpload a = BuildCloudUpload("M-1", {}, QStringLiteral("标签 1"), label);
    // The boundary is a fixed 39-character prefix followed by 32 more characters: 71 in all.
    EXPECT_TRUE(a.boundary.startsWith("----------ei4Ij5I5Ef1gL6KM7Ef1ch2ae0ei4"));
    EXPECT_EQ(a.boundary.size(), 39 + 32);
    EXPECT_EQ(a.header, "Content-Type: multipart/form-data; boundary=" + a.boundary);
    EXPECT_TRUE(
        a.body.startsWith("--" + a.boundary +
                          "\r\nContent-Disposition: form-data; name=\"MachineId\"\r\n\r\nM-1\r\n"));
    // The body ends with the closing delimiter, and the label bytes sit unchanged between the file
    // part's headers and the next delimiter.
    EXPECT_TRUE(a.body.endsWith("\r\n--" + a.boundary + "--\r\n"));
    EXPECT_TRUE(a.body.contains("name=\"File\"; filename=\"C:\\1.zlf\"\r\n"
                                "Content-Type: application/octet-stream\r\n\r\n" +
                                label + "\r\n--"));
    EXPECT_EQ(ParseWithPython(a).toStdString(), ExpectedParts(label).toStdString());

    const CloudUpload b = BuildCloudUpload("M-1", {}, QStringLiteral("标签 1"), label);
    // Two builds of the same upload get different boundaries, so the last 32 characters change on
    // each call.
    EXPECT_NE(a.boundary, b.boundary);

    // A label holding a boundary-like text still parses: the boundary is made so it is absent.
    QByteArray tricky =
        "\r\n--" + a.boundary + "--\r\n" + "----------ei4Ij5I5Ef1gL6KM7Ef1ch2ae0ei4";
    const CloudUpload c = BuildCloudUpload("M-1", {}, QStringLiteral("标签 1"), tricky);
    // tricky holds a's full closing delimiter and the bare fixed prefix, so only the varying part
    // can keep c's boundary out of it.
    EXPECT_FALSE(tricky.contains(c.boundary));
    EXPECT_EQ(ParseWithPython(c).toStdString(), ExpectedParts(tricky).toStdString());
}

TEST(CloudRequests, ReplyJudgingTable) {
    struct Case {
        CloudRequest request;
        QByteArray body;
        bool ok;
        QString message;
        bool refill;
        std::vector<QStringList> rows; // FID, FName, FSize, FUploadTime
    };
    const QString listFormat = QStringLiteral("获取云端标签列表失败：响应格式不正确！");
    // ret must be an integer: the string "0" and 0.0 are format errors. With ret 0, null data
    // refills with nothing, and missing or non-object data is success without a refill. Entries
    // that are not objects, or whose FID is not a string, are skipped. A missing FSize or a
    // non-string FUploadTime shows "--", and FSize true shows "1". A nonzero ret returns msg as it
    // is, or the format message when msg is missing. Unparsable text gives the parse message. Each
    // failure message starts with a prefix for its request kind.
    const std::vector<Case> cases = {
        {CloudRequest::List, R"({"ret":"0","msg":"","data":null})", false, listFormat, false, {}},
        {CloudRequest::List, R"({"ret":0,"msg":"","data":null})", true, {}, true, {}},
        {CloudRequest::List,
         R"({"ret":0,"msg":"","data":{"Labels":[{"FID":7,"FName":"n"},null,)"
         R"({"FID":"a","FName":"甲","FUploadTime":"2026-01-02"},)"
         R"({"FID":"b","FName":"乙","FSize":true,"FUploadTime":5},)"
         R"({"FID":"c","FName":"丙","FSize":1234}, 3]}})",
         true,
         {},
         true,
         {{"a", "甲", "--", "2026-01-02"}, {"b", "乙", "1", "--"}, {"c", "丙", "1234", "--"}}},
        {CloudRequest::List, R"({"ret":0,"msg":"ok"})", true, {}, false, {}},
        {CloudRequest::List, R"({"ret":0,"msg":"","data":[1]})", true, {}, false, {}},
        {CloudRequest::List,
         "not json",
         false,
         QStringLiteral("获取云端标签列表失败：JSON解析出错！"),
         false,
         {}},
        {CloudRequest::Remove,
         "{",
         false,
         QStringLiteral("删除云端标签失败：JSON解析出错！"),
         false,
         {}},
        {CloudRequest::Upload,
         "[1]",
         false,
         QStringLiteral("标签同步云端失败：响应格式不正确！"),
         false,
         {}},
        {CloudRequest::Upload, R"({"ret":3,"msg":"x"})", false, "x", false, {}},
        {CloudRequest::Remove,
         R"({"ret":3})",
         false,
         QStringLiteral("删除云端标签失败：响应格式不正确！"),
         false,
         {}},
        {CloudRequest::List, R"({"ret":0.0,"msg":""})", false, listFormat, false, {}},
        {CloudRequest::Remove,
         R"({"ret":-1,"msg":"拒绝"})",
         false,
         QStringLiteral("拒绝"),
         false,
         {}},
        {CloudRequest::Upload, R"({"ret":0,"msg":""})", true, {}, false, {}},
        {CloudRequest::Remove, R"({"ret":0,"msg":"","data":{"Labels":null}})", true, {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.constData());
        const CloudVerdict v = JudgeCloudReply(c.request, c.body);
        EXPECT_EQ(v.ok, c.ok);
        EXPECT_EQ(v.message, c.message);
        EXPECT_EQ(v.refill, c.refill);
        ASSERT_EQ(v.labels.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ((QStringList{v.labels[i].FID, v.labels[i].FName, v.labels[i].FSize,
                                   v.labels[i].FUploadTime}),
                      c.rows[i]);
    }
}

TEST(CloudRequests, CacheNamesStayInTheFolder) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString folder = temp.path() + "/SrvLabels";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    struct Case {
        QString name;
        QString id;
        QString expected; // file name in the folder, empty: refused
    };
    const QString longName(200, QChar(u'长'));
    // A plain name is kept. A name with a slash, and an empty name, fall back to the id: "a/b"
    // with F3 gives F3.zlf. Newline and tab become underscores, and a 200-character name keeps its
    // first 80. "." and ".." stay as name prefixes. When the name falls back and the id itself has
    // a slash or is empty, the call fails.
    const std::vector<Case> cases = {
        {"标签", "F1", QStringLiteral("标签.zlf")},
        {"../../x", "F2", "F2.zlf"},
        {"a/b", "F3", "F3.zlf"},
        {"", "F4", "F4.zlf"},
        {"a\nb\tc", "F5", "a_b_c.zlf"},
        {longName, "F6", QString(80, QChar(u'长')) + ".zlf"},
        {"..", "F7", "...zlf"},
        {"x/", "../y", {}},
        {"a/b", "", {}},
        {".", "x", "..zlf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QString path;
        const bool ok = CloudCachePath(folder, c.name, c.id, path);
        EXPECT_EQ(ok, !c.expected.isEmpty());
        // A refused name leaves the path empty. An accepted one is the canonical folder path
        // joined to the file name.
        EXPECT_EQ(path, c.expected.isEmpty() ? QString() : canonical + "/" + c.expected);
    }
    QString path;
    // A folder that does not exist is refused for any name.
    EXPECT_FALSE(CloudCachePath(temp.path() + "/missing", "a", "b", path));
}

TEST(CloudRequests, ServiceAddressFromTheSettingsFile) {
    QTemporaryDir temp;
    const QString ini = temp.filePath("QVRStandard.ini");
    // With no settings file there is no host, so cloud commands are off, and the port defaults to
    // 9843.
    EXPECT_FALSE(CloudCommandsEnabled(CloudEndpointFromSettings(ini)));
    EXPECT_EQ(CloudEndpointFromSettings(ini).port, 9843);
    struct Case {
        QByteArray text;
        QString host;
        int port;
        QString ca;
    };
    // The host is trimmed of spaces. A port of 70000 or 0 falls back to 9843. Commands are enabled
    // exactly when a host is set.
    const Case cases[] = {
        {"[DEFAULT]\nCloudHost=labels.example\n", "labels.example", 9843, ""},
        {"[DEFAULT]\nCloudHost= 10.0.0.2 \nCloudPort=443\nCloudCaFile=/etc/qvr/ca.pem\n",
         "10.0.0.2", 443, "/etc/qvr/ca.pem"},
        {"[DEFAULT]\nCloudHost=h\nCloudPort=70000\n", "h", 9843, ""},
        {"[DEFAULT]\nCloudPort=0\n", "", 9843, ""},
    };
    for (const Case& c : cases) {
        // WriteOnly truncates, so each case replaces the previous file completely.
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        file.close();
        const CloudEndpoint endpoint = CloudEndpointFromSettings(ini);
        EXPECT_EQ(endpoint.host, c.host);
        EXPECT_EQ(endpoint.port, c.port);
        EXPECT_EQ(endpoint.caFile, c.ca);
        EXPECT_EQ(CloudCommandsEnabled(endpoint), !c.host.isEmpty());
    }
}
