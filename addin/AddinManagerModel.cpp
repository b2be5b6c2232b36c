/*
 * Tracks whether the add-in package next to the designer is installed, and installs or removes it
 * with unopkg, one process at a time. Refresh builds the single row and requests a listing.
 * Install, Uninstall and PressButton go through Ask, which starts an action at once or queues it
 * while unopkg runs. Finished receives every process result and updates the rows, then
 * StartWaiting runs a pending listing before any queued action. A single-shot timer kills a
 * stalled unopkg together with its process group, and Changed informs the view after state
 * changes.
 */
#include "addin/AddinManagerModel.h"

#include "addin/AddinPrompt.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <unistd.h>
#include <zip.h>

namespace vantrix {

namespace {

const QString kTitle = QStringLiteral("LumettaLibreOffice Calc插件");
const QString kDescription = QStringLiteral(
    "Lumetta独创的LibreOffice Calc专属插件，安装后会在LibreOffice "
    "Calc中出现Lumetta功能菜单，利用LibreOffice "
    "Calc强大的数据表格功能，与Lumetta无缝集成，实现条码标签设计、数据录入、条码打印。");
const QString kNoUnopkg = QStringLiteral("找不到unopkg程序，请先安装LibreOffice！");

QString UnopkgProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("unopkg"));
}

bool ListsIdentifier(const QByteArray& listing) {
    // A line counts only when, after trimming, it is exactly this label followed by the package
    // identifier.
    const QByteArray wanted = QByteArray("Identifier: ") + kAddinPackageIdentifier;
    for (const QByteArray& line : listing.split('\n')) {
        if (line.trimmed() == wanted)
            return true;
    }
    return false;
}

} // namespace

bool MakeInstallPackage(const QString& package, const QString& programFolder, const QString& out,
                        QString& error) {
    // An old file at out is removed first, because QFile::copy does not overwrite an existing
    // file.
    QFile::remove(out);
    if (!QFile::copy(package, out)) {
        error = QStringLiteral("无法复制插件包 %1").arg(package);
        return false;
    }
    QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(out).constData(), 0, &code);
    if (!archive) {
        zip_error_t zerr;
        zip_error_init_with_code(&zerr, code);
        error = QString::fromUtf8(zip_error_strerror(&zerr));
        zip_error_fini(&zerr);
        return false;
    }
    // The entry holds the program folder as UTF-8 with a trailing newline, and replaces any entry
    // of that name already in the package.
    const QByteArray text = programFolder.toUtf8() + '\n';
    zip_source_t* source =
        zip_source_buffer(archive, text.constData(), zip_uint64_t(text.size()), 0);
    if (!source || zip_file_add(archive, kAddinProgramFolderEntry, source, ZIP_FL_OVERWRITE) < 0) {
        // After a failed zip_file_add the source still belongs to the caller, so it is freed here.
        if (source)
            zip_source_free(source);
        error = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        return false;
    }
    // The buffer is read while the archive is written, so it lives until zip_close.
    if (zip_close(archive) != 0) {
        error = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        return false;
    }
    return true;
}

AddinManagerModel::AddinManagerModel(const QString& designerPath, QObject* parent)
    : QObject(parent), limit_(new QTimer(this)) {
    // Cut at the last "." of the file name only.
    const QFileInfo info(designerPath);
    QString stem = designerPath;
    const qsizetype dot = designerPath.lastIndexOf(QLatin1Char('.'));
    // Examples: /opt/x/designer.bin gives /opt/x/designerAddin.oxt. /opt/v1.2/designer keeps its
    // whole path, because the dot lies in a folder name. A file name starting with a dot is not
    // cut either.
    if (dot > designerPath.lastIndexOf(QLatin1Char('/')) && !info.fileName().startsWith('.'))
        stem = designerPath.left(dot);
    packagePath_ = stem + QStringLiteral("Addin.oxt");

    limit_->setSingleShot(true);
    connect(limit_, &QTimer::timeout, this, [this] {
        // Past the limit unopkg is stalled: it and what it started end, and its end is taken as
        // a failure when the process is reported finished.
        timedOut_ = true;
        if (process_ && process_->processId() > 0)
            ::kill(-static_cast<pid_t>(process_->processId()), SIGKILL);
    });
}

AddinManagerModel::~AddinManagerModel() {
    Stop();
}

void AddinManagerModel::SetTimeLimits(int listMs, int actionMs) {
    listLimitMs_ = listMs;
    actionLimitMs_ = actionMs;
}

bool AddinManagerModel::Start(Work work, const QStringList& args) {
    const QString program = UnopkgProgram();
    if (program.isEmpty())
        return false;
    const QString verb = work == Work::Listing      ? QStringLiteral("list")
                         : work == Work::Installing ? QStringLiteral("add")
                                                    : QStringLiteral("remove");
    QStringList all{verb};
    if (geteuid() == 0)
        all << QStringLiteral("--shared");
    all << args;

    process_ = new QProcess(this);
    // Its own process group: the limit ends unopkg and the office process it starts.
    process_->setChildProcessModifier([] { setpgid(0, 0); });
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setStandardErrorFile(QProcess::nullDevice());
    QProcess* process = process_;
    connect(process, &QProcess::finished, this,
            [this, process](int code, QProcess::ExitStatus how) {
                // A crash reports -1, so only a normal exit with code 0 counts as success. The
                // captured pointer reads the output of this very process, not of a later one.
                Finished(how == QProcess::NormalExit ? code : -1, process->readAllStandardOutput(),
                         timedOut_);
            });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A process that never started emits no finished signal, so this handler reports the
        // failure instead; other errors are left to finished.
        if (error == QProcess::FailedToStart)
            Finished(-1, {}, false);
    });
    running_ = work;
    timedOut_ = false;
    limit_->start(work == Work::Listing ? listLimitMs_ : actionLimitMs_);
    process_->start(program, all);
    Q_EMIT Changed();
    return true;
}

void AddinManagerModel::Stop() {
    limit_->stop();
    if (process_) {
        // The process is disconnected first, so the kill below cannot call Finished. waiting_ and
        // listWanted_ are left unchanged.
        process_->disconnect(this);
        if (process_->processId() > 0)
            ::kill(-static_cast<pid_t>(process_->processId()), SIGKILL);
        process_->kill();
        process_->waitForFinished(2000);
        delete process_;
        process_ = nullptr;
    }
    running_ = Work::None;
    scratch_.reset();
}

void AddinManagerModel::Finished(int code, const QByteArray& out, bool timedOut) {
    // running_ is copied before it is reset, because the switch needs the old value while
    // StartWaiting needs the new one.
    const Work work = running_;
    limit_->stop();
    if (process_) {
        process_->disconnect(this);
        // This runs inside a signal of the process, so the process is deleted later rather than
        // here.
        process_->deleteLater();
        process_ = nullptr;
    }
    running_ = Work::None;
    scratch_.reset();
    switch (work) {
    case Work::None:
        return;
    case Work::Listing:
        // A failed listing says nothing is installed.
        for (AddinRow& row : rows_)
            row.installed = code == 0 && ListsIdentifier(out);
        break;
    case Work::Installing:
    case Work::Removing: {
        const bool installing = work == Work::Installing;
        Q_EMIT Changed();
        if (code != 0) {
            GetAddinPrompt().Message(installing ? QStringLiteral("注册失败!")
                                                : QStringLiteral("卸载失败!"));
            // A run ended at the limit may have done part of its work: the list tells.
            if (timedOut)
                Refresh();
        } else {
            if (runningRow_ < rows_.size())
                rows_[runningRow_].installed = installing;
            GetAddinPrompt().Message(installing ? QStringLiteral("注册成功!")
                                                : QStringLiteral("卸载成功！"));
            // The row is already marked, and Refresh starts a relisting at once to confirm it,
            // because running_ is already None.
            Refresh();
        }
        break;
    }
    }
    // This starts queued work unless Refresh already started a listing; in that case a queued
    // action waits for the listing to end.
    StartWaiting();
    Q_EMIT Changed();
}

void AddinManagerModel::StartWaiting() {
    if (running_ != Work::None)
        return;
    if (listWanted_) {
        listWanted_ = false;
        // If no listing can start, the queued action below still gets its turn and reports the
        // missing unopkg itself.
        if (Start(Work::Listing, {}))
            return;
    }
    if (waiting_ != Work::None) {
        const Work work = waiting_;
        waiting_ = Work::None;
        StartAction(work, waitingRow_);
    }
}

void AddinManagerModel::Refresh() {
    // A row keeps what was last known of it until the listing says otherwise.
    const bool wasInstalled = !rows_.empty() && rows_[0].installed;
    rows_.clear();
    const QFileInfo info(packagePath_);
    if (info.exists() && info.isFile()) {
        rows_.push_back({packagePath_, kTitle, kDescription, 3080, wasInstalled});
        listWanted_ = true;
        StartWaiting();
    }
    Q_EMIT Changed();
}

QString AddinManagerModel::FooterText() const {
    if (rows_.empty())
        return QStringLiteral("目前没有可用插件");
    return QStringLiteral("共%1个插件").arg(rows_.size());
}

QString AddinManagerModel::StatusText() const {
    if (waiting_ == Work::Installing)
        return QStringLiteral("检查完成后开始安装，按Esc可取消");
    if (waiting_ == Work::Removing)
        return QStringLiteral("检查完成后开始卸载，按Esc可取消");
    switch (running_) {
    case Work::Listing:
        return QStringLiteral("正在检查插件的安装状态…");
    case Work::Installing:
        return QStringLiteral("正在安装插件，完成前不能关闭…");
    case Work::Removing:
        return QStringLiteral("正在卸载插件，完成前不能关闭…");
    case Work::None:
        break;
    }
    return FooterText();
}

QString AddinManagerModel::ButtonText(size_t row) const {
    if (row >= rows_.size())
        return {};
    return rows_[row].installed ? QStringLiteral("卸载") : QStringLiteral("安装");
}

void AddinManagerModel::Ask(Work work, size_t row) {
    if (row >= rows_.size() || !ButtonEnabled())
        return;
    if (running_ != Work::None) {
        // A newer request replaces an older queued one, so only one action waits at a time.
        waiting_ = work;
        waitingRow_ = row;
        Q_EMIT Changed();
        return;
    }
    StartAction(work, row);
}

void AddinManagerModel::StartAction(Work work, size_t row) {
    if (row >= rows_.size())
        return;
    if (UnopkgProgram().isEmpty()) {
        GetAddinPrompt().Message(kNoUnopkg);
        return;
    }
    QStringList args;
    if (work == Work::Installing) {
        // The installed copy names the program folder it came from, so its glue runs this
        // folder's helper wherever the folder was copied or moved to.
        scratch_ = std::make_unique<QTemporaryDir>();
        const QString copy = scratch_->filePath(QFileInfo(rows_[row].path).fileName());
        QString error;
        if (!scratch_->isValid() ||
            !MakeInstallPackage(rows_[row].path, QFileInfo(rows_[row].path).absolutePath(), copy,
                                error)) {
            scratch_.reset();
            GetAddinPrompt().Message(QStringLiteral("注册失败!") +
                                     (error.isEmpty() ? QString() : QLatin1Char('\n') + error));
            return;
        }
        args = {QStringLiteral("--force"), copy};
    } else {
        args = {QString::fromLatin1(kAddinPackageIdentifier)};
    }
    // Finished uses runningRow_ to mark the row, and checks it against the rows again because
    // Refresh may have rebuilt them in between.
    runningRow_ = row;
    if (!Start(work, args)) {
        scratch_.reset();
        GetAddinPrompt().Message(kNoUnopkg);
    }
}

void AddinManagerModel::Install(size_t row) {
    Ask(Work::Installing, row);
}

void AddinManagerModel::Uninstall(size_t row) {
    Ask(Work::Removing, row);
}

void AddinManagerModel::PressButton(size_t row) {
    if (row < rows_.size())
        Ask(rows_[row].installed ? Work::Removing : Work::Installing, row);
}

bool AddinManagerModel::Cancel() {
    const bool hadWaiting = waiting_ != Work::None || listWanted_;
    waiting_ = Work::None;
    listWanted_ = false;
    // Only a listing is stopped; an install or removal runs to its end, which is why the return
    // value can keep the dialog open.
    if (running_ == Work::Listing)
        Stop();
    if (hadWaiting || running_ == Work::None)
        Q_EMIT Changed();
    return !ActionRunning();
}

bool AddinManagerModel::WaitUntilIdle(int ms) {
    QElapsedTimer clock;
    clock.start();
    // The event loop runs in slices of at most 20 ms so that the process signals arrive. The wait
    // gives up once more than ms milliseconds have passed.
    while (running_ != Work::None || waiting_ != Work::None || listWanted_) {
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace vantrix
