/*
 * Tests the data-set file layer: the field-type filter, the encoder and writer, the parser and
 * file reader that sort bytes into Ok, NotDataSet or Unreadable, the folder listing and the save
 * path with its prompts. Written bytes are checked three ways: against golden bytes, through an
 * independent python3 JSON reader, and back through ReadDataSetFile. A ScriptedPrompt is created
 * before any write so that each message the writer shows lands in prompt.messages, where it can be
 * asserted absent or exact.
 */
#include "data/DataLinkFile.h"
#include "data/DataSetFile.h"
#include "tests/common/OddFiles.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TestSupport.h"
#include "tests/data/FileTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantrix;
using testsupport::ReadAll;
using testsupport::WriteBytes;

namespace {

const QString kPath = QStringLiteral("/srv/数据源/a\\b\"c.udl");
// CRLF and a tab in the SQL prove that control characters are written as \r\n and \t and come back
// unchanged on read.
const QString kSql = QStringLiteral("SELECT id,名称\r\nFROM 表 WHERE x='\t'");

} // namespace

// Pins the exact accepted set: each of the 24 listed codes must pass, and the rejected list probes
// neighbours of accepted codes (1, 9, 10, 12, 13, 130, 132, 136, 204) plus zero and a negative, so
// any widening or narrowing of the filter fails here.
TEST(DataSetFile, AcceptedTypesAreTheTwentyFour) {
    for (int t : {2,  3,  4,  5,  6,   7,   8,   11,  14,  16,  17,  18,
                  19, 20, 21, 72, 131, 133, 134, 135, 200, 201, 202, 203})
        EXPECT_TRUE(IsAcceptedFieldType(t)) << t;
    for (int t : {0, 1, 9, 10, 12, 13, 64, 128, 129, 130, 132, 136, 138, 139, 204, 205, -3})
        EXPECT_FALSE(IsAcceptedFieldType(t)) << t;
}

TEST(DataSetFile, GoldenBytesReadBackByPython) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("DataSet"));
    testsupport::ScriptedPrompt prompt;
    // The initializer lists 名称 first, yet the expected bytes put id first, so the written order is
    // the map's key order, not the order given here.
    DataSetFieldMap fields{{QStringLiteral("名称"), 202}, {QStringLiteral("id"), 3}};
    // The connection string carries a "File Name=" prefix; the DataSource member written to the
    // file holds only the path after it.
    ASSERT_TRUE(WriteDataSetFile(folder, QStringLiteral("File Name=") + kPath, kSql, fields,
                                 QStringLiteral("订单")));
    EXPECT_TRUE(prompt.messages.isEmpty());
    // The file is named after the data set plus .json inside the folder, with the non-ASCII name
    // kept as is.
    const QString path = folder + QStringLiteral("/订单.json");
    // Golden bytes: three-space indentation, " : " between key and value, members in alphabetical
    // order, a trailing newline and unescaped non-ASCII text; any change to the encoder's
    // formatting breaks this comparison.
    const QByteArray expected =
        QStringLiteral("{\n"
                       "   \"DataSource\" : \"/srv/数据源/a\\\\b\\\"c.udl\",\n"
                       "   \"Fields\" : [\n"
                       "      {\n"
                       "         \"FieldName\" : \"id\",\n"
                       "         \"FieldType\" : 3\n"
                       "      },\n"
                       "      {\n"
                       "         \"FieldName\" : \"名称\",\n"
                       "         \"FieldType\" : 202\n"
                       "      }\n"
                       "   ],\n"
                       "   \"SQL\" : \"SELECT id,名称\\r\\nFROM 表 WHERE "
                       "x='\\t'\"\n"
                       "}\n")
            .toUtf8();
    EXPECT_EQ(ReadAll(path), expected);

    // An independent reader gets the same values back.
    const QString script = QStringLiteral(
        "import json,sys\n"
        "d=json.load(open(sys.argv[1],encoding='utf-8'))\n"
        "sys.stdout.write(json.dumps([d['DataSource'],d['SQL'],"
        "sorted((f['FieldName'],f['FieldType']) for f in d['Fields'])],ensure_ascii=True))\n");
    // Needs python3 on the PATH; the script re-emits the values with ensure_ascii so the
    // comparison is pure ASCII, and it sorts the fields so the check does not depend on their
    // order in the file.
    const auto r =
        testsupport::runProcess(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    // A non-zero exit, from a missing interpreter or rejected JSON, stops the test and prints
    // stderr.
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.out, QByteArray("[\"/srv/\\u6570\\u636e\\u6e90/a\\\\b\\\"c.udl\", "
                                "\"SELECT id,\\u540d\\u79f0\\r\\nFROM \\u8868 WHERE x='\\t'\", "
                                "[[\"id\", 3], [\"\\u540d\\u79f0\", 202]]]"));

    // Our reader too.
    DataSetContent content;
    ASSERT_EQ(ReadDataSetFile(path, content), DataSetRead::Ok);
    EXPECT_EQ(content.dataSource.value_or(QString()), kPath);
    EXPECT_EQ(content.sql.value_or(QString()), kSql);
    ASSERT_EQ(content.fields.size(), 2u);
    // Index 1 is 名称 because the reader keeps the file's order, in which id was written first.
    EXPECT_EQ(content.fields[1].name, QStringLiteral("名称"));
    EXPECT_EQ(content.fields[1].type, 202);
}

// With an empty map the Fields member is left out entirely rather than written as an empty array,
// while an empty SQL is still written as "".
TEST(DataSetFile, NoFieldsMemberWhenTheMapIsEmpty) {
    const QByteArray bytes = EncodeDataSetFile(QStringLiteral("/x.udl"), QString(), {});
    EXPECT_EQ(bytes, QByteArray("{\n   \"DataSource\" : \"/x.udl\",\n   \"SQL\" : \"\"\n}\n"));
    DataSetContent content;
    ASSERT_EQ(ParseDataSetBytes(bytes, content), DataSetRead::Ok);
    // HasTexts holds although the SQL is empty, so it does not require either text to be
    // non-empty.
    EXPECT_TRUE(content.HasTexts());
    EXPECT_TRUE(content.fields.empty());
}

TEST(DataSetFile, ReaderCases) {
    // Each case gives input bytes, the expected status, whether dataSource and sql end up set, and
    // how many fields survive.
    struct Case {
        const char* name;
        QByteArray bytes;
        DataSetRead result;
        bool dataSource, sql;
        int fields;
    };
    // NotDataSet comes from a parse failure, a non-object root, a leading byte-order mark or a
    // missing DataSource or SQL key; a key of the wrong type still gives Ok with that member
    // unset, a non-array Fields gives Ok with no fields, and 100000 unclosed brackets must be
    // reported as NotDataSet.
    const Case cases[] = {
        {"not json", "not json at all", DataSetRead::NotDataSet, false, false, 0},
        {"empty", "", DataSetRead::NotDataSet, false, false, 0},
        {"byte-order mark", "\xEF\xBB\xBF{\"DataSource\":\"a\",\"SQL\":\"b\"}",
         DataSetRead::NotDataSet, false, false, 0},
        {"array root", "[{\"DataSource\":\"a\",\"SQL\":\"b\"}]", DataSetRead::NotDataSet, false,
         false, 0},
        {"no SQL", "{\"DataSource\":\"a\"}", DataSetRead::NotDataSet, false, false, 0},
        {"no DataSource", "{\"SQL\":\"a\"}", DataSetRead::NotDataSet, false, false, 0},
        {"number DataSource", "{\"DataSource\":1,\"SQL\":\"b\"}", DataSetRead::Ok, false, true, 0},
        {"null SQL", "{\"DataSource\":\"a\",\"SQL\":null}", DataSetRead::Ok, true, false, 0},
        {"Fields not an array", "{\"DataSource\":\"a\",\"SQL\":\"b\",\"Fields\":{}}",
         DataSetRead::Ok, true, true, 0},
        {"quoted and odd types skipped",
         "{\"DataSource\":\"a\",\"SQL\":\"b\",\"Fields\":[{\"FieldName\":\"q\",\"FieldType\":\"3\"}"
         ","
         "{\"FieldName\":\"ok\",\"FieldType\":3},{\"FieldName\":1,\"FieldType\":3},"
         "{\"FieldName\":\"big\",\"FieldType\":99999999999},{\"FieldName\":\"t\"},"
         "{\"FieldName\":\"b\",\"FieldType\":true},7,{\"FieldName\":\"u\",\"FieldType\":202}]}",
         DataSetRead::Ok, true, true, 2},
        {"deep nesting", QByteArray(100000, '['), DataSetRead::NotDataSet, false, false, 0},
    };
    for (const Case& c : cases) {
        DataSetContent content;
        EXPECT_EQ(ParseDataSetBytes(c.bytes, content), c.result) << c.name;
        EXPECT_EQ(bool(content.dataSource), c.dataSource) << c.name;
        EXPECT_EQ(bool(content.sql), c.sql) << c.name;
        EXPECT_EQ(int(content.fields.size()), c.fields) << c.name;
    }
    DataSetContent content;
    // cases[9] holds eight entries; only "ok" (3) and "u" (202) survive, while the quoted "3", the
    // numeric name, the oversized 99999999999, the missing type, the boolean and the bare 7 are
    // each dropped, and the survivors keep file order.
    ParseDataSetBytes(cases[9].bytes, content);
    ASSERT_EQ(content.fields.size(), 2u);
    EXPECT_EQ(content.fields[0].name, QStringLiteral("ok"));
    EXPECT_EQ(content.fields[1].name, QStringLiteral("u"));

    // A missing file is Unreadable, unlike NotDataSet, which covers bytes that were read but do
    // not form a data set.
    EXPECT_EQ(ReadDataSetFile(QStringLiteral("/nonexistent/x.json"), content),
              DataSetRead::Unreadable);
}

// A data set or data-link file named in a folder or a data set that is a device, a FIFO or a
// folder is unreadable without being waited on.
TEST(DataSetFile, WhatIsNoRegularFileIsNeitherReadNorWaitedOn) {
    QTemporaryDir dir;
    // FifoWatch makes the FIFO so WaitedOn can tell at the end whether either reader waited on it;
    // opening a FIFO for reading normally blocks until a writer appears.
    testsupport::FifoWatch fifo(dir.filePath("fifo.json"));
    ASSERT_TRUE(QDir().mkdir(dir.filePath("folder.json")));
    // /dev/zero never reaches end of file, and the folder carries a .json name, so the readers
    // must check the file type, not the extension.
    for (const QString& path :
         {QStringLiteral("/dev/zero"), fifo.path(), dir.filePath("folder.json")}) {
        SCOPED_TRACE(path.toStdString());
        DataSetContent content;
        EXPECT_EQ(ReadDataSetFile(path, content), DataSetRead::Unreadable);
        QString text = "unchanged";
        EXPECT_FALSE(ReadDataLinkText(path, text));
    }
    EXPECT_FALSE(fifo.WaitedOn());
}

TEST(DataSetFile, ListingTheFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("DataSet"));
    // A missing folder, a plain file in its place and an empty folder all give an empty list.
    EXPECT_TRUE(ListDataSets(folder).empty()); // no folder
    ASSERT_TRUE(WriteBytes(folder, "a file in the folder's place"));
    EXPECT_TRUE(ListDataSets(folder).empty());
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(ListDataSets(folder).empty()); // empty folder

    // broken.json is still listed, with an empty source name and empty SQL, so files that cannot
    // be parsed stay visible.
    ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/broken.json"), "{ not json"));
    // The upper-case extension is matched and stripped, giving the name X; Orders.db.udl becomes
    // Orders.db, so only the last suffix goes.
    ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/X.JSON"),
                           EncodeDataSetFile(QStringLiteral("/p/DataSource/Orders.db.udl"),
                                             QStringLiteral("SELECT 1"), {})));
    // The backslash path still yields 库存, so the source name is taken after a backslash too, not
    // only after the host's separator.
    ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/win.json"),
                           "{\"DataSource\":\"C:\\\\QVR\\\\DataSource\\\\库存.udl\","
                           "\"SQL\":\"SELECT *\"}"));
    // ".hidden" keeps its leading dot as the source name, and the numeric SQL lists as empty text.
    ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/dot.json"),
                           "{\"DataSource\":\"/p/.hidden\",\"SQL\":7}"));
    // notes.txt and the folder sub.json must be left out of the listing.
    ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/notes.txt"), "{}"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub.json")));

    const std::vector<DataSetEntry> list = ListDataSets(folder);
    // The order X, broken, dot, win matches a case-sensitive name sort, where upper-case X comes
    // before the lower-case names.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].name, QStringLiteral("X"));
    EXPECT_EQ(list[0].filePath, folder + QStringLiteral("/X.JSON"));
    EXPECT_EQ(list[0].dataSourceName, QStringLiteral("Orders.db"));
    EXPECT_EQ(list[0].sql, QStringLiteral("SELECT 1"));
    EXPECT_EQ(list[1].name, QStringLiteral("broken"));
    EXPECT_TRUE(list[1].dataSourceName.isEmpty());
    EXPECT_TRUE(list[1].sql.isEmpty());
    EXPECT_EQ(list[2].name, QStringLiteral("dot"));
    EXPECT_EQ(list[2].dataSourceName, QStringLiteral(".hidden"));
    EXPECT_TRUE(list[2].sql.isEmpty());
    EXPECT_EQ(list[3].name, QStringLiteral("win"));
    EXPECT_EQ(list[3].dataSourceName, QStringLiteral("库存"));
    // DataSourceExists is false for a path not present on this host and for a folder; only the
    // existing regular file gives true.
    EXPECT_FALSE(DataSourceExists(QStringLiteral("C:\\QVR\\DataSource\\库存.udl")));
    EXPECT_FALSE(DataSourceExists(folder));
    EXPECT_TRUE(DataSourceExists(folder + QStringLiteral("/X.JSON")));
}

TEST(DataSetFile, SaveFailures) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    testsupport::ScriptedPrompt prompt;
    const QString conn = QStringLiteral("File Name=/p/a.udl");

    // A file in the folder's place gives way to the folder.
    const QString folder = dir.filePath(QStringLiteral("DataSet"));
    ASSERT_TRUE(WriteBytes(folder, "x"));
    // The plain file at the folder's path is replaced by the folder, the save returns Ok, and
    // a.json lands inside it.
    EXPECT_EQ(SaveDataSetFile(folder, conn, QStringLiteral("SELECT 1"), {}, QStringLiteral("a")),
              DataSetWrite::Ok);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/a.json")));

    // A folder that cannot be made (its parent is missing).
    EXPECT_FALSE(WriteDataSetFile(dir.filePath(QStringLiteral("no/DataSet")), conn,
                                  QStringLiteral("SELECT 1"), {}, QStringLiteral("a")));
    // A name that is no single file name, and a folder where the file should be.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/taken.json")));
    // "../a" is refused as a name even though its target folder exists; the check after the
    // messages confirms nothing was written one level up.
    EXPECT_FALSE(
        WriteDataSetFile(folder, conn, QStringLiteral("SELECT 1"), {}, QStringLiteral("../a")));
    EXPECT_FALSE(
        WriteDataSetFile(folder, conn, QStringLiteral("SELECT 1"), {}, QStringLiteral("taken")));
    // Exactly three messages in order: one for the folder that could not be made, then one shared
    // message for each refused name; the successful save added none.
    EXPECT_EQ(prompt.messages, QStringList({QStringLiteral("保存失败：创建数据集目录失败！"),
                                            QStringLiteral("操作失败：写入数据出错！"),
                                            QStringLiteral("操作失败：写入数据出错！")}));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.json"))));

    // Saving again replaces the file whole.
    ASSERT_EQ(SaveDataSetFile(folder, conn, QStringLiteral("SELECT 2"), {}, QStringLiteral("a")),
              DataSetWrite::Ok);
    // The read-back shows the second SQL and the path without its "File Name=" prefix.
    DataSetContent content;
    ASSERT_EQ(ReadDataSetFile(folder + QStringLiteral("/a.json"), content), DataSetRead::Ok);
    EXPECT_EQ(content.sql.value_or(QString()), QStringLiteral("SELECT 2"));
    EXPECT_EQ(content.dataSource.value_or(QString()), QStringLiteral("/p/a.udl"));
}
