#pragma once

#include <QString>
#include <QStringList>
#include <vector>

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
class AddinManagerModel {
public:
    // `designerPath`: the designer program; the package is its path (without an extension)
    // followed by "Addin.oxt".
    explicit AddinManagerModel(const QString& designerPath);

    const QString& PackagePath() const { return packagePath_; }
    // Lists the package when it is a file and asks unopkg whether it is installed.
    void Refresh();
    const std::vector<AddinRow>& Rows() const { return rows_; }
    // "共%d个插件", or "目前没有可用插件" without rows.
    QString FooterText() const;
    QString ButtonText(size_t row) const;

    // The button of a listed row: installs or removes that package; messages go to the
    // add-in's sink and the list is rebuilt after a success. Other rows do nothing.
    void Install(size_t row);
    void Uninstall(size_t row);
    void PressButton(size_t row);

private:
    // Exit code of unopkg, -1 when it cannot be run; `notFound` when it is not on PATH.
    int RunUnopkg(const QString& verb, const QStringList& args, QByteArray* out,
                  bool& notFound) const;

    // Runs unopkg for the button; says `success` and rebuilds the list, or says `failure`.
    void RunAction(const QString& verb, const QStringList& args, const QString& success,
                   const QString& failure);

    QString packagePath_;
    std::vector<AddinRow> rows_;
};

} // namespace vantrix
