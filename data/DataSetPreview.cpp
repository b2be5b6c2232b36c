#include "data/DataSetPreview.h"

#include "canvas/UserPrompt.h"
#include "data/db/Database.h"
#include "data/db/Variant.h"

#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>

#include <limits>

namespace vantrix {

int DataSetPreviewModel::RowLimit(const QString& text) {
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return 1;
    for (QChar c : digits)
        if (!c.isDigit() || c.unicode() > 0x7F)
            return 1;
    bool ok = false;
    const qulonglong n = digits.toULongLong(&ok);
    if (!ok || n >= qulonglong(kMaxRows)) // too long for any integer: surely over the highest
        return kMaxRows;
    return n == 0 ? 1 : int(n);
}

bool DataSetPreviewModel::FillRows(const QString& limitText) {
    Connection connection;
    std::unique_ptr<Recordset> rs;
    if (connection.Open(connectionString_))
        rs = connection.Execute(sql_);
    if (!rs) {
        Prompt().Message(connection.Error(), UserPrompt::Buttons::Ok, UserPrompt::Icon::Error);
        return false;
    }
    const int limit = RowLimit(limitText);
    QStringList names;
    for (const ColumnInfo& column : rs->Columns())
        names << column.name;
    bool more = rs->Next();
    columns_.clear();
    rows_.clear();
    if (more && !names.isEmpty())
        columns_ = QStringList{QStringLiteral("#")} + names;
    while (int(rows_.size()) < limit && more) {
        QStringList row{QString::number(rows_.size() + 1)};
        // By name, so a repeated name shows the first column of that name.
        for (const QString& name : names) {
            const Variant* value = rs->Value(name);
            QString text;
            if (value)
                FormatVariantText(*value, text);
            row << text;
        }
        rows_.push_back(row);
        more = rs->Next();
    }
    if (!rs->Error().isEmpty()) {
        Prompt().Message(rs->Error(), UserPrompt::Buttons::Ok, UserPrompt::Icon::Error);
        return false;
    }
    return true;
}

namespace {

constexpr int kSideMargin = 15;
constexpr int kTopMargin = 42;

} // namespace

CDataSetPreviewDlg::CDataSetPreviewDlg(const QString& connectionString, const QString& sql,
                                       QWidget* parent)
    : QDialog(parent), model_(connectionString, sql), limit_(new QLineEdit(this)),
      grid_(new QTableWidget(this)) {
    setObjectName(QStringLiteral("15055"));
    setWindowTitle(QStringLiteral("数据集预览"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    // The row above the grid: both limit fields and "刷新", placed by hand like the grid.
    auto* limitLabel = new QLabel(QStringLiteral("当前预览行数"), this);
    limitLabel->setGeometry(kSideMargin, 12, 84, 22);
    limit_->setObjectName(QStringLiteral("15205"));
    limit_->setValidator(new QIntValidator(0, std::numeric_limits<int>::max(), limit_));
    limit_->setGeometry(kSideMargin + 88, 11, 80, 24);
    auto* maxLabel = new QLabel(QStringLiteral("最大预览行数"), this);
    maxLabel->setGeometry(kSideMargin + 186, 12, 84, 22);
    auto* maxRows = new QLineEdit(this);
    maxRows->setObjectName(QStringLiteral("15206"));
    maxRows->setReadOnly(true);
    maxRows->setGeometry(kSideMargin + 274, 11, 80, 24);
    maxRows->setText(QString::number(DataSetPreviewModel::kMaxRows));
    auto* refresh = new QPushButton(QStringLiteral("刷新"), this);
    refresh->setObjectName(QStringLiteral("13008"));
    refresh->setGeometry(kSideMargin + 372, 10, 80, 26);
    refresh->setAutoDefault(false);
    connect(refresh, &QPushButton::clicked, this, &CDataSetPreviewDlg::FillRows);

    grid_->setObjectName(QStringLiteral("14020"));
    grid_->setShowGrid(true);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->horizontalHeader()->setStretchLastSection(false);
    limit_->setText(QString::number(DataSetPreviewModel::kDefaultRows));
    resize(717, 544);
}

void CDataSetPreviewDlg::OnInitDialog() {
    limit_->setText(QString::number(DataSetPreviewModel::kDefaultRows));
    LayoutGrid();
    FillRows();
}

int CDataSetPreviewDlg::exec() {
    OnInitDialog();
    return QDialog::exec();
}

void CDataSetPreviewDlg::FillRows() {
    // A failed run leaves the model's result as it was, so the grid shows the same.
    model_.FillRows(limit_->text());
    ShowRows();
}

void CDataSetPreviewDlg::ShowRows() {
    const QStringList& columns = model_.Columns();
    const auto& rows = model_.Rows();
    grid_->clear();
    grid_->setRowCount(0);
    grid_->setColumnCount(int(columns.size()));
    grid_->setHorizontalHeaderLabels(columns);
    for (int c = 0; c < columns.size(); ++c)
        grid_->setColumnWidth(c, c == 0 ? 30 : 60);
    grid_->setRowCount(int(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < columns.size(); ++c)
            grid_->setItem(int(r), c, new QTableWidgetItem(rows[r][c]));
}

void CDataSetPreviewDlg::LayoutGrid() {
    const QRect area = rect();
    grid_->setGeometry(kSideMargin, kTopMargin, std::max(0, area.width() - 2 * kSideMargin),
                       std::max(0, area.height() - kTopMargin - kSideMargin));
}

void CDataSetPreviewDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayoutGrid();
}

} // namespace vantrix
