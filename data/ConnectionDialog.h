#pragma once

#include "data/db/DatabaseTask.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantrix {

class DbWaitLine;

// The connection dialog's rules without widgets: the ODBC connection string and the helpers
// that build one from a driver, a data source name or an SQLite database file.
class ConnectionDialogModel {
public:
    QString connectionString;
    QStringList drivers;
    QStringList dataSources;

    // Reads the installed drivers and data source names from the driver manager.
    void LoadLists();

    static QString ForDriver(const QString& driver);
    static QString ForDataSource(const QString& dataSource);
    // "Driver=SQLite3;Database=<path>;NoCreat=1" (the driver creates no missing file); false
    // (with a message) for a path holding ";", which that driver cannot take.
    static bool ForSqliteFile(const QString& path, QString& out, QString& message);

    // Opens and closes the connection through `runner`; the message is "连接成功！", the
    // description of the failure, or empty when the person stopped the wait.
    bool Test(QString& message) const;
    DbRunner runner = WaitForDatabase;
    bool CanAccept() const { return !connectionString.trimmed().isEmpty(); }
};

// The connection dialog that stands in for the system's data-link prompts.
class ConnectionDialog : public QDialog {
public:
    explicit ConnectionDialog(QWidget* parent = nullptr);

    ConnectionDialogModel& Model() { return model_; }
    int exec() override;
    void reject() override;
    // Fills the lists and the edit from the model; exec() calls it.
    void OnInitDialog();

private:
    void Browse();
    void TestConnection();
    void TextChanged();

    ConnectionDialogModel model_;
    QComboBox* drivers_;
    QComboBox* dataSources_;
    QLineEdit* sqliteFile_;
    QPlainTextEdit* text_;
    QPushButton* ok_;
    DbWaitLine* wait_ = nullptr;
};

} // namespace vantrix
