#include "addin/AddinManagerModel.h"

#include "addin/AddinPrompt.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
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

// unopkg waits for nothing interactive with these arguments; a minute covers a slow start.
constexpr int kUnopkgTimeoutMs = 120000;

bool ListsIdentifier(const QByteArray& listing) {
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
    const QByteArray text = programFolder.toUtf8() + '\n';
    zip_source_t* source =
        zip_source_buffer(archive, text.constData(), zip_uint64_t(text.size()), 0);
    if (!source || zip_file_add(archive, kAddinProgramFolderEntry, source, ZIP_FL_OVERWRITE) < 0) {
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

AddinManagerModel::AddinManagerModel(const QString& designerPath) {
    // Cut at the last "." of the file name only.
    const QFileInfo info(designerPath);
    QString stem = designerPath;
    const qsizetype dot = designerPath.lastIndexOf(QLatin1Char('.'));
    if (dot > designerPath.lastIndexOf(QLatin1Char('/')) && !info.fileName().startsWith('.'))
        stem = designerPath.left(dot);
    packagePath_ = stem + QStringLiteral("Addin.oxt");
}

int AddinManagerModel::RunUnopkg(const QString& verb, const QStringList& args, QByteArray* out,
                                 bool& notFound) const {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("unopkg"));
    notFound = program.isEmpty();
    if (notFound)
        return -1;
    QStringList all{verb};
    if (geteuid() == 0)
        all << QStringLiteral("--shared");
    all << args;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, all);
    process.closeWriteChannel();
    if (!process.waitForFinished(kUnopkgTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (out)
        *out = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void AddinManagerModel::Refresh() {
    rows_.clear();
    const QFileInfo info(packagePath_);
    if (!info.exists() || !info.isFile())
        return;
    AddinRow row{packagePath_, kTitle, kDescription, 3080, false};
    QByteArray listing;
    bool notFound = false;
    if (RunUnopkg(QStringLiteral("list"), {}, &listing, notFound) == 0)
        row.installed = ListsIdentifier(listing);
    rows_.push_back(row);
}

QString AddinManagerModel::FooterText() const {
    if (rows_.empty())
        return QStringLiteral("目前没有可用插件");
    return QStringLiteral("共%1个插件").arg(rows_.size());
}

QString AddinManagerModel::ButtonText(size_t row) const {
    if (row >= rows_.size())
        return {};
    return rows_[row].installed ? QStringLiteral("卸载") : QStringLiteral("安装");
}

void AddinManagerModel::RunAction(const QString& verb, const QStringList& args,
                                  const QString& success, const QString& failure) {
    bool notFound = false;
    const int code = RunUnopkg(verb, args, nullptr, notFound);
    if (notFound) {
        GetAddinPrompt().Message(kNoUnopkg);
        return;
    }
    if (code != 0) {
        GetAddinPrompt().Message(failure);
        return;
    }
    GetAddinPrompt().Message(success);
    Refresh();
}

void AddinManagerModel::Install(size_t row) {
    if (row >= rows_.size())
        return;
    if (QStandardPaths::findExecutable(QStringLiteral("unopkg")).isEmpty()) {
        GetAddinPrompt().Message(kNoUnopkg);
        return;
    }
    // The installed copy names the program folder it came from, so its glue runs this folder's
    // helper wherever the folder was copied or moved to.
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QFileInfo(rows_[row].path).fileName());
    QString error;
    if (!scratch.isValid() ||
        !MakeInstallPackage(rows_[row].path, QFileInfo(rows_[row].path).absolutePath(), copy,
                            error)) {
        GetAddinPrompt().Message(QStringLiteral("注册失败!") +
                                 (error.isEmpty() ? QString() : QLatin1Char('\n') + error));
        return;
    }
    RunAction(QStringLiteral("add"), {QStringLiteral("--force"), copy}, QStringLiteral("注册成功!"),
              QStringLiteral("注册失败!"));
}

void AddinManagerModel::Uninstall(size_t row) {
    if (row < rows_.size())
        RunAction(QStringLiteral("remove"), {QString::fromLatin1(kAddinPackageIdentifier)},
                  QStringLiteral("卸载成功！"), QStringLiteral("卸载失败!"));
}

void AddinManagerModel::PressButton(size_t row) {
    if (row >= rows_.size())
        return;
    if (rows_[row].installed)
        Uninstall(row);
    else
        Install(row);
}

} // namespace vantrix
