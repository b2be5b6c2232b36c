// Every element dialog once on a real X server (Xvfb) with real content, grabbed to
// dialogs_xvfb/<template id>.png beside the test program.
#include "canvas/dialogs/Barcode2DWizard.h"
#include "canvas/dialogs/BarcodeWizard.h"
#include "canvas/dialogs/DataItemDlg.h"
#include "canvas/dialogs/ShapeEditors.h"
#include "canvas/dialogs/TableDialogs.h"
#include "canvas/dialogs/TextDialogs.h"
#include "canvas/dialogs/WordArtDialogs.h"
#include "tests/canvas/test_dialog_support.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

using namespace vantrix;
using namespace testsupport;

namespace {

// When this variable is set, the test program is the child run under the virtual X server, and it
// only grabs the dialogs.
const char* kChildVariable = "QVR_DIALOG_SCREENS_CHILD";
// Each saved file is named after the dialog's objectName. The parent looks for exactly these 17
// names, one for each dialog that ShowAll grabs, so adding a dialog there means adding its name
// here.
const char* const kTemplates[] = {"13250", "15016", "15017", "13258", "15209", "15210",
                                  "13257", "13255", "13256", "14040", "13261", "13016",
                                  "14041", "13254", "13378", "13251", "13380"};

// The screenshots sit beside the test program, so parent and child find the same folder.
QString ShotDir() {
    return QCoreApplication::applicationDirPath() + "/dialogs_xvfb";
}

// processEvents lets pending layout and paint events run after exposure, so the grab shows the
// finished dialog. reject() closes it before the next one is shown.
void Grab(QDialog& dialog) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    const QString path = ShotDir() + "/" + dialog.objectName() + ".png";
    ASSERT_TRUE(dialog.grab().save(path)) << path.toStdString();
    dialog.reject();
}

// Builds each dialog with non-default values so that every grab has visible content. mkpath
// creates the folder the parent cleared.
void ShowAll() {
    QDir().mkpath(ShotDir());
    const QStringList fields = {QStringLiteral("品名"), QStringLiteral("Code"),
                                QStringLiteral("price"), QStringLiteral("重量")};

    TextDialogValues text;
    text.text = QStringLiteral("{0} 公斤");
    text.dataFieldName = QStringLiteral("重量");
    text.formatString = true;
    text.autoSize = false;
    text.horizontalAlignment = 1;
    text.backgroundColor = 0xCCFFFF;
    CLabelWizard single(fields, text);
    Grab(single);
    // The same values are reused for the multi-line label, with the data source cleared and a
    // two-line text turned 90 degrees.
    text.text = QStringLiteral("第一行\n第二行");
    text.dataFieldName.clear();
    text.verticalAlignment = 2;
    text.rotation = 90;
    CLabelMultiline multi(fields, text);
    Grab(multi);

    CTableWizard wizard(TableWizardValues{6500, 4500});
    Grab(wizard);
    TableEditorValues table;
    table.paperWidth = 6500;
    table.paperHeight = 4500;
    table.rows = 2;
    table.columns = 3;
    table.totalWidth = 6000;
    table.totalHeight = 1200;
    table.penWidth = 30;
    table.dashStyle = 1;
    table.fillColor = 0xE0E0E0;
    CTableEditor editor(table);
    Grab(editor);

    WordArtDialogValues art;
    art.text = QStringLiteral("艺术字");
    art.hollow = true;
    art.warpStyle = 1;
    CLabelArtWizard artWizard(art);
    Grab(artWizard);
    CWordArtStyleDlg styles;
    // Selecting a row in the style list makes the selection show in the grab.
    Control<QListWidget>(&styles, "15223")->item(1)->setSelected(true);
    Grab(styles);

    CLineEditor line(LineEditorValues{50, 0xFF, 2});
    Grab(line);
    CBoxEditor box(ShapeEditorValues{0, 20, 300, 0, 0xFFCC99, 0});
    Grab(box);
    CEllipseEditor ellipse(ShapeEditorValues{45, 20, 0, 0x800000, -1, 3});
    Grab(ellipse);
    CDiamondEditor diamond(ShapeEditorValues{0, 10, 0, 0, -1, 4});
    Grab(diamond);

    // The picture is a blue field with a yellow block so the image preview holds more than one
    // colour. ScriptedPrompt answers the file picker that the click on "13257" opens with the
    // queued file.
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(QColor(70, 130, 180));
    QPainter painter(&picture);
    painter.fillRect(20, 20, 80, 50, QColor(250, 200, 40));
    painter.end();
    const QString file = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(picture.save(file));
    ImageEditorValues image;
    image.dataFieldName = QStringLiteral("Code");
    CImageEditor imageEditor(fields, image);
    prompt.files = {file};
    Click(&imageEditor, "13257");
    Grab(imageEditor);

    CPathEditor path(PathEditorValues{90, 0x0000FF, 0xFFFFFF});
    Grab(path);
    // "PRICE" matches the field "price" across case, so the grabbed list shows a preselected row.
    CDataItemDlg items(fields, QStringLiteral("PRICE"));
    Grab(items);

    BarcodeEditorValues barcode;
    barcode.symbology = QStringLiteral("Code 39");
    barcode.ratio = 3.0f;
    barcode.customFont = true;
    barcode.font.setFaceName(u"DejaVu Sans");
    CBarcodeEditor barcodeEditor(barcode);
    Grab(barcodeEditor);
    CBarcode2DEditor editor2D(Barcode2DEditorValues{});
    Grab(editor2D);
    BarcodeWizardValues barcodeWizard;
    barcodeWizard.symbology = QStringLiteral("EAN 13");
    barcodeWizard.text = QStringLiteral("690123456789");
    barcodeWizard.dataFieldName = QStringLiteral("Code");
    CBarcodeWizard wizard1D(fields, barcodeWizard);
    Grab(wizard1D);
    Barcode2DWizardValues codeWizard;
    codeWizard.text = QStringLiteral("https://www.qvr.com/label?id=42");
    CBarcode2DWizard wizard2D(fields, codeWizard);
    // The queue is refilled, because the image editor's picker already took the first entry.
    prompt.files = {file};
    Click(&wizard2D, "13257");
    Grab(wizard2D);
}

// Clears old shots, reruns this same program under xvfb-run with the child variable set, the xcb
// platform and a 1024x768 24-bit screen. The -a flag lets xvfb-run pick a free display. The gtest
// filter limits the child to this test.
TEST(DialogScreens, EveryDialogOnARealXServer) {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        ShowAll();
        return;
    }
    QDir(ShotDir()).removeRecursively();
    const QString self = QCoreApplication::applicationFilePath();
    const auto run = runProcess("env", {QString("%1=1").arg(kChildVariable), "QT_QPA_PLATFORM=xcb",
                                        "xvfb-run", "-a", "-s", "-screen 0 1024x768x24", self,
                                        "--gtest_filter=DialogScreens.*"});
    // The child's output and errors are printed so a failing grab can be traced.
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    // Each expected screenshot must load, be at least 200 by 150 pixels, and hold more than 8
    // distinct colours. Colours are sampled at every second pixel in both directions, which is
    // enough to tell a drawn dialog from an empty one.
    for (const char* id : kTemplates) {
        const QImage shot(ShotDir() + "/" + id + ".png");
        ASSERT_FALSE(shot.isNull()) << id;
        EXPECT_GE(shot.width(), 200) << id;
        EXPECT_GE(shot.height(), 150) << id;
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 8) << id; // not a blank window
    }
}

} // namespace
