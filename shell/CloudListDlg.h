#pragma once

#include "shell/CloudClient.h"
#include "shell/CloudRequests.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QPushButton;
class QTableWidget;

namespace vantrix {

// What the cloud list dialog uses of the application.
struct CloudListServices {
    std::function<QString()> machineId;               // the installation identifier
    CloudEndpoint endpoint;                           // the service
    QString cacheFolder;                              // SrvLabels
    std::function<bool(const QString&)> openDocument; // opens a fetched label file
};

// "云端标签列表": the labels stored for this installation, with open, refresh and delete.
class CBackupDlg : public QDialog {
public:
    static constexpr int kListWidths[3] = {170, 120, 150};

    explicit CBackupDlg(CloudListServices services, QWidget* parent = nullptr);

    // The buttons' handlers (public for the commands' tests).
    void OnRefresh();
    void OnOpen();
    void OnDelete();

    // The replies, on the UI thread while the worker waits.
    void OnCloudListResponse(const QByteArray& body);
    void OnCloudDeleteResponse(const QByteArray& body);
    void OnCloudLabelDownloaded(const QString& path);

    QTableWidget* list() const { return list_; }
    const std::vector<CBackupInfo>& labels() const { return labels_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillList(std::vector<CBackupInfo> labels);
    // The record of the selected row, or null after "请选择一张标签！".
    const CBackupInfo* SelectedLabel();
    // The selected record with the identifier and the row's name; null when the row is
    // refused or there is no identifier or service to ask.
    const CBackupInfo* SelectedRequest(QString& machineId, QString& name);
    void Judge(CloudRequest request, const QByteArray& body);

    CloudListServices services_;
    QTableWidget* list_;
    std::vector<CBackupInfo> labels_;
    bool refreshed_ = false;
};

// The frame's "打开云端标签" command: the dialog with the service of the settings file, the
// cache folder SrvLabels, the installation identifier and the application's open.
int RunCloudListDialog(QWidget* parent, std::function<QString()> machineId,
                       std::function<bool(const QString&)> openDocument);

} // namespace vantrix
