// What a person reaches in the main frame without knowing command ids: the data menu's two
// managers, the toolbars-and-panes menu, a label file dropped from the desktop, and edit keys
// that act where they are typed.
#include "FrameTestSupport.h"

#include "shell/PropertiesPane.h"

#include <QAbstractItemView>
#include <QDockWidget>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

using namespace vantrix;
using namespace frametest;

namespace {

// The menu bar's menu whose title is `title`.
QMenu* MenuNamed(QMainWindow& window, const QString& title) {
    for (QAction* a : window.menuBar()->actions())
        if (a->menu() && a->text() == title)
            return a->menu();
    return nullptr;
}

// The visible entry of `menu` with the text `text`, after the menu was about to show.
QAction* EntryNamed(QMenu* menu, const QString& text) {
    Q_EMIT menu->aboutToShow();
    for (QAction* a : menu->actions())
        if (a->isVisible() && a->text() == text)
            return a;
    return nullptr;
}

// Catches Qt's warnings while it lives.
class WarningCatcher {
public:
    WarningCatcher() {
        Warnings().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtWarningMsg)
                    Warnings() << text;
            });
    }
    ~WarningCatcher() { qInstallMessageHandler(previous_); }
    static QStringList& Warnings() {
        static QStringList warnings;
        return warnings;
    }

private:
    QtMessageHandler previous_;
};

} // namespace

TEST(FrameReach, DataMenuOpensBothManagers) {
    FrameFixture f;
    for (bool labelOpen : {false, true}) {
        SCOPED_TRACE(labelOpen ? "a label open" : "no label open");
        if (labelOpen) {
            ASSERT_NE(f.frame.NewDocument(), nullptr);
        }
        QMenu* data = MenuNamed(f.frame, QStringLiteral("数据(&D)"));
        ASSERT_NE(data, nullptr);
        const std::pair<const char*, const char*> entries[] = {{"数据源配置(&S)", "15036"},
                                                               {"数据集配置(&C)", "15020"}};
        for (const auto& [text, dialog] : entries) {
            QAction* entry = EntryNamed(data, QString::fromUtf8(text));
            ASSERT_NE(entry, nullptr) << text;
            ASSERT_TRUE(entry->isEnabled()) << text;
            bool opened = false;
            WhenModal(QString::fromLatin1(dialog), [&opened](QWidget* manager) {
                opened = true;
                manager->close();
            });
            entry->trigger();
            EXPECT_TRUE(opened) << text;
        }
    }
}

TEST(FrameReach, ToolbarsAndPanesMenuListsEveryToolbarAndPane) {
    FrameFixture f;
    QMenu* view = MenuNamed(f.frame, QStringLiteral("视图(&V)"));
    ASSERT_NE(view, nullptr);
    QMenu* bars = nullptr;
    for (QAction* a : view->actions())
        if (a->text() == QStringLiteral("工具栏和停靠窗口(&T)"))
            bars = a->menu();
    ASSERT_NE(bars, nullptr);
    // Read as the menu stands, before and after it was about to show.
    for (int round = 0; round < 2; ++round) {
        QStringList names;
        for (QAction* a : bars->actions())
            if (!a->isSeparator())
                names << a->text();
        EXPECT_EQ(names,
                  (QStringList{"我的图标", "预置图标", "我的标签", "预置标签", "数据件", "属性",
                               "主工具栏", "字体工具栏", "对象工具栏", "对齐工具栏"}));
        Q_EMIT bars->aboutToShow();
    }
    // An entry hides its pane and shows it again.
    QAction* properties = EntryNamed(bars, QStringLiteral("属性"));
    ASSERT_NE(properties, nullptr);
    auto* dock = f.frame.findChild<QDockWidget*>(QStringLiteral("151"));
    ASSERT_TRUE(dock->isVisible());
    properties->trigger();
    EXPECT_FALSE(dock->isVisible());
    properties->trigger();
    EXPECT_TRUE(dock->isVisible());
}

// Files dropped anywhere on the window: the label files open, other files are refused.
TEST(FrameReach, ADroppedLabelFileOpens) {
    FrameFixture f;
    const QString label = f.folder.path("Files/UserLabels/拖入.zlf");
    const QString other = f.folder.path("Files/UserLabels/说明.txt");
    shelltest::WriteBytes(label, shelltest::SampleLabelBytes());
    shelltest::WriteBytes(other, "text");
    ASSERT_NE(f.frame.NewDocument(), nullptr);
    QWidget* target = f.frame.ActiveView();
    const QPointF at = QPointF(target->rect().center());

    QMimeData refused;
    refused.setUrls({QUrl::fromLocalFile(other)});
    QDragEnterEvent enterRefused(at.toPoint(), Qt::CopyAction, &refused, Qt::LeftButton,
                                 Qt::NoModifier);
    QApplication::sendEvent(target, &enterRefused);
    EXPECT_FALSE(enterRefused.isAccepted());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(other), QUrl::fromLocalFile(label)});
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    QTRY_COMPARE(f.frame.Views().size(), 2);
    EXPECT_EQ(f.frame.ActiveView()->GetDocument()->Canvas().filePath, label);
    EXPECT_EQ(f.frame.RecentFiles().value(0), label);
}

// With a label's elements selected, the edit keys typed in a pane leave the label alone and
// reach the pane's own actions without an ambiguous-shortcut warning; typed in the view they
// edit the label.
TEST(FrameReach, EditKeysActWhereTheyAreTyped) {
    FrameFixture f;
    shelltest::WriteBytes(f.folder.path("Files/UserLabels/价签.zlf"),
                          shelltest::SampleLabelBytes());
    f.frame.RefreshUserLabels();
    CQVRClientView* view = f.frame.OpenDocumentFile(f.folder.path("Files/UserLabels/价签.zlf"));
    ASSERT_NE(view, nullptr);
    f.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    UIBaseCanvas& canvas = f.Canvas();
    const size_t elements = canvas.elements.size();
    ASSERT_GE(elements, 3u);

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_A, Qt::ControlModifier},
                {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
                {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_Z, Qt::ControlModifier}};
    const char* panes[] = {"133", "134", "135", "136", "152", "151"};
    WarningCatcher warnings;
    for (const char* pane : panes) {
        SCOPED_TRACE(pane);
        auto* dock = f.frame.findChild<QDockWidget*>(QLatin1String(pane));
        ASSERT_NE(dock, nullptr);
        dock->show();
        dock->raise();
        // The pane's list: the dock's widget itself or the first list in it.
        auto* list = qobject_cast<QAbstractItemView*>(dock->widget());
        for (QAbstractItemView* inside : dock->widget()->findChildren<QAbstractItemView*>())
            if (!list && !qobject_cast<QHeaderView*>(inside))
                list = inside;
        ASSERT_NE(list, nullptr);
        // A label chosen in the label tree, as the user would before pressing the keys.
        if (auto* tree = qobject_cast<QTreeWidget*>(list); tree && QLatin1String(pane) == "133") {
            QTreeWidgetItem* item = tree->topLevelItem(0);
            ASSERT_NE(item, nullptr);
            ASSERT_GT(item->childCount(), 0);
            tree->setCurrentItem(item->child(0));
        }
        canvas.SelectOnly(nullptr);
        for (auto& [id, e] : canvas.elements) {
            e->selection = ++canvas.selectionCounter;
            canvas.selectionMap[e->selection] = e.get();
        }
        canvas.NotifySelectionChanged();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
        f.frame.activateWindow(); // again after the category dialog
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
        list->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->hasFocus(); }));
        for (const auto& key : keys) {
            // Ctrl+C in my labels copies the chosen label: its category dialog, once.
            int copyDialogs = 0;
            const bool copiesLabel =
                QLatin1String(pane) == "133" && key.key == Qt::Key_C && key.modifiers;
            if (copiesLabel)
                WhenModal(QStringLiteral("472"), [&copyDialogs](QWidget* copy) {
                    ++copyDialogs;
                    copy->close();
                });
            QTest::keyClick(list, key.key, key.modifiers);
            if (copiesLabel) {
                EXPECT_TRUE(QTest::qWaitFor([&copyDialogs] { return copyDialogs == 1; }));
            }
            EXPECT_EQ(canvas.elements.size(), elements)
                << QKeySequence(key.key | key.modifiers).toString().toStdString();
            EXPECT_EQ(canvas.selectionMap.size(), elements);
            EXPECT_FALSE(view->GetDocument()->IsModified());
        }
    }
    EXPECT_TRUE(WarningCatcher::Warnings().filter(QStringLiteral("Ambiguous")).isEmpty())
        << WarningCatcher::Warnings().join('\n').toStdString();

    // In the view the same keys edit the label: select all, then delete.
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->hasFocus(); }));
    canvas.SelectOnly(nullptr);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(canvas.selectionMap.size(), elements);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_TRUE(canvas.elements.empty());
}
