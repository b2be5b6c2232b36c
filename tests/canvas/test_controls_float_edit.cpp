/*
 * Checks the pieces that turn held integers into decimal text and back, then the CFloatEdit field
 * and its CFloatStepper buttons built on them. FormatScaled and ParseScaled do the conversions,
 * and the scale sets how many held units make one shown unit. The field keeps its value within a
 * range and steps by a fixed amount. It filters typed keys but takes pasted text as it is, and it
 * reads a point decimal whatever the C locale is. The cases below give the expected numbers for
 * each of these rules.
 */
#include "canvas/dialogs/FloatEdit.h"
#include "tests/canvas/test_dialog_support.h"
#include "tests/common/TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QToolButton>
#include <climits>
#include <clocale>
#include <cstdlib>

using namespace vantrix;
using testsupport::runProcess;

// Each held value is divided by the scale, and the shown decimals follow from the scale: 1234 at
// 100 shows as 12.34 and 5 shows as 0.05, with the zeros kept.
TEST(FloatEdit, FormatsHeldValuesAsHundredths) {
    const struct {
        int held;
        const char* text;
    } cases[] = {{1234, "12.34"}, {5, "0.05"}, {0, "0.00"}, {100000, "1000.00"}, {10, "0.10"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatScaled(c.held, 100), QString::fromLatin1(c.text)) << c.held;
    // At scale 10 one decimal is shown (75 gives 7.5), and at scale 1 none is shown (75 gives 75).
    EXPECT_EQ(FormatScaled(75, 10), QStringLiteral("7.5"));
    EXPECT_EQ(FormatScaled(75, 1), QStringLiteral("75"));
}

// Leading blanks are skipped and reading stops at the first character that cannot continue a
// number, so "3.5mm" gives 350 and "1.2.3" gives 120. Exponents and signs are accepted. A half is
// rounded away from zero, so 0.005 gives 1 and -0.005 gives -1. Text with no number, and nan, give
// 0, while out-of-range results and infinity saturate at INT_MAX or INT_MIN.
TEST(FloatEdit, ReadsTheLeadingNumberRoundedHalfAwayFromZero) {
    const struct {
        const char* text;
        int held;
    } cases[] = {
        {"12.34", 1234},
        {"12.345", 1235},
        {"3.5mm", 350},
        {"  \t7.5", 750},
        {"", 0},
        {"abc", 0},
        {".5", 50},
        {"0.005", 1},
        {"-0.005", -1},
        {"1.2.3", 120},
        {"1e2", 10000},
        {"+2", 200},
        {"999999999999", INT_MAX},
        {"-999999999999", INT_MIN},
        {"1e400", INT_MAX},
        {"nan", 0},
    };
    // The failing text is streamed with each failure so the bad case can be found in the loop.
    for (const auto& c : cases)
        EXPECT_EQ(ParseScaled(QString::fromLatin1(c.text), 100), c.held) << c.text;
}

// A default edit holds 0 to 100000 at scale 100. A value outside that range makes SetValue return
// false and leaves the text unchanged.
TEST(FloatEdit, SetValueKeepsTheTextOutsideTheRange) {
    CFloatEdit edit;
    EXPECT_TRUE(edit.SetValue(1234));
    EXPECT_EQ(edit.text(), QStringLiteral("12.34"));
    EXPECT_FALSE(edit.SetValue(100001));
    EXPECT_FALSE(edit.SetValue(-1));
    EXPECT_EQ(edit.text(), QStringLiteral("12.34"));
    EXPECT_TRUE(edit.SetValue(0));
    EXPECT_EQ(edit.text(), QStringLiteral("0.00"));

    // A zero scale would divide by zero in formatting, so it is not taken and the default scale of
    // 100 stays.
    edit.SetScale(0); // refused
    EXPECT_EQ(edit.GetScale(), 100);
    // The defaults also give a range of 0 to 100000 and a step of 10 held units, that is 0.10
    // shown.
    int lo = 0, hi = 0;
    edit.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100000);
    EXPECT_EQ(edit.GetStep(), 10);
}

// StepBy clamps to the bounds and still returns true when it only reaches or stays at a bound:
// 99995 + 10 lands on 100000.
TEST(FloatEdit, StepsStopAtTheBounds) {
    CFloatEdit edit;
    edit.SetValue(99995);
    EXPECT_TRUE(edit.StepBy(1));
    EXPECT_EQ(edit.text(), QStringLiteral("1000.00"));
    EXPECT_TRUE(edit.StepBy(1));
    EXPECT_EQ(edit.text(), QStringLiteral("1000.00"));

    edit.SetValue(5);
    EXPECT_TRUE(edit.StepBy(-1));
    EXPECT_EQ(edit.text(), QStringLiteral("0.00"));

    // Twelve nines saturate instead of wrapping to a negative number.
    edit.setText(QStringLiteral("999999999999"));
    // The text is parsed on each read, so twelve nines read as INT_MAX, and the next step clamps
    // down to the maximum instead of adding to it.
    EXPECT_EQ(edit.GetValue(), INT_MAX);
    EXPECT_TRUE(edit.StepBy(1));
    EXPECT_EQ(edit.text(), QStringLiteral("1000.00"));

    // This field's lower bound is 1, as the expectation shows, so a step down from 0.01 stays at
    // 0.01 and does not reach 0.
    CFloatEdit thickness(nullptr, 100, 10, 1, 100000);
    thickness.SetValue(1);
    thickness.StepBy(-1);
    EXPECT_EQ(thickness.text(), QStringLiteral("0.01"));
}

TEST(FloatEdit, TypedKeysAreFilteredPastedTextIsNot) {
    QWidget window;
    auto* edit = new CFloatEdit(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();

    // The second point is dropped while the digits after it go in, giving "1.23".
    QTest::keyClicks(edit, QStringLiteral("1.2.3"));
    EXPECT_EQ(edit->text(), QStringLiteral("1.23"));

    edit->clear();
    // Signs, letters, the comma, the exponent mark and spaces are all refused while typing, so
    // only the digits 1, 5 and 2 arrive. Backspace then shows that editing keys still pass the
    // filter.
    QTest::keyClicks(edit, QStringLiteral("-a1,5e 2"));
    EXPECT_EQ(edit->text(), QStringLiteral("152"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("15"));

    // A selected text holding the point still blocks a new one.
    edit->setText(QStringLiteral("1.5"));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Period);
    EXPECT_EQ(edit->text(), QStringLiteral("1.5"));

    edit->clear();
    // Ctrl+V inserts the clipboard text unfiltered, and GetValue still reads its leading number,
    // so "3.5mm" gives 350.
    QGuiApplication::clipboard()->setText(QStringLiteral("3.5mm"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("3.5mm"));
    EXPECT_EQ(edit->GetValue(), 350);
}

TEST(FloatEdit, StepperArrowsStepTheEdit) {
    QWidget window;
    auto* edit = new CFloatEdit(&window);
    auto* stepper = new CFloatStepper(edit, &window);
    stepper->setObjectName(QStringLiteral("13223"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    edit->SetValue(100);
    // The up arrow is found by its object name "up" and the down arrow through Down(). Each click
    // moves one step of 10, so the value goes 100, 110, 100 and then 90.
    QTest::mouseClick(stepper->findChild<QToolButton*>(QStringLiteral("up")), Qt::LeftButton);
    EXPECT_EQ(edit->GetValue(), 110);
    QTest::mouseClick(stepper->Down(), Qt::LeftButton);
    QTest::mouseClick(stepper->Down(), Qt::LeftButton);
    EXPECT_EQ(edit->GetValue(), 90);
    // The up arrow repeats while held, so holding it keeps stepping.
    EXPECT_TRUE(stepper->Up()->autoRepeat());
}

// Qt puts the process under the user's locale; a comma locale must not change how the
// field reads "12.34".
TEST(FloatEdit, ReadsPointDecimalsUnderACommaLocale) {
    // localedef compiles a German locale into a temporary directory, and glibc looks for it
    // through LOCPATH. The test cannot run without the program.
    ASSERT_TRUE(testsupport::haveProgram(QStringLiteral("localedef")));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("de_DE.UTF-8"));
    const auto built = runProcess(QStringLiteral("localedef"),
                                  {QStringLiteral("-i"), QStringLiteral("de_DE"),
                                   QStringLiteral("-f"), QStringLiteral("UTF-8"), target});
    ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();

    // The name is copied into a std::string, because the pointer that setlocale returns may be
    // overwritten by the next setlocale call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const QByteArray oldLocPath = qgetenv("LOCPATH");
    qputenv("LOCPATH", dir.path().toLocal8Bit());
    // Under this locale the C library expects a decimal comma. The values are captured while it is
    // active and compared only after the locale and LOCPATH are put back.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    // The C library now reads a comma: strtod stops at the point.
    const double cRead = std::strtod("12.34", nullptr);
    CFloatEdit edit;
    edit.setText(QStringLiteral("12.34"));
    const int held = edit.GetValue();
    edit.SetValue(1234);
    const QString shown = edit.text();
    std::setlocale(LC_ALL, saved.c_str());
    if (oldLocPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", oldLocPath);

    // strtod stopping at "12" shows that the comma locale really took effect, so the field's 1234
    // and "12.34" prove it does not depend on the C locale.
    EXPECT_EQ(cRead, 12.0);
    EXPECT_EQ(held, 1234);
    EXPECT_EQ(shown, QStringLiteral("12.34"));
}
