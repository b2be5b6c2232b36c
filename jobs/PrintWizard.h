#pragma once

#include "jobs/PrintSender.h"
#include "model/DElement.h"
#include "model/DPaper.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <functional>
#include <string>

class QCheckBox;
class QEventLoop;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace vantrix {

class UIBaseCanvas;

// The print data of a proof: for a sheet of several labels an array of one empty record
// per label (columns x rows, each at least 1) in styled form; else no data.
std::string ProofSampleData(const DPaper& paper);

// "打印": prints proofs of the label being designed to the configured port, to a
// printer-command file or to a PNG image.
class CPrintWizard : public QDialog {
public:
    // Draws the label into PNG bytes; false on failure.
    using ImageRenderer = std::function<bool(QByteArray& png)>;

    // The label is read from `paper` and `elements`, which must outlive the dialog.
    CPrintWizard(int settingsFlag, const QString& title, const DPaper& paper,
                 const ElementMap& elements, ImageRenderer renderer, int copies = 1,
                 QWidget* parent = nullptr);
    // The design canvas's label.
    CPrintWizard(int settingsFlag, const QString& title, const UIBaseCanvas& canvas,
                 ImageRenderer renderer, int copies = 1, QWidget* parent = nullptr);

    const QString& port() const { return port_; }
    // Proofs are loaded and sent on a worker while the window stays in its event loop; 打印 is
    // disabled meanwhile. 关闭, the window's close and Esc stop the proofs (the one being sent
    // is cancelled after a moment) and then close the dialog.
    void accept() override;
    void reject() override;
    bool Printing() const { return printing_; }
    void OnSettings();
    // One second of the window's event loop between proofs; a stop ends it at once.
    void WaitOneSecond();

private:
    // The label as ZLF bytes, then into the print context; false after a message.
    bool Encode(std::vector<char>* bytes);
    bool Load(const std::vector<char>& bytes);
    // Runs work on the print context through the sender; false after the context's message
    // (or none when stopped).
    bool RunOnContext(PrintSender::Work work);
    bool PrintToFile(int copies);
    bool PrintToImage();
    bool PrintToPort(int copies);
    void Succeeded();

    int settingsFlag_;
    QString title_;
    const DPaper& paper_;
    const ElementMap& elements_;
    ImageRenderer renderer_;
    QString port_;
    QLabel* portLabel_;
    QSpinBox* copies_;
    QRadioButton* toPrinter_;
    QRadioButton* toFile_;
    QRadioButton* toImage_;
    QCheckBox* closeAfter_;
    bool printing_ = false;
    bool stopRequested_ = false;
    PrintSender sender_;
    QEventLoop* pauseLoop_ = nullptr;
};

} // namespace vantrix
