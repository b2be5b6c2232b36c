// The print-setting dialog: label tree, current label, confirmation rules, the label file's
// field names and the template written into the sheet.

#include "tests/addin/AddinTestSupport.h"

#include "addin/PrintSettingDialog.h"
#include "model/ByteIO.h"
#include "model/LabelFile.h"
#include "tests/common/OddFiles.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace addintest;

namespace {

// Writes value as four bytes, least significant first, starting at offset, so a header field can
// be patched in place. The cast to uint32_t makes negative values two's complement: -7 becomes F9
// FF FF FF. offset + 4 must not pass the array's size.
void PutI32(QByteArray& bytes, int offset, int32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

// A label without elements whose field-name text is `text` (its NUL added).
QByteArray WithFieldText(const QByteArray& text) {
    // Starts from a real label with no bound fields, so every byte before offset 208 is a header
    // the reader accepts.
    QByteArray bytes = LabelWithFields({});
    // Drops the original field-name text. Only the header remains, and the new text then starts
    // exactly where the reader looks for it.
    bytes.truncate(208);
    bytes += text;
    bytes += '\0';
    // Offset 4 must hold the whole file's size and offset 176 the text's length with its NUL. For
    // "[]" that gives 208 + 2 + 1 = 211 and 3.
    PutI32(bytes, 4, static_cast<int32_t>(bytes.size()));
    PutI32(bytes, 176, static_cast<int32_t>(text.size() + 1));
    return bytes;
}

// Each case patches one field of a valid label. It then checks three things: whether Confirm
// accepts the label, the one message shown (if any), and the field names read.
TEST(LabelFieldNames, ChecksTable) {
    // A repeated name stays in the list, and the copies column is appended after the label's own
    // names.
    const QByteArray real = LabelWithFields({"name", "code", "name"});
    // Guards the offsets the cases patch: the field-name text is a JSON array starting at byte
    // 208.
    ASSERT_EQ(real.mid(208, 5), "[ \"na");
    // Gives each case its own copy of the real bytes, so one change never leaks into the next
    // case.
    const auto patched = [&](auto change) {
        QByteArray b = real;
        change(b);
        return b;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        bool confirmed;
        const char* message;
        QStringList names;
    };
    // The copies column is added to the names only when the label's text lacks it. When the text
    // already has it, it stays where the text puts it.
    const QString copies = "$打印份数$";
    // The cases use these numbers. "Length past the end" stores size - 207, one byte more than the
    // size - 208 bytes after the header. A zero or negative length reads as no fields. A
    // non-string element keeps the names before it, shows the read-failure message and appends no
    // copies column.
    const std::vector<Case> cases = {
        {"duplicates kept", real, true, nullptr, {"name", "code", "name", copies}},
        {"size one more", patched([](QByteArray& b) { b += 'x'; }), false, "标签文件已损坏！", {}},
        {"size one less", patched([](QByteArray& b) { b.chop(1); }), false, "标签文件已损坏！", {}},
        {"version 5",
         patched([](QByteArray& b) { PutI32(b, 8, 5); }),
         false,
         "标签版本不兼容！",
         {}},
        {"length 0", patched([](QByteArray& b) { PutI32(b, 176, 0); }), true, nullptr, {copies}},
        {"length negative",
         patched([](QByteArray& b) { PutI32(b, 176, -7); }),
         true,
         nullptr,
         {copies}},
        {"length past the end",
         patched([](QByteArray& b) { PutI32(b, 176, b.size() - 207); }),
         false,
         "标签文件已损坏！",
         {}},
        {"length far past the end",
         patched([](QByteArray& b) { PutI32(b, 176, 0x7FFFFFFF); }),
         false,
         "标签文件已损坏！",
         {}},
        {"under 208 bytes",
         patched([](QByteArray& b) {
             // Restamps the stored size as 200, so the size check agrees and only the short header
             // makes the file invalid.
             b.truncate(200);
             PutI32(b, 4, 200);
         }),
         false,
         "标签文件已损坏！",
         {}},
        {"no ZLF tag", patched([](QByteArray& b) { b[0] = 'X'; }), false, "标签文件已损坏！", {}},
        {"not JSON", WithFieldText("[nope"), false, "数据源格式不正确！", {}},
        {"an object", WithFieldText(R"({"a": "b"})"), false, "数据源格式不正确！", {}},
        {"an empty array", WithFieldText("[]"), false, "数据源格式不正确！", {}},
        {"nested past the reader's limit",
         WithFieldText(QByteArray(5000, '[') + QByteArray(5000, ']')),
         false,
         "数据源格式不正确！",
         {}},
        {"a non-string element", WithFieldText(R"(["a", 5, "b"])"), true, "读取失败", {"a"}},
        {"copies present", WithFieldText(R"(["$打印份数$", "x"])"), true, nullptr, {copies, "x"}},
        {"text ends at its NUL",
         WithFieldText(QByteArray("[\"a\"]\0garbage", 13)),
         true,
         nullptr,
         {"a", copies}},
    };
    // One folder serves all cases. Each case writes its bytes to the same t.zlf path before
    // building a fresh model.
    ProgramFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new prompt for each case, so the message list holds only what this case showed.
        RecordingPrompt prompt;
        const QString path = folder.AddLabel("t.zlf", c.bytes);
        PrintSettingModel model(folder.path(), folder.ini());
        // Name, path, whether it is a label, and no children: a leaf pointing straight at the file
        // under test.
        const LabelTreeNode node{"t", path, true, {}};
        // The second argument asks for the template. Field names are only read when it is true.
        EXPECT_EQ(model.Confirm(&node, true), c.confirmed);
        if (c.message)
            EXPECT_EQ(prompt.messages, QStringList{QString::fromUtf8(c.message)});
        else
            EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('|').toStdString();
        // Results are only checked for accepted cases. A confirmed case must also record the
        // chosen path and the template request.
        if (c.confirmed) {
            EXPECT_EQ(model.Result().fieldNames, c.names);
            EXPECT_EQ(model.Result().chosenLabel, path);
            EXPECT_TRUE(model.Result().templateWanted);
        }
    }
}

// A missing file still closes the dialog. Confirm returns true, shows the read-failure message and
// leaves no field names.
TEST(LabelFieldNames, UnreadableFileClosesWithReadFailure) {
    ProgramFolder folder;
    RecordingPrompt prompt;
    PrintSettingModel model(folder.path(), folder.ini());
    const LabelTreeNode gone{"gone", folder.labels() + "/gone.zlf", true, {}};
    EXPECT_TRUE(model.Confirm(&gone, true));
    EXPECT_EQ(prompt.messages, QStringList{"读取失败"});
    EXPECT_TRUE(model.Result().fieldNames.isEmpty());
}

// A label path that is a device, a FIFO, a folder or a file beyond a label's bound is a read
// failure, neither read nor waited on.
TEST(LabelFieldNames, WhatIsNoLabelFileIsAReadFailure) {
    // Four paths that are not regular label files of allowed size. Each must fail before any read
    // that could block or run without end.
    QTemporaryDir dir;
    testsupport::FifoWatch fifo(dir.filePath("fifo.zlf"));
    ASSERT_TRUE(QDir().mkdir(dir.filePath("folder.zlf")));
    // One byte over kMaxLabelFileBytes. The file is sparse, so the bound is tested without writing
    // that much data.
    testsupport::WriteSparseFile(dir.filePath("huge.zlf"), kMaxLabelFileBytes + 1);
    for (const QString& path : {QStringLiteral("/dev/zero"), fifo.path(),
                                dir.filePath("folder.zlf"), dir.filePath("huge.zlf")}) {
        // Starts non-empty, so the check below proves the names are cleared even when reading
        // fails.
        QStringList names{"unchanged"};
        EXPECT_EQ(ReadLabelFieldNames(path, names), FieldNameStatus::ReadFailed)
            << path.toStdString();
        EXPECT_TRUE(names.isEmpty());
    }
    // Opening a FIFO for reading waits for a writer. The watch confirms the path was never opened
    // that way.
    EXPECT_FALSE(fifo.WaitedOn());
}

// Builds a labels folder with mixed entries and checks which ones the tree lists, in what order,
// and under which names.
TEST(PrintSetting, LabelTreeEntersNoLinkedFolder) {
    ProgramFolder folder;
    const QString price = folder.AddLabel("Shop/Price.zlf", LabelWithFields({"a"}));
    // The upper-case extension still counts as a label. The name is listed without its extension.
    folder.AddLabel("UPPER.ZLF", "x");
    folder.AddLabel("notes.txt", "x");
    // Neither the .txt file nor the hidden folder appears in the tree below.
    folder.AddLabel(".hidden/inside.zlf", "x");
    QDir().mkpath(folder.labels() + "/Empty");
    QTemporaryDir outside;
    WriteFile(outside.path() + "/far.zlf", "x");
    // A link to a folder outside the labels root. It is absent from the listing, so the file in it
    // is never reached.
    ASSERT_TRUE(QFile::link(outside.path(), folder.labels() + "/Link"));
    ASSERT_TRUE(QFile::link(price, folder.labels() + "/alias.zlf"));

    const PrintSettingModel model(folder.path(), folder.ini());
    const LabelTreeNode root = model.BuildLabelTree();
    EXPECT_EQ(root.name, "我的标签");
    EXPECT_EQ(root.path, folder.labels());
    EXPECT_FALSE(root.isLabel);
    // Folders come first, then labels. alias comes before UPPER, so the order is not plain byte
    // order.
    std::vector<std::pair<QString, bool>> top;
    for (const auto& n : root.children)
        top.push_back({n.name, n.isLabel});
    // Folders first; a link to a label file is a label, a link to a folder is not entered.
    EXPECT_EQ(top, (std::vector<std::pair<QString, bool>>{
                       {"Empty", false}, {"Shop", false}, {"alias", true}, {"UPPER", true}}));
    // Index 1 is Shop, after Empty. Its only child is the Price label, whose path is the real
    // file.
    ASSERT_EQ(root.children[1].children.size(), 1u);
    EXPECT_EQ(root.children[1].children[0].name, "Price");
    EXPECT_EQ(root.children[1].children[0].path, price);

    // A missing labels root: the root alone.
    ProgramFolder bare;
    // A program folder without a labels directory still yields the root node, with no children.
    EXPECT_TRUE(PrintSettingModel(bare.path(), bare.ini()).BuildLabelTree().children.empty());
}

// CurrentLabelText reads the ini on each call. It shows one text when no label key exists and an
// empty text when the key is empty. Otherwise it shows the path under the root's display name,
// joined with ">".
TEST(PrintSetting, CurrentLabelAndConfirmation) {
    ProgramFolder folder;
    const QString price = folder.AddLabel("Shop/Price.zlf", LabelWithFields({"a"}));
    const QString old = folder.AddLabel("Old.zlf", [] {
        QByteArray b = LabelWithFields({"a"});
        PutI32(b, 8, 5);
        return b;
    }());
    PrintSettingModel model(folder.path(), folder.ini());
    EXPECT_EQ(model.CurrentLabelText(), "未设置");
    folder.SetLabel("");
    EXPECT_EQ(model.CurrentLabelText(), "");
    folder.SetLabel(price);
    EXPECT_EQ(model.CurrentLabelText(), "我的标签>Shop>Price.zlf");

    RecordingPrompt prompt;
    const LabelTreeNode root = model.BuildLabelTree();
    // The root and a folder are not leaves and give one message. A null node and a leaf without a
    // path give the other.
    EXPECT_FALSE(model.Confirm(&root, false));
    ASSERT_EQ(root.children[0].name, "Shop");
    EXPECT_FALSE(model.Confirm(&root.children[0], false));
    EXPECT_FALSE(model.Confirm(nullptr, false));
    const LabelTreeNode pathless{"x", "", true, {}};
    EXPECT_FALSE(model.Confirm(&pathless, false));
    EXPECT_EQ(prompt.messages, (QStringList{"请选择叶子节点！", "请选择叶子节点！",
                                            "请选择一个标签！", "请选择一个标签！"}));

    // Version 5 with the template wanted: refused, but the ini already holds the label.
    prompt.messages.clear();
    const LabelTreeNode oldNode{"Old", old, true, {}};
    // The label is written to the ini before the file is checked. So a refused version still
    // changes the current label.
    EXPECT_FALSE(model.Confirm(&oldNode, true));
    EXPECT_EQ(prompt.messages, QStringList{"标签版本不兼容！"});
    EXPECT_EQ(model.CurrentLabelText(), "我的标签>Old.zlf");
    // Without the template the file is not read.
    EXPECT_TRUE(model.Confirm(&oldNode, false));
    EXPECT_FALSE(model.Result().templateWanted);
    EXPECT_TRUE(model.Result().fieldNames.isEmpty());
}

// The used range C3:E10 is 8 rows by 3 columns. The same-sized block from A1 (A1:C8) is cleared,
// and then the names are written across row 1. So C8 ends empty while D3 and E10 keep their text.
TEST(PrintSetting, TemplateClearsTheBlockFromA1) {
    ProgramFolder folder;
    RecordingPrompt prompt;
    ScriptedSettings settings;
    settings.confirm = true;
    settings.result = {folder.labels() + "/L.zlf", true, {"name", "code", "name", "$打印份数$"}};
    FakeSheet sheet;
    sheet.used = {3, 3, 10, 5}; // C3:E10
    for (int r = 3; r <= 10; ++r)
        for (int c = 3; c <= 5; ++c)
            sheet.Set(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
    // PrintConfig runs the scripted dialog, then stores the chosen label, which LabelPath reports
    // afterwards.
    AddinCommands commands(folder.path(), folder.ini(), settings);
    commands.PrintConfig(sheet);
    EXPECT_EQ(commands.LabelPath(), settings.result.chosenLabel);
    for (int r = 1; r <= 10; ++r) {
        for (int c = 1; c <= 5; ++c) {
            QString expected;
            // Row 1 gets the four names in order, duplicate "name" included, so D1 is overwritten
            // even though it lies outside the cleared block.
            if (r == 1 && c <= 4)
                expected = settings.result.fieldNames[c - 1];
            else if (r >= 3 && c >= 3 && (r > 8 || c > 3))
                expected = QStringLiteral("%1,%2").arg(r).arg(c);
            EXPECT_EQ(sheet.CellText(r, c), expected) << r << "," << c;
        }
    }

    // Field names of a label without bound fields: the copies column alone.
    ProgramFolder other;
    // A label with no bound fields: reading it yields only the copies column.
    const QString empty = other.AddLabel("E.zlf", LabelWithFields({}));
    settings.result = {};
    settings.result.chosenLabel = empty;
    settings.result.templateWanted = true;
    ASSERT_EQ(ReadLabelFieldNames(empty, settings.result.fieldNames), FieldNameStatus::Ok);
    FakeSheet blank;
    // With no used range nothing is cleared, so the single heading is the sheet's only text.
    blank.hasUsed = false;
    AddinCommands(other.path(), other.ini(), settings).PrintConfig(blank);
    EXPECT_EQ(blank.texts.size(), 1u);
    EXPECT_EQ(blank.CellText(1, 1), "$打印份数$");

    // Not a worksheet, or the dialog cancelled: nothing written.
    FakeSheet chart;
    chart.worksheet = false;
    AddinCommands(other.path(), other.ini(), settings).PrintConfig(chart);
    EXPECT_TRUE(chart.texts.empty());
    // A cancelled dialog leaves the sheet as it was: blank still holds just its one heading.
    settings.confirm = false;
    AddinCommands(other.path(), other.ini(), settings).PrintConfig(blank);
    EXPECT_EQ(blank.texts.size(), 1u);
}

// Drives the dialog through its widgets, found by object name, the way a user would: a refused OK,
// a choice, the template box, then a refresh.
TEST(PrintSettingDialog, ChoosesALabelLikeAUser) {
    ProgramFolder folder;
    const QString price = folder.AddLabel("Shop/Price.zlf", LabelWithFields({"name", "code"}));
    folder.AddLabel("Shop/Box.zlf", LabelWithFields({}));
    folder.AddLabel("Tags.zlf", LabelWithFields({}));
    folder.SetLabel(price);
    RecordingPrompt prompt;
    PrintSettingDialog dialog(folder.path(), folder.ini());
    dialog.show();
    auto* tree = dialog.findChild<QTreeWidget*>("206");
    auto* current = dialog.findChild<QLabel*>("209");
    auto* box = dialog.findChild<QCheckBox*>("301");
    auto* ok = dialog.findChild<QPushButton*>("1");
    ASSERT_TRUE(tree && current && box && ok && dialog.findChild<QPushButton*>("207"));
    EXPECT_EQ(dialog.windowTitle(), "打印设置");
    EXPECT_EQ(current->text(), "我的标签>Shop>Price.zlf");
    EXPECT_EQ(box->text(), "生成Excel模板");
    // The tree starts on the root even though a label is already set. So pressing OK at once is
    // refused.
    EXPECT_EQ(tree->currentItem()->text(0), "我的标签");

    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(prompt.messages, QStringList{"请选择叶子节点！"});
    EXPECT_TRUE(dialog.isVisible());

    // Shop is the root's first child, and its labels are sorted, so Box comes before Price at
    // index 1.
    QTreeWidgetItem* shop = tree->topLevelItem(0)->child(0);
    ASSERT_EQ(shop->text(0), "Shop");
    shop->setExpanded(true);
    tree->setCurrentItem(shop->child(1));
    ASSERT_EQ(tree->currentItem()->text(0), "Price");
    // The names are read only when the template is wanted, and the names read below show this
    // click left the box checked.
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Model().Result().fieldNames, (QStringList{"name", "code", "$打印份数$"}));

    // A new label appears after "刷新".
    folder.AddLabel("New.zlf", LabelWithFields({}));
    // Refresh rebuilds the tree from disk. The root then holds Shop, New and Tags.
    QTest::mouseClick(dialog.findChild<QPushButton*>("207"), Qt::LeftButton);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 3);

    // The screenshot goes to QVR_SCREENSHOT_DIR when it is set, otherwise to the temporary folder.
    const QString shot = qEnvironmentVariable("QVR_SCREENSHOT_DIR", QDir::tempPath());
    dialog.show();
    tree->expandAll();
    EXPECT_TRUE(dialog.grab().save(shot + "/addin_print_setting.png"));
}

} // namespace
