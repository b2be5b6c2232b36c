// Journey: an SQLite file becomes a data source through the designer's data source manager
// (unixODBC) and a data set through its data set manager; the label's query scheme picks five rows
// that print to a TCP printer on 127.0.0.1 and fill the print log; a second run with
// "关键词重复不打印" prints nothing.
#include "JourneySupport.h"
#include "tests/data/OdbcTestSupport.h"

#include "data/DataSetFile.h"
#include "model/DataFolders.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace vantrix;
using namespace journey;

namespace {

// These are the five fruit rows in code order. The printed labels and the log must show these
// codes and names in this order.
const QStringList kFruitCodes{"F-01", "F-02", "F-03", "F-04", "F-05"};
const QStringList kFruitNames{"苹果", "香蕉", "樱桃", "葡萄", "蜜桃"};

// Each round inserts one fruit row (水果) and one vegetable row (蔬菜, codes V-00 to V-04). That makes
// ten rows, of which category = 水果 keeps five.
QByteArray GoodsSql() {
    QByteArray sql = "CREATE TABLE goods (code TEXT, name TEXT, category TEXT);\n";
    for (int i = 0; i < kFruitCodes.size(); ++i) {
        sql += QStringLiteral("INSERT INTO goods VALUES ('%1', '%2', '水果');\n")
                   .arg(kFruitCodes[i], kFruitNames[i])
                   .toUtf8();
        sql += QStringLiteral("INSERT INTO goods VALUES ('V-0%1', '青菜%1', '蔬菜');\n")
                   .arg(i)
                   .toUtf8();
    }
    return sql;
}

// Selects the item whose text matches exactly. An absent text fails the assertion and returns
// without changing the box.
void Choose(QWidget* dialog, const char* id, const QString& text) {
    auto* box = Child<QComboBox>(*dialog, id);
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString() << " not in " << id;
    box->setCurrentIndex(index);
}

// "数据 > 数据源配置": "添加", the connection dialog on the SQLite file picked with "浏览", then
// the name; the dialog is closed with its close box.
void AddDataSource(Designer& designer, const QString& database, const QString& name,
                   QStringList& listed) {
    // The inner handlers are registered inside the manager's handler, so they wait only for
    // dialogs opened while the manager is up.
    testsupport::WhenModal("15036", [&designer, database, name, &listed](QWidget* manager) {
        testsupport::WhenModal("connectionDialog", [&designer, database](QWidget* connection) {
            // The database path is queued in the prompt before the browse click, so the file
            // prompt answers with it.
            designer.prompt.files.push_back(database);
            Click(*connection, "browse");
            Click(*connection, "1");
        });
        testsupport::WhenModal("15029", [name](QWidget* names) {
            auto* edit = Child<QLineEdit>(*names, "15063");
            TypeInto(edit, name);
            Click(*names, "1");
        });
        // Once the add started by 15097 returns, table 15101 lists each source as name|connection
        // text from columns 0 and 1.
        Click(*manager, "15097");
        auto* list = Child<QTableWidget>(*manager, "15101");
        for (int r = 0; r < list->rowCount(); ++r)
            listed << list->item(r, 0)->text() + "|" + list->item(r, 1)->text();
        manager->close();
    });
    designer.Menu(QStringLiteral("数据(&D)"), QStringLiteral("数据源配置(&S)"));
}

// "数据 > 数据集配置": "添加", the editor on the data source with the query typed in, "保存" and
// the name; the manager is closed with its close box.
void AddDataSet(Designer& designer, const QString& source, const QString& sql, const QString& name,
                QStringList& tables, QStringList& listed) {
    testsupport::WhenModal("15020", [&designer, source, sql, name, &tables,
                                     &listed](QWidget* manager) {
        testsupport::WhenModal("15053", [&designer, source, sql, name, &tables](QWidget* editor) {
            // The source is chosen before table list 15036 is read, so the list shows that
            // source's tables.
            Choose(editor, "15052", source);
            auto* tableList = Child<QListWidget>(*editor, "15036");
            for (int r = 0; r < tableList->count(); ++r)
                tables << tableList->item(r)->text();
            auto* text = Child<QPlainTextEdit>(*editor, "14024");
            TypeInto(text, sql);
            // The name handler is registered before the 15060 click, because the name dialog opens
            // from that click.
            testsupport::WhenModal("15029", [name](QWidget* names) {
                TypeInto(Child<QLineEdit>(*names, "15063"), name);
                Click(*names, "1");
            });
            Click(*editor, "15060");
        });
        // After the add started by 15073, every item view named 15045 contributes the first-column
        // text of its rows.
        Click(*manager, "15073");
        for (QAbstractItemView* view : manager->findChildren<QAbstractItemView*>()) {
            if (view->objectName() != "15045")
                continue;
            for (int r = 0; r < view->model()->rowCount(); ++r)
                listed << view->model()->index(r, 0).data().toString();
        }
        manager->close();
    });
    designer.Menu(QStringLiteral("数据(&D)"), QStringLiteral("数据集配置(&C)"));
}

// The print command: the quick-print dialog prints what the query scheme dialog gave it,
// turning "关键词重复不打印" on first when asked.
void PrintWithScheme(Designer& designer, const std::function<void(QWidget*)>& scheme,
                     bool checkUnique, PrintRun& run) {
    // Both handlers are in place before command 32802 runs. The caller's function answers dialog
    // 15031; in dialog 503 the total, the visibility of the unique-key box and label, and the
    // box's state are recorded before printing.
    testsupport::WhenModal("15031", scheme);
    testsupport::WhenModal("503", [&run, checkUnique](QWidget* w) {
        auto& dialog = *static_cast<CQVRPreviewStandard*>(w);
        run.total = dialog.TotalText();
        run.uniqueShown = dialog.uniqueKeyBox->visible && dialog.uniqueKeyLabel->visible;
        // Only the first run clicks the box. The second run reads the state kept from it.
        if (checkUnique)
            printtest::ClickControl(dialog, dialog.uniqueKeyBox);
        run.uniqueChecked = dialog.uniqueKeyBox->IsChecked();
        PrintAndClose(dialog, run);
    });
    designer.Command(32802);
    EXPECT_EQ(designer.prompt.messages, QStringList()) << "no message box on the way";
}

TEST(Journey, DatabaseRowsToANetworkPrinterOnceEach) {
    ASSERT_TRUE(testsupport::haveProgram("sqlite3"));
    testsupport::OdbcSandbox odbc;
    QString error;
    ASSERT_TRUE(odbc.Init(error)) << error.toStdString();
    const QString database = odbc.Path("goods.db");
    ASSERT_TRUE(odbc.CreateDatabase(database, GoodsSql(), error)) << error.toStdString();
    printtest::PrinterPeer printer;

    Designer designer;
    // Port NETWORK1 is pointed at the local printer peer's address and port before anything
    // prints.
    SetPort("NETWORK1", "NETWORK");
    SetProgramSetting("NETWORK1", "Address", "127.0.0.1");
    SetProgramSetting("NETWORK1", "Port", QString::number(printer.port()));
    ASSERT_NE(designer.frame, nullptr);

    QStringList listed;
    AddDataSource(designer, database, QStringLiteral("商品库"), listed);
    const QString link = GetDataSourceDir() + "/商品库.udl";
    // The source is stored as a .udl file named after it. Its connection text names the SQLite3
    // driver and the database with NoCreat=1.
    ASSERT_EQ(listed, QStringList{"商品库|Driver=SQLite3;Database=" + database + ";NoCreat=1"});
    ASSERT_TRUE(QFile::exists(link));

    QStringList dataSets, tables;
    AddDataSet(designer, QStringLiteral("商品库"),
               "SELECT code, name, category FROM goods ORDER BY code", QStringLiteral("商品"),
               tables, dataSets);
    EXPECT_TRUE(tables.contains("goods")) << tables.join(',').toStdString();
    EXPECT_EQ(dataSets, QStringList{"商品"});
    DataSetContent dataSet;
    // The data set is saved as 商品.json, pointing at the .udl link, with the query's three columns
    // as fields.
    ASSERT_EQ(ReadDataSetFile(GetDataSetDir() + "/商品.json", dataSet), DataSetRead::Ok);
    EXPECT_EQ(dataSet.dataSource, link);
    ASSERT_EQ(dataSet.fields.size(), 3u);

    // The label's binding comes from outside the designer.
    ASSERT_TRUE(QDir().mkpath(GetSolutionDir()));
    // The binding file is named after the label id. MappingCount 2 pairs element 编号 with column
    // code and 名称 with name, numbered from 0.
    CIniFile solution(GetSolutionDir() + "/" + kPrintJourneyLabelId + ".ini");
    const QString binding = QStringLiteral("默认方案");
    solution.WriteString(binding, "DataSet", GetDataSetDir() + "/商品.json");
    solution.WriteString(binding, "MappingCount", "2");
    solution.WriteString(binding, "ElementName0", "编号");
    solution.WriteString(binding, "FieldName0", "code");
    solution.WriteString(binding, "ElementName1", "名称");
    solution.WriteString(binding, "FieldName1", "name");

    ASSERT_TRUE(OpenPrintJourneyLabel(designer));

    // First run: one condition, saved as the scheme "水果", five rows printed.
    PrintRun first;
    PrintWithScheme(
        designer,
        [&designer](QWidget* scheme) {
            // The condition category 等于 水果 is added with 15083 and saved as the scheme 水果 through
            // the name dialog that 15089 opens. OK then applies it.
            Choose(scheme, "15082", "category");
            Choose(scheme, "15081", "等于");
            TypeInto(Child<QLineEdit>(*scheme, "15080"), QStringLiteral("水果"));
            Click(*scheme, "15083");
            testsupport::WhenModal("15029", [](QWidget* names) {
                TypeInto(Child<QLineEdit>(*names, "15063"), QStringLiteral("水果"));
                Click(*names, "1");
            });
            Click(*scheme, "15089");
            Click(*scheme, "1");
        },
        true, first);
    EXPECT_EQ(first.total, "总计：5 张标签");
    EXPECT_TRUE(first.uniqueShown);
    EXPECT_TRUE(first.uniqueChecked);
    EXPECT_EQ(first.status, "打印完成！总计：5 成功：5 失败：0");
    EXPECT_EQ(first.failed, QStringList());

    // Each of the five jobs holds one label whose code128 and qrCodes entries are the row's code
    // and name, in the query's code order.
    const std::vector<QByteArray> jobs = printer.jobs();
    ASSERT_EQ(jobs.size(), 5u);
    for (size_t i = 0; i < jobs.size(); ++i) {
        const std::vector<ZplLabel> labels = ReadZplLabels(jobs[i]);
        ASSERT_EQ(labels.size(), 1u) << i;
        EXPECT_EQ(labels[0].code128, QStringList{kFruitCodes[int(i)]});
        EXPECT_EQ(labels[0].qrCodes, QStringList{kFruitNames[int(i)]});
    }
    // The label's log keys are the five codes, in print order.
    EXPECT_EQ(PrintLogKeys(kPrintJourneyLabelId), kFruitCodes);

    // Second run: the saved scheme again; every key is in the log, nothing is sent.
    PrintRun second;
    int conditions = -1;
    PrintWithScheme(
        designer,
        [&conditions](QWidget* scheme) {
            // Clicking the saved scheme in list 15087 loads its conditions. One row in table 15088
            // shows the saved condition came back.
            auto* list = Child<QListWidget>(*scheme, "15087");
            const QList<QListWidgetItem*> items = list->findItems("水果", Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(items[0]).center());
            conditions = Child<QTableWidget>(*scheme, "15088")->rowCount();
            Click(*scheme, "1");
        },
        false, second);
    EXPECT_EQ(conditions, 1);
    EXPECT_EQ(second.total, "总计：5 张标签");
    EXPECT_TRUE(second.uniqueChecked) << "the option is kept from the first run";
    // Every key is already logged, so each row fails with 关键词已存在！, indexed from 0. The peer gets
    // no new job and the log is unchanged.
    EXPECT_EQ(second.status, "打印完成！总计：5 成功：0 失败：5");
    EXPECT_EQ(second.failed,
              QStringList({"0: 关键词已存在！", "1: 关键词已存在！", "2: 关键词已存在！",
                           "3: 关键词已存在！", "4: 关键词已存在！"}));
    EXPECT_EQ(printer.jobs().size(), 5u);
    EXPECT_EQ(PrintLogKeys(kPrintJourneyLabelId), kFruitCodes);

    // The print log of the window lists the five keys of the label.
    QStringList logged;
    // The tree has exactly one 货架标签 entry. It is scrolled into view so its rectangle is on screen
    // for the click, and the query with 14116 lists each logged key in column 1.
    testsupport::WhenModal("14122", [&logged](QWidget* log) {
        auto* tree = Child<QTreeWidget>(*log, "14121");
        const QList<QTreeWidgetItem*> labels =
            tree->findItems("货架标签", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(labels.size(), 1);
        tree->scrollToItem(labels[0]);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(labels[0]).center());
        Click(*log, "14116");
        auto* list = Child<QTreeWidget>(*log, "14113");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            logged << list->topLevelItem(i)->text(1);
        log->close();
    });
    designer.Command(32929);
    EXPECT_EQ(logged, kFruitCodes);
    EXPECT_EQ(designer.prompt.messages, QStringList());
}

} // namespace
