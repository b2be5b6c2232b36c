#pragma once

// Drives the real font dialog (QFontDialog) that the code under test opens with exec().

#include "tests/common/WhenModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRawFont>
#include <QSet>
#include <QTest>
#include <climits>
#include <memory>

namespace testsupport {

// The dialog's list (families, styles or sizes) that holds an item named `item`.
inline QListView* FontDialogListWith(QFontDialog* dialog, const QString& item) {
    for (QListView* view : dialog->findChildren<QListView*>()) {
        const QAbstractItemModel* model = view->model();
        for (int row = 0; model && row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == item)
                return view;
    }
    return nullptr;
}

// The style the dialog shows selected: the current item of the list that holds the shown
// family's styles as Qt's font database names them.
inline QString FontDialogStyle(QFontDialog* dialog) {
    const QStringList styles = QFontDatabase::styles(dialog->currentFont().family());
    const QSet<QString> wanted(styles.begin(), styles.end());
    for (QListView* view : dialog->findChildren<QListView*>()) {
        const QAbstractItemModel* model = view->model();
        QSet<QString> items;
        for (int row = 0; model && row < model->rowCount(); ++row)
            items.insert(model->index(row, 0).data().toString());
        if (!items.isEmpty() && items == wanted)
            return view->currentIndex().data().toString();
    }
    return QString();
}

// The styles the dialog offers: the rows of its style list that are not hidden.
inline QStringList FontDialogOfferedStyles(QFontDialog* dialog) {
    const QString shown = FontDialogStyle(dialog);
    QListView* view = FontDialogListWith(dialog, shown);
    QStringList offered;
    const QAbstractItemModel* model = view ? view->model() : nullptr;
    for (int row = 0; model && row < model->rowCount(); ++row)
        if (!view->isRowHidden(row))
            offered << model->index(row, 0).data().toString();
    return offered;
}

// Clicks the item named `item` in whichever of the dialog's lists holds it, as a person would.
inline void ClickFontDialogItem(QFontDialog* dialog, const QString& item) {
    QListView* view = FontDialogListWith(dialog, item);
    ASSERT_NE(view, nullptr) << "no list holds " << item.toStdString();
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data().toString() != item)
            continue;
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        EXPECT_EQ(view->currentIndex().data().toString(), item);
        return;
    }
}

// The dialog's list of families: the one on the shown family.
inline QListView* FontDialogFamilyList(QFontDialog* dialog) {
    for (QListView* view : dialog->findChildren<QListView*>())
        if (view->currentIndex().data().toString() == dialog->currentFont().family())
            return view;
    return nullptr;
}

// The box above `list` that shows its current item.
inline QString FontDialogBoxOf(QFontDialog* dialog, QListView* list) {
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
        if (list && edit->focusProxy() == list)
            return edit->text();
    return QString();
}

// The family and style names of the face the dialog's sample is drawn with.
inline QString FontDialogSampleFace(QFontDialog* dialog) {
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        if (qobject_cast<QGroupBox*>(edit->parentWidget())) {
            const QRawFont raw = QRawFont::fromFont(edit->font());
            return raw.familyName() + QStringLiteral(" / ") + raw.styleName();
        }
    }
    return QString();
}

// A step of AnswerFontDialog that types into a list instead of clicking an item: "styles: con"
// types "con" into the style list, "families: dejavu se" into the family list, each in one
// burst that the list reads as one search, begun afresh; "styles: <Home>" presses Home there
// (also <End>, <PgUp>, <PgDn>).
inline void TypeInFontDialog(QFontDialog* dialog, const QString& step) {
    const bool families = step.startsWith(QLatin1String("families: "));
    const QString keys = step.mid(step.indexOf(QLatin1String(": ")) + 2);
    QListView* list = families ? FontDialogFamilyList(dialog)
                               : FontDialogListWith(dialog, FontDialogStyle(dialog));
    ASSERT_NE(list, nullptr) << step.toStdString();
    list->setFocus();
    const struct {
        const char* name;
        Qt::Key key;
    } moves[] = {{"<Home>", Qt::Key_Home},
                 {"<End>", Qt::Key_End},
                 {"<PgUp>", Qt::Key_PageUp},
                 {"<PgDn>", Qt::Key_PageDown}};
    for (const auto& move : moves) {
        if (keys == QLatin1String(move.name)) {
            QTest::keyClick(list, move.key);
            return;
        }
    }
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(0);
    QTest::qWait(2); // the search before this one is over
    QTest::keyClicks(list, keys.left(1));
    QApplication::setKeyboardInputInterval(INT_MAX);
    QTest::keyClicks(list, keys.mid(1));
    QApplication::setKeyboardInputInterval(interval);
}

inline bool IsFontDialogTyping(const QString& step) {
    return step.startsWith(QLatin1String("styles: ")) ||
           step.startsWith(QLatin1String("families: "));
}

// What the font dialog showed when it opened, and after the clicks asked of it.
struct FontDialogSeen {
    bool opened = false;
    QString family;
    QString style;
    QString familyAfter;
    QString styleAfter;
    QString styleBoxAfter;    // the box above the style list
    QString sampleFaceAfter;  // the face the sample is drawn with
    QStringList offeredAfter; // the styles offered then
};

inline void TickUnderlineAndOk(QFontDialog* dialog, bool underline) {
    if (underline) {
        QCheckBox* box = nullptr;
        for (QCheckBox* b : dialog->findChildren<QCheckBox*>()) {
            const QString text = b->text().remove(QLatin1Char('&'));
            if (text == QLatin1String("Underline") || text == QStringLiteral("下划线"))
                box = b;
        }
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        EXPECT_TRUE(box->isChecked());
    }
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// On the next font dialog: notes the family and style it opened on, clicks the named items
// (a family, a style) or types as TypeInFontDialog reads them, in turn, ticks 下划线 when
// `underline`, and clicks OK (a dialog that cannot be answered is cancelled).
inline std::shared_ptr<FontDialogSeen> AnswerFontDialog(bool underline,
                                                        const QStringList& clicks = {}) {
    auto seen = std::make_shared<FontDialogSeen>();
    WhenModal(QStringLiteral("QFontDialog"), [seen, underline, clicks](QWidget* modal) {
        auto* dialog = qobject_cast<QFontDialog*>(modal);
        if (!dialog) {
            ADD_FAILURE() << "not a QFontDialog";
            modal->close();
            return;
        }
        seen->opened = true;
        seen->family = dialog->currentFont().family();
        seen->style = FontDialogStyle(dialog);
        for (const QString& item : clicks) {
            if (IsFontDialogTyping(item))
                TypeInFontDialog(dialog, item);
            else
                ClickFontDialogItem(dialog, item);
        }
        seen->familyAfter = dialog->currentFont().family();
        seen->styleAfter = FontDialogStyle(dialog);
        seen->styleBoxAfter = FontDialogBoxOf(dialog, FontDialogListWith(dialog, seen->styleAfter));
        seen->sampleFaceAfter = FontDialogSampleFace(dialog);
        seen->offeredAfter = FontDialogOfferedStyles(dialog);
        TickUnderlineAndOk(dialog, underline);
        if (dialog->isVisible())
            dialog->reject();
    });
    return seen;
}

} // namespace testsupport
