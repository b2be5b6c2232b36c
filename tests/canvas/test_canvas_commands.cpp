// The canvas's element commands with scripted dialogs, picker and prompt, and the clipboard
// commands on the in-process clipboard of the offscreen platform.
#include "CanvasCommandSupport.h"
#include "canvas/dialogs/ElementDialog.h"
#include "model/LabelFile.h"
#include "tests/common/LargePictures.h"
#include "tests/common/OddFiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrix;
using canvastest::CommandFixture;
using Log = std::vector<std::string>;

namespace {

// Returns the clipboard's payload under the ZLF mime type, or an empty array when the clipboard
// holds no mime data, so tests can compare it with expected bytes without a null check.
QByteArray ClipboardBytes() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data(QString::fromLatin1(kZlfMimeType)) : QByteArray();
}

// Replaces the clipboard content with these bytes under the ZLF mime type and no text form. The
// clipboard takes ownership of the QMimeData, which is why it is made with new and never deleted
// here.
void PutOnClipboard(const QByteArray& bytes) {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kZlfMimeType), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

// The offset grows in step with the DPI, about 0.787 units per dot: 203 gives 160, and 300 gives
// 236, which is half of the 472 at 600.
TEST(CanvasCommands, PasteOffsetFollowsTheDpi) {
    EXPECT_EQ(PasteOffset(203), 160);
    EXPECT_EQ(PasteOffset(300), 236);
    EXPECT_EQ(PasteOffset(600), 472);
}

// At 203 DPI every paste below lands 160 units right of and below its source, as the previous test
// shows.
TEST(CanvasCommands, CopyAndPasteTwoElements) {
    CommandFixture f(6500, 4500, 203);
    DBox* box = f.AddBox(1000, 1000, 500, 500);
    DLabelSingleline* text = f.AddText(2000, 2000, QStringLiteral("复制"));
    // Plain text on the clipboard shows two things: a refused Copy or Cut leaves it untouched, and
    // text alone is nothing Paste can take.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    EXPECT_FALSE(f.c().Copy()) << "nothing selected";
    EXPECT_FALSE(f.c().Cut());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_FALSE(f.c().CanPaste());
    EXPECT_FALSE(f.c().Paste()) << "text only";
    // A fresh fixture already counts one undo step, and none of the refused commands adds one.
    EXPECT_EQ(f.UndoCount(), 1u);

    // The text is selected before the box, so it carries selection number 1 and the box 2. The
    // clipboard keeps that order, not id or position order.
    f.Select({text, box});
    EXPECT_TRUE(f.c().Copy());
    EXPECT_TRUE(f.c().CanPaste());
    // The payload is the paper and the selection in selection order.
    ElementMap ordered;
    // Keys 1 and 2 reproduce the selection order. Encoding clones with the same paper must give
    // bytes identical to what Copy placed on the clipboard.
    ordered[1] = text->Clone();
    ordered[2] = box->Clone();
    std::vector<char> expected;
    EncodeZLFLabel(&f.c().paper, ordered, expected);
    EXPECT_EQ(ClipboardBytes(), QByteArray(expected.data(), qsizetype(expected.size())));

    // The pasted elements take ids from the counter in clipboard order: the text gets next + 1 and
    // the box next + 2.
    const int next = f.c().paper.nextElementId;
    f.log.Take();
    EXPECT_TRUE(f.c().Paste());
    ASSERT_EQ(f.c().elements.size(), 4u);
    const DElement* pastedText = f.c().elements.at(next + 1).get();
    const DElement* pastedBox = f.c().elements.at(next + 2).get();
    EXPECT_EQ(pastedText->GetKind(), ElementKind::SingleLineText);
    // With the 160 offset, the text at (2000, 2000) lands at (2160, 2160) and the box at (1000,
    // 1000) lands at (1160, 1160).
    EXPECT_EQ(QPoint(pastedText->x, pastedText->y), QPoint(2160, 2160));
    EXPECT_EQ(QPoint(pastedBox->x, pastedBox->y), QPoint(1160, 1160));
    // The pasted copies become the selection, numbered in clipboard order. The originals drop to
    // zero, so their numbers add up to 0.
    EXPECT_EQ(pastedText->selection, 1);
    EXPECT_EQ(pastedBox->selection, 2);
    EXPECT_EQ(text->selection + box->selection, 0);
    EXPECT_EQ(f.UndoCount(), 2u);
    // One paste is one undo step with action code 2. The listener hears of the data change first,
    // then of a selection of two.
    EXPECT_EQ(f.LastAction(), 2);
    EXPECT_EQ(f.log.Take(), (Log{"data", "sel 2"}));

    // Again: the same place, no accumulation; the next Ctrl+click numbers after them.
    EXPECT_TRUE(f.c().Paste());
    // Each paste offsets from the copied positions, not from the last paste. So the second box
    // copy, id next + 4, sits at 1160 again and not at 1320.
    EXPECT_EQ(f.c().elements.at(next + 4)->x, 1160);
    // Incrementing the counter yields the number the next Ctrl+click would hand out. It must lie
    // above the 1 and 2 the paste used.
    EXPECT_GT(++f.c().selectionCounter, 2);

    // Cut = copy, then delete.
    const int boxId = box->GetId();
    // The id is taken beforehand because Cut removes the box from the element map.
    f.Select({box});
    EXPECT_TRUE(f.c().Cut());
    EXPECT_EQ(f.c().elements.count(boxId), 0u);
    // Two pastes gave six elements, and cutting the box leaves five. The cut is recorded with code
    // 6, the same code the Delete key records.
    EXPECT_EQ(f.c().elements.size(), 5u);
    EXPECT_EQ(f.LastAction(), 6);
}

// Each damaged payload must be refused with exactly one message from the ZLF reader. Elements, the
// id counter, the undo stack and the listener must all stay unchanged.
TEST(CanvasCommands, RefusedPayloadsShowTheReadersMessageOnce) {
    CommandFixture f(6500, 4500, 203);
    f.AddBox(0, 0, 100, 100);
    f.Select({f.c().elements.begin()->second.get()});
    ASSERT_TRUE(f.c().Copy());
    // These valid bytes are the base of the truncated case, which drops their last ten bytes.
    const QByteArray good = ClipboardBytes();
    const int next = f.c().paper.nextElementId;
    const QByteArray cases[] = {
        QByteArray("garbage, not a label"),
        good.left(good.size() - 10),
        QByteArray(),
    };
    for (const QByteArray& bytes : cases) {
        f.prompt.messages.clear();
        PutOnClipboard(bytes);
        f.log.Take();
        EXPECT_FALSE(f.c().Paste());
        ASSERT_EQ(f.prompt.messages.size(), 1);
        // Either reader status is allowed; the test does not fix which one each case produces.
        EXPECT_TRUE(f.prompt.messages[0] == ZLFStatusText(ZLFStatus::Corrupt) ||
                    f.prompt.messages[0] == ZLFStatusText(ZLFStatus::IncompatibleVersion));
        EXPECT_EQ(f.c().elements.size(), 1u);
        // A refused paste must not consume element ids.
        EXPECT_EQ(f.c().paper.nextElementId, next);
        EXPECT_EQ(f.UndoCount(), 1u);
        EXPECT_TRUE(f.log.Take().empty());
    }
    // A label without elements: refused silently.
    std::vector<char> empty;
    // An empty element map still encodes a well-formed label carrying only the paper. Paste
    // refuses it without showing any message.
    EncodeZLFLabel(&f.c().paper, ElementMap{}, empty);
    PutOnClipboard(QByteArray(empty.data(), qsizetype(empty.size())));
    f.prompt.messages.clear();
    EXPECT_FALSE(f.c().Paste());
    EXPECT_TRUE(f.prompt.messages.isEmpty());
}

TEST(CanvasCommands, InsertTableAlwaysAtTheCorner) {
    CommandFixture f(6500, 4500);
    TableWizardValues seen;
    // The scripted wizard records what it was offered and answers 3 rows by 2 columns of 1000 by
    // 400, turned 90 degrees.
    f.dialogs.tableWizard = [&seen](const TableWizardValues& v) {
        seen = v;
        auto r = v;
        r.rows = 3;
        r.columns = 2;
        r.columnWidth = 1000;
        r.rowHeight = 400;
        r.rotation = 90;
        return std::optional(r);
    };
    EXPECT_TRUE(f.c().InsertTable(QPoint(3000, 2000)));
    EXPECT_EQ(seen.paperWidth, 6500);
    EXPECT_EQ(seen.paperHeight, 4500);
    const auto& table = static_cast<const DTable&>(*f.c().elements.begin()->second);
    EXPECT_EQ(QPoint(table.x, table.y), QPoint(100, 100));
    EXPECT_EQ(table.GetRowCount(), 3);
    // Two columns of 1000 each give a total width of 2000. The table is placed at (100, 100) even
    // though the click was at (3000, 2000).
    EXPECT_EQ(table.GetTotalWidth(), 2000);
    EXPECT_EQ(table.rotation, 90);
    EXPECT_EQ(f.log.Take(), (Log{"data", "sel 1"}));
}

TEST(CanvasCommands, InsertPictureSizedByTheZoom) {
    QTemporaryDir dir;
    // One readable 80 by 40 picture and one text file with a png name.
    const QString png = dir.filePath(QStringLiteral("p.png"));
    QImage(80, 40, QImage::Format_RGB32).save(png);
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    CommandFixture f; // 254 DPI, zoom 1: one pixel is 10 units
    // The prompt hands out files in this order: png, broken, png. A fourth request finds none left
    // and acts as a cancelled picker.
    f.prompt.files = {png, broken, png};
    EXPECT_TRUE(f.c().InsertImage(QPoint(500, 700)));
    const auto* first = static_cast<const DImage*>(f.c().elements.rbegin()->second.get());
    EXPECT_EQ(QPoint(first->x, first->y), QPoint(500, 700));
    EXPECT_EQ(QPoint(first->width, first->height), QPoint(800, 400));
    // Each loaded picture is appended to pictureList, so one insert gives one entry.
    EXPECT_EQ(f.c().pictureList.size(), 1u);
    EXPECT_EQ(f.prompt.fileFilters[0], QStringLiteral("图片 (*.bmp *.jpg *.jpeg *.png *.gif)"));

    // The broken file is refused with a single message and adds no element.
    EXPECT_FALSE(f.c().InsertImage(QPoint(0, 0)));
    EXPECT_EQ(f.prompt.messages, QStringList{QStringLiteral("图片加载失败！")});
    EXPECT_EQ(f.c().elements.size(), 1u);

    // At zoom 2 one pixel covers 5 units, so the same 80 by 40 picture becomes 400 by 200.
    f.c().SetZoom(2.0f);
    EXPECT_TRUE(f.c().InsertImage(QPoint(0, 0)));
    const auto* second = static_cast<const DImage*>(f.c().elements.rbegin()->second.get());
    EXPECT_EQ(QPoint(second->width, second->height), QPoint(400, 200));
    EXPECT_FALSE(f.c().InsertImage(QPoint(0, 0))) << "cancelled picker";
    // The two successful inserts add one step each to the starting one. The failed and the
    // cancelled insert record nothing.
    EXPECT_EQ(f.UndoCount(), 3u);

    // A picture too large for Qt's allocation limit is taken, in a box of its own size.
    const QString large = dir.filePath(QStringLiteral("large.png"));
    QFile largeFile(large);
    ASSERT_TRUE(largeFile.open(QIODevice::WriteOnly));
    // The zoom is still 2, at five units a pixel, so a 40000 by 40000 box means the element takes
    // the picture's full pixel size.
    largeFile.write(testsupport::SquarePng(8000));
    largeFile.close();
    f.prompt.files = {large};
    EXPECT_TRUE(f.c().InsertImage(QPoint(0, 0)));
    const auto* third = static_cast<const DImage*>(f.c().elements.rbegin()->second.get());
    EXPECT_EQ(QPoint(third->width, third->height), QPoint(40000, 40000));
    ASSERT_EQ(f.c().pictureList.size(), 3u);
    const QImage& drawn = *f.c().pictureList.back();
    ASSERT_FALSE(drawn.isNull());
    // The drawn copy is scaled to at most 4096 pixels a side but still shows the picture: black in
    // the middle, white an eighth of the way in.
    EXPECT_LE(std::max(drawn.width(), drawn.height()), 4096);
    EXPECT_EQ(qGray(drawn.pixel(drawn.width() / 2, drawn.height() / 2)), 0); // the square
    EXPECT_EQ(qGray(drawn.pixel(drawn.width() / 8, drawn.height() / 8)), 255);
    // Only the broken file's message is present, so the large picture loaded without a failure
    // message.
    EXPECT_EQ(f.prompt.messages, QStringList{QStringLiteral("图片加载失败！")});
}

// A picture chosen in the picker and in the image editor that is a device, a FIFO or a folder
// cannot be loaded, and is neither read nor waited on.
TEST(CanvasCommands, APictureThatIsNoRegularFileIsRefusedUnread) {
    // A device, a FIFO and a directory, each offered as a picture.
    QTemporaryDir dir;
    testsupport::FifoWatch fifo(dir.filePath(QStringLiteral("fifo.png")));
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("folder.png"))));
    const QStringList pictures = {QStringLiteral("/dev/zero"), fifo.path(),
                                  dir.filePath(QStringLiteral("folder.png"))};
    CommandFixture f;
    // Each path is tried through both InsertImage and PickPicture. Three paths therefore give six
    // failure messages and no elements.
    for (const QString& picture : pictures) {
        f.prompt.files = {picture};
        EXPECT_FALSE(f.c().InsertImage(QPoint(0, 0))) << picture.toStdString();
        f.prompt.files = {picture};
        EXPECT_EQ(PickPicture(nullptr), nullptr) << picture.toStdString();
    }
    EXPECT_EQ(f.prompt.messages, QStringList(6, QStringLiteral("图片加载失败！")));
    EXPECT_TRUE(f.c().elements.empty());
    // The FIFO must not have been waited on.
    EXPECT_FALSE(fifo.WaitedOn());
}

TEST(CanvasCommands, KeywordRuleOnInsertAndEdit) {
    CommandFixture f;
    auto* code = f.Add(std::make_unique<DBarcode2D>(&f.c().paper));
    code->dataFieldName = QStringLiteral("条码");
    code->keyword = true;
    auto* unbound = f.AddText(0, 0, QStringLiteral("无绑定"));
    unbound->keyword = true;

    TextDialogValues answer;
    answer.keyword = true;
    answer.text = QStringLiteral("文本");
    f.dialogs.text = [&answer](const TextDialogValues&) { return std::optional(answer); };
    EXPECT_TRUE(f.c().InsertText(false, QPoint(0, 0))); // unbound: clears nothing
    EXPECT_TRUE(code->keyword);
    // The dialog is offered the field names in use. Only the barcode has one here.
    EXPECT_EQ(f.dialogs.lastFieldNames, QStringList{QStringLiteral("条码")});

    // Once the new text is bound to a field, inserting it as keyword clears the flag on the bound
    // barcode. The unbound text keeps its own flag.
    answer.dataFieldName = QStringLiteral("品名");
    EXPECT_TRUE(f.c().InsertText(true, QPoint(0, 0)));
    EXPECT_FALSE(code->keyword);
    EXPECT_TRUE(unbound->keyword) << "unbound texts keep theirs";
    const auto* inserted = static_cast<const DLabel*>(f.c().elements.rbegin()->second.get());
    EXPECT_TRUE(inserted->keyword);

    // Editing the code back to keyword clears the new text's flag.
    f.dialogs.barcode2D = [](const Barcode2DWizardValues& v) {
        auto r = v;
        r.keyword = true;
        return std::optional(r);
    };
    // The same rule runs on edit. Setting the barcode back to keyword clears it on the text just
    // inserted.
    EXPECT_TRUE(f.c().EditBarcode2D(*code));
    EXPECT_TRUE(code->keyword);
    EXPECT_FALSE(inserted->keyword);
}

TEST(CanvasCommands, EditPaperAsksBeforeADpiChange) {
    CommandFixture f(6500, 4500, 203);
    f.c().paper.labelId = QStringLiteral("ID-1");
    f.c().paper.leftMargin = 100;
    // The wizard answer changes the DPI along with the margin, label id, next id and printer
    // language.
    f.dialogs.paper = [](const DPaper& p) {
        DPaper r = p;
        r.dpi = 300;
        r.leftMargin = 500;
        r.labelId = QStringLiteral("ID-2");
        r.nextElementId = 999;
        r.printerLanguage = QStringLiteral("PPLA");
        return std::optional(r);
    };
    // Answering No to the DPI question drops the whole edit, including the margin change.
    f.prompt.answers = {UserPrompt::Answer::No};
    EXPECT_FALSE(f.c().EditPaper());
    EXPECT_EQ(f.prompt.messages,
              QStringList{QStringLiteral("修改DPI可能导致部分控件失真，是否继续？")});
    EXPECT_EQ(f.c().paper.dpi, 203);
    EXPECT_EQ(f.c().paper.leftMargin, 100);

    f.prompt.answers = {UserPrompt::Answer::Yes};
    EXPECT_TRUE(f.c().EditPaper());
    EXPECT_EQ(f.c().paper.dpi, 300);
    EXPECT_EQ(f.c().paper.leftMargin, 500);
    EXPECT_EQ(f.c().paper.printerLanguage, QStringLiteral("PPLA"));
    // The label id and the element id counter are never taken from the wizard answer, even when
    // the edit is accepted.
    EXPECT_EQ(f.c().paper.labelId, QStringLiteral("ID-1"));
    EXPECT_NE(f.c().paper.nextElementId, 999);
    EXPECT_EQ(f.dialogs.calls.last(), QStringLiteral("PaperWizard 1"));
}

TEST(CanvasCommands, EditorsWriteBack) {
    CommandFixture f;
    DBox* box = f.AddBox(0, 0, 1000, 600);
    f.dialogs.shape = [](const ShapeEditorValues& v) {
        auto r = v;
        r.cornerRadius = 900;
        r.rotation = 45;
        return std::optional(r);
    };
    // The box's shorter side is 600, so the requested radius of 900 is stored as 300.
    EXPECT_TRUE(f.c().EditBox(*box));
    EXPECT_EQ(box->cornerRadius, 300) << "half the shorter side";
    EXPECT_EQ(box->rotation, 45);

    // The table has 2 rows and 3 columns of 700 by 500; the editor below sees a total width of
    // 2100.
    auto* table =
        f.Add(std::make_unique<DTable>(&f.c().paper, QPoint(0, 0), 2, 3, 700, 500, 10, 0, -1, 0));
    f.dialogs.tableEditor = [](const TableEditorValues& v) {
        EXPECT_EQ(v.totalWidth, 2100);
        auto r = v;
        r.batch = true;
        r.cellWidth = 900;
        // In batch mode a width of 900 goes to every column. A height of 0 leaves both rows at
        // 500.
        r.cellHeight = 0;
        return std::optional(r);
    };
    EXPECT_TRUE(f.c().EditTable(*table));
    EXPECT_EQ(table->columnWidths, (std::vector<int32_t>{900, 900, 900}));
    EXPECT_EQ(table->rowHeights, (std::vector<int32_t>{500, 500}));

    // A confirmed empty text on an unbound element is applied, as an insert would.
    auto* text = f.AddText(0, 0, QStringLiteral("旧"));
    f.dialogs.text = [](const TextDialogValues& v) {
        auto r = v;
        r.text.clear();
        r.rotation = 180;
        return std::optional(r);
    };
    EXPECT_TRUE(f.c().EditSinglelineText(*text));
    EXPECT_TRUE(text->text.isEmpty());
    EXPECT_EQ(text->rotation, 180);

    // Cancel writes nothing.
    f.dialogs.shape = nullptr;
    // With no scripted shape answer the editor cancels, so the pen width set here must survive.
    box->penWidth = 7;
    EXPECT_FALSE(f.c().EditBox(*box));
    EXPECT_EQ(box->penWidth, 7);
    EXPECT_EQ(f.UndoCount(), 1u) << "the edit commands leave the undo step to their caller";
}

TEST(CanvasCommands, CursorsByHandleCode) {
    const std::pair<int, Qt::CursorShape> cases[] = {
        {-1, Qt::ArrowCursor},    {0, Qt::SizeFDiagCursor}, {4, Qt::SizeFDiagCursor},
        {2, Qt::SizeBDiagCursor}, {6, Qt::SizeBDiagCursor}, {1, Qt::SizeVerCursor},
        {5, Qt::SizeVerCursor},   {9, Qt::SizeVerCursor},   {3, Qt::SizeHorCursor},
        {7, Qt::SizeHorCursor},   {10, Qt::SizeHorCursor},  {8, Qt::SizeAllCursor},
        {11, Qt::ArrowCursor},
    };
    CommandFixture f;
    int previous = Qt::ArrowCursor;
    // SetCursor returns the shape it replaces, so each case expects the shape of the case before
    // it, starting from the arrow. Codes 0 and 4 are diagonal, 2 and 6 the other diagonal, 1, 5
    // and 9 vertical, 3, 7 and 10 horizontal, and 8 is move; -1 and 11 fall back to the arrow.
    for (auto [code, shape] : cases) {
        EXPECT_EQ(f.c().SetCursor(code), previous) << code;
        EXPECT_EQ(f.c().CurrentCursor(), shape) << code;
        previous = shape;
    }
}

} // namespace
