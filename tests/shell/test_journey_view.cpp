// The design view against what it shows, on a real X server (Xvfb): the status bar's
// coordinates and a dropped picture against where the paper shows on the screen, the screen
// after an element dialog's OK, the properties pane after key nudges, duplication and the
// last label's close, codes after a resolution change against the print side's page, the
// font-size box in points, the field and property panes after a click and an edit, the
// paper after 撤销 and 重做 of its size and DPI, and the format toolbar after a selection
// made outside the canvas.
// Commands are reached through the menus, the toolbar and the mouse. Screenshots go to
// journey_view/ beside the test program.
#include "DesignJourneySupport.h"
#include "ViewPixels.h"
#include "tests/common/TestSupport.h"

#include "model/LabelFile.h"
#include "print/ZLFParser.h"
#include "shell/PropertiesPane.h"
#include "shell/PropertyGrid.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <cmath>

using namespace designjourney;
using shelltest::PaperOnScreen;
using shelltest::ViewPixels;

namespace {

const char* kChild = "QVR_VIEW_XVFB_CHILD";

QString ShotDir() {
    return QCoreApplication::applicationDirPath() + "/journey_view";
}
QString ShotPath(const QString& name) {
    return ShotDir() + "/" + name + ".png";
}

void Settle(int ms = 150) {
    QTest::qWait(ms);
    QCoreApplication::processEvents();
}

// Opens a menu of the menu bar and clicks one of its items, as a user does.
void ClickMenu(Designer& d, const QString& title, const QString& item) {
    QMenuBar* bar = d.frame->menuBar();
    QAction* top = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == title)
            top = a;
    ASSERT_NE(top, nullptr) << title.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QMenu* menu = top->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) << title.toStdString();
    QAction* entry = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == item)
            entry = a;
    ASSERT_NE(entry, nullptr) << item.toStdString();
    ASSERT_TRUE(entry->isEnabled()) << item.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
}

// Clicks the toolbar button of a command.
void ClickToolButton(Designer& d, int id) {
    for (QToolBar* bar : d.frame->findChildren<QToolBar*>())
        if (auto* button = bar->findChild<QToolButton*>(QString::number(id))) {
            ASSERT_TRUE(button->isVisible() && button->isEnabled()) << id;
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no toolbar button for " << id;
}

// A label file of 60 x 40 mm at 203 DPI with the given elements.
QByteArray LabelBytes(const std::function<void(DPaper&, ElementMap&)>& fill) {
    DPaper paper;
    paper.labelWidth = 6000;
    paper.labelHeight = 4000;
    paper.backgroundColor = 0xFFFFFF;
    paper.labelId = QStringLiteral("11111111-2222-3333-4444-555555555555");
    ElementMap elements;
    fill(paper, elements);
    std::vector<char> out;
    EncodeZLFLabel(&paper, elements, out);
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

template <class T> T& Put(ElementMap& elements, std::unique_ptr<T> e) {
    T& raw = *e;
    elements[raw.GetId()] = std::move(e);
    return raw;
}

// Opens a label file through 文件 > 打开 and its picker.
CQVRClientView* OpenByMenu(Designer& d, const QString& path) {
    d.prompt.files.push_back(path);
    ClickMenu(d, QStringLiteral("文件(&F)"), QStringLiteral("打开(&O)..."));
    Settle(300);
    return d.Active();
}

// The same through the toolbar's open button.
CQVRClientView* OpenByToolbar(Designer& d, const QString& path) {
    d.prompt.files.push_back(path);
    ClickToolButton(d, 57601);
    Settle(300);
    return d.Active();
}

bool Dark(QRgb c) {
    return qGray(c) < 96;
}

// The box of the dark pixels inside `area`.
QRect DarkBox(const QImage& image, const QRect& area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Dark(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The two numbers of the status bar's "坐标：[x, y]".
QPointF ShownCoordinates(Designer& d) {
    auto* pane = d.frame->findChild<QLabel*>(QStringLiteral("pane2"));
    EXPECT_NE(pane, nullptr);
    if (!pane)
        return {};
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^坐标：\\[(-?[0-9.]+), (-?[0-9.]+)\\]$"))
            .match(pane->text());
    EXPECT_TRUE(m.hasMatch()) << pane->text().toStdString();
    return QPointF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

// Moves the real pointer (xdotool) over a point of the view.
void PointerTo(QWidget* view, const QPoint& at) {
    const QPoint screen = view->mapToGlobal(at);
    const auto run = testsupport::runProcess(
        "xdotool", {"mousemove", QString::number(screen.x()), QString::number(screen.y())});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    Settle(200);
}

// The view point over a model point, from where the paper shows on the screen.
QPoint OnPaper(const QRect& paper, const DPaper& p, const QPoint& units) {
    return QPoint(paper.left() + qRound(units.x() * (paper.width() - 1.0) / p.labelWidth),
                  paper.top() + qRound(units.y() * (paper.height() - 1.0) / p.labelHeight));
}

// A point of the element's own area that hits it, in model units.
QPoint PointOf(UIBaseCanvas& canvas, ElementKind kind) {
    for (const auto& [id, e] : canvas.elements) {
        if (e->GetKind() != kind)
            continue;
        Rect r = e->GetRect();
        // A text is hit where its letters are.
        if (auto* text = dynamic_cast<const DLabel*>(e.get()))
            r = Rect{text->x + text->measuredOffsetX, text->y + text->measuredOffsetY,
                     text->x + text->measuredOffsetX + text->measuredWidth,
                     text->y + text->measuredOffsetY + text->measuredHeight};
        for (int j = 1; j < 8; ++j)
            for (int i = 1; i < 8; ++i) {
                const QPoint units(r.left + r.Width() * i / 8, r.top + r.Height() * j / 8);
                if (canvas.HitTestElement(units) == e.get())
                    return units;
            }
    }
    ADD_FAILURE() << "no point hits kind " << static_cast<int>(kind);
    return {};
}

void CoordinatesAndDrop(Designer& d) {
    const QString path = d.folder.path("Files/UserLabels/坐标.zlf");
    shelltest::WriteBytes(path, shelltest::SampleLabelBytes());
    CQVRClientView* view = OpenByMenu(d, path);
    ASSERT_NE(view, nullptr);
    Settle(300);
    const QImage shot = ViewPixels(view);
    shot.save(ShotPath("coordinates"));
    const QRect paper = PaperOnScreen(shot);
    ASSERT_TRUE(paper.isValid() && paper.width() > 100) << paper.x() << "," << paper.width();
    // One pixel of the screen in millimetres, from the paper's 60 mm as it shows.
    const double mmPerPixel = 60.0 / (paper.width() - 1);
    EXPECT_NEAR(40.0 / (paper.height() - 1), mmPerPixel, mmPerPixel / 20);

    // The pointer on the paper's corners shows 0, 0 and 60, 40.
    PointerTo(view, paper.topLeft());
    QPointF shown = ShownCoordinates(d);
    EXPECT_NEAR(shown.x(), 0.0, 1.5 * mmPerPixel);
    EXPECT_NEAR(shown.y(), 0.0, 1.5 * mmPerPixel);
    PointerTo(view, paper.bottomRight());
    shown = ShownCoordinates(d);
    EXPECT_NEAR(shown.x(), 60.0, 1.5 * mmPerPixel);
    EXPECT_NEAR(shown.y(), 40.0, 1.5 * mmPerPixel);

    // A blue picture of the picture pane dropped on the paper shows centred under the drop.
    const QString picturePath = d.folder.path("Files/UserImages/蓝.png");
    QDir().mkpath(QFileInfo(picturePath).path());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 0xFF));
    ASSERT_TRUE(picture.save(picturePath));
    QMimeData data;
    data.setData(QLatin1String(kPictureMimeType), picturePath.toUtf8());
    const QPoint at = paper.center() + QPoint(paper.width() / 5, paper.height() / 6);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    Settle();
    const QImage dropped = ViewPixels(view);
    dropped.save(ShotPath("dropped_picture"));
    const QRect blue = shelltest::ColourBox(dropped, qRgb(0, 0, 0xFF));
    ASSERT_FALSE(blue.isEmpty()) << "the picture does not show";
    const QPointF centre = QRectF(blue).center();
    EXPECT_NEAR(centre.x(), at.x(), 1.5);
    EXPECT_NEAR(centre.y(), at.y(), 1.5);
    ClickMenu(d, QStringLiteral("文件(&F)"), QStringLiteral("关闭(&C)"));
    Settle();
}

// The screen, not a fresh rendering: what a user sees without moving the mouse.
QImage ScreenOf(QWidget* view, const QString& name) {
    const QString path = ShotPath(name);
    const auto run = testsupport::GrabXvfbScreen(path);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage screen(path);
    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    return screen.copy(QRect(origin, view->size())).convertToFormat(QImage::Format_RGB32);
}

// Pixels that differ between two pictures of the same size.
int Differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

void ScreenAfterDialogs(Designer& d) {
    const QString path = d.folder.path("Files/UserLabels/重画.zlf");
    shelltest::WriteBytes(
        path, LabelBytes([](DPaper& p, ElementMap& elements) {
            Put(elements, std::make_unique<DBox>(&p, QPoint(300, 300), QPoint(2500, 1800)));
            Put(elements,
                std::make_unique<DTable>(&p, QPoint(3000, 2200), 2, 2, 1000, 600, 20, 0, -1, 0));
        }));
    CQVRClientView* view = OpenByMenu(d, path);
    ASSERT_NE(view, nullptr);
    UIBaseCanvas& canvas = d.Canvas();
    const QRect paper = PaperOnScreen(ViewPixels(view));
    struct Case {
        ElementKind kind;
        const char* dialog;
        std::function<void(QDialog&)> fill;
        const char* shot;
    };
    const Case cases[] = {
        {ElementKind::Box, "13255",
         [](QDialog& w) {
             Type(w, "13213", QStringLiteral("1.50"));
             Click(w, "1");
         },
         "after_box_dialog"},
        {ElementKind::Table, "13258",
         [](QDialog& w) {
             Click(w, "15039");
             Type(w, "14107", QStringLiteral("5.00"));
             Type(w, "14108", QStringLiteral("3.00"));
             Click(w, "1");
         },
         "after_table_dialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        const QByteArray before = Encoded(canvas);
        const QPoint at = OnPaper(paper, canvas.paper, PointOf(canvas, c.kind));
        // Park the pointer where the dialog's closing does not uncover the element.
        PointerTo(view, at);
        {
            ModalAnswer answer(QString::fromLatin1(c.dialog), c.fill);
            QTest::mouseDClick(view, Qt::LeftButton, {}, at);
            EXPECT_TRUE(answer.Answered());
        }
        Settle(400);
        ASSERT_NE(Encoded(canvas), before) << "the dialog changed nothing";
        const QImage screen = ScreenOf(view, QString::fromLatin1(c.shot));
        EXPECT_LT(Differing(screen, ViewPixels(view)), 20)
            << "the screen still shows the element before the dialog";
    }
    ClickMenu(d, QStringLiteral("文件(&F)"), QStringLiteral("关闭(&C)"));
    Settle();
}

void PanesFollowTheLabel(Designer& d) {
    const QString path = d.folder.path("Files/UserLabels/属性.zlf");
    shelltest::WriteBytes(path, shelltest::SampleLabelBytes());
    CQVRClientView* view = OpenByMenu(d, path);
    ASSERT_NE(view, nullptr);
    UIBaseCanvas& canvas = d.Canvas();
    auto* pane = d.frame->findChild<PropertiesPane*>();
    ASSERT_NE(pane, nullptr);
    for (QDockWidget* dock : d.frame->findChildren<QDockWidget*>())
        if (dock->objectName() == "151" || dock->objectName() == "152")
            dock->show();
    const QRect paper = PaperOnScreen(ViewPixels(view));
    auto x = [&] { return pane->Grid()->ValueText(QStringLiteral("X")); };
    auto y = [&] { return pane->Grid()->ValueText(QStringLiteral("Y")); };
    auto mm = [](int units) { return QString::asprintf("%.2f", units / 100.0); };

    // The text picked with the mouse, nudged with the arrow keys.
    const QPoint textAt =
        OnPaper(paper, canvas.paper, PointOf(canvas, ElementKind::SingleLineText));
    QTest::mouseClick(view, Qt::LeftButton, {}, textAt);
    ASSERT_EQ(canvas.selectionMap.size(), 1u);
    DElement* text = canvas.selectionMap.begin()->second;
    ASSERT_EQ(text->GetKind(), ElementKind::SingleLineText);
    EXPECT_EQ(x(), mm(text->x));
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down}) {
        QTest::keyClick(view, key);
        EXPECT_EQ(x(), mm(text->x));
        EXPECT_EQ(y(), mm(text->y));
    }
    EXPECT_GT(text->x, 500);
    EXPECT_GT(text->y, 400);
    QTest::keyClick(view, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(x(), mm(text->x));

    // Ctrl+Alt and a drag make a copy: the pane shows the copy where it was dropped.
    const size_t count = canvas.elements.size();
    const QPoint to = textAt + QPoint(0, paper.height() / 3);
    QTest::mousePress(view, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, textAt);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, to);
    ASSERT_EQ(canvas.elements.size(), count + 1);
    DElement* copy = canvas.elements.rbegin()->second.get();
    ASSERT_EQ(canvas.selectionMap.size(), 1u);
    EXPECT_EQ(canvas.selectionMap.begin()->second, copy);
    EXPECT_EQ(pane->ShownElementId(), copy->GetId());
    EXPECT_EQ(y(), mm(copy->y));
    EXPECT_GT(copy->y, text->y);

    // The field pane's row picked with the mouse: its text shows on the selection colour.
    auto* fields = d.frame->findChild<QTreeWidget*>(QStringLiteral("191"));
    ASSERT_NE(fields, nullptr);
    ASSERT_GE(fields->topLevelItemCount(), 1);
    const QRect row = fields->visualItemRect(fields->topLevelItem(0));
    QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, row.center());
    Settle();
    ASSERT_TRUE(fields->topLevelItem(0)->isSelected());
    const QImage list = fields->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    list.save(ShotPath("field_pane_selected"));
    // Ink: pixels of the name's cell far from the colour just left of the name.
    const QRect name = fields->visualRect(fields->model()->index(0, 1));
    const QRgb background = list.pixel(name.left() + 1, name.center().y());
    int ink = 0;
    for (int py = name.top() + 1; py < name.bottom() - 1; ++py)
        for (int px = name.left(); px < name.left() + 40; ++px)
            ink += std::abs(qGray(list.pixel(px, py)) - qGray(background)) > 80;
    EXPECT_GT(ink, 15) << "the selected field's name does not show";

    // A value edited in place in the property grid: the grid keeps its name column in view.
    QTreeView* tree = pane->Grid()->Tree();
    const QModelIndex value = pane->Grid()->ValueIndex(QStringLiteral("X"));
    ASSERT_TRUE(value.isValid());
    tree->scrollTo(value);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(value).center());
    Settle();
    auto* editor = tree->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "no editor opened on the value";
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("12.34"));
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(copy->x, 1234);
    tree->grab().save(ShotPath("property_grid_after_edit"));
    EXPECT_EQ(tree->horizontalScrollBar()->value(), 0);
    const QModelIndex nameCell = pane->Grid()->ValueIndex(QStringLiteral("X")).siblingAtColumn(0);
    EXPECT_GE(tree->visualRect(nameCell).left(), 0) << "the name column is cut";

    // The last label closed through the menu: no rows of it stay in the panes.
    ClickMenu(d, QStringLiteral("文件(&F)"), QStringLiteral("关闭(&C)"));
    Settle();
    ASSERT_TRUE(d.frame->Views().isEmpty());
    EXPECT_EQ(fields->topLevelItemCount(), 0);
    EXPECT_EQ(pane->Chooser()->count(), 0);
    EXPECT_EQ(pane->Grid()->Tree()->model()->rowCount(), 0);
    EXPECT_TRUE(d.frame->findChild<QLabel*>(QStringLiteral("pane2"))->text().isEmpty());
    d.frame->grab().save(ShotPath("no_label_panes"));
}

// 12 pt shows as 12 in the font-size box; 16 typed there gives a 16 pt text.
void FontSizeBoxInPoints(Designer& d) {
    const QString path = d.folder.path("Files/UserLabels/字号.zlf");
    shelltest::WriteBytes(path, LabelBytes([](DPaper& p, ElementMap& elements) {
                              auto text = std::make_unique<DLabelSingleline>(&p);
                              text->x = 500;
                              text->y = 500;
                              text->text = QStringLiteral("字号 Size");
                              text->font = MakeLogFont(MulDiv(12, 2540, 72), 400, u"宋体");
                              text->width = 3000;
                              text->height = 800;
                              Put(elements, std::move(text));
                          }));
    CQVRClientView* view = OpenByMenu(d, path);
    ASSERT_NE(view, nullptr);
    UIBaseCanvas& canvas = d.Canvas();
    const QRect paper = PaperOnScreen(ViewPixels(view));
    QTest::mouseClick(view, Qt::LeftButton, {},
                      OnPaper(paper, canvas.paper, PointOf(canvas, ElementKind::SingleLineText)));
    ASSERT_EQ(canvas.selectionMap.size(), 1u);
    auto* text = static_cast<DLabel*>(canvas.selectionMap.begin()->second);
    auto* pane = d.frame->findChild<PropertiesPane*>();
    ASSERT_NE(pane, nullptr);
    auto* box = d.frame->findChild<QComboBox*>(QStringLiteral("32851"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), QStringLiteral("12"));
    EXPECT_TRUE(pane->Grid()->ValueText(QStringLiteral("字体")).endsWith(QStringLiteral(", 12")))
        << pane->Grid()->ValueText(QStringLiteral("字体")).toStdString();

    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("16"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(text->font.lfHeight, MulDiv(16, 2540, 72));
    EXPECT_TRUE(pane->Grid()->ValueText(QStringLiteral("字体")).endsWith(QStringLiteral(", 16")))
        << pane->Grid()->ValueText(QStringLiteral("字体")).toStdString();
    // The text dialog says the same.
    QString shownSize;
    {
        ModalAnswer dialog(QStringLiteral("13250"), [&shownSize](QDialog& w) {
            if (auto* font = Child<QLineEdit>(w, "13205"))
                shownSize = font->text().section(QLatin1Char('('), -1);
            w.reject();
        });
        QTest::mouseDClick(
            view, Qt::LeftButton, {},
            OnPaper(paper, canvas.paper, PointOf(canvas, ElementKind::SingleLineText)));
        EXPECT_TRUE(dialog.Answered());
    }
    EXPECT_EQ(shownSize, QStringLiteral("16pt)"));
    ClickMenu(d, QStringLiteral("文件(&F)"), QStringLiteral("关闭(&C)"));
    Settle();
}

// After a new DPI in the paper dialog the canvas draws the code as print does.
void CodesFollowTheResolution(Designer& d) {
    const QString path = d.folder.path("Files/UserLabels/分辨率.zlf");
    shelltest::WriteBytes(path, LabelBytes([](DPaper& p, ElementMap& elements) {
                              auto code = std::make_unique<DBarcode>(&p);
                              code->x = 500;
                              code->y = 800;
                              code->SetProperties(QStringLiteral("QVR-2026"),
                                                  QStringLiteral("Code 128"), 2, 1500, 1, 2.0f,
                                                  false, false, false, false, false, nullptr);
                              Put(elements, std::move(code));
                          }));
    CQVRClientView* view = OpenByToolbar(d, path);
    ASSERT_NE(view, nullptr);
    UIBaseCanvas& canvas = d.Canvas();
    for (const char* dpi : {"300", "600", "203"}) {
        SCOPED_TRACE(dpi);
        const QRect paper = PaperOnScreen(ViewPixels(view));
        ASSERT_TRUE(paper.isValid());
        {
            ModalAnswer answer(QStringLiteral("13259"), [dpi](QDialog& w) {
                Type(w, "13218", QString::fromLatin1(dpi));
                Click(w, "1");
            });
            // A double click on the empty paper, near its bottom right corner.
            QTest::mouseDClick(view, Qt::LeftButton, {},
                               paper.bottomRight() -
                                   QPoint(paper.width() / 10, paper.height() / 10));
            EXPECT_TRUE(answer.Answered());
        }
        Settle(300);
        EXPECT_EQ(d.prompt.messages.last(),
                  QStringLiteral("修改DPI可能导致部分控件失真，是否继续？"));
        ASSERT_EQ(canvas.paper.dpi, QByteArray(dpi).toInt());

        // The canvas: the code's width as a share of the paper's width.
        const QImage shot = ViewPixels(view);
        shot.save(ShotPath(QStringLiteral("dpi_%1").arg(dpi)));
        const QRect shown = PaperOnScreen(shot);
        const QRect inside = shown.adjusted(3, 3, -3, -3);
        const QRect onCanvas = DarkBox(shot, inside);
        ASSERT_FALSE(onCanvas.isEmpty());
        // The print side: the page of the label as it is saved, one pixel per dot.
        const QByteArray bytes = Encoded(canvas);
        ZLFParser parser;
        ASSERT_EQ(parser.Parse(bytes.constData(), static_cast<int>(bytes.size())), 0);
        QImage page;
        ASSERT_EQ(parser.RenderPage(true, "", false, false, page), 0)
            << parser.lastError.toStdString();
        page = page.convertToFormat(QImage::Format_RGB32);
        const QRect printed = DarkBox(page, page.rect());
        ASSERT_FALSE(printed.isEmpty());
        const double canvasShare = static_cast<double>(onCanvas.width()) / shown.width();
        const double printShare = static_cast<double>(printed.width()) / page.width();
        EXPECT_NEAR(canvasShare, printShare, 0.02)
            << "canvas " << onCanvas.width() << " of " << shown.width() << ", print "
            << printed.width() << " of " << page.width();
        const double canvasHeight = static_cast<double>(onCanvas.height()) / shown.height();
        const double printHeight = static_cast<double>(printed.height()) / page.height();
        EXPECT_NEAR(canvasHeight, printHeight, 0.03);
    }
    ClickMenu(d, QStringLiteral("文件(&F)"), QStringLiteral("关闭(&C)"));
    Settle();
}

// 撤销 and 重做 after the paper dialog and after a new DPI lay the view out again: the paper
// shows on the screen at its fit, as right after opening.
void UndoLaysOutThePaper(Designer& d) {
    const QString path = d.folder.path("Files/UserLabels/撤销.zlf");
    shelltest::WriteBytes(path, LabelBytes([](DPaper& p, ElementMap&) { p.labelWidth = 6500; }));
    CQVRClientView* view = OpenByMenu(d, path);
    ASSERT_NE(view, nullptr);
    UIBaseCanvas& canvas = d.Canvas();
    auto shown = [&](const char* shot) {
        Settle(300);
        return PaperOnScreen(ScreenOf(view, QString::fromLatin1(shot)));
    };
    auto expectSize = [](const QRect& paper, const QRect& expected, const char* what) {
        EXPECT_NEAR(paper.width(), expected.width(), 2) << what;
        EXPECT_NEAR(paper.height(), expected.height(), 2) << what;
    };
    // The paper dialog through a double click on the empty paper, near its bottom right.
    auto paperDialog = [&](const QRect& paper, ModalAnswer::Fill fill) {
        ModalAnswer answer(QStringLiteral("13259"), std::move(fill));
        QTest::mouseDClick(view, Qt::LeftButton, {},
                           paper.bottomRight() - QPoint(paper.width() / 10, paper.height() / 10));
        EXPECT_TRUE(answer.Answered());
    };
    const QRect fit = shown("undo_fit");
    ASSERT_TRUE(fit.isValid() && fit.width() > 100);

    paperDialog(fit, [](QDialog& w) {
        Type(w, "14107", QStringLiteral("200.00"));
        Click(w, "1");
    });
    const QRect wide = shown("undo_wide");
    ASSERT_EQ(canvas.paper.labelWidth, 20000);
    EXPECT_GT(wide.width() * fit.height(), 2 * fit.width() * wide.height()) << "not laid out";

    ClickMenu(d, QStringLiteral("编辑(&E)"), QStringLiteral("撤销(&U)"));
    ASSERT_EQ(canvas.paper.labelWidth, 6500);
    expectSize(shown("undo_paper_undone"), fit, "after 撤销");
    ClickMenu(d, QStringLiteral("编辑(&E)"), QStringLiteral("重做(&Y)"));
    ASSERT_EQ(canvas.paper.labelWidth, 20000);
    expectSize(shown("undo_paper_redone"), wide, "after 重做");
    ClickMenu(d, QStringLiteral("编辑(&E)"), QStringLiteral("撤销(&U)"));
    expectSize(shown("undo_paper_undone_again"), fit, "after the second 撤销");

    // 203 to 300 DPI with 是: the same paper in millimetres fills the same view.
    paperDialog(fit, [](QDialog& w) {
        Type(w, "13218", QStringLiteral("300"));
        Click(w, "1");
    });
    ASSERT_EQ(canvas.paper.dpi, 300);
    expectSize(shown("undo_dpi_300"), fit, "at 300 DPI");
    // This time through the toolbar's buttons.
    ClickToolButton(d, 32807);
    ASSERT_EQ(canvas.paper.dpi, 203);
    expectSize(shown("undo_dpi_undone"), fit, "after undoing the DPI");
    ClickToolButton(d, 32808);
    ASSERT_EQ(canvas.paper.dpi, 300);
    expectSize(shown("undo_dpi_redone"), fit, "after redoing the DPI");
    ClickMenu(d, QStringLiteral("文件(&F)"), QStringLiteral("关闭(&C)"));
    Settle();
}

// The format toolbar follows the selection whatever made it: the canvas, a double click on a
// row of 数据件, the properties pane's chooser.
void ToolbarFollowsTheSelection(Designer& d) {
    const QString path = d.folder.path("Files/UserLabels/工具栏.zlf");
    shelltest::WriteBytes(path, LabelBytes([](DPaper& p, ElementMap& elements) {
                              auto text = std::make_unique<DLabelSingleline>(&p);
                              text->x = 500;
                              text->y = 400;
                              text->text = QStringLiteral("品名 Name");
                              text->dataFieldName = QStringLiteral("品名");
                              text->font = MakeLogFont(MulDiv(14, 2540, 72), 400, u"宋体");
                              text->width = 3000;
                              text->height = 800;
                              Put(elements, std::move(text));
                              auto code = std::make_unique<DBarcode>(&p);
                              code->x = 500;
                              code->y = 1800;
                              code->SetProperties(QStringLiteral("QVR-52"),
                                                  QStringLiteral("Code 128"), 2, 1200, 1, 2.0f,
                                                  false, false, false, false, false, nullptr);
                              Put(elements, std::move(code));
                          }));
    CQVRClientView* view = OpenByMenu(d, path);
    ASSERT_NE(view, nullptr);
    UIBaseCanvas& canvas = d.Canvas();
    for (QDockWidget* dock : d.frame->findChildren<QDockWidget*>())
        if (dock->objectName() == "151" || dock->objectName() == "152")
            dock->show();
    Settle();
    // B, I, U, the font and size boxes and the alignment buttons, as the toolbar shows them.
    auto textControls = [&] {
        QStringList states;
        for (const char* id : {"32852", "32853", "32854", "32859", "32860", "32861"}) {
            auto* button = d.frame->findChild<QToolButton*>(QLatin1String(id));
            EXPECT_NE(button, nullptr) << id;
            states << QStringLiteral("%1=%2").arg(id).arg(button && button->isEnabled());
        }
        for (const char* id : {"32850", "32851"}) {
            auto* box = d.frame->findChild<QComboBox*>(QLatin1String(id));
            EXPECT_NE(box, nullptr) << id;
            states << QStringLiteral("%1=%2").arg(id).arg(box && box->isEnabled());
        }
        return states.join(' ').toStdString();
    };
    const std::string on = "32852=1 32853=1 32854=1 32859=1 32860=1 32861=1 32850=1 32851=1";
    const std::string off = "32852=0 32853=0 32854=0 32859=0 32860=0 32861=0 32850=0 32851=0";
    const QRect paper = PaperOnScreen(ViewPixels(view));
    auto clickCode = [&] {
        QTest::mouseClick(view, Qt::LeftButton, {},
                          OnPaper(paper, canvas.paper, PointOf(canvas, ElementKind::Barcode)));
        Settle();
        ASSERT_EQ(canvas.selectionMap.size(), 1u);
        ASSERT_EQ(canvas.selectionMap.begin()->second->GetKind(), ElementKind::Barcode);
    };
    auto selectedIsText = [&] {
        return canvas.selectionMap.size() == 1 &&
               canvas.selectionMap.begin()->second->GetKind() == ElementKind::SingleLineText;
    };

    clickCode();
    EXPECT_EQ(textControls(), off) << "a code selected";
    // The text's row of 数据件, double-clicked.
    auto* fields = d.frame->findChild<QTreeWidget*>(QStringLiteral("191"));
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(fields->topLevelItemCount(), 1);
    const QRect row = fields->visualItemRect(fields->topLevelItem(0));
    QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(fields->viewport(), Qt::LeftButton, {}, row.center());
    Settle();
    ASSERT_TRUE(selectedIsText());
    EXPECT_EQ(textControls(), on) << "the text selected through 数据件";
    d.frame->grab().save(ShotPath("toolbar_after_field_pane"));

    // The text picked in the properties pane's chooser, with the mouse.
    clickCode();
    EXPECT_EQ(textControls(), off);
    auto* pane = d.frame->findChild<PropertiesPane*>();
    ASSERT_NE(pane, nullptr);
    QComboBox* chooser = pane->Chooser();
    int textEntry = -1;
    for (int i = 0; i < chooser->count(); ++i)
        if (chooser->itemData(i).toInt() != 0 &&
            canvas.elements.at(chooser->itemData(i).toInt())->GetKind() ==
                ElementKind::SingleLineText)
            textEntry = i;
    ASSERT_GE(textEntry, 0);
    QTest::mouseClick(chooser, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([chooser] { return chooser->view()->isVisible(); }, 2000));
    // The open list ignores a release that comes quicker than a double click.
    Settle(QApplication::doubleClickInterval() + 200);
    QAbstractItemView* list = chooser->view();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(chooser->model()->index(textEntry, 0)).center());
    Settle();
    ASSERT_TRUE(selectedIsText());
    EXPECT_EQ(textControls(), on) << "the text selected through the chooser";
    d.frame->grab().save(ShotPath("toolbar_after_chooser"));
    ClickMenu(d, QStringLiteral("文件(&F)"), QStringLiteral("关闭(&C)"));
    Settle();
}

void RunJourneys() {
    QDir().mkpath(ShotDir());
    Designer d;
    d.frame->setGeometry(0, 0, 1366, 740);
    d.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.frame));
    Settle(300);
    CoordinatesAndDrop(d);
    ScreenAfterDialogs(d);
    PanesFollowTheLabel(d);
    FontSizeBoxInPoints(d);
    CodesFollowTheResolution(d);
    UndoLaysOutThePaper(d);
    ToolbarFollowsTheSelection(d);
}

} // namespace

TEST(JourneyView, TheViewShowsWhatTheLabelIs) {
    if (qEnvironmentVariableIsSet(kChild)) {
        RunJourneys();
        return;
    }
    QDir(ShotDir()).removeRecursively();
    const auto run = testsupport::runProcess(
        "env", {QString("%1=1").arg(kChild), "QT_QPA_PLATFORM=xcb", "xvfb-run", "-a", "-s",
                "-screen 0 1366x768x24", QCoreApplication::applicationFilePath(),
                "--gtest_filter=JourneyView.*"});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
}
