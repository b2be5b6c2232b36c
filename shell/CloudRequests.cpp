/*
 * Builds the paths and bodies of the four cloud requests and reads the service's JSON replies.
 * List, fetch and remove use a URL-encoded form body, and upload uses a multipart body whose
 * random boundary is chosen so that it appears in none of its parts. JudgeCloudReply parses the
 * reply with jsoncpp, requires an object with an integer "ret" and a string "msg", and turns the
 * "Labels" array into CBackupInfo records through FillCloudLabelList. The user messages for
 * network, server, cancel and cache failures live here too, as does CloudCachePath, which picks a
 * cache file directly inside a given folder.
 */
#include "shell/CloudRequests.h"

#include "model/DataFolders.h"
#include "model/Encoding.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <json/reader.h>
#include <memory>

namespace vantrix {

namespace {

// MakeUploadBoundary appends 32 hex digits to this fixed prefix.
constexpr char kBoundaryPrefix[] = "----------ei4Ij5I5Ef1gL6KM7Ef1ch2ae0ei4";
constexpr int kMaxCacheNameLength = 80; // UTF-16 units before ".zlf"

// The encoded text is sent as UTF-8 bytes.
QByteArray EncodedValue(const QString& value) {
    QString encoded;
    UrlEncodeString(value, encoded);
    return encoded.toUtf8();
}

// Fetch falls out of the switch to the shared last return, which any other value also reaches.
QString FailurePrefix(CloudRequest request) {
    switch (request) {
    case CloudRequest::List:
        return QStringLiteral("获取云端标签列表失败");
    case CloudRequest::Remove:
        return QStringLiteral("删除云端标签失败");
    case CloudRequest::Upload:
        return QStringLiteral("标签同步云端失败");
    case CloudRequest::Fetch:
        break;
    }
    return QStringLiteral("获取标签文件失败");
}

// Only JSON integers pass; a real such as 0.0 or the string "0" fails the format check.
bool IsIntegerValue(const Json::Value& value) {
    return value.type() == Json::intValue || value.type() == Json::uintValue;
}

// Integers are printed in decimal, booleans as 1 or 0, and anything else, including a string, a
// real or a missing field, as "--".
QString SizeText(const Json::Value& size) {
    switch (size.type()) {
    case Json::intValue:
        return QString::number(size.asLargestInt());
    case Json::uintValue:
        return QString::number(size.asLargestUInt());
    case Json::booleanValue:
        return size.asBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return QStringLiteral("--");
    }
}

// C0 and C1 control characters and DEL become '_'. The result is cut to 80 UTF-16 units, one fewer
// when unit 80 is a high surrogate, so no half pair is kept: 79 plain characters and an emoji, 81
// units, leave 79.
QString CacheName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        out.append(c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) ? QChar(u'_')
                                                                                     : c);
    if (out.size() > kMaxCacheNameLength) {
        int length = kMaxCacheNameLength;
        if (out.at(length - 1).isHighSurrogate())
            --length;
        out.truncate(length);
    }
    return out;
}

} // namespace

QString CloudRequestPath(CloudRequest request) {
    switch (request) {
    case CloudRequest::List:
        return QStringLiteral("/GetStorageInfo.ashx");
    case CloudRequest::Fetch:
        return QStringLiteral("/GetLabelFile.ashx");
    case CloudRequest::Remove:
        return QStringLiteral("/RemoveLabel.ashx");
    case CloudRequest::Upload:
        break;
    }
    return QStringLiteral("/SaveLabel.ashx");
}

// Example: identifier "AB" with a list request gives "MachineId=AB&ProductType=" followed by
// kCloudProductType; the label id is added only for fetch and remove.
QByteArray CloudFormBody(CloudRequest request, const QString& machineId, const QString& labelId) {
    QByteArray body = "MachineId=" + EncodedValue(machineId) + "&ProductType=" + kCloudProductType;
    if (request == CloudRequest::Fetch || request == CloudRequest::Remove)
        body += "&LabelId=" + EncodedValue(labelId);
    return body;
}

// The four words come from the system generator and each prints as 8 zero-padded hex digits, so 32
// digits follow the prefix.
QByteArray MakeUploadBoundary() {
    quint32 bits[4];
    QRandomGenerator::system()->fillRange(bits);
    QByteArray boundary = kBoundaryPrefix;
    for (const quint32 word : bits)
        boundary += QByteArray::number(word, 16).rightJustified(8, '0');
    return boundary;
}

CloudUpload BuildCloudUpload(const QString& machineId, const QString& labelId,
                             const QString& labelName, const QByteArray& labelBytes) {
    struct Part {
        const char* name;
        QByteArray value;
    };
    const Part parts[] = {{"MachineId", machineId.toUtf8()},
                          {"LabelId", labelId.toUtf8()},
                          {"LabelName", labelName.toUtf8()},
                          {"ProductType", kCloudProductType},
                          {"File", labelBytes}};
    CloudUpload upload;
    // A new boundary is drawn until it occurs in no part value, the file bytes included.
    bool clash = true;
    while (clash) {
        upload.boundary = MakeUploadBoundary();
        clash = false;
        for (const Part& part : parts)
            clash = clash || part.value.contains(upload.boundary);
    }
    const QByteArray& b = upload.boundary;
    // This header line is meant as CloudPost's headerLine.
    upload.header =
        QStringLiteral("Content-Type: multipart/form-data; boundary=") + QString::fromLatin1(b);
    bool first = true;
    for (const Part& part : parts) {
        // Only later delimiters start with CRLF; that CRLF belongs to the delimiter, so each part
        // value ends with its own bytes.
        upload.body += first ? "--" + b : "\r\n--" + b;
        first = false;
        upload.body += "\r\nContent-Disposition: form-data; name=\"";
        upload.body += part.name;
        upload.body += '"';
        // Only the File part carries a file name and content type, and the name is always the
        // same.
        if (qstrcmp(part.name, "File") == 0)
            upload.body += "; filename=\"C:\\1.zlf\"\r\nContent-Type: application/octet-stream";
        upload.body += "\r\n\r\n";
        upload.body += part.value;
    }
    // The closing delimiter ends in "--".
    upload.body += "\r\n--" + b + "--\r\n";
    return upload;
}

// The list is cleared first, so null or non-object data, or no "Labels" array, leaves it empty.
// Elements without string FID and FName are skipped; FSize and FUploadTime are optional and shown
// as "--" when unusable.
void FillCloudLabelList(const Json::Value& data, std::vector<CBackupInfo>& labels) {
    labels.clear();
    if (data.isNull() || !data.isObject() || !data.isMember("Labels"))
        return;
    const Json::Value& list = data["Labels"];
    if (!list.isArray())
        return;
    for (const Json::Value& element : list) {
        if (!element.isObject() || !element["FID"].isString() || !element["FName"].isString())
            continue;
        CBackupInfo info;
        info.FID = Utf8StringToWide(element["FID"].asString());
        info.FName = Utf8StringToWide(element["FName"].asString());
        info.FSize = SizeText(element.get("FSize", Json::Value()));
        const Json::Value& time = element.get("FUploadTime", Json::Value());
        info.FUploadTime =
            time.isString() ? Utf8StringToWide(time.asString()) : QStringLiteral("--");
        labels.push_back(std::move(info));
    }
}

// Example: {"ret":0,"msg":"","data":{"Labels":[]}} gives ok with an empty refill;
// {"ret":3,"msg":"x"} gives "x" as the message, without the prefix. An upload never refills, and a
// missing or array "data" gives ok without a refill.
CloudVerdict JudgeCloudReply(CloudRequest request, const QByteArray& body) {
    CloudVerdict verdict;
    const QString prefix = FailurePrefix(request);
    try {
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        std::string errors;
        if (!reader->parse(body.constData(), body.constData() + body.size(), &root, &errors)) {
            verdict.message = prefix + QStringLiteral("：JSON解析出错！");
            return verdict;
        }
        if (!root.isObject() || !root.isMember("ret") || !IsIntegerValue(root["ret"]) ||
            !root.isMember("msg") || !root["msg"].isString()) {
            verdict.message = prefix + QStringLiteral("：响应格式不正确！");
            return verdict;
        }
        const Json::Value& ret = root["ret"];
        // A uint "ret" is read as unsigned, so large values are not misread as negative.
        const bool zero =
            ret.type() == Json::intValue ? ret.asLargestInt() == 0 : ret.asLargestUInt() == 0;
        if (!zero) {
            verdict.message = Utf8StringToWide(root["msg"].asString());
            return verdict;
        }
        verdict.ok = true;
        if (request != CloudRequest::Upload && root.isMember("data")) {
            const Json::Value& data = root["data"];
            if (data.isNull() || data.isObject()) {
                verdict.refill = true;
                FillCloudLabelList(data, verdict.labels);
            }
        }
    } catch (const std::exception&) {
        // Resetting drops any ok flag or labels filled before the exception.
        verdict = {};
        verdict.message = QStringLiteral("JSON解析异常！");
    }
    return verdict;
}

// Remove shares the list's text.
QString CloudNetworkFailureText(CloudRequest request) {
    switch (request) {
    case CloudRequest::List:
    case CloudRequest::Remove:
        return QStringLiteral("获取云端标签列表失败：网络故障！");
    case CloudRequest::Fetch:
        return QStringLiteral("获取标签文件失败：网络故障！");
    case CloudRequest::Upload:
        break;
    }
    return QStringLiteral("操作失败：网络故障！");
}

QString CloudServerFailureText() {
    return QStringLiteral("操作失败：服务器内部错误！");
}

QString CloudFetchFailureText(const QByteArray& body) {
    return QStringLiteral("获取标签文件失败：") + QString::fromUtf8(body);
}

QString CloudCacheFileFailureText() {
    return QStringLiteral("获取标签文件失败：创建缓存文件出错！");
}

// The warning that the service may have done the work only appears for upload and remove once the
// whole request went out.
QString CloudCancelledText(CloudRequest request, bool requestSent) {
    const bool changesTheService =
        request == CloudRequest::Upload || request == CloudRequest::Remove;
    if (requestSent && changesTheService)
        return QStringLiteral("操作已取消，但服务器可能已完成该操作！");
    return QStringLiteral("操作已取消！");
}

// The path is cleared first, so false leaves it empty. The folder is resolved to its canonical
// form, which is empty when it does not exist. The label name is tried before the id, and the
// first name that makes a file directly inside the folder wins; the parent of each candidate is
// resolved again and compared with the folder.
bool CloudCachePath(const QString& folder, const QString& labelName, const QString& labelId,
                    QString& path) {
    path.clear();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty() || !QFileInfo(canonicalFolder).isDir())
        return false;
    for (const QString& name : {labelName, labelId}) {
        const QString base = CacheName(name);
        QString candidate;
        if (base.isEmpty() || !ChildPath(canonicalFolder, base + QStringLiteral(".zlf"), candidate))
            continue;
        const QFileInfo info(candidate);
        if (QFileInfo(info.absolutePath()).canonicalFilePath() != canonicalFolder)
            continue;
        path = candidate;
        return true;
    }
    return false;
}

} // namespace vantrix
