/*
 * Runs a data set's query for the preview and shows the first rows of the result in a grid.
 * DataSetPreviewModel::FillRows hands the open, execute and read steps to its runner, which in the
 * dialog is the wait line's. It then turns each failure into a message and keeps columns and rows
 * as plain texts. CDataSetPreviewDlg places the limit row, the wait line and the grid by hand and
 * starts the query once the window shows. It redraws the grid from the model after every run,
 * failed or not. Closing while a query waits first stops the wait instead of closing.
 */
#include "data/DataSetPreview.h"

#include "canvas/UserPrompt.h"
#include "data/DbWaitLine.h"
#include "data/db/Database.h"
#include "data/db/Variant.h"

#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <QTimer>

#include <limits>

namespace vantrix {

// For example, " 42 " gives 42; "0", "4a", "-5" and "" give 1; "99999999999999999999" fails to
// convert and gives 10000.
int DataSetPreviewModel::RowLimit(const QString& text) {
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return 1;
    // isDigit also accepts digits of other scripts, so the code-point check keeps only ASCII 0-9.
    for (QChar c : digits)
        if (!c.isDigit() || c.unicode() > 0x7F)
            return 1;
    bool ok = false;
    const qulonglong n = digits.toULongLong(&ok);
    // The characters are all ASCII digits by now, so ok is false only when the number overflows,
    // and that is surely above the limit.
    if (!ok || n >= qulonglong(kMaxRows)) // too long for any integer: surely over the highest
        return kMaxRows;
    return n == 0 ? 1 : int(n);
}

bool DataSetPreviewModel::FillRows(const QString& limitText) {
    const int limit = RowLimit(limitText);
    // Filled on the task's thread; shared, since the task may outlive this model.
    struct Result {
        QString openError;
        QString queryError;
        QString readError;
        QStringList names;
        std::vector<QStringList> rows;
    };
    // Captured by value in the task, so the results stay alive even if the task finishes after
    // this call has returned.
    auto result = std::make_shared<Result>();
    // The connection string and SQL are copied into the task so that it never touches the model's
    // members from its own thread.
    const DbWaitEnd end =
        runner(QStringLiteral("正在查询数据库..."),
               [result, connectionString = connectionString_, sql = sql_, limit](Connection& db) {
                   if (!db.Open(connectionString)) {
                       result->openError = db.Error();
                       return;
                   }
                   std::unique_ptr<Recordset> rs = db.Execute(sql);
                   if (!rs) {
                       result->queryError = db.Error();
                       return;
                   }
                   for (const ColumnInfo& column : rs->Columns())
                       result->names << column.name;
                   // Next is called once before the loop, so an empty result adds no row. With a
                   // limit of 2 and five rows, the loop keeps rows 1 and 2 and stops, having
                   // called Next three times.
                   bool more = rs->Next();
                   while (int(result->rows.size()) < limit && more) {
                       // Each row begins with its 1-based number, the text under the "#" column.
                       QStringList row{QString::number(result->rows.size() + 1)};
                       // By name, so a repeated name shows the first column of that name.
                       for (const QString& name : result->names) {
                           const Variant* value = rs->Value(name);
                           QString text;
                           if (value)
                               FormatVariantText(*value, text);
                           row << text;
                       }
                       result->rows.push_back(row);
                       more = rs->Next();
                   }
                   // Taken after the loop ends, whether it stopped at the limit or at the end of
                   // the data.
                   result->readError = rs->Error();
               });
    auto fail = [](const QString& text) {
        Prompt().Message(text, UserPrompt::Buttons::Ok, UserPrompt::Icon::Error);
        return false;
    };
    // When the wait does not finish, an empty failure text returns false without any message;
    // otherwise the text is shown.
    if (QString failure; !DbWaitFinished(end, QStringLiteral("查询失败："), failure))
        return failure.isEmpty() ? false : fail(failure);
    if (!result->openError.isEmpty())
        return fail(DatabaseErrorText(QStringLiteral("连接数据库失败："), result->openError));
    if (!result->queryError.isEmpty())
        return fail(DatabaseErrorText(QStringLiteral("查询失败："), result->queryError));
    // Nothing is replaced until the open and the query have both worked. A read error still keeps
    // the rows read before it and then reports.
    columns_.clear();
    rows_ = std::move(result->rows);
    // Headers are set only when there are both rows and names, so a result with columns but no
    // rows shows an empty grid.
    if (!rows_.empty() && !result->names.isEmpty())
        columns_ = QStringList{QStringLiteral("#")} + result->names;
    if (!result->readError.isEmpty())
        return fail(DatabaseErrorText(QStringLiteral("读取数据失败："), result->readError));
    return true;
}

namespace {

constexpr int kSideMargin = 15;
constexpr int kTopMargin = 42;

} // namespace

CDataSetPreviewDlg::CDataSetPreviewDlg(const QString& connectionString, const QString& sql,
                                       QWidget* parent)
    : QDialog(parent), model_(connectionString, sql), wait_(new DbWaitLine(this)),
      limit_(new QLineEdit(this)), grid_(new QTableWidget(this)) {
    setObjectName(QStringLiteral("15055"));
    setWindowTitle(QStringLiteral("数据集预览"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    // The row above the grid: both limit fields and "刷新", placed by hand like the grid.
    auto* limitLabel = new QLabel(QStringLiteral("当前预览行数"), this);
    limitLabel->setGeometry(kSideMargin, 12, 84, 22);
    limit_->setObjectName(QStringLiteral("15205"));
    // The validator allows any non-negative int; RowLimit still clamps the value to 10000 when the
    // query runs.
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
    // The model's runner is set to the wait line's, so a preview query shows its wait on that line
    // and can be stopped there.
    model_.runner = wait_->Runner();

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
    // Unlike exec, this runs the query at once, before any window has been shown.
    limit_->setText(QString::number(DataSetPreviewModel::kDefaultRows));
    LayoutGrid();
    FillRows();
}

int CDataSetPreviewDlg::exec() {
    limit_->setText(QString::number(DataSetPreviewModel::kDefaultRows));
    LayoutGrid();
    // The query runs once the window shows, so that its wait can be seen and stopped.
    QTimer::singleShot(0, this, &CDataSetPreviewDlg::FillRows);
    return QDialog::exec();
}

void CDataSetPreviewDlg::FillRows() {
    // A failed run leaves the model's result as it was, so the grid shows the same.
    model_.FillRows(limit_->text());
    // Called even after a failure; the model still holds the previous result, so the grid shows it
    // again.
    ShowRows();
}

void CDataSetPreviewDlg::reject() {
    // While a query waits, Escape or close stops the wait and the dialog stays open.
    if (!wait_->RejectStopsWait())
        QDialog::reject();
}

void CDataSetPreviewDlg::ShowRows() {
    const QStringList& columns = model_.Columns();
    const auto& rows = model_.Rows();
    // clear() removes the items and header labels; the row count is then set to zero before the
    // new sizes are applied.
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
    // The wait for the query shows in the rest of the row above the grid.
    constexpr int kWaitLeft = kSideMargin + 462;
    // At the starting size of 717 x 544 the wait line is 717 - 15 - 477 = 225 wide, and the grid
    // is 687 x 487. The max calls keep both from going negative when the window is narrow.
    wait_->setGeometry(kWaitLeft, 10, std::max(0, area.width() - kSideMargin - kWaitLeft), 26);
    grid_->setGeometry(kSideMargin, kTopMargin, std::max(0, area.width() - 2 * kSideMargin),
                       std::max(0, area.height() - kTopMargin - kSideMargin));
}

void CDataSetPreviewDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Runs after the base handler so that rect() already has the new size.
    LayoutGrid();
}

} // namespace vantrix
