#include "addin/AddinManagerModel.h"

#include "addin/AddinPrompt.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <unistd.h>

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
    if (row < rows_.size())
        RunAction(QStringLiteral("add"), {QStringLiteral("--force"), rows_[row].path},
                  QStringLiteral("注册成功!"), QStringLiteral("注册失败!"));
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
