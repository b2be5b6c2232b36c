// The barcode wizards: OK rules, the define buttons (the editors scripted), the data source
// and the logo's lifetime.
#include "canvas/dialogs/Barcode2DWizard.h"
#include "canvas/dialogs/BarcodeEdit.h"
#include "canvas/dialogs/BarcodeWizard.h"
#include "tests/canvas/test_dialog_support.h"

#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <functional>

using namespace vantrix;
using namespace testsupport;

namespace {

// Opens the real editors, lets the test act on them (ending with OK or Cancel) and hands
// back what they hold after OK.
class ScriptedEditors : public BarcodeEditorOpener {
public:
    // Registering in the constructor routes each define button of a wizard through this object,
    // and the destructor clears the registration. Declare it before the wizard so that it outlives
    // every click. act1D or act2D must be set before the matching define click, because calling an
    // empty std::function throws std::bad_function_call.
    ScriptedEditors() { SetBarcodeEditors(this); }
    ~ScriptedEditors() override { SetBarcodeEditors(nullptr); }

    std::function<void(CBarcodeEditor&)> act1D;
    std::function<void(CBarcode2DEditor&)> act2D;
    std::optional<BarcodeEditorValues> opened1D;
    std::optional<Barcode2DEditorValues> opened2D;
    QWidget* parent2D = nullptr;

    std::optional<BarcodeEditorValues> EditBarcode(QWidget* parent,
                                                   const BarcodeEditorValues& values) override {
        // Records the working copy that the wizard passed, before the editor changes anything, so
        // a test can check what the editor was opened on.
        opened1D = values;
        CBarcodeEditor editor(values, parent);
        Show(editor);
        act1D(editor);
        // A Cancel, or an OK that the editor refused and so left it open, returns nullopt. The
        // wizard must then keep its own values unchanged.
        if (!ClosedWithOK(editor))
            return std::nullopt;
        return editor.Values();
    }
    std::optional<Barcode2DEditorValues>
    EditBarcode2D(QWidget* parent, const Barcode2DEditorValues& values) override {
        opened2D = values;
        // The parent is recorded so a test can check that the editor is placed on the wizard
        // itself.
        parent2D = parent;
        CBarcode2DEditor editor(values, parent);
        Show(editor);
        act2D(editor);
        if (!ClosedWithOK(editor))
            return std::nullopt;
        return editor.Values();
    }
};

// Needs an exact, case-sensitive match on the item text. If no item matches, value(0) yields a
// null item, which leaves the list with no valid current item.
void Choose(QDialog& dialog, const char* symbology) {
    auto* list = Control<QListWidget>(&dialog, "13209");
    list->setCurrentItem(list->findItems(symbology, Qt::MatchExactly).value(0));
}

// setPlainText puts the whole text in at once. Content that per-key typing could alter, such as
// letters for a numeric code, therefore reaches the OK check and draws its balloon there.
void SetContent(QDialog& dialog, const QString& text) {
    Control<QPlainTextEdit>(&dialog, "13221")->setPlainText(text); // as pasted
}

} // namespace

TEST(BarcodeWizard, NewBarcodeDefaultsAndOK) {
    ScriptedPrompt prompt;
    BarcodeWizardValues values;
    values.dpi = 300;
    // Only the dpi is set, so every other value shown and returned here is the wizard's default
    // for a new barcode.
    CBarcodeWizard wizard({"Code", "品名"}, values);
    Show(wizard);
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("一维码向导"));
    EXPECT_EQ(Control<QLineEdit>(&wizard, "13219")->text(), "Code 128");
    EXPECT_FALSE(Control<QWidget>(&wizard, "13219")->isEnabled());
    // These controls belong to the data source, and they stay disabled while no field is bound.
    for (const char* id : {"13222", "14046", "15211", "15220"})
        EXPECT_FALSE(Control<QWidget>(&wizard, id)->isEnabled()) << id;
    EXPECT_TRUE(Control<QWidget>(&wizard, "15225")->isEnabled());
    QTest::keyClicks(Control<QWidget>(&wizard, "13221"), "AB-12");
    Click(&wizard, "15225");
    Control<QSpinBox>(&wizard, "15006")->setValue(90);
    Click(&wizard, "1");
    ASSERT_TRUE(ClosedWithOK(wizard));
    // The dpi comes back as given, at 300, because the wizard does not edit it. The rotation comes
    // from the spin box set to 90.
    const BarcodeWizardValues& v = wizard.Values();
    EXPECT_EQ(v.text, "AB-12");
    EXPECT_EQ(v.symbology, "Code 128");
    EXPECT_EQ(v.dpi, 300);
    EXPECT_TRUE(v.fixedSize);
    EXPECT_EQ(v.rotation, 90);
    EXPECT_TRUE(v.dataFieldName.isEmpty());
    EXPECT_TRUE(v.showText && v.includeCheckDigit && v.autoCheckDigit && v.printable);
    EXPECT_EQ(v.barHeight, 500);
    EXPECT_EQ(v.narrowBarWidth, 2);
    EXPECT_EQ(v.font.lfHeight, 9);
    EXPECT_EQ(QString::fromStdU16String(v.font.faceName()), "Arial");
    EXPECT_TRUE(prompt.balloons.isEmpty());
}

TEST(BarcodeWizard, OKRulesOnTheContent) {
    struct Case {
        const char* symbology;
        QString content;
        QString balloon; // empty: accepted
    };
    // An empty balloon means OK is accepted. For EAN 13 the check digit is not typed, so 12 digits
    // pass and 11 are refused. Code 128 C takes digits in pairs, so "12345" (5 digits) is refused
    // and "123456" passes.
    const Case cases[] = {
        {"EAN 8", "1234567", ""},
        {"EAN 8", "123456", "[EAN 8]内容长度必须等于7"},
        {"EAN 13", "123456789012", ""},
        {"EAN 13", "12345678901", "[EAN 13]内容长度必须等于12"},
        {"EAN 13", "12345678901A", "[EAN 13]内容无法编码"},
        {"UPC A", "0123456789", "[UPC A]内容长度必须等于11"},
        {"UPC E", "01234567", "[UPC E]内容长度必须等于7"},
        {"Code 128 C", "12345", "[Code 128 C]内容长度必须为偶数"},
        {"Code 128 C", "123456", ""},
        {"Code 128 C", "12345a", "[Code 128 C]内容无法编码"},
        {"Code 39", "abc", "[Code 39]内容无法编码"},
        {"Code 128", "", "内容不能为空"},
        {"Code 128", QString::fromUtf8("汉字"), "[Code 128]内容无法编码"},
        {"Plessey", "0042", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.symbology << " \"" << c.content.toStdString() << '"');
        // The prompt and the wizard are rebuilt for each case, so the balloon check concerns this
        // case alone.
        ScriptedPrompt prompt;
        BarcodeWizardValues values;
        values.symbology = c.symbology;
        CBarcodeWizard wizard({}, values);
        Show(wizard);
        SetContent(wizard, c.content);
        Click(&wizard, "1");
        // OK closes the dialog exactly when no balloon is expected, and a refusal shows one
        // balloon, never several.
        EXPECT_EQ(ClosedWithOK(wizard), c.balloon.isEmpty());
        EXPECT_EQ(prompt.balloons, c.balloon.isEmpty() ? QStringList() : QStringList{c.balloon});
        if (c.balloon.isEmpty()) {
            // Accepted content comes back unchanged. The Plessey case, for example, keeps the
            // leading zeros of "0042".
            EXPECT_EQ(wizard.Values().text, c.content);
        }
    }
}

// Enter in the 1D content confirms the wizard with the content as typed; no other key, paste
// or input method puts a control character into it. The 2D content takes Enter as a line.
TEST(BarcodeWizard, EnterConfirmsAndNoControlCharacterGetsIn) {
    // Plain Return and keypad Enter confirm. Shift+Return, Ctrl+Return and Ctrl+Tab must neither
    // confirm nor add a character.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool confirms;
    } keys[] = {
        {Qt::Key_Return, Qt::NoModifier, true},     {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Return, Qt::ShiftModifier, false}, {Qt::Key_Return, Qt::ControlModifier, false},
        {Qt::Key_Tab, Qt::ControlModifier, false},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(testing::Message() << k.key << " " << k.modifiers);
        ScriptedPrompt prompt;
        CBarcodeWizard wizard({}, BarcodeWizardValues{});
        Show(wizard);
        auto* content = Control<QPlainTextEdit>(&wizard, "13221");
        content->setFocus();
        QTest::keyClicks(content, "12345");
        QTest::keyClick(content, k.key, k.modifiers);
        EXPECT_EQ(ClosedWithOK(wizard), k.confirms);
        // A key that does not confirm must leave the typed text untouched, and a later OK must
        // still succeed.
        if (!k.confirms) {
            EXPECT_EQ(content->toPlainText(), "12345");
            Click(&wizard, "1");
            ASSERT_TRUE(ClosedWithOK(wizard));
        }
        EXPECT_EQ(wizard.Values().text, "12345");
        EXPECT_TRUE(prompt.balloons.isEmpty());
    }

    ScriptedPrompt prompt;
    CBarcodeWizard wizard({}, BarcodeWizardValues{});
    Show(wizard);
    auto* content = Control<QPlainTextEdit>(&wizard, "13221");
    // The clipboard holds CR LF, a tab, a 0x1d control character and U+2028. Pasting must drop all
    // of them and keep the digits.
    QApplication::clipboard()->setText(QStringLiteral("12\r\n3\t4\x1d"
                                                      "5\u2028"));
    content->paste();
    // A committed input-method string goes through the same filter, so "6\n7" arrives as "67". The
    // box then reads "12"+"3"+"4"+"5"+"67" = "1234567".
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("6\n7"));
    QApplication::sendEvent(content, &commit);
    EXPECT_EQ(content->toPlainText(), "1234567");
    Click(&wizard, "1");
    ASSERT_TRUE(ClosedWithOK(wizard));
    EXPECT_EQ(wizard.Values().text, "1234567");

    // The 2D wizard is the contrast case: there Return inserts a line break instead of confirming.
    CBarcode2DWizard code2D({}, Barcode2DWizardValues{});
    Show(code2D);
    auto* lines = Control<QPlainTextEdit>(&code2D, "13221");
    lines->setFocus();
    QTest::keyClicks(lines, "AB");
    QTest::keyClick(lines, Qt::Key_Return);
    QTest::keyClicks(lines, "CD");
    EXPECT_TRUE(code2D.isVisible());
    Click(&code2D, "1");
    ASSERT_TRUE(ClosedWithOK(code2D));
    EXPECT_EQ(code2D.Values().text, "AB\nCD");
}

// A bar height typed into the define dialog that no drawing can hold is named as the cause,
// with the tallest height that still draws at the paper's resolution.
TEST(BarcodeWizard, AnImpossibleBarHeightIsNamedAsTheCause) {
    ScriptedEditors editors;
    // Selecting everything first means the typed 10000 replaces the editor's height instead of
    // being appended to it.
    editors.act1D = [](CBarcodeEditor& editor) {
        auto* height = Control<QLineEdit>(&editor, "14108");
        height->selectAll();
        QTest::keyClicks(height, "10000");
        Click(&editor, "1");
    };
    ScriptedPrompt prompt;
    BarcodeWizardValues values;
    values.symbology = "EAN 13";
    values.dpi = 203;
    CBarcodeWizard wizard({}, values);
    Show(wizard);
    SetContent(wizard, "123456789012");
    Click(&wizard, "13000");
    // The 10000 typed in the editor is stored a hundredfold, as 1000000. The bar height is taken
    // over on the define OK, before the wizard's own OK check.
    ASSERT_EQ(wizard.Values().barHeight, 1000000);
    // The content is valid EAN 13, so the refusal here can only come from the bar height.
    Click(&wizard, "1");
    EXPECT_FALSE(ClosedWithOK(wizard));
    ASSERT_EQ(prompt.balloons.size(), 1);
    const QRegularExpressionMatch match =
        QRegularExpression(
            QStringLiteral("^\\[EAN 13\\]条码高度太大，不能超过([0-9]+)\\.([0-9]{2})毫米$"))
            .match(prompt.balloons.front());
    ASSERT_TRUE(match.hasMatch()) << prompt.balloons.front().toStdString();
    // 10000 dots at 203 dpi are 1251.2 mm, less the room of the text under the bars.
    const int tallest = match.captured(1).toInt() * 100 + match.captured(2).toInt();
    EXPECT_GT(tallest, 100000);
    // 10000 / 203 × 25.4 ≈ 1251.23 mm, so 125123 hundredths is the ceiling. The tallest height
    // must lie above 1000 mm and no higher than that.
    EXPECT_LE(tallest, 125123);
    BarcodeEditorValues edge = wizard.Values();
    edge.barHeight = tallest;
    // BarcodeContentError returns an empty string for a height that draws. The stated maximum must
    // be exact: the value itself passes, and one hundredth more fails with the very same message
    // as the balloon.
    EXPECT_EQ(BarcodeContentError(edge, "123456789012"), QString());
    edge.barHeight = tallest + 1;
    EXPECT_EQ(BarcodeContentError(edge, "123456789012"), prompt.balloons.front());
}

TEST(BarcodeWizard, DataSource) {
    ScriptedPrompt prompt;
    ScriptedPickers pickers;
    BarcodeWizardValues values;
    values.dataFieldName = "Code";
    values.text = "123";
    values.keyword = true;
    CBarcodeWizard wizard({"Code", "品名"}, values);
    Show(wizard);
    EXPECT_TRUE(Control<QCheckBox>(&wizard, "13220")->isChecked());
    EXPECT_EQ(Control<QLineEdit>(&wizard, "13222")->text(), "Code");
    for (const char* id : {"13222", "14046", "15211", "15220"})
        EXPECT_TRUE(Control<QWidget>(&wizard, id)->isEnabled()) << id;
    EXPECT_TRUE(Control<QCheckBox>(&wizard, "15220")->isChecked());

    // An empty field name must block OK even though the content "123" is valid.
    Control<QLineEdit>(&wizard, "13222")->clear();
    Click(&wizard, "1");
    EXPECT_FALSE(ClosedWithOK(wizard));
    EXPECT_EQ(prompt.balloons, QStringList{"数据源名称不能为空！"});
    // The picker's answer is set before 14046 is clicked, so the field name becomes that value.
    pickers.field = "品名";
    Click(&wizard, "14046");
    Click(&wizard, "15211");
    Click(&wizard, "1");
    ASSERT_TRUE(ClosedWithOK(wizard));
    EXPECT_EQ(wizard.Values().dataFieldName, "品名");
    EXPECT_TRUE(wizard.Values().editableInPreview);

    // Unticking drops the name.
    CBarcodeWizard unbound({"Code"}, values);
    Show(unbound);
    Click(&unbound, "13220");
    EXPECT_FALSE(Control<QWidget>(&unbound, "13222")->isEnabled());
    Click(&unbound, "1");
    ASSERT_TRUE(ClosedWithOK(unbound));
    EXPECT_TRUE(unbound.Values().dataFieldName.isEmpty());
}

TEST(BarcodeWizard, DefineTakesTheEditorsValuesBack) {
    ScriptedPrompt prompt;
    ScriptedEditors editors;
    BarcodeWizardValues values;
    values.dpi = 600;
    values.text = "AB12";
    values.rotation = 180;
    CBarcodeWizard wizard({}, values);
    Show(wizard);

    // Cancel changes nothing.
    editors.act1D = [](CBarcodeEditor& editor) {
        Choose(editor, "EAN 13");
        // Cancelling the editor must leave the wizard's symbology and content exactly as they
        // were.
        Click(&editor, "2");
    };
    Click(&wizard, "13000");
    ASSERT_TRUE(editors.opened1D);
    EXPECT_EQ(editors.opened1D->dpi, 600);
    // A new barcode opens the editor on Code 128, the same default the wizard shows.
    EXPECT_EQ(editors.opened1D->symbology, "Code 128");
    EXPECT_EQ(Control<QLineEdit>(&wizard, "13219")->text(), "Code 128");
    EXPECT_EQ(Control<QPlainTextEdit>(&wizard, "13221")->toPlainText(), "AB12");

    // EAN 13 cannot take letters: the content goes; the typing filter follows.
    editors.act1D = [](CBarcodeEditor& editor) {
        Choose(editor, "EAN 13");
        Click(&editor, "13262");
        Click(&editor, "1");
    };
    // Switching to EAN 13 clears "AB12", because EAN 13 cannot encode letters. The content box
    // also takes over the new symbology for its typing filter.
    Click(&wizard, "13000");
    EXPECT_EQ(Control<QLineEdit>(&wizard, "13219")->text(), "EAN 13");
    auto* content = Control<CBarcodeEdit>(&wizard, "13221");
    EXPECT_TRUE(content->toPlainText().isEmpty());
    EXPECT_EQ(content->Symbology(), "EAN 13");
    // The filter drops the 'x', leaving "1234567". These 7 digits are then refused at OK until
    // "89012" brings the content to 12.
    QTest::keyClicks(content, "12x34567");
    EXPECT_EQ(content->toPlainText(), "1234567");
    Click(&wizard, "1");
    EXPECT_EQ(prompt.balloons, QStringList{"[EAN 13]内容长度必须等于12"});
    QTest::keyClicks(content, "89012");
    Click(&wizard, "1");
    ASSERT_TRUE(ClosedWithOK(wizard));
    const BarcodeWizardValues& v = wizard.Values();
    EXPECT_EQ(v.symbology, "EAN 13");
    EXPECT_TRUE(v.printAsGraphic);
    EXPECT_EQ(v.dpi, 600);
    EXPECT_EQ(v.rotation, 180);
    EXPECT_EQ(v.text, "123456789012");
}

// Content that encodes but whose modules make too large a drawing names the module size.
TEST(Barcode2DWizard, ModulesTooLargeAreNamedAsTheCause) {
    ScriptedPrompt prompt;
    Barcode2DWizardValues values;
    // The modules are 100 by 100. Content of 1000 characters still encodes, so the refusal must
    // name the module size and not the content.
    values.moduleWidth = 100;
    values.moduleHeight = 100;
    CBarcode2DWizard wizard({}, values);
    Show(wizard);
    SetContent(wizard, QString(1000, u'x'));
    Click(&wizard, "1");
    EXPECT_FALSE(ClosedWithOK(wizard));
    EXPECT_EQ(prompt.balloons, QStringList{"[QR Code]模块尺寸太大，无法绘制"});
}

TEST(Barcode2DWizard, NewCodeAndOKRules) {
    struct Case {
        QString content;
        bool bound;
        bool format;
        QString balloon;
    };
    const Case cases[] = {
        {"https://example.com/标签", false, false, ""},
        {"", false, false, "内容不能为空！"},
        {QString::fromUtf8("格式串"), true, true, "格式串格式不正确！"},
        {"{0}-{1}", true, true, ""},
        {QString::fromUtf8("格式串"), true, false, ""},
        {QString(8000, u'x'), false, false, "[QR Code]内容无法编码"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.left(20).toStdString());
        ScriptedPrompt prompt;
        Barcode2DWizardValues values;
        values.formatString = true; // kept when not bound
        if (c.bound)
            values.dataFieldName = "Code";
        CBarcode2DWizard wizard({"Code"}, values);
        Show(wizard);
        EXPECT_EQ(wizard.windowTitle(), QStringLiteral("二维码向导"));
        EXPECT_EQ(Control<QLineEdit>(&wizard, "13219")->text(), "QR Code");
        // The 13212 box is enabled and ticked only when a field is bound.
        EXPECT_EQ(Control<QWidget>(&wizard, "13212")->isEnabled(), c.bound);
        EXPECT_EQ(Control<QCheckBox>(&wizard, "13212")->isChecked(), c.bound);
        // In the bound case with format off, one click unticks the box, so the same text as the
        // refused case is accepted.
        if (c.bound && !c.format)
            Click(&wizard, "13212");
        SetContent(wizard, c.content);
        Click(&wizard, "1");
        EXPECT_EQ(ClosedWithOK(wizard), c.balloon.isEmpty());
        EXPECT_EQ(prompt.balloons, c.balloon.isEmpty() ? QStringList() : QStringList{c.balloon});
        if (c.balloon.isEmpty()) {
            EXPECT_EQ(wizard.Values().text, c.content);
            EXPECT_EQ(wizard.Values().formatString, c.bound ? c.format : true);
            EXPECT_EQ(wizard.Values().dataFieldName, c.bound ? "Code" : "");
        }
    }
}

TEST(Barcode2DWizard, DefineOpensTheEditorOnTheWorkingCopy) {
    ScriptedPrompt prompt;
    ScriptedEditors editors;
    Barcode2DWizardValues values;
    // This symbology matches no list item, so the editor opens with nothing chosen and refuses its
    // first OK.
    values.symbology = "qr code"; // matches no list item
    values.qrAutoExtent = false;
    values.text = "HELLO";
    CBarcode2DWizard wizard({}, values);
    Show(wizard);
    // The prompt is captured by reference so the lambda can check the message raised by the
    // editor's refused OK.
    editors.act2D = [&prompt](CBarcode2DEditor& editor) {
        Click(&editor, "1");
        EXPECT_FALSE(ClosedWithOK(editor));
        EXPECT_EQ(prompt.messages, QStringList{"请选择条码类型！"});
        Choose(editor, "Data Matrix");
        Control<QSpinBox>(&editor, "14108")->setValue(4);
        Control<QSpinBox>(&editor, "14107")->setValue(5);
        Click(&editor, "1");
    };
    Click(&wizard, "13264");
    EXPECT_EQ(editors.parent2D, &wizard);
    ASSERT_TRUE(editors.opened2D);
    // The editor receives the symbology exactly as stored, with no match to the list applied
    // beforehand.
    EXPECT_EQ(editors.opened2D->symbology, "qr code");
    EXPECT_EQ(Control<QLineEdit>(&wizard, "13219")->text(), "Data Matrix");
    Click(&wizard, "1");
    ASSERT_TRUE(ClosedWithOK(wizard));
    const Barcode2DWizardValues& v = wizard.Values();
    EXPECT_EQ(v.symbology, "Data Matrix");
    EXPECT_EQ(v.moduleHeight, 4);
    EXPECT_EQ(v.moduleWidth, 5);
    EXPECT_FALSE(v.qrAutoExtent) << "never edited here";
    EXPECT_EQ(v.text, "HELLO");
}

TEST(Barcode2DWizard, LogoOwnership) {
    QTemporaryDir dir;
    // Writes a solid 40×30 image. Checking the colour of pixel (0, 0) later tells which file was
    // loaded.
    auto picture = [&](const char* name, QColor colour) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    };
    const QString first = picture("a.png", Qt::red);
    const QString second = picture("b.png", Qt::blue);
    const QString broken = dir.filePath("c.png");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A real PNG signature followed by junk makes the file look like a PNG while its load
        // still fails.
        file.write("\x89PNG\r\n\x1a\n not really");
    }

    ScriptedPrompt prompt;
    // The element's logo starts with two owners, this pointer and values.logo.
    auto elementLogo = std::make_shared<const QImage>(8, 8, QImage::Format_RGB32);
    Barcode2DWizardValues values;
    values.logo = elementLogo;
    values.text = "HELLO";
    {
        CBarcode2DWizard wizard({}, values);
        Show(wizard);
        // prompt.files is the answer given to the file picker that 13257 opens.
        prompt.files = {first};
        Click(&wizard, "13257");
        // A weak_ptr watches whether the picked image is freed without keeping it alive itself.
        std::weak_ptr<const QImage> firstLogo = wizard.Values().newLogo;
        ASSERT_FALSE(firstLogo.expired());
        // A freshly picked logo becomes the working logo as well as newLogo.
        EXPECT_EQ(wizard.Values().logo, wizard.Values().newLogo);
        EXPECT_EQ(firstLogo.lock()->pixel(0, 0), QColor(Qt::red).rgb());

        prompt.files = {broken};
        Click(&wizard, "13257");
        EXPECT_EQ(prompt.messages, QStringList{"图片加载失败！"});
        // A load that fails shows a message and keeps both the earlier pick and its image.
        EXPECT_FALSE(firstLogo.expired()) << "a failed load keeps the logo";
        EXPECT_EQ(wizard.Values().newLogo, firstLogo.lock());

        prompt.files = {second};
        Click(&wizard, "13257");
        // Picking again replaces the only owner of the first image, so that image is freed.
        EXPECT_TRUE(firstLogo.expired()) << "the second pick frees the first";
        EXPECT_EQ(wizard.Values().newLogo->pixel(0, 0), QColor(Qt::blue).rgb());

        Click(&wizard, "1");
        ASSERT_TRUE(ClosedWithOK(wizard));
        EXPECT_EQ(wizard.Values().logo, wizard.Values().newLogo);
    }
    {
        CBarcode2DWizard wizard({}, values);
        Show(wizard);
        prompt.files = {first};
        Click(&wizard, "13257");
        std::weak_ptr<const QImage> picked = wizard.Values().newLogo;
        ASSERT_FALSE(picked.expired());
        Click(&wizard, "2");
        // Cancel must release the picked image as soon as it returns, while the wizard still
        // exists.
        EXPECT_TRUE(picked.expired()) << "Cancel frees the picked logo";
    }
    // After both wizards are gone only the two starting owners remain. Neither wizard kept or
    // freed the element's logo.
    EXPECT_EQ(elementLogo.use_count(), 2) << "the element's logo is only borrowed";
}
