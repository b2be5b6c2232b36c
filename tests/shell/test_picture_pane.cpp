// The picture pane over a temporary UserImages folder: listing, thumbnails, adding,
// deleting and the drag data that only a design view takes.
#include "ShellTestSupport.h"
#include "tests/common/LargePictures.h"
#include "tests/common/TestSupport.h"

#include "canvas/UIBaseCanvas.h"
#include "model/DImage.h"
#include "model/DataFolders.h"
#include "model/ImageHelpers.h"
#include "shell/DesignView.h"
#include "shell/IconDragList.h"
#include "shell/PicturePane.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QToolBar>

using namespace vantrix;
using namespace shelltest;

namespace {

// Answers the multi-file picker with a list, recording the filters.
class ScriptedFiles : public FilePicker {
public:
    ScriptedFiles() { SetPicker(this); }
    ~ScriptedFiles() override { SetPicker(nullptr); }
    QString OpenFile(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QStringList OpenFiles(QWidget*, const QString&, const QString& filter,
                          const QString&) override {
        filters << filter;
        return files;
    }
    QString SaveFile(QWidget*, const QString&, const QString&, const QString&,
                     const QString&) override {
        return {};
    }
    QString ChooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
    QStringList files;
    QStringList filters;
};

void WriteImage(const QString& path, QSize size, QColor colour, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

QStringList ItemTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

class PicturePaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        images = program.path("Files/UserImages");
        outside = program.path("outside");
        ASSERT_TRUE(QDir().mkpath(images));
        ASSERT_TRUE(QDir().mkpath(outside));
    }
    ProgramFolder program;
    RecordingPrompt prompt;
    FixedPaperWizard paperWizard;
    QString images;
    QString outside;
};

TEST_F(PicturePaneTest, ListingAndThumbnails) {
    WriteImage(images + "/a.PNG", {120, 60}, Qt::red, "PNG");
    WriteImage(images + "/b.jpg", {10, 40}, Qt::blue, "JPG");
    WriteImage(images + "/c.jpeg", {5, 5}, Qt::green, "JPG");
    WriteImage(images + "/d.bmp", {5, 5}, Qt::black, "BMP");
    WriteImage(images + "/e.gif", {5, 5}, Qt::black, "PNG");
    WriteBytes(images + "/notes.txt", "x");
    WriteBytes(images + "/broken.jpg", "not a picture");
    ASSERT_TRUE(QDir(images).mkdir("folder.png"));
    const auto entries = ListUserImages(images);
    QStringList names;
    for (const auto& e : entries)
        names << e.fileName;
    EXPECT_EQ(names, (QStringList{"a.PNG", "b.jpg", "broken.jpg", "c.jpeg", "d.bmp"}));

    // Longer side 60, centred on white.
    const QImage wide = MakePictureThumbnail(images + "/a.PNG");
    EXPECT_EQ(wide.size(), QSize(60, 60));
    EXPECT_EQ(wide.pixelColor(30, 5), QColor(Qt::white));
    EXPECT_EQ(wide.pixelColor(30, 30), QColor(Qt::red));
    EXPECT_EQ(wide.pixelColor(0, 30), QColor(Qt::red));
    EXPECT_EQ(wide.pixelColor(30, 55), QColor(Qt::white));
    const QImage tall = MakePictureThumbnail(images + "/b.jpg");
    EXPECT_EQ(tall.pixelColor(5, 30), QColor(Qt::white));
    EXPECT_LT(tall.pixelColor(30, 30).red(), 40);

    // Undecodable, and a PNG whose header asks for 40000 x 40000 pixels: plain white.
    const QString huge = images + "/huge.png";
    const auto made = testsupport::runProcess(
        "/usr/bin/python3",
        {"-c",
         "import struct,zlib,sys\n"
         "def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d))\n"
         "ihdr=struct.pack('>IIBBBBB',40000,40000,8,2,0,0,0)\n"
         "open(sys.argv[1],'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+chunk(b'IHDR',ihdr)+"
         "chunk(b'IDAT',zlib.compress(b'\\0'*1000))+chunk(b'IEND',b''))\n",
         huge});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    for (const QString& path : {images + "/broken.jpg", huge}) {
        const QImage white = MakePictureThumbnail(path);
        ASSERT_EQ(white.size(), QSize(60, 60));
        for (int y = 0; y < 60; y += 7)
            for (int x = 0; x < 60; x += 7)
                ASSERT_EQ(white.pixelColor(x, y), QColor(Qt::white)) << path.toStdString();
    }

    CUserImageViewStandard pane;
    EXPECT_EQ(pane.objectName(), "135");
    EXPECT_EQ(pane.windowTitle(), "我的图标");
    EXPECT_EQ(pane.List()->objectName(), "188");
    EXPECT_EQ(pane.List()->viewMode(), QListView::IconMode);
    EXPECT_EQ(pane.List()->iconSize(), QSize(60, 60));
    EXPECT_EQ(ItemTexts(pane.List()),
              (QStringList{"a.PNG", "b.jpg", "broken.jpg", "c.jpeg", "d.bmp", "huge.png"}));
}

TEST_F(PicturePaneTest, AddKeepsBothAndCopiesGifsWithoutListingThem) {
    WriteImage(images + "/a.png", {8, 8}, Qt::red, "PNG");
    const QByteArray old = ReadBytes(images + "/a.png");
    WriteImage(outside + "/a.png", {9, 9}, Qt::blue, "PNG");
    WriteImage(outside + "/anim.gif", {9, 9}, Qt::blue, "PNG");
    CUserImageViewStandard pane;
    ScriptedFiles picker;
    picker.files = {outside + "/a.png", outside + "/anim.gif", outside + "/missing.png"};
    pane.findChild<QToolBar*>("173")->findChild<QAction*>("145")->trigger();
    EXPECT_EQ(picker.filters, QStringList{"图片 (*.bmp *.jpg *.jpeg *.png *.gif)"});
    EXPECT_EQ(prompt.messages, QStringList{"图片【missing.png】复制失败！"});
    EXPECT_EQ(ReadBytes(images + "/a.png"), old);
    EXPECT_EQ(ReadBytes(images + "/a (2).png"), ReadBytes(outside + "/a.png"));
    EXPECT_TRUE(QFile::exists(images + "/anim.gif"));
    EXPECT_EQ(ItemTexts(pane.List()), (QStringList{"a (2).png", "a.png"}));

    // Cancel: nothing. A file where the folder should be: replaced by the folder.
    picker.files.clear();
    pane.AddImages();
    ASSERT_TRUE(QDir(images).removeRecursively());
    WriteBytes(images, "x");
    picker.files = {outside + "/a.png"};
    pane.AddImages();
    EXPECT_TRUE(QFile::exists(images + "/a.png"));
    EXPECT_EQ(ItemTexts(pane.List()), QStringList{"a.png"});
}

TEST_F(PicturePaneTest, DeleteAsksFirst) {
    WriteImage(images + "/a.png", {8, 8}, Qt::red, "PNG");
    WriteImage(images + "/b.png", {8, 8}, Qt::red, "PNG");
    CUserImageViewStandard pane;
    pane.DeleteImage(); // no current item
    EXPECT_TRUE(prompt.messages.isEmpty());
    pane.List()->setCurrentRow(0);
    prompt.answers = {UserPrompt::Answer::No};
    pane.DeleteImage();
    EXPECT_TRUE(QFile::exists(images + "/a.png"));
    pane.List()->setCurrentRow(0);
    prompt.answers = {UserPrompt::Answer::Yes};
    pane.DeleteImage();
    EXPECT_EQ(prompt.messages,
              (QStringList{"您确定要删除我的图标 a.png 吗？", "您确定要删除我的图标 a.png 吗？"}));
    EXPECT_FALSE(QFile::exists(images + "/a.png"));
    EXPECT_EQ(ItemTexts(pane.List()), QStringList{"b.png"});
}

TEST_F(PicturePaneTest, DragDataReachesOnlyADesignView) {
    WriteImage(images + "/a.png", {40, 20}, Qt::red, "PNG");
    // Above Qt's allocation limit: the picture tool takes it reduced, in a box of its own size.
    const QByteArray& large = testsupport::SquarePng(8000);
    WriteBytes(images + "/b.png", large);
    CUserImageViewStandard pane;
    std::unique_ptr<QMimeData> data(pane.DragDataFor(0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(QString::fromUtf8(data->data(kPictureMimeType)), images + "/a.png");
    EXPECT_EQ(pane.DragDataFor(2), nullptr);

    // Its thumbnail shows its black square over the middle half, 15 to 45 of 60 pixels.
    const QImage thumb = pane.List()->item(1)->icon().pixmap(60, 60).toImage();
    ASSERT_EQ(thumb.size(), QSize(60, 60));
    EXPECT_EQ(thumb.pixelColor(30, 30), QColor(Qt::black));
    EXPECT_EQ(thumb.pixelColor(20, 40), QColor(Qt::black));
    EXPECT_EQ(thumb.pixelColor(8, 30), QColor(Qt::white));
    EXPECT_EQ(thumb.pixelColor(30, 52), QColor(Qt::white));

    // Dropped on the pane's own list (not a view): refused, nothing added anywhere.
    CQVRClientView view;
    view.resize(600, 400);
    ASSERT_TRUE(view.GetDocument()->OnNewDocument());
    UIBaseCanvas& canvas = view.GetDocument()->Canvas();
    const size_t before = canvas.elements.size();
    QDragEnterEvent enterList(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
    QCoreApplication::sendEvent(pane.List()->viewport(), &enterList);
    EXPECT_FALSE(enterList.isAccepted());
    EXPECT_EQ(canvas.elements.size(), before);

    QDragEnterEvent enterView(QPoint(300, 200), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enterView);
    EXPECT_TRUE(enterView.isAccepted());
    QDropEvent drop(QPointF(300, 200), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &drop);
    EXPECT_EQ(canvas.elements.size(), before + 1);

    // The large one drops as an element of its own size that keeps the file's bytes.
    std::unique_ptr<QMimeData> largeData(pane.DragDataFor(1));
    ASSERT_NE(largeData, nullptr);
    QDragEnterEvent enterLarge(QPoint(300, 200), Qt::CopyAction, largeData.get(), Qt::LeftButton,
                               Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enterLarge);
    QDropEvent dropLarge(QPointF(300, 200), Qt::CopyAction, largeData.get(), Qt::LeftButton,
                         Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &dropLarge);
    ASSERT_EQ(canvas.elements.size(), before + 2);
    const auto* image = dynamic_cast<const DImage*>(canvas.elements.rbegin()->second.get());
    ASSERT_NE(image, nullptr);
    const double units = 8000 * 2540.0 / (canvas.paper.EffectiveDpi() * canvas.zoom);
    EXPECT_EQ(image->width, std::lround(units));
    EXPECT_EQ(image->height, std::lround(units));
    EXPECT_EQ(StoredPictureBytes(image->picture), large);

    // The file vanished before the drag: no drag data.
    ASSERT_TRUE(QFile::remove(images + "/a.png"));
    EXPECT_EQ(pane.DragDataFor(0), nullptr);
}

} // namespace
