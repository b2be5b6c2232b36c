#pragma once

// Drives the real font dialog (QFontDialog) that the code under test opens with exec().

#include "tests/common/WhenModal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace testsupport {

// What the font dialog showed when it opened.
struct FontDialogSeen {
    bool opened = false;
    QString family;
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

// On the next font dialog: notes the family it opened on, ticks 下划线 when `underline`,
// and clicks OK (a dialog that cannot be answered is cancelled).
inline std::shared_ptr<FontDialogSeen> AnswerFontDialog(bool underline) {
    auto seen = std::make_shared<FontDialogSeen>();
    WhenModal(QStringLiteral("QFontDialog"), [seen, underline](QWidget* modal) {
        auto* dialog = qobject_cast<QFontDialog*>(modal);
        if (!dialog) {
            ADD_FAILURE() << "not a QFontDialog";
            modal->close();
            return;
        }
        seen->opened = true;
        seen->family = dialog->currentFont().family();
        TickUnderlineAndOk(dialog, underline);
        if (dialog->isVisible())
            dialog->reject();
    });
    return seen;
}

} // namespace testsupport
