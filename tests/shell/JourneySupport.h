#pragma once

// Whole journeys in the designer as the program starts it: the application object with its
// main window, the program's own print dialog, and the modal dialogs answered from timers as
// a user would answer them. Only the message sink, the file pickers and the clock are the
// test's. Also a pseudo-terminal that stands in for a printer's device file, and a reader of
// the barcodes in a ZPL II stream.
#include "FrameTestSupport.h"

#include "canvas/ui/UIControls.h"
#include "canvas/ui/UIHostWidget.h"
#include "jobs/QuickPrintDlg.h"
#include "jobs/SQLiteHelper.h"
#include "jobs/UIBasePrint.h"
#include "model/DBarcode.h"
#include "model/IniFile.h"
#include "shell/DesignerApp.h"
#include "shell/QuickPrintRunner.h"
#include "tests/common/TestSupport.h"
#include "tests/common/ZxingOracle.h"
#include "tests/jobs/PrintDialogTestSupport.h"
#include "tests/print/test_zpl_reader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace journey {

using namespace vantrix;

// Answers the modal dialogs of a journey: a step waits until a dialog with its object name is
// the active modal widget (steps of one name in the order given) and then runs its action
// from the event loop, so
// an action may open further modal dialogs that later steps answer. A dialog whose action
// is still running is not answered again. After the time limit every modal dialog is
// rejected, so a journey that goes wrong fails instead of hanging.
class ModalDriver : public QObject {
public:
    using Action = std::function<void(QWidget*)>;

    explicit ModalDriver(int limitMs = 60000) : limitMs_(limitMs) {
        poll_.setInterval(10);
        connect(&poll_, &QTimer::timeout, this, [this] { tick(); });
        poll_.start();
        clock_.start();
    }
    ~ModalDriver() override { poll_.stop(); }

    void Expect(const QString& objectName, Action action) {
        steps_.push_back({objectName, std::move(action)});
    }
    // Names of the steps not reached, for a failure text.
    QStringList Pending() const {
        QStringList names;
        for (const Step& s : steps_)
            names << s.name;
        return names;
    }
    bool timedOut = false;

private:
    struct Step {
        QString name;
        Action action;
    };

    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (clock_.elapsed() > limitMs_) {
            if (!timedOut)
                ADD_FAILURE() << "modal dialogs left unanswered; pending: "
                              << Pending().join(',').toStdString();
            timedOut = true;
            steps_.clear();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        if (!modal || !modal->isVisible() || running_.contains(modal))
            return;
        const auto step = std::find_if(steps_.begin(), steps_.end(), [modal](const Step& s) {
            return s.name == modal->objectName();
        });
        if (step == steps_.end())
            return;
        Action action = std::move(step->action);
        steps_.erase(step);
        running_.append(modal);
        QPointer<QWidget> target(modal);
        QTimer::singleShot(0, this, [this, target, action = std::move(action)] {
            if (target)
                action(target);
            running_.removeAll(target.data());
            running_.removeAll(nullptr);
        });
    }

    QTimer poll_;
    QElapsedTimer clock_;
    int limitMs_;
    std::deque<Step> steps_;
    QList<QPointer<QWidget>> running_;
};

// Open and save pickers answered from a queue of paths (cancelled when it is empty).
class QueuedPicker : public FilePicker {
public:
    QueuedPicker() { SetPicker(this); }
    ~QueuedPicker() override { SetPicker(nullptr); }
    QString OpenFile(QWidget*, const QString&, const QString&, const QString&) override {
        return next();
    }
    QString SaveFile(QWidget*, const QString&, const QString&, const QString&) override {
        return next();
    }
    QString ChooseFolder(QWidget*, const QString&, const QString&) override { return next(); }
    std::deque<QString> paths;

private:
    QString next() {
        if (paths.empty())
            return {};
        QString path = paths.front();
        paths.pop_front();
        return path;
    }
};

// XDG folders of the user in a temporary folder, so the run leaves no trace in the profile.
class XdgFolders {
public:
    XdgFolders() {
        for (const char* name :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString path = dir_.path() + "/" + QString::fromLatin1(name).toLower();
            QDir().mkpath(path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            saved_.push_back({name, qgetenv(name)});
            qputenv(name, QFile::encodeName(path));
        }
    }
    ~XdgFolders() {
        for (const auto& [name, value] : saved_) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

private:
    QTemporaryDir dir_;
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

inline const QString kJourneyLabelId = QStringLiteral("3C1A5E77-0B2D-4F18-9A61-7D2E4C8B9F01");

// A ZPL II label for the journeys: a text bound to "名称", a Code 128 bound to "编号" sent
// as a native field and marked as the key, and a QR Code bound to "名称" sent as a graphic.
inline QByteArray JourneyLabel() {
    DPaper paper;
    paper.labelWidth = 8000;
    paper.labelHeight = 5000;
    paper.backgroundColor = 0xFFFFFF;
    paper.labelId = kJourneyLabelId;
    paper.printerLanguage = QStringLiteral("ZPLII");
    ElementMap elements;
    auto add = [&elements](std::unique_ptr<DElement> e) {
        DElement& ref = *e;
        elements[ref.GetId()] = std::move(e);
        return &ref;
    };
    auto text = std::make_unique<DLabelSingleline>(&paper);
    text->SetText(QStringLiteral("品名"));
    text->SetRect(Rect{300, 200, 4000, 700});
    text->dataFieldName = QStringLiteral("名称");
    add(std::move(text));
    auto code = std::make_unique<DBarcode>(&paper);
    code->SetProperties(QStringLiteral("NO-0000"), QStringLiteral("Code 128"), 2, 1000, 1, 2.0f,
                        false, false, false, false, false, nullptr);
    code->x = 300;
    code->y = 1100;
    code->dataFieldName = QStringLiteral("编号");
    code->keyword = true;
    add(std::move(code));
    auto qr = std::make_unique<DBarcode2D>(&paper);
    qr->SetProperties(QStringLiteral("品名"), QStringLiteral("QR Code"), 5, 5, 0, -1, 1, true);
    qr->x = 5000;
    qr->y = 1000;
    qr->printAsGraphic = true;
    qr->dataFieldName = QStringLiteral("名称");
    add(std::move(qr));
    std::vector<char> bytes;
    EncodeZLFLabel(&paper, elements, bytes);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The application started as the program starts it (the welcome dialog answered), with the
// program's print dialog and the test's message sink, pickers and clock.
struct Designer {
    XdgFolders xdg;
    shelltest::ProgramFolder folder;
    frametest::TempSettings settings;
    shelltest::RecordingPrompt prompt;
    shelltest::FakeClock clock;
    QueuedPicker picker;
    QuickPrintDialogRunner printDialog;
    ModalDriver modals;
    CQVRStandardApp app;
    CMainFrameStandard* frame = nullptr;

    Designer() { SetPrintDialog(&printDialog); }
    ~Designer() {
        if (frame)
            for (CQVRClientView* view : frame->Views())
                view->GetDocument()->Canvas().MarkSaved();
        app.ExitInstance();
        SetPrintDialog(nullptr);
    }

    // Starts the designer from a whole program folder (the build's quick-entry library beside
    // it); false when its main window did not come up.
    bool Start() {
        const QString library = QStringLiteral("libQVRDataPrint.so");
        EXPECT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/../shell/" + library,
                                folder.path(library)))
            << "the quick-entry library is built with the program";
        CQVRStandardDoc::ResetNewLabelCounter();
        modals.Expect(QStringLiteral("500"),
                      [](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
        if (!app.InitInstance({}))
            return false;
        frame = dynamic_cast<CMainFrameStandard*>(app.MainWindow());
        return frame && QTest::qWaitForWindowExposed(frame);
    }
    // A menu command of the main window, as a click on its menu item.
    void Command(int id) {
        QAction* action = frame->Action(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }
    // Opens a label file through "打开" and its picker.
    bool OpenLabel(const QString& path) {
        picker.paths.push_back(path);
        Command(57601);
        return frame->ActiveView() && frame->ActiveView()->GetDocument()->Canvas().filePath == path;
    }
    void Set(const QString& section, const QString& key, const QString& value) const {
        CIniFile(GetAppIniPath()).WriteString(section, key, value);
    }
    // The port the print dialog prints to, without a pause between items.
    void SetPort(const QString& name, const QString& type) const {
        Set("DEFAULT", "PrintPort", name);
        Set("DEFAULT", "PrintPortType", type);
        Set("DEFAULT", "PrintInterval", "0");
    }
    // The journey label saved in the user label folder; its path.
    QString SaveJourneyLabel() const {
        const QString path = folder.path("Files/UserLabels/货架标签.zlf");
        shelltest::WriteBytes(path, JourneyLabel());
        return path;
    }
};

template <typename T> T* Find(QWidget* parent, const char* id) {
    T* w = parent->findChild<T*>(QString::fromLatin1(id));
    EXPECT_NE(w, nullptr) << "no control " << id << " in " << parent->objectName().toStdString();
    return w;
}

inline void Click(QWidget* parent, const char* id) {
    if (auto* button = Find<QAbstractButton>(parent, id))
        QTest::mouseClick(button, Qt::LeftButton);
}

// The messages of the print list's items that failed, "item: message".
inline QStringList FailedItems(const CQVRPreviewStandard& dialog) {
    QStringList out;
    const UIBasePrint& list = *dialog.list;
    for (size_t p = 0; p < list.pages.size(); ++p)
        for (const auto& [copy, state] : list.pages[p].itemStates)
            if (state.state == PrintItemState::kFailed)
                out << QStringLiteral("%1: %2").arg(p * list.copies + copy).arg(state.message);
    return out;
}

// Clicks a drawn control of the quick-print dialog through its host widget.
inline void ClickDrawn(CQVRPreviewStandard& dialog, UIControl* control) {
    ASSERT_NE(control, nullptr);
    const Rect r = control->HostRect();
    QTest::mouseClick(dialog.Host(), Qt::LeftButton, {},
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}
// Clicks the increment arrow of a drawn up-down.
inline void ClickIncrement(CQVRPreviewStandard& dialog, UINumericUpDown* upDown) {
    const Rect r = upDown->HostRect();
    const Rect box = upDown->incrementBox;
    QTest::mouseClick(
        dialog.Host(), Qt::LeftButton, {},
        QPoint(r.left + (box.left + box.right) / 2, r.top + (box.top + box.bottom) / 2));
}
inline void ClickDrawn(CQVRPreviewStandard& dialog, int id) {
    ClickDrawn(dialog, dialog.FindControl(id));
}

// Types text as a user would: ASCII through key presses, everything else as an input
// method's commit (the way Chinese reaches a widget).
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
            QTest::keyClick(widget, static_cast<char>(c.unicode()));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(widget, &commit);
        }
    }
}

// Types `text` into the in-place editor of cell (row, column), opened by a click on the
// cell, and ends the edit with Enter.
inline void TypeIntoCell(QTableWidget* table, int row, int column, const QString& text) {
    QTableWidgetItem* item = table->item(row, column);
    ASSERT_NE(item, nullptr) << row << "," << column;
    const QRect cell = table->visualItemRect(item);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : table->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr) << "no editor opened on " << row << "," << column;
    editor->selectAll();
    TypeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits and closes from a queued call
}

// Rows typed into the manual-entry page of "打印数据设置" (13448), one "添加" per row, then
// "确定". Each row gives the values in the order of the edit list's field names.
inline void TypeManualRows(QWidget* dialog, const std::vector<std::vector<QString>>& rows) {
    auto* edits = Find<QTableWidget>(dialog, "14026");
    ASSERT_NE(edits, nullptr);
    for (const auto& row : rows) {
        ASSERT_EQ(static_cast<size_t>(edits->rowCount()), row.size());
        for (size_t i = 0; i < row.size(); ++i)
            TypeIntoCell(edits, static_cast<int>(i), 1, row[i]);
        Click(dialog, "14027");
    }
    Click(dialog, "1");
}

// What one ZPL II label of a stream carries: the data of its native Code 128 fields and the
// texts of the QR Codes among its graphics.
struct ZplLabel {
    bool whole = false; // "^XA" ... "^XZ"
    QStringList code128;
    QStringList qrCodes;
};

// Splits a stream of labels (each begins with the byte-order mark and DLE the encoder writes)
// and reads their barcodes.
inline std::vector<ZplLabel> ReadZplLabels(const QByteArray& stream) {
    std::vector<ZplLabel> labels;
    const QByteArray start("\xEF\xBB\xBF\x10");
    qsizetype at = stream.indexOf(start);
    while (at >= 0) {
        const qsizetype next = stream.indexOf(start, at + start.size());
        const QByteArray page = stream.mid(at, next < 0 ? -1 : next - at);
        ZplLabel label;
        label.whole = page.contains("\r\n^XA\r\n") && page.endsWith("^XZ\r\n");
        const std::string text = page.toStdString();
        for (size_t pos = text.find("^BC"); pos != std::string::npos;
             pos = text.find("^BC", pos + 3)) {
            const size_t fd = text.find("^FD", pos);
            const size_t fs = text.find("^FS", fd);
            if (fd == std::string::npos || fs == std::string::npos)
                break;
            std::string data = text.substr(fd + 3, fs - fd - 3);
            const bool hex = text.compare(fd - 4, 4, "^FH_") == 0;
            // In Code 128 data "><" stands for ">".
            QString value = QString::fromStdString(hex ? zpltest::UnescapeFieldHex(data) : data);
            label.code128 << value.replace(QStringLiteral("><"), QStringLiteral(">"));
        }
        for (const zpltest::Graphic& g : zpltest::ReadGraphics(text)) {
            if (!g.ok)
                continue;
            const testsupport::Decoded d = testsupport::DecodeImage(g.ToImage(), "QRCode");
            if (d.ok)
                label.qrCodes << QString::fromStdString(d.text);
        }
        labels.push_back(label);
        at = next;
    }
    return labels;
}

// What the quick-print dialog showed on one print command.
struct PrintRun {
    QString port;
    QStringList fieldNames; // of the manual-entry dialog
    QString total;          // after the rows loaded
    QString copiesTotal;    // after the copies arrow
    QString status;         // after the print
    QStringList failed;
    bool uniqueShown = false, uniqueChecked = false;
};

// "打印" and then "取消" in the quick-print dialog, with what it showed.
inline void PrintAndClose(CQVRPreviewStandard& dialog, PrintRun& run) {
    ClickDrawn(dialog, CQVRPreviewStandard::kPrint);
    run.status = dialog.StatusText();
    run.failed = FailedItems(dialog);
    ClickDrawn(dialog, CQVRPreviewStandard::kCancel);
}

// The print command on the active label: "设置数据源" with the rows typed in, the copies
// arrow clicked `moreCopies` times, then "打印" and "取消".
inline void PrintManualRows(Designer& designer, const std::vector<std::vector<QString>>& rows,
                            int moreCopies, PrintRun& run) {
    designer.modals.Expect("503", [&designer, &rows, moreCopies, &run](QWidget* w) {
        auto& dialog = *static_cast<CQVRPreviewStandard*>(w);
        run.port = dialog.PortText();
        designer.modals.Expect("13448", [&rows, &run](QWidget* data) {
            auto* edits = Find<QTableWidget>(data, "14026");
            for (int r = 0; r < edits->rowCount(); ++r)
                run.fieldNames << edits->item(r, 0)->text();
            TypeManualRows(data, rows);
        });
        ClickDrawn(dialog, CQVRPreviewStandard::kSetDataSource);
        run.total = dialog.TotalText();
        for (int i = 0; i < moreCopies; ++i)
            ClickIncrement(dialog, dialog.copies);
        run.copiesTotal = dialog.TotalText();
        PrintAndClose(dialog, run);
    });
    designer.Command(32802);
    EXPECT_TRUE(designer.modals.Pending().isEmpty());
    EXPECT_EQ(designer.prompt.messages, QStringList()) << "no message box on the way";
}

// A pseudo-terminal in raw mode: its slave is the device file a printer port writes to, and
// a reader thread keeps what arrives on the master side.
class PtyDevice {
public:
    PtyDevice() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        const char* name = ::ptsname(master_);
        if (!name)
            return;
        path_ = QString::fromLocal8Bit(name);
        // Kept open, so the terminal never hangs up between the port's writes.
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios mode{};
        if (slave_ < 0 || ::tcgetattr(slave_, &mode) != 0)
            return;
        ::cfmakeraw(&mode);
        if (::tcsetattr(slave_, TCSANOW, &mode) != 0)
            return;
        reader_ = std::thread([this] { read(); });
        ready_ = true;
    }
    ~PtyDevice() {
        stop_ = true;
        if (reader_.joinable())
            reader_.join();
        if (slave_ >= 0)
            ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
    }
    bool ready() const { return ready_; }
    const QString& path() const { return path_; }
    QByteArray bytes() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return bytes_;
    }
    // Waits until `count` labels (each ends with its "^PQ" quantity) have arrived; gives what
    // arrived.
    QByteArray WaitForLabels(int count, int timeoutMs = 10000) const {
        QElapsedTimer t;
        t.start();
        while (bytes().count("^PQ") < count && t.elapsed() < timeoutMs)
            QThread::msleep(20);
        return bytes();
    }

private:
    void read() {
        char buffer[4096];
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            std::lock_guard<std::mutex> lock(mutex_);
            bytes_.append(buffer, n);
        }
    }

    int master_ = -1;
    int slave_ = -1;
    QString path_;
    bool ready_ = false;
    std::atomic<bool> stop_{false};
    std::thread reader_;
    mutable std::mutex mutex_;
    QByteArray bytes_;
};

// "key" of every row of a label's print log, in insert order, through the sqlite3 shell.
inline QStringList PrintLogKeys(const QString& labelId) {
    QString db;
    if (!MakeLogDatabasePath(labelId, db) || !QFile::exists(db))
        return {};
    const auto r =
        testsupport::runProcess("sqlite3", {db, "SELECT FKey FROM b_LogDetail ORDER BY FID;"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
}

} // namespace journey
