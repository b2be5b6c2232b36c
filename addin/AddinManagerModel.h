#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QProcess;
class QTimer;
class QTemporaryDir;

namespace vantrix {

// Identifier of the add-in's extension package (its description.xml).
inline constexpr char kAddinPackageIdentifier[] = "com.vantrix.qvr.StandardAddin";

// The name of the entry, in an installed package, that holds the program folder it came from;
// the package's glue runs that folder's helper program.
inline constexpr char kAddinProgramFolderEntry[] = "program-folder.txt";

// Writes to `out` a copy of the package `package` with kAddinProgramFolderEntry holding
// `programFolder`; false with `error` set when that fails.
bool MakeInstallPackage(const QString& package, const QString& programFolder, const QString& out,
                        QString& error);

// One listed add-in: the package beside the designer.
struct AddinRow {
    QString path;
    QString title;
    QString description;
    int icon = 3080;
    bool installed = false;
};

// The add-in manager without widgets: lists the spreadsheet add-in's package lying beside
// the designer and installs or removes it with LibreOffice's unopkg (run with argument lists;
// as root unopkg only works on the shared extensions, so "--shared" is added then).
//
// unopkg runs as a child process watched by the event loop, one run at a time, so the window
// stays live. A button pressed while another run goes on waits for it; until it has started it
// can be cancelled. An install or removal that has started is never stopped by a cancel (that
// would leave a half-done install), only by the overall time limit.
class AddinManagerModel : public QObject {
    Q_OBJECT
public:
    enum class Work { None, Listing, Installing, Removing };

    // `designerPath`: the designer program; the package is its path (without an extension)
    // followed by "Addin.oxt".
    explicit AddinManagerModel(const QString& designerPath, QObject* parent = nullptr);
    ~AddinManagerModel() override;

    const QString& PackagePath() const { return packagePath_; }
    // Lists the package when it is a file and starts asking unopkg whether it is installed.
    void Refresh();
    const std::vector<AddinRow>& Rows() const { return rows_; }
    // "共%d个插件", or "目前没有可用插件" without rows.
    QString FooterText() const;
    QString ButtonText(size_t row) const;
    // The footer while unopkg runs or a button waits for it; FooterText otherwise.
    QString StatusText() const;

    // The button of a listed row: installs or removes that package; messages go to the
    // add-in's sink and the list is rebuilt after a success. Other rows do nothing. While
    // unopkg runs the press waits for it (one waiting press at most).
    void Install(size_t row);
    void Uninstall(size_t row);
    void PressButton(size_t row);

    Work Running() const { return running_; }
    bool ActionWaiting() const { return waiting_ != Work::None; }
    // An install or removal has started and not yet ended.
    bool ActionRunning() const {
        return running_ == Work::Installing || running_ == Work::Removing;
    }
    bool ButtonEnabled() const { return !ActionWaiting() && !ActionRunning(); }
    // Drops a waiting press and stops a listing; an install or removal that has started goes
    // on. False when one is running.
    bool Cancel();
    // Runs the event loop until nothing runs or waits; false when `ms` ran out first.
    bool WaitUntilIdle(int ms = 600000);

    // Overall limits of one unopkg run, in milliseconds.
    void SetTimeLimits(int listMs, int actionMs);
    static constexpr int kListLimitMs = 60000;
    static constexpr int kActionLimitMs = 180000;

Q_SIGNALS:
    // Rows, button texts, the status or what runs have changed.
    void Changed();

private:
    // Starts unopkg; false (with `running_` left None) when it is not on PATH.
    bool Start(Work work, const QStringList& args);
    void StartWaiting();
    void Ask(Work work, size_t row);
    void StartAction(Work work, size_t row);
    void Finished(int code, const QByteArray& out, bool timedOut);
    void Stop();

    QString packagePath_;
    std::vector<AddinRow> rows_;
    Work running_ = Work::None;
    Work waiting_ = Work::None;
    size_t waitingRow_ = 0;
    size_t runningRow_ = 0;
    QProcess* process_ = nullptr;
    QTimer* limit_ = nullptr;
    bool timedOut_ = false;
    bool listWanted_ = false;
    std::unique_ptr<QTemporaryDir> scratch_;
    int listLimitMs_ = kListLimitMs;
    int actionLimitMs_ = kActionLimitMs;
};

} // namespace vantrix
