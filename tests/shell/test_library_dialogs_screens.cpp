// The library panes and dialogs on a real X server (xvfb-run) with real content, each
// grabbed into build/tests/shell_xvfb_library/.
#include "ShellTestSupport.h"
#include "tests/common/TestSupport.h"

#include "data/NameEntry.h"
#include "shell/FieldPane.h"
#include "shell/IconDragList.h"
#include "shell/LabelLibraryPane.h"
#include "shell/LibraryDialogs.h"
#include "shell/PicturePane.h"
#include "shell/SymbolPane.h"

#include <QCoreApplication>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

using namespace vantrix;
using namespace shelltest;

namespace {

const char* kChildVariable = "QVR_LIBRARY_XVFB_CHILD";
const char* kShots[] = {"field_pane", "user_labels",     "preset_labels", "user_images",
                        "symbols",    "category_dialog", "save_dialog",   "copy_dialog"};

QString ShotFolder() {
    return QCoreApplication::applicationDirPath() + "/shell_xvfb_library";
}

struct NoHost : LabelLibraryHost {
    void OpenLabel(const QString&) override {}
    bool CloseDocumentByPath(const QString&) override { return false; }
    void UpdateLabelPath(const QString&, const QString&) override {}
    void PostNewDocument() override {}
};

void Shoot(QWidget* widget, const char* name) {
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    QTest::qWait(200);
    ASSERT_TRUE(widget->grab().save(ShotFolder() + "/" + name + ".png"));
}

void ShowAndGrab() {
    ProgramFolder program;
    RecordingPrompt prompt;
    const QString users = program.path("Files/UserLabels");
    for (const char* folder : {"食品", "食品/饮料", "服装", "Assets"})
        ASSERT_TRUE(QDir(users).mkpath(QString::fromUtf8(folder)));
    for (const char* label : {"食品/价签.zlf", "食品/饮料/瓶贴.zlf", "服装/吊牌.zlf", "快递单.zlf"})
        WriteBytes(users + "/" + QString::fromUtf8(label), SampleLabelBytes());
    const QString presets = program.path("Files/SysLabels");
    ASSERT_TRUE(QDir(presets).mkpath("我的预置"));
    ASSERT_TRUE(QDir(presets).mkpath("物流"));
    WriteBytes(presets + "/物流/面单 100x150.zlf", SampleLabelBytes());
    WriteBytes(presets + "/通用标签.zlf", SampleLabelBytes());
    const QString images = program.path("Files/UserImages");
    ASSERT_TRUE(QDir().mkpath(images));
    const QColor colours[] = {QColor(0x1F, 0x4E, 0x8C), QColor(0xC0, 0x39, 0x2B),
                              QColor(0x27, 0xAE, 0x60), QColor(0xF3, 0x9C, 0x12)};
    for (int i = 0; i < 4; ++i) {
        QImage picture(80 + i * 30, 60 + (3 - i) * 15, QImage::Format_RGB32);
        picture.fill(colours[i]);
        QPainter p(&picture);
        p.setPen(QPen(Qt::white, 4));
        p.drawEllipse(picture.rect().adjusted(8, 8, -8, -8));
        p.end();
        picture.save(QString("%1/logo_%2.png").arg(images).arg(i + 1));
    }
    WriteBytes(images + "/broken.jpg", "not a picture");
    const QString fonts = program.path("Files/SysFonts");
    ASSERT_TRUE(QDir().mkpath(fonts));
    ASSERT_TRUE(QFile::copy("/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf",
                            fonts + "/fontawesome-webfont.ttf"));

    DataBindingList bindings = {{1, kBindText, true, "品名"},
                                {2, kBindImage, false, "照片"},
                                {3, kBindBarcode1D, false, "条码"},
                                {4, kBindCode2D, true, "二维码"},
                                {5, kBindText, false, "价格"}};
    CDataSourceWnd field(&bindings);
    field.resize(240, 260);
    Shoot(&field, "field_pane");

    NoHost host;
    CUserLabelViewStandard user(&host);
    user.Tree()->expandAll();
    user.Tree()->setCurrentItem(user.FindItem(users + "/食品/价签.zlf"));
    user.resize(240, 320);
    Shoot(&user, "user_labels");
    CSysLabelViewStandard preset(&host);
    preset.Tree()->expandAll();
    preset.resize(240, 320);
    Shoot(&preset, "preset_labels");

    CUserImageViewStandard pictures;
    pictures.List()->setCurrentRow(1);
    pictures.resize(260, 340);
    Shoot(&pictures, "user_images");
    CSysImageViewStandard symbols;
    symbols.resize(300, 420);
    Shoot(&symbols, "symbols");

    CClassTreeStandard categories(users + "/服装", true);
    categories.Tree()->expandAll();
    Shoot(&categories, "category_dialog");

    RememberedSaveCategory() = {users + "/食品/饮料", "我的标签>食品>饮料"};
    CLabelEditor save;
    save.Model().name = "新建标签";
    save.OnInitDialog();
    Shoot(&save, "save_dialog");
    RememberedSaveCategory() = {};

    CCopyDlg copy(users + "/食品", "价签.zlf");
    copy.OnInitDialog();
    Shoot(&copy, "copy_dialog");
}

TEST(LibraryXvfbScreens, PanesAndDialogsOnARealXServer) {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        ShowAndGrab();
        return;
    }
    QDir().mkpath(ShotFolder());
    for (const char* name : kShots)
        QFile::remove(ShotFolder() + "/" + name + ".png");
    const QString self = QCoreApplication::applicationFilePath();
    const auto run = testsupport::runProcess(
        "env", {QString("%1=1").arg(kChildVariable), "QT_QPA_PLATFORM=xcb", "xvfb-run", "-a", "-s",
                "-screen 0 1280x800x24", self, "--gtest_filter=LibraryXvfbScreens.*"});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    for (const char* name : kShots) {
        SCOPED_TRACE(name);
        const QImage shot(ShotFolder() + "/" + name + ".png");
        ASSERT_FALSE(shot.isNull()) << "no screenshot";
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 8);
    }
}

} // namespace
