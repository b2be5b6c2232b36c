#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QTabWidget;
class QTreeWidget;

namespace vantrix {

class DbWaitLine;

// The printer page of the print settings dialog: the installed printers and the two
// options for a system printer.
class CPrintSettingDevice : public QWidget {
public:
    CPrintSettingDevice(const QString& currentPort, QWidget* parent = nullptr);

    // Lists the installed printers again, asking the spooler behind `wait`; the current
    // port's row is selected. A spooler that does not answer, or a stop, is said under the
    // list.
    void FillList();
    void SetWait(DbWaitLine* wait) { wait_ = wait; }
    // Whether the list has been asked for and the answer is in.
    bool Listed() const { return listed_; }
    QString ListNote() const;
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
    QLabel* note_;
    QString currentPort_;
    DbWaitLine* wait_ = nullptr;
    bool listed_ = false;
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
    bool Listed() const;
    DbWaitLine* waitLine() const { return wait_; }

    void accept() override;
    // Esc and closing the window stop a spooler wait first, then close.
    void reject() override;

private:
    QTabWidget* tabs_;
    CPrintSettingDevice* page_;
    DbWaitLine* wait_;
    QString portName_;
};

} // namespace vantrix
