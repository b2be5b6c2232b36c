#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QTabWidget;
class QTreeWidget;

namespace vantrix {

// The printer page of the print settings dialog: the installed printers and the two
// options for a system printer.
class CPrintSettingDevice : public QWidget {
public:
    CPrintSettingDevice(const QString& currentPort, QWidget* parent = nullptr);

    // Lists the installed printers again; the current port's row is selected.
    void FillList();
    // The selected printer's name; empty without a selection.
    QString SelectedPrinter() const;
    bool AutoAdaptive() const;
    bool SingleColor() const;
    // Opens the selected printer's page of the spooler's web interface.
    void OpenPrinterProperties();

private:
    QCheckBox* autoAdaptive_;
    QCheckBox* singleColor_;
    QTreeWidget* list_;
    QString currentPort_;
};

// "打印设置": chooses the system printer the print dialogs print to and stores it in the
// settings file on OK.
class CPrintSetting : public QDialog {
public:
    // `useSwitch` has no effect; `currentPort` is the port the caller shows.
    CPrintSetting(int useSwitch, const QString& currentPort, QWidget* parent = nullptr);

    // The chosen printer after Accepted.
    const QString& portName() const { return portName_; }
    CPrintSettingDevice* page() const { return page_; }

    void accept() override;

private:
    QTabWidget* tabs_;
    CPrintSettingDevice* page_;
    QString portName_;
};

} // namespace vantrix
