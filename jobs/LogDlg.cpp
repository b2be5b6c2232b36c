#include "jobs/LogDlg.h"

#include "canvas/LabelTree.h"
#include "canvas/UserPrompt.h"
#include "model/DataFolders.h"
#include "model/LabelFile.h"
#include "resources/ArtResources.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <ctime>
#include <json/reader.h>

namespace vantrix {

namespace {

CLogLocalDlg::QuickPrintHook& Hook() {
    static CLogLocalDlg::QuickPrintHook hook;
    return hook;
}

// The three 16-pixel images of bitmap 14123 with magenta as the mask colour.
QList<QIcon> TreeIcons() {
    QList<QIcon> icons;
    QImage strip(BitmapResourcePath(14123));
    if (strip.isNull())
        return icons;
    for (int i = 0; i < 3; ++i) {
        QPixmap pm = QPixmap::fromImage(strip.copy(i * 16, 0, 16, 16));
        pm.setMask(pm.createMaskFromColor(QColor(255, 0, 255)));
        icons << QIcon(pm);
    }
    return icons;
}

void ApplyIcons(QTreeWidgetItem* item, const QList<QIcon>& icons) {
    const int image = item->data(0, kLabelTreeImageRole).toInt();
    if (image >= 0 && image < icons.size())
        item->setIcon(0, icons[image]);
    for (int i = 0; i < item->childCount(); ++i)
        ApplyIcons(item->child(i), icons);
}

} // namespace

QString LocalLogTime(int64_t utcSeconds) {
    const time_t t = static_cast<time_t>(utcSeconds);
    struct tm local {};
    if (!localtime_r(&t, &local))
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return QString::fromLatin1(text);
}

Json::Value LogRowsToPrintData(const QStringList& texts) {
    Json::Value all(Json::arrayValue);
    for (const QString& text : texts) {
        const std::string utf8 = text.toStdString();
        Json::Value value;
        Json::Reader reader;
        try {
            // The reader throws when nesting exceeds its stack limit.
            if (!reader.parse(utf8, value, false))
                continue;
        } catch (const std::exception&) {
            continue;
        }
        if (value.isArray()) {
            for (const Json::Value& record : value)
                all.append(record);
        } else {
            all.append(value);
        }
    }
    return all;
}

// ---- CLogDlg ----

CLogDlg::CLogDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("14122"));
    setWindowTitle(QStringLiteral("打印日志"));

    auto* outer = new QHBoxLayout(this);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("14121"));
    tree_->setHeaderHidden(true);
    tree_->setMinimumWidth(180);
    outer->addWidget(tree_);

    auto* right = new QVBoxLayout;
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("打印日期："), this));
    from_ = new QDateEdit(QDate::currentDate(), this);
    from_->setObjectName(QStringLiteral("14114"));
    from_->setCalendarPopup(true);
    from_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    bar->addWidget(from_);
    bar->addWidget(new QLabel(QStringLiteral("-"), this));
    to_ = new QDateEdit(QDate::currentDate(), this);
    to_->setObjectName(QStringLiteral("14115"));
    to_->setCalendarPopup(true);
    to_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    bar->addWidget(to_);
    filter_ = new QComboBox(this);
    filter_->setObjectName(QStringLiteral("15224"));
    filter_->addItems({QStringLiteral("关键词"), QStringLiteral("打印内容")});
    filter_->setCurrentIndex(0);
    bar->addWidget(filter_);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("14075"));
    bar->addWidget(search_, 1);
    auto* query = new QPushButton(QStringLiteral("查询"), this);
    query->setObjectName(QStringLiteral("14116"));
    query->setAutoDefault(false);
    bar->addWidget(query);
    right->addLayout(bar);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("14113"));
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHeaderLabels(
        {QStringLiteral("打印时间"), QStringLiteral("关键词"), QStringLiteral("打印内容")});
    list_->setColumnWidth(0, 150); // the whole local time stays readable
    list_->setColumnWidth(1, 100);
    list_->setColumnWidth(2, 460);
    list_->setUniformRowHeights(true);
    list_->setAlternatingRowColors(true);
    right->addWidget(list_, 1);

    auto* actions = new QHBoxLayout;
    auto* ascending = new QRadioButton(QStringLiteral("按时间升序排列"), this);
    ascending->setObjectName(QStringLiteral("14119"));
    ascending->setChecked(true);
    auto* descending = new QRadioButton(QStringLiteral("按时间降序排列"), this);
    descending->setObjectName(QStringLiteral("14120"));
    actions->addWidget(ascending);
    actions->addWidget(descending);
    actions->addStretch(1);
    auto* reprint = new QPushButton(QStringLiteral("标签补打"), this);
    reprint->setObjectName(QStringLiteral("14117"));
    reprint->setAutoDefault(false);
    auto* clear = new QPushButton(QStringLiteral("清除日志"), this);
    clear->setObjectName(QStringLiteral("14118"));
    clear->setAutoDefault(false);
    actions->addWidget(reprint);
    actions->addWidget(clear);
    right->addLayout(actions);
    outer->addLayout(right, 1);

    connect(query, &QPushButton::clicked, this, [this] { Query(); });
    connect(reprint, &QPushButton::clicked, this, [this] { Reprint(); });
    connect(ascending, &QRadioButton::clicked, this, [this] { SortAscending(); });
    connect(descending, &QRadioButton::clicked, this, [this] { SortDescending(); });
    connect(clear, &QPushButton::clicked, this, [this] { ClearLog(); });
    resize(900, 480);
}

void CLogDlg::Initialise() {
    if (filled_)
        return;
    filled_ = true;
    FillTree();
}

void CLogDlg::showEvent(QShowEvent* event) {
    Initialise();
    QDialog::showEvent(event);
}

void CLogDlg::RefillList() {
    list_->clear();
    const auto& rows = rows_.rows;
    const size_t n = rows.size();
    for (size_t i = 0; i < n; ++i) {
        const PrintLogRow& row = rows[descending_ ? n - 1 - i : i];
        // One line per row; the page text itself is kept for a reprint.
        auto* item = new QTreeWidgetItem(
            list_, {LocalLogTime(row.time), row.key, QString(row.data).simplified()});
        item->setData(2, Qt::UserRole, row.data);
        item->setToolTip(2, row.data);
    }
}

void CLogDlg::SortAscending() {
    if (descending_) {
        descending_ = false;
        RefillList();
    }
}

void CLogDlg::SortDescending() {
    if (!descending_) {
        descending_ = true;
        RefillList();
    }
}

bool CLogDlg::GetSelectedRowsJson(std::string& json) {
    QStringList texts;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* item = list_->topLevelItem(i); item->isSelected())
            texts << item->data(2, Qt::UserRole).toString();
    if (texts.isEmpty()) {
        Prompt().Message(QStringLiteral("请至少选中一条日志！"));
        return false;
    }
    PrintDataPage all;
    all.data = LogRowsToPrintData(texts);
    json = PageText(all);
    return true;
}

// ---- CLogLocalDlg ----

CLogLocalDlg::CLogLocalDlg(QWidget* parent) : CLogDlg(parent) {
    Initialise();
}

void CLogLocalDlg::SetQuickPrintHook(QuickPrintHook hook) {
    Hook() = std::move(hook);
}

void CLogLocalDlg::FillTree() {
    tree_->clear();
    itemPaths_.clear();
    const QString folder = GetUserLabelsDir();
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("我的标签")});
    root->setData(0, kLabelTreeItemDataRole, kLabelTreeFolderData);
    root->setData(0, kLabelTreeImageRole, kLabelTreeFolderImage);
    itemPaths_.insert(root, folder);
    if (QFileInfo(folder).isDir())
        FillLabelTree(&itemPaths_, tree_, root, folder);
    ApplyIcons(root, TreeIcons());
    tree_->setCurrentItem(root);
    root->setExpanded(true);
}

void CLogLocalDlg::Fail(const QString& message) {
    labelId_.clear();
    labelPath_.clear();
    rows_.Clear();
    RefillList();
    if (!message.isEmpty())
        Prompt().Message(message);
}

void CLogLocalDlg::Query() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item || item->data(0, kLabelTreeItemDataRole).toInt() != kLabelTreeLabelData) {
        Fail(QStringLiteral("请选择一张标签！"));
        return;
    }
    const QString path = itemPaths_.value(item);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        Fail(QStringLiteral("标签文件不存在！"));
        return;
    }
    QString id;
    if (!ReadLabelIdFromFile(path, id)) {
        Fail(QStringLiteral("获取标签编号失败！"));
        return;
    }
    if (from_->date() > to_->date()) {
        Fail(QStringLiteral("开始日期不能大于截止日期！"));
        return;
    }
    // Noon of each day: its local day whatever the clock change.
    const int64_t from = QDateTime(from_->date(), QTime(12, 0)).toSecsSinceEpoch();
    const int64_t to = QDateTime(to_->date(), QTime(12, 0)).toSecsSinceEpoch();
    QString dbPath;
    SQLiteHelper* helper =
        MakeLogDatabasePath(id, dbPath) ? SQLiteHelper::GetHelper(dbPath) : nullptr;
    PrintLogArray rows;
    if (!helper || !helper->QueryLogs(filter_->currentIndex() == 1 ? kFilterByData : kFilterByKey,
                                      search_->text(), from, to, &rows)) {
        Fail({}); // database failures are not reported
        return;
    }
    labelId_ = id;
    labelPath_ = path;
    rows_ = std::move(rows);
    RefillList();
}

void CLogLocalDlg::Reprint() {
    std::string json;
    if (!GetSelectedRowsJson(json))
        return;
    PrintJobRecord job;
    job.kind = 1;
    job.printData = json;
    job.labelPath = labelPath_;
    if (!ReadLabelFile(labelPath_, job.labelBytes)) {
        Prompt().Message(QStringLiteral("标签读取失败！"));
        return;
    }
    if (Hook())
        Hook()(job);
}

void CLogLocalDlg::ClearLog() {
    if (!Prompt().AskYesNo(QStringLiteral("日志清空后不可恢复，是否继续？")))
        return;
    // The rows go, the file stays: a run printing this label meanwhile keeps writing to it.
    QString dbPath;
    if (MakeLogDatabasePath(labelId_, dbPath) && ClearPrintLog(dbPath)) {
        rows_.Clear();
        RefillList();
        return;
    }
    Prompt().Message(QStringLiteral("操作失败！"));
}

} // namespace vantrix
