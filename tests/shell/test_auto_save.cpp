// Auto-save on the fake clock, the settings read at start-up and the settings dialog.
#include "ShellTestSupport.h"

#include "canvas/UIBaseCanvas.h"
#include "model/IniFile.h"
#include "shell/AutoSaveSettings.h"
#include "shell/DesignView.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace vantrix;
using namespace shelltest;

namespace {

// Fixture for the auto-save tests. The tests move time by setting clock.tick, then check what the
// prompt recorded in statuses and messages. They read and write the application settings file at
// GetAppIniPath() through the two helpers.
class AutoSave : public ::testing::Test {
protected:
    // Replaces the whole settings file, so each case starts from exactly the keys it gives.
    void WriteSettings(const QByteArray& text) { WriteBytes(GetAppIniPath(), text); }
    QString Ini() { return QString::fromUtf8(ReadBytes(GetAppIniPath())); }

    ProgramFolder program;
    RecordingPrompt prompt;
    FakeClock clock;
    FixedPaperWizard wizard;
};

TEST_F(AutoSave, SettingsAsRead) {
    struct Case {
        const char* file; // null: no settings file
        bool loaded;
        bool on;
        int minutes;
        int64_t interval;
    };
    // With no file the defaults are on and 3 minutes. AutoSave=5 still reads as on. AutoSaveTime
    // is clamped to 1..10000, so 0 and -40 give 1 minute, and 99999 or 2147483647 give 10000. The
    // interval is minutes times 60000: 7 gives 420000 ms, and 10000 gives 600000000, which still
    // fits in an int.
    const Case cases[] = {
        {nullptr, false, true, 3, 180000},
        {"[DEFAULT]\nAutoSave=0\n", true, false, 3, 180000},
        {"[DEFAULT]\nAutoSave=5\nAutoSaveTime=7\n", true, true, 7, 420000},
        {"[DEFAULT]\nAutoSaveTime=0\n", true, true, 1, 60000},
        {"[DEFAULT]\nAutoSaveTime=-40\n", true, true, 1, 60000},
        {"[DEFAULT]\nAutoSaveTime=99999\n", true, true, 10000, 600000000},
        {"[DEFAULT]\nAutoSaveTime=2147483647\n", true, true, 10000, 600000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "none");
        QFile::remove(GetAppIniPath());
        if (c.file)
            WriteSettings(c.file);
        // Puts values no case expects into the shared settings, so each check proves that this
        // load set them and not the previous case.
        AutoSaveSettings() = AutoSaveValues{false, 55};
        EXPECT_EQ(LoadAutoSaveSettings(), c.loaded);
        EXPECT_EQ(AutoSaveSettings().on, c.on);
        EXPECT_EQ(AutoSaveSettings().minutes, c.minutes);
        EXPECT_EQ(AutoSaveSettings().IntervalMs(), c.interval);
    }
    // A folder in place of the file gives the defaults.
    QFile::remove(GetAppIniPath());
    // A directory at the settings path cannot be read. The load reports false and resets to the
    // defaults rather than keeping the 10000 minutes left by the last case.
    ASSERT_TRUE(QDir().mkpath(GetAppIniPath()));
    EXPECT_FALSE(LoadAutoSaveSettings());
    EXPECT_TRUE(AutoSaveSettings().on);
    EXPECT_EQ(AutoSaveSettings().minutes, 3);
}

TEST_F(AutoSave, TheTimerOnTheFakeClock) {
    const QString saved = program.path("Files/UserLabels/a.zlf");
    struct Case {
        const char* what;
        const char* settings;
        bool withFile; // opened from UserLabels, else a new label
        bool modify;
        uint32_t elapsed; // ms since the open
        bool written;
        QStringList statuses;
        uint32_t lastSaveAfter; // ms after the open
    };
    const QStringList ok{"[09:05:07] 自动保存成功！"};
    // A save needs elapsed time strictly greater than the interval: 180000 ms with the 3-minute
    // default is not enough, and 600000001 is needed for 10000 minutes. An unmodified document is
    // not written, but its last-save tick still moves to now. A new document without a path is
    // never written and gets no status.
    const Case cases[] = {
        {"no settings, 3 min + 1 s", nullptr, true, true, 181000, true, ok, 181000},
        {"no settings, 2 min", nullptr, true, true, 120000, false, {}, 0},
        {"elapsed equals the interval", nullptr, true, true, 180000, false, {}, 0},
        {"AutoSaveTime 0: one minute", "[DEFAULT]\nAutoSaveTime=0\n", true, true, 61000, true, ok,
         61000},
        {"AutoSaveTime 99999: 10000 min not yet",
         "[DEFAULT]\nAutoSaveTime=99999\n",
         true,
         true,
         600000000u,
         false,
         {},
         0},
        {"AutoSaveTime 99999: 10000 min passed", "[DEFAULT]\nAutoSaveTime=99999\n", true, true,
         600000001u, true, ok, 600000001u},
        {"unmodified: only the tick moves", nullptr, true, false, 181000, false, {}, 181000},
        {"no path: never written, no message", nullptr, false, true, 181000, false, {}, 0},
        {"auto-save off", "[DEFAULT]\nAutoSave=0\n", true, true, 181000, false, {}, 0},
        {"tick wrapped", nullptr, true, true, 181000, true, ok, 181000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(GetAppIniPath());
        if (c.settings)
            WriteSettings(c.settings);
        LoadAutoSaveSettings();
        WriteBytes(saved, SampleLabelBytes());
        prompt.statuses.clear();
        // The wrapped case starts 256 ms below 2^32. Adding 181000 wraps the tick to 180744, and
        // the unsigned difference still comes to 181000, so elapsed time is taken modulo 2^32.
        clock.tick = std::string(c.what) == "tick wrapped" ? 0xFFFFFF00u : 1000u;
        const uint32_t start = clock.tick;
        CQVRClientView view;
        CQVRStandardDoc& doc = *view.GetDocument();
        ASSERT_TRUE(c.withFile ? doc.OnOpenDocument(saved) : doc.OnNewDocument());
        if (c.modify)
            doc.Canvas().PushUndo(3);
        // Overwrites the file on disk after the open while the document keeps its contents in
        // memory, so any other content afterwards shows that the timer wrote.
        WriteBytes(saved, "old");
        clock.tick = start + c.elapsed;
        view.OnViewTimer(CQVRClientView::kAutoSaveTimerId);
        EXPECT_EQ(ReadBytes(saved) != "old", c.written);
        // Only a successful write clears the modified flag.
        EXPECT_EQ(doc.IsModified(), c.modify && !c.written);
        EXPECT_EQ(prompt.statuses, c.statuses);
        // Unsigned difference; 0 means the last-save tick stayed at the open time.
        EXPECT_EQ(doc.LastSaveTick() - start, c.lastSaveAfter);
        // Auto-save reports only through the status line, never through a message box.
        EXPECT_TRUE(prompt.messages.isEmpty());
    }
}

TEST_F(AutoSave, AFailedAutoSaveIsAStatusAndTriesAgainAnIntervalLater) {
    LoadAutoSaveSettings();
    const QString path = program.path("Files/UserLabels/a.zlf");
    WriteBytes(path, SampleLabelBytes());
    CQVRClientView view;
    CQVRStandardDoc& doc = *view.GetDocument();
    ASSERT_TRUE(doc.OnOpenDocument(path));
    doc.Canvas().PushUndo(3);
    // The label's folder is gone: the write fails.
    QDir(program.path("Files/UserLabels")).removeRecursively();
    clock.tick += 181000;
    view.OnViewTimer(CQVRClientView::kAutoSaveTimerId);
    EXPECT_EQ(prompt.statuses, QStringList{"[09:05:07] 自动保存失败：写入文件出错！"});
    EXPECT_TRUE(prompt.messages.isEmpty());
    // A failed write leaves the document modified but still moves the last-save tick to now, so
    // the next attempt waits a whole interval.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.LastSaveTick(), clock.tick);
}

TEST_F(AutoSave, TheSettingsDialog) {
    WriteSettings("[DEFAULT]\nAutoSave=1\nAutoSaveTime=5\nPrintPort=COM1\n");
    LoadAutoSaveSettings();
    // Edited by hand after start-up: the dialog shows the file.
    WriteSettings("[DEFAULT]\nAutoSave=1\nAutoSaveTime=12\nPrintPort=COM1\n");
    {
        CQVRSetup dialog;
        // The dialog shows the file's 12, not the 5 loaded at start-up.
        auto* check = dialog.findChild<QCheckBox*>("14031");
        auto* minutes = dialog.findChild<QSpinBox*>("14032");
        ASSERT_TRUE(check && minutes);
        EXPECT_TRUE(check->isChecked());
        EXPECT_EQ(minutes->value(), 12);
        EXPECT_EQ(minutes->minimum(), 1);
        EXPECT_EQ(minutes->maximum(), 10000);
        // Cancel changes nothing.
        minutes->setValue(30);
        // The button named "2" cancels. Afterwards the shared settings hold 12 rather than the 5
        // loaded, so the file's value reached them without OK, and the file still says 12.
        dialog.findChild<QPushButton*>("2")->click();
        EXPECT_EQ(AutoSaveSettings().minutes, 12);
        EXPECT_TRUE(Ini().contains("AutoSaveTime=12"));
    }

    // OK with auto-save off: the file holds AutoSave=0 and open documents stop at once.
    const QString path = program.path("Files/UserLabels/a.zlf");
    WriteBytes(path, SampleLabelBytes());
    CQVRClientView view;
    ASSERT_TRUE(view.GetDocument()->OnOpenDocument(path));
    view.GetDocument()->Canvas().PushUndo(3);
    {
        CQVRSetup dialog;
        dialog.findChild<QCheckBox*>("14031")->setChecked(false);
        QTest::keyClicks(dialog.findChild<QSpinBox*>("14032"), "");
        // The button named "1" is OK. It writes AutoSave=0 and keeps unrelated keys such as
        // PrintPort.
        dialog.findChild<QPushButton*>("1")->click();
    }
    EXPECT_FALSE(AutoSaveSettings().on);
    EXPECT_TRUE(Ini().contains("AutoSave=0")) << Ini().toStdString();
    EXPECT_TRUE(Ini().contains("PrintPort=COM1"));
    // An hour later, far past any interval, the modified document is neither written nor given a
    // status.
    clock.tick += 3600000;
    view.OnViewTimer(CQVRClientView::kAutoSaveTimerId);
    EXPECT_EQ(ReadBytes(path), SampleLabelBytes());
    EXPECT_TRUE(prompt.statuses.isEmpty());
}

} // namespace
