/*
 * Builds and checks an ODBC connection string in a dialog. The model holds the string, the driver
 * and data-source lists and the helpers that make string fragments. The dialog mirrors it: exec()
 * first runs OnInitDialog to fill the combo boxes and the edit from the model. After that, every
 * edit change is copied back, trimmed, into the model and decides whether OK is enabled. Choosing
 * a driver, a data source or an SQLite file only replaces the edit text, which reaches the model
 * through textChanged. The connection test runs through the wait line's runner, so Cancel can stop
 * a running test instead of closing the dialog.
 */
#include "data/ConnectionDialog.h"

#include "canvas/UserPrompt.h"
#include "data/DbWaitLine.h"
#include "data/db/Database.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrix {

void ConnectionDialogModel::LoadLists() {
    drivers = ListOdbcDrivers();
    dataSources = ListOdbcDataSources();
}

// For example, the driver "SQLite3" gives "Driver={SQLite3};", which the person can then complete
// by hand.
QString ConnectionDialogModel::ForDriver(const QString& driver) {
    return QStringLiteral("Driver={%1};").arg(driver);
}

QString ConnectionDialogModel::ForDataSource(const QString& dataSource) {
    return QStringLiteral("DSN=%1;").arg(dataSource);
}

// A semicolon separates connection-string attributes, so a path holding one would cut the Database
// value short. On failure `out` is left untouched and only `message` is set.
bool ConnectionDialogModel::ForSqliteFile(const QString& path, QString& out, QString& message) {
    if (path.contains(QLatin1Char(';'))) {
        message = QStringLiteral("数据库文件的路径不能包含分号（;）。");
        return false;
    }
    // NoCreat: a mistyped or moved file fails the connection instead of becoming a new,
    // empty database.
    out = QStringLiteral("Driver=SQLite3;Database=") + path + QStringLiteral(";NoCreat=1");
    return true;
}

// The header says an empty message means the person stopped the wait; TestConnection then shows
// nothing.
bool ConnectionDialogModel::Test(QString& message) const {
    if (!TestDatabaseLogin(runner, connectionString.trimmed(), message))
        return false;
    message = QStringLiteral("连接成功！");
    return true;
}

ConnectionDialog::ConnectionDialog(QWidget* parent)
    : QDialog(parent), drivers_(new QComboBox(this)), dataSources_(new QComboBox(this)),
      sqliteFile_(new QLineEdit(this)), text_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("connectionDialog"));
    setWindowTitle(QStringLiteral("数据连接属性"));
    drivers_->setObjectName(QStringLiteral("drivers"));
    dataSources_->setObjectName(QStringLiteral("dataSources"));
    sqliteFile_->setObjectName(QStringLiteral("sqliteFile"));
    // It is read-only, so a path can only get here through Browse after ForSqliteFile accepted it.
    // Later hand edits of the connection string do not change this field.
    sqliteFile_->setReadOnly(true);
    text_->setObjectName(QStringLiteral("connectionString"));

    auto* browse = new QPushButton(QStringLiteral("浏览..."), this);
    browse->setObjectName(QStringLiteral("browse"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(sqliteFile_, 1);
    fileRow->addWidget(browse);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("驱动程序:"), drivers_);
    form->addRow(QStringLiteral("数据源名称:"), dataSources_);
    form->addRow(QStringLiteral("SQLite 数据库文件:"), fileRow);
    form->addRow(QStringLiteral("连接字符串:"), text_);

    auto* box = new QDialogButtonBox(this);
    auto* test = box->addButton(QStringLiteral("测试连接"), QDialogButtonBox::ActionRole);
    test->setObjectName(QStringLiteral("test"));
    ok_ = box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("1"));
    auto* cancel = box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("2"));

    // The wait of 测试连接 shows above the buttons; 取消 stops it.
    wait_ = new DbWaitLine(this, false);
    wait_->KeepEnabled(cancel);
    // This replaces the default WaitForDatabase runner, so Test shows its wait in this dialog and
    // the wait line can stop it.
    model_.runner = wait_->Runner();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addWidget(wait_);
    layout->addWidget(box);
    resize(560, 340);

    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(test, &QPushButton::clicked, this, [this] { TestConnection(); });
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // While a test is waiting, the first Cancel only stops the wait; a Cancel with no wait running
    // closes the dialog.
    connect(box, &QDialogButtonBox::rejected, this, [this] {
        if (wait_->Waiting())
            wait_->Stop();
        else
            reject();
    });
    connect(text_, &QPlainTextEdit::textChanged, this, [this] { TextChanged(); });
    // Index 0 is the empty item added in OnInitDialog, so choosing it leaves the typed text alone;
    // any other choice overwrites the whole text.
    connect(drivers_, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            text_->setPlainText(ConnectionDialogModel::ForDriver(drivers_->itemText(index)));
    });
    connect(dataSources_, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            text_->setPlainText(
                ConnectionDialogModel::ForDataSource(dataSources_->itemText(index)));
    });
}

void ConnectionDialog::OnInitDialog() {
    // The lists are read only when both are empty, so lists the caller put into the model are
    // kept, and a second exec does not read them again.
    if (model_.drivers.isEmpty() && model_.dataSources.isEmpty())
        model_.LoadLists();
    drivers_->clear();
    // The empty first item means no driver appears chosen at first, and the activated handlers
    // skip it.
    drivers_->addItem(QString());
    drivers_->addItems(model_.drivers);
    dataSources_->clear();
    dataSources_->addItem(QString());
    dataSources_->addItems(model_.dataSources);
    text_->setPlainText(model_.connectionString);
    // This brings the model's trimmed string and the OK button's state in line with the edit
    // before the dialog shows.
    TextChanged();
}

int ConnectionDialog::exec() {
    OnInitDialog();
    return QDialog::exec();
}

void ConnectionDialog::TextChanged() {
    // For example, "  DSN=x; " is stored as "DSN=x;". OK is enabled only while the trimmed text is
    // not empty.
    model_.connectionString = text_->toPlainText().trimmed();
    ok_->setEnabled(model_.CanAccept());
}

void ConnectionDialog::Browse() {
    const QString path = Picker().OpenFile(
        this, QStringLiteral("选择 SQLite 数据库文件"),
        QStringLiteral("SQLite 数据库 (*.db *.db3 *.sqlite *.sqlite3);;所有文件 (*)"));
    // An empty path leaves the file field and the connection string as they were.
    if (path.isEmpty())
        return;
    QString connectionString, message;
    if (!ConnectionDialogModel::ForSqliteFile(path, connectionString, message)) {
        Prompt().Message(message, UserPrompt::Buttons::Ok, UserPrompt::Icon::Warning);
        return;
    }
    sqliteFile_->setText(path);
    text_->setPlainText(connectionString);
}

// While RejectStopsWait returns true, Escape or closing the window only affects the wait and the
// dialog stays open.
void ConnectionDialog::reject() {
    if (!wait_->RejectStopsWait())
        QDialog::reject();
}

void ConnectionDialog::TestConnection() {
    QString message;
    const bool ok = model_.Test(message);
    // An empty message comes from a stopped wait, so no prompt is shown for it.
    if (message.isEmpty())
        return;
    Prompt().Message(message, UserPrompt::Buttons::Ok,
                     ok ? UserPrompt::Icon::Information : UserPrompt::Icon::Error);
}

} // namespace vantrix
