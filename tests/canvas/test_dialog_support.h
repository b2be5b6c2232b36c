#pragma once

#include "canvas/dialogs/DialogPickers.h"
#include "tests/common/ScriptedPrompt.h"

#include <QAbstractButton>
#include <QDialog>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>

namespace testsupport {

// Answers the element dialogs' nested pickers from queued results (Cancel when none) and
// records what they were opened with.
class ScriptedPickers : public vantrix::DialogPickers {
public:
    ScriptedPickers() { vantrix::SetElementPickers(this); }
    ~ScriptedPickers() override { vantrix::SetElementPickers(nullptr); }

    std::optional<QString> field;
    std::optional<QFont> font;
    std::optional<vantrix::ColorRef> color;
    std::optional<int> style;

    QStringList fieldNamesSeen;
    QString fieldCurrentSeen;
    QList<QFont> fontsSeen;
    int calls = 0;

    std::optional<QString> PickField(QWidget*, const QStringList& names,
                                     const QString& current) override {
        ++calls;
        fieldNamesSeen = names;
        fieldCurrentSeen = current;
        return field;
    }
    std::optional<QFont> PickFont(QWidget*, const QFont& current) override {
        ++calls;
        fontsSeen << current;
        return font;
    }
    std::optional<vantrix::ColorRef> PickColor(QWidget*, vantrix::ColorRef) override {
        ++calls;
        return color;
    }
    std::optional<int> PickWordArtStyle(QWidget*) override {
        ++calls;
        return style;
    }
};

// The control named `id` in `root`; fails the test when it is missing.
template <class T> T* Control(QWidget* root, const char* id) {
    T* control = root->findChild<T*>(QString::fromLatin1(id));
    EXPECT_NE(control, nullptr) << "no control " << id;
    return control;
}

// Clicks a button like a user; check boxes and radio buttons on their indicator, since a
// box stretched by its layout takes clicks only on the indicator and its text.
inline void Click(QWidget* root, const char* id) {
    auto* button = Control<QAbstractButton>(root, id);
    if (!button)
        return;
    if (button->isCheckable() && !button->inherits("QPushButton") &&
        !button->inherits("QToolButton"))
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    else
        QTest::mouseClick(button, Qt::LeftButton);
}

// Shows the dialog (offscreen in the tests) so that clicks and focus behave as for a user.
inline void Show(QDialog& dialog) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
}

// OK was pressed and the dialog closed with OK.
inline bool ClosedWithOK(const QDialog& dialog) {
    return dialog.result() == QDialog::Accepted && !dialog.isVisible();
}

} // namespace testsupport
