/*
 * Lists the labels stored in the cloud for this installation and offers open, refresh and delete.
 * Each button builds a form body with CloudFormBody and hands a stack CloudRequestParam to
 * RunCloudWait with a worker. Replies come back to OnCloudListResponse or OnCloudDeleteResponse,
 * which go through JudgeCloudReply and may refill the table, or to OnCloudLabelDownloaded, which
 * decodes the fetched file before the application is asked to open it. Each table cell carries its
 * index into labels_, so a selection maps back to its record. The first show triggers one refresh,
 * and RunCloudListDialog assembles the services and never shows the dialog without a host.
 */
#include "shell/CloudListDlg.h"

#include "canvas/UserPrompt.h"
#include "model/DPaper.h"
#include "model/DataFolders.h"
#include "model/LabelFile.h"
#include "shell/CloudStorage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrix {

namespace {

// The button's parent is the dialog, and its object name comes from `id`.
QPushButton* AddButton(QVBoxLayout* column, QWidget* parent, const char* id, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(id));
    column->addWidget(button);
    return button;
}

} // namespace

CBackupDlg::CBackupDlg(CloudListServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)), list_(new QTableWidget(0, 3, this)) {
    setObjectName(QStringLiteral("3075"));
    setWindowTitle(QStringLiteral("云端标签列表"));
    list_->setObjectName(QStringLiteral("3088"));
    list_->setHorizontalHeaderLabels(
        {QStringLiteral("标签名称"), QStringLiteral("文件大小"), QStringLiteral("上传时间")});
    // Size is right-aligned, as are the size cells in FillList.
    const Qt::Alignment headerAlignment[3] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft};
    for (int column = 0; column < 3; ++column)
        list_->horizontalHeaderItem(column)->setTextAlignment(headerAlignment[column] |
                                                              Qt::AlignVCenter);
    for (int column = 0; column < 3; ++column)
        list_->setColumnWidth(column, kListWidths[column]);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->verticalHeader()->hide();
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    // Room for the three column widths, 170 + 120 + 150 + 4 = 444 pixels, and 260 rows high.
    list_->setMinimumSize(kListWidths[0] + kListWidths[1] + kListWidths[2] + 4, 260);

    auto* buttons = new QVBoxLayout;
    QPushButton* open = AddButton(buttons, this, "3091", QStringLiteral("打开"));
    QPushButton* refresh = AddButton(buttons, this, "3089", QStringLiteral("刷新"));
    QPushButton* remove = AddButton(buttons, this, "3090", QStringLiteral("删除"));
    QPushButton* cancel = AddButton(buttons, this, "2", QStringLiteral("取消"));
    buttons->addStretch();
    open->setDefault(true);
    connect(open, &QPushButton::clicked, this, [this] { OnOpen(); });
    connect(refresh, &QPushButton::clicked, this, [this] { OnRefresh(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
}

// refreshed_ limits the automatic load to the first show. The zero-delay timer runs the refresh
// after this event returns, so the dialog is on screen before loading starts.
void CBackupDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (refreshed_)
        return;
    refreshed_ = true;
    QTimer::singleShot(0, this, [this] { OnRefresh(); });
}

// Emptying the rows first drops the old items. labels_ is replaced before the rows are built, so
// each stored index points into the new vector.
void CBackupDlg::FillList(std::vector<CBackupInfo> labels) {
    list_->setRowCount(0);
    labels_ = std::move(labels);
    list_->setRowCount(static_cast<int>(labels_.size()));
    for (int row = 0; row < list_->rowCount(); ++row) {
        const CBackupInfo& info = labels_[static_cast<size_t>(row)];
        const QString texts[3] = {info.FName, info.FSize, info.FUploadTime};
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            item->setData(Qt::UserRole, row); // the record
            if (column == 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            list_->setItem(row, column, item);
        }
    }
}

// On failure the message is shown and the table stays as it was. On success the table is refilled
// only when the verdict asks for it, that is when the reply's data was null or an object.
void CBackupDlg::Judge(CloudRequest request, const QByteArray& body) {
    CloudVerdict verdict = JudgeCloudReply(request, body);
    if (!verdict.ok) {
        Prompt().Message(verdict.message);
        return;
    }
    if (verdict.refill)
        FillList(std::move(verdict.labels));
}

void CBackupDlg::OnCloudListResponse(const QByteArray& body) {
    Judge(CloudRequest::List, body);
}

void CBackupDlg::OnCloudDeleteResponse(const QByteArray& body) {
    Judge(CloudRequest::Remove, body);
}

// Without an identifier or a host, nothing happens and no message is shown. `param` lives in this
// frame; RunCloudWait receives its address and that of its cancel flag.
void CBackupDlg::OnRefresh() {
    const QString id = services_.machineId ? services_.machineId() : QString();
    if (id.isEmpty() || !services_.endpoint.IsSet())
        return;
    CloudRequestParam param;
    param.owner = this;
    param.endpoint = services_.endpoint;
    param.body = CloudFormBody(CloudRequest::List, id);
    param.onReply = [this](const QByteArray& body) { OnCloudListResponse(body); };
    RunCloudWait(&CloudListWorker, &param, QStringLiteral("正在加载云端标签列表..."), this,
                 &param.cancelled);
}

// The record index is read from the row's first cell. Any missing row, missing item or
// out-of-range index gives the prompt and null, for instance a current row 5 after a refill that
// left two labels.
const CBackupInfo* CBackupDlg::SelectedLabel() {
    const int row = list_->currentRow();
    const QTableWidgetItem* item =
        row >= 0 && row < list_->rowCount() ? list_->item(row, 0) : nullptr;
    const int record = item ? item->data(Qt::UserRole).toInt() : -1;
    if (record < 0 || record >= static_cast<int>(labels_.size())) {
        Prompt().Message(QStringLiteral("请选择一张标签！"));
        return nullptr;
    }
    return &labels_[static_cast<size_t>(record)];
}

// Only a missing selection is reported; a missing identifier or host returns null silently. The
// name is taken from the row's first cell.
const CBackupInfo* CBackupDlg::SelectedRequest(QString& machineId, QString& name) {
    const CBackupInfo* label = SelectedLabel();
    if (!label)
        return nullptr;
    machineId = services_.machineId ? services_.machineId() : QString();
    if (machineId.isEmpty() || !services_.endpoint.IsSet())
        return nullptr;
    name = list_->item(list_->currentRow(), 0)->text();
    return label;
}

// The cache folder is created before CloudCachePath, which needs a folder that exists; either
// failure gives its message and sends no request.
void CBackupDlg::OnOpen() {
    QString id, name;
    const CBackupInfo* label = SelectedRequest(id, name);
    if (!label)
        return;
    if (!EnsureFolder(services_.cacheFolder)) {
        Prompt().Message(QStringLiteral("无法创建缓存目录！"));
        return;
    }
    CloudRequestParam param;
    if (!CloudCachePath(services_.cacheFolder, name, label->FID, param.path)) {
        Prompt().Message(CloudCacheFileFailureText());
        return;
    }
    param.owner = this;
    param.endpoint = services_.endpoint;
    param.body = CloudFormBody(CloudRequest::Fetch, id, label->FID);
    param.onDownloaded = [this](const QString& path) { OnCloudLabelDownloaded(path); };
    RunCloudWait(&CloudFetchWorker, &param, QStringLiteral("正在下载标签..."), this,
                 &param.cancelled);
}

void CBackupDlg::OnCloudLabelDownloaded(const QString& path) {
    // A fetched file is outside input: it must pass the label reader before it is opened.
    QByteArray bytes;
    if (!ReadLabelFile(path, bytes)) {
        Prompt().Message(CloudCacheFileFailureText());
        return;
    }
    // The decoded paper, elements, images and paths only serve the status check and are discarded;
    // the application opens the file by its path.
    DPaper paper;
    ElementMap elements;
    std::vector<std::shared_ptr<const QImage>> images;
    std::vector<std::shared_ptr<const PathPointList>> paths;
    const ZLFStatus status = DecodeZLFLabel(bytes.constData(), static_cast<size_t>(bytes.size()),
                                            &paper, elements, images, paths, true);
    if (status != ZLFStatus::Ok) {
        Prompt().Message(ZLFStatusText(status));
        return;
    }
    // The dialog closes only when the application reports that it opened the file.
    if (services_.openDocument && services_.openDocument(path))
        accept();
}

// The question names the label; answering no returns before any request. The reply refills the
// table through Judge like a list reply.
void CBackupDlg::OnDelete() {
    QString id, name;
    const CBackupInfo* label = SelectedRequest(id, name);
    if (!label)
        return;
    if (!Prompt().AskYesNo(QStringLiteral("您确定要删除云端标签[") + name +
                           QStringLiteral("]吗？")))
        return;
    CloudRequestParam param;
    param.owner = this;
    param.endpoint = services_.endpoint;
    param.body = CloudFormBody(CloudRequest::Remove, id, label->FID);
    param.onReply = [this](const QByteArray& body) { OnCloudDeleteResponse(body); };
    RunCloudWait(&CloudRemoveWorker, &param, QStringLiteral("正在删除云端标签..."), this,
                 &param.cancelled);
}

// Without a host the dialog is never shown and Rejected is returned; otherwise the modal result is
// returned.
int RunCloudListDialog(QWidget* parent, std::function<QString()> machineId,
                       std::function<bool(const QString&)> openDocument) {
    CloudListServices services;
    services.machineId = std::move(machineId);
    services.endpoint = CloudEndpointFromSettings();
    services.cacheFolder = GetSrvLabelsDir();
    services.openDocument = std::move(openDocument);
    if (!CloudCommandsEnabled(services.endpoint))
        return QDialog::Rejected;
    CBackupDlg dialog(std::move(services), parent);
    return dialog.exec();
}

} // namespace vantrix
