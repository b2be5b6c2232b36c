#pragma once

// The designer as the program starts it, for whole journeys: the application object builds
// the main window, the real dialogs run modally and are answered from the event loop they
// run in. Only the message sink, the file pickers and the clock are replaced.
#include "FrameTestSupport.h"
#include "tests/common/ScriptedPrompt.h"

#include "model/DBarcode.h"
#include "model/DLabel.h"
#include "model/DTable.h"
#include "shell/DesignerApp.h"
#include "shell/LibraryDialogs.h"
#include "shell/MainFrame.h"
#include "shell/WelcomeDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace designjourney {

using namespace vantrix;

// Answers the next modal dialog whose object name is `id` by running `fill` on it from a
// timer inside the dialog's own event loop. Any modal still open when the deadline passes is
// rejected, so a journey never hangs.
class ModalAnswer {
public:
    using Fill = std::function<void(QDialog&)>;
    ModalAnswer(QString id, Fill fill, int deadlineMs = 8000)
        : id_(std::move(id)), fill_(std::move(fill)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
        elapsed_.start();
        deadlineMs_ = deadlineMs;
    }
    ~ModalAnswer() { timer_.stop(); }
    bool Answered() const { return answered_; }

private:
    void poll() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->objectName() == id_) {
            timer_.stop();
            answered_ = true;
            fill_(*dialog);
            return;
        }
        if (elapsed_.elapsed() > deadlineMs_) {
            timer_.stop();
            ADD_FAILURE() << "dialog " << id_.toStdString() << " never came";
            if (dialog)
                dialog->reject();
        }
    }

    QString id_;
    Fill fill_;
    QTimer timer_;
    QElapsedTimer elapsed_;
    qint64 deadlineMs_ = 0;
    bool answered_ = false;
};

template <class T> T* Child(QWidget& parent, const char* id) {
    T* child = parent.findChild<T*>(QString::fromLatin1(id));
    EXPECT_NE(child, nullptr) << id;
    return child;
}

// Types text into a widget as a user would: keys for plain ASCII, the input method's
// commit for Chinese.
inline void TypeInto(QWidget* widget, const QString& text) {
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (ascii) {
        QTest::keyClicks(widget, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(widget, &commit);
}

// Replaces a line edit's text by typing.
inline void Type(QWidget& dialog, const char* id, const QString& text) {
    if (auto* edit = Child<QLineEdit>(dialog, id)) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        TypeInto(edit, text);
    }
}

inline void Click(QWidget& dialog, const char* id) {
    if (auto* button = Child<QAbstractButton>(dialog, id))
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The paper dialog of a new label: width and height in millimetres, the DPI and the
// (hidden) printer language, then OK.
inline ModalAnswer::Fill PaperAnswer(const QString& widthMm, const QString& heightMm,
                                     const QString& dpi, const QString& language) {
    return [=](QDialog& d) {
        Type(d, "14107", widthMm);
        Type(d, "14108", heightMm);
        Type(d, "13218", dpi);
        if (auto* box = Child<QComboBox>(d, "13248"))
            box->setCurrentIndex(box->findText(language));
        Click(d, "1");
    };
}

// The program folder, the settings and XDG folders in a temporary place, the scripted
// message sink and pickers, the fixed clock, and the application with its main window
// started as main() starts it.
struct Designer {
    shelltest::ProgramFolder folder;
    frametest::TempSettings settings;
    QTemporaryDir xdg;
    testsupport::ScriptedPrompt prompt;
    shelltest::FakeClock clock;
    LabelEditorRunner saveDialog;
    CQVRStandardApp app;
    CMainFrame* frame = nullptr;

    // `prepare` fills the program folder before the program starts.
    explicit Designer(const std::function<void(shelltest::ProgramFolder&)>& prepare = {}) {
        if (prepare)
            prepare(folder);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, (xdg.path() + "/" + name).toUtf8());
        // The program folder holds the quick-entry library as an installed one does.
        EXPECT_TRUE(
            QFile::copy(QCoreApplication::applicationDirPath() + "/../shell/libQVRDataPrint.so",
                        folder.path("libQVRDataPrint.so")));
        SetSaveLabelDialog(&saveDialog);
        CQVRStandardDoc::ResetNewLabelCounter();
        // The start-up picture closes itself after three seconds; a click closes it sooner.
        ModalAnswer welcome(QStringLiteral("500"), [](QDialog& d) { d.accept(); });
        EXPECT_TRUE(app.InitInstance({}));
        EXPECT_TRUE(welcome.Answered());
        frame = dynamic_cast<CMainFrame*>(app.MainWindow());
        EXPECT_NE(frame, nullptr);
    }
    ~Designer() {
        if (frame)
            for (CQVRClientView* view : frame->Views())
                view->GetDocument()->Canvas().MarkSaved();
        app.ExitInstance();
        SetSaveLabelDialog(nullptr);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qunsetenv(name);
    }

    // Runs a command as its menu item or toolbar button would.
    void Command(int id) {
        QAction* action = frame->Action(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }

    // Picks `entry` in the menu bar's menu `menu` by their texts, as a person does.
    void Menu(const QString& menu, const QString& entry) {
        for (QAction* title : frame->menuBar()->actions()) {
            if (!title->menu() || title->text() != menu)
                continue;
            Q_EMIT title->menu()->aboutToShow();
            for (QAction* a : title->menu()->actions()) {
                if (a->isVisible() && a->text() == entry) {
                    ASSERT_TRUE(a->isEnabled()) << entry.toStdString();
                    a->trigger();
                    return;
                }
            }
        }
        FAIL() << "no menu entry " << menu.toStdString() << " > " << entry.toStdString();
    }

    // The field names the field pane lists, in its order.
    QStringList FieldPaneNames() const {
        QStringList names;
        auto* tree = frame->findChild<QTreeWidget*>(QStringLiteral("191"));
        EXPECT_NE(tree, nullptr);
        for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
            for (int column = 0; column < tree->columnCount(); ++column)
                if (!tree->topLevelItem(i)->text(column).isEmpty())
                    names << tree->topLevelItem(i)->text(column);
        return names;
    }

    CQVRClientView* Active() const { return frame->ActiveView(); }
    UIBaseCanvas& Canvas() const { return Active()->GetDocument()->Canvas(); }

    void Activate(CQVRClientView* view) {
        for (QMdiSubWindow* w : frame->MdiArea()->subWindowList())
            if (w->widget() == view)
                frame->MdiArea()->setActiveSubWindow(w);
    }

    // A new label through the real paper dialog.
    CQVRClientView* NewLabel(const QString& widthMm, const QString& heightMm,
                             const QString& dpi = QStringLiteral("203"),
                             const QString& language = QStringLiteral("ZPLII")) {
        const qsizetype before = frame->Views().size();
        ModalAnswer paper(QStringLiteral("13259"), PaperAnswer(widthMm, heightMm, dpi, language));
        Command(57600);
        EXPECT_TRUE(paper.Answered());
        EXPECT_EQ(frame->Views().size(), before + 1);
        return Active();
    }

    // A file through the open command and its (scripted) picker.
    CQVRClientView* Open(const QString& path) {
        prompt.files.push_back(path);
        Command(57601);
        return Active();
    }

    // A click on the active label's window at a point of the window.
    void ClickAt(const QPoint& at) { QTest::mouseClick(Active(), Qt::LeftButton, {}, at); }
    // A press, a move and a release: a drag with the drawing tool.
    void DragFrom(const QPoint& from, const QPoint& to) {
        CQVRClientView* view = Active();
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    }
};

// The window point over a point of the paper in model units.
inline QPoint WindowPointOf(const UIBaseCanvas& canvas, const QPoint& units) {
    QPoint origin;
    canvas.PointToRoot(origin, 0, 0);
    const double pixelsPerUnit = canvas.paper.EffectiveDpi() / 2540.0 * canvas.zoom;
    return origin + QPoint(canvas.viewRect.left + canvas.paperRect.left +
                               static_cast<int>(units.x() * pixelsPerUnit),
                           canvas.viewRect.top + canvas.paperRect.top +
                               static_cast<int>(units.y() * pixelsPerUnit));
}

// One line per element in element order: kind, place and the values a journey checks.
inline QStringList Describe(const ElementMap& elements) {
    QStringList lines;
    for (const auto& [id, e] : elements) {
        QString line = QStringLiteral("%1 kind=%2 at=%3,%4")
                           .arg(id)
                           .arg(static_cast<int>(e->GetKind()))
                           .arg(e->x)
                           .arg(e->y);
        if (auto* text = dynamic_cast<const DLabel*>(e.get()))
            line += " text=" + text->text + " field=" + text->dataFieldName;
        if (auto* code = dynamic_cast<const DBarcode*>(e.get()))
            line += " code=" + code->symbology + ":" + code->text + " field=" + code->dataFieldName;
        if (auto* code = dynamic_cast<const DBarcode2D*>(e.get()))
            line += " code=" + code->symbology + ":" + code->text + " field=" + code->dataFieldName;
        if (auto* table = dynamic_cast<const DTable*>(e.get()))
            line += QStringLiteral(" table=%1x%2")
                        .arg(table->GetRowCount())
                        .arg(table->GetTotalWidth());
        const Rect r = e->GetRect();
        line +=
            QStringLiteral(" rect=%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
        lines << line;
    }
    return lines;
}

// The label as its file would hold it.
inline QByteArray Encoded(UIBaseCanvas& canvas) {
    std::vector<char> out;
    EncodeZLFLabel(&canvas.paper, canvas.elements, out);
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

} // namespace designjourney
