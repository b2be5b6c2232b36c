#pragma once

#include <QByteArray>
#include <QString>

#include <json/value.h>
#include <vector>

namespace vantrix {

// The requests of the cloud label storage and the judging of its replies, without widgets
// or network.

inline constexpr char kCloudProductType[] = "QVRStandard";
inline constexpr char kFormContentType[] = "Content-Type: application/x-www-form-urlencoded";

enum class CloudRequest { List, Fetch, Remove, Upload };

// The service path of a request ("/GetStorageInfo.ashx" ...).
QString CloudRequestPath(CloudRequest request);

// The UTF-8 form body of a list, fetch or delete request. Every value is percent-encoded, so
// a label id cannot add a parameter of its own. The label id is left out of a list request.
QByteArray CloudFormBody(CloudRequest request, const QString& machineId,
                         const QString& labelId = {});

// The upload request: the extra header line and the complete multipart body.
struct CloudUpload {
    QByteArray boundary;
    QString header;
    QByteArray body;
};

// A new boundary: the fixed prefix followed by 128 random bits in hexadecimal.
QByteArray MakeUploadBoundary();

// The five parts MachineId, LabelId, LabelName, ProductType and File. The boundary is
// made again while any value holds it.
CloudUpload BuildCloudUpload(const QString& machineId, const QString& labelId,
                             const QString& labelName, const QByteArray& labelBytes);

// One stored label of the list.
struct CBackupInfo {
    QString FID;
    QString FName;
    QString FSize;
    QString FUploadTime;
};

// The list from a reply's "data" value: null gives an empty list; "Labels" (null or an
// array) is walked and elements with a string "FID" and a string "FName" are taken.
void FillCloudLabelList(const Json::Value& data, std::vector<CBackupInfo>& labels);

// What a list, delete or upload reply means for the UI thread.
struct CloudVerdict {
    bool ok = false;                 // "ret" 0
    QString message;                 // the text to show when not ok
    bool refill = false;             // list and delete: "data" is null or an object
    std::vector<CBackupInfo> labels; // the new list when refill is set
};

CloudVerdict JudgeCloudReply(CloudRequest request, const QByteArray& body);

// Texts of the failures met on the worker side.
QString CloudNetworkFailureText(CloudRequest request);
QString CloudServerFailureText(); // a status other than 200 for list, delete and upload
QString CloudFetchFailureText(const QByteArray& body);
QString CloudCacheFileFailureText();
// A request the user stopped. An upload or delete whose request had gone out may still have
// been carried out by the service, and the text says so.
QString CloudCancelledText(CloudRequest request, bool requestSent);

// The cache file of a fetched label in `folder`: the label name with its control characters
// replaced and its length bounded, followed by ".zlf"; a name that is no single file name
// falls back to the label id, and when that fails too the result is false. The file must lie
// in the folder after the folder's links are resolved.
bool CloudCachePath(const QString& folder, const QString& labelName, const QString& labelId,
                    QString& path);

} // namespace vantrix
