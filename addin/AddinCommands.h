#pragma once

#include "addin/AddinSheet.h"
#include "addin/PrintSettingModel.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <json/value.h>
#include <vector>

namespace vantrix {

// Runs the print-setting dialog; true when it was confirmed, with its result.
class PrintSettingRunner {
public:
    virtual ~PrintSettingRunner() = default;
    virtual bool Run(const QString& programDir, const QString& iniPath,
                     PrintSettingResult& result) = 0;
};

// Starts a program with an argument list without waiting for it.
using ProgramLauncher = std::function<bool(const QString& program, const QStringList& args)>;
bool StartDetachedProgram(const QString& program, const QStringList& args);

// The add-in's five commands over a sheet. The add-in folder is the program folder: the
// designer QVRStandard lies there, the labels below it; the ini file holds the chosen label.
class AddinCommands {
public:
    AddinCommands(const QString& programDir, const QString& iniPath, PrintSettingRunner& settings,
                  ProgramLauncher launcher = StartDetachedProgram);

    void PrintLine(AddinSheet& sheet);
    void PrintPage(AddinSheet& sheet);
    void PrintSelect(AddinSheet& sheet);
    void PrintConfig(AddinSheet& sheet);
    void DesignLabel();
    // By the command's name ("PrintLine" ...); false for an unknown name.
    bool Run(const QString& command, AddinSheet& sheet);

    const QString& LabelPath() const { return labelPath_; }
    QString DesignerPath() const;

private:
    enum class Rows { Line, Page, Selection };
    void Print(AddinSheet& sheet, Rows which);
    void Send(const std::string& printData);

    QString programDir_;
    QString iniPath_;
    QString labelPath_;
    PrintSettingRunner& settings_;
    ProgramLauncher launcher_;
};

inline const QString kMsgSheetProtected =
    QStringLiteral("当前工作表受保护，无法生成模板！请先撤销工作表保护。");

// The headings of the first row: up to the first empty cell, at most the sheet's columns.
QStringList ReadHeadings(const AddinSheet& sheet);
// One object per row, member = heading, value = the cell text of the heading's column.
Json::Value RowsToPrintData(const AddinSheet& sheet, const QStringList& headings,
                            const std::vector<int>& rows);

} // namespace vantrix
