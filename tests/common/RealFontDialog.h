#pragma once

// Drives the real font dialog (QFontDialog) that the code under test opens with exec().

#include "tests/common/WhenModal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QTest>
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

// What the font dialog showed when it opened, and after the clicks asked of it.
struct FontDialogSeen {
    bool opened = false;
    QString family;
    QString style;
    QString familyAfter;
    QString styleAfter;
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
// (a family, a style) in turn, ticks 下划线 when `underline`, and clicks OK (a dialog that
// cannot be answered is cancelled).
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
        for (const QString& item : clicks)
            ClickFontDialogItem(dialog, item);
        seen->familyAfter = dialog->currentFont().family();
        seen->styleAfter = FontDialogStyle(dialog);
        seen->offeredAfter = FontDialogOfferedStyles(dialog);
        TickUnderlineAndOk(dialog, underline);
        if (dialog->isVisible())
            dialog->reject();
    });
    return seen;
}

} // namespace testsupport
