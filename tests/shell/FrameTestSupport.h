#pragma once

#include "ShellTestSupport.h"
#include "tests/common/WhenModal.h"

#include "canvas/UIBaseCanvas.h"
#include "model/DLabel.h"
#include "model/DLine.h"
#include "model/DShapes.h"
#include "model/DWordArt.h"
#include "shell/DesignView.h"
#include "shell/MainFrame.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

namespace frametest {

using namespace vantrix;

// Settings in a temporary folder, so looks and layouts never touch the real profile.
class TempSettings {
public:
    TempSettings() {
        QCoreApplication::setOrganizationName(QStringLiteral("QvrFrameTest"));
        QCoreApplication::setApplicationName(QStringLiteral("QVRStandard"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    }
    QTemporaryDir dir;
};

// The program folder, the settings, the message recorder, the paper wizard and the frame.
struct FrameFixture {
    shelltest::ProgramFolder folder;
    TempSettings settings;
    shelltest::RecordingPrompt prompt;
    shelltest::FakeClock clock;
    shelltest::FixedPaperWizard paperWizard;
    CMainFrameStandard frame;

    FrameFixture() {
        CQVRStandardDoc::ResetNewLabelCounter();
        frame.resize(1200, 800);
        frame.show(); // the tabbed area activates its windows only while shown
    }
    ~FrameFixture() {
        // Close without questions: nothing is modified any more.
        for (CQVRClientView* view : frame.Views())
            view->GetDocument()->Canvas().MarkSaved();
    }

    UIBaseCanvas& Canvas() { return frame.ActiveView()->GetDocument()->Canvas(); }
};

// Adds an element to the canvas without selecting it; returns it.
template <class T> T& Add(UIBaseCanvas& canvas, std::unique_ptr<T> element) {
    T& raw = *element;
    canvas.elements[raw.GetId()] = std::move(element);
    return raw;
}

// Selects the elements in the given order (the first is the reference) and tells the
// document.
inline void Select(UIBaseCanvas& canvas, std::initializer_list<DElement*> elements) {
    canvas.SelectOnly(nullptr);
    for (DElement* e : elements) {
        e->selection = ++canvas.selectionCounter;
        canvas.selectionMap[e->selection] = e;
    }
    canvas.NotifySelectionChanged();
}

inline std::unique_ptr<DBox> Box(UIBaseCanvas& c, int left, int top, int right, int bottom) {
    return std::make_unique<DBox>(&c.paper, QPoint(left, top), QPoint(right, bottom));
}

inline std::unique_ptr<DLabelSingleline> Text(UIBaseCanvas& c, int x, int y) {
    auto text = std::make_unique<DLabelSingleline>(&c.paper);
    text->x = x;
    text->y = y;
    text->width = 3000;
    text->height = 600;
    text->text = QStringLiteral("品名");
    return text;
}

using testsupport::WhenModal;

} // namespace frametest
