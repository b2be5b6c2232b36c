#include "model/ImageHelpers.h"
#include "model/IniFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace vantrix;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath("settings.ini");
    }
    void write(const QByteArray& text) {
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray read() {
        QFile f(path_);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir dir_;
    QString path_;
};

} // namespace

TEST_F(IniFileTest, ReadsWithProfileRules) {
    write("; comment\r\n"
          "[DEFAULT]\r\n"
          "  PrintPort = COM1  \r\n"
          "Quoted=\"  spaced  \"\r\n"
          "Single='x'\r\n"
          "Half=\"open\r\n"
          "printport=second\r\n"
          "Empty=\r\n"
          "[default]\r\n"
          "PrintPort=other\r\n"
          "Late=1\r\n"
          "[ 中文 ]\r\n"
          "名称=标签\r\n");
    CIniFile ini(path_);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"DEFAULT", "PrintPort", "COM1"},
        {"default", "PRINTPORT", "COM1"},    // names compare without case; first key wins
        {"DEFAULT", "Quoted", "  spaced  "}, // one pair of quotes stripped
        {"DEFAULT", "Single", "x"},
        {"DEFAULT", "Half", "\"open"},
        {"DEFAULT", "Empty", ""},
        {"DEFAULT", "Late", ""}, // the second [default] section is not read
        {"DEFAULT", "Missing", ""},
        {"Nope", "PrintPort", ""},
        {"中文", "名称", "标签"},
    };
    for (const auto& c : cases) {
        QString value = "stale";
        ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), value);
        EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.section << "/" << c.key;
    }
    QStringList names;
    EXPECT_GT(ini.GetSectionNames(names), 0);
    EXPECT_EQ(names, (QStringList{"DEFAULT", QString::fromUtf8("中文")}));
}

TEST_F(IniFileTest, ReadIntParsesLikeThePlatform) {
    write("[S]\na=42\nb=-17xyz\nc=+8\nd=abc\ne=\nf=  12  \n");
    CIniFile ini(path_);
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"a", 42}, {"b", -17}, {"c", 8}, {"d", 0}, {"e", 99}, {"f", 12}, {"missing", 99}};
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadInt("S", c.key, 99), c.expected) << c.key;
}

TEST_F(IniFileTest, LongValuesAreCutTo259) {
    write("[S]\nlong=" + QByteArray(300, 'v') + "\n");
    QString value;
    EXPECT_EQ(CIniFile(path_).ReadString("S", "long", value), 259);
    EXPECT_EQ(value.size(), 259);
}

TEST_F(IniFileTest, MissingFileGivesDefaults) {
    CIniFile ini(dir_.filePath("none.ini"));
    QString value = "stale";
    EXPECT_EQ(ini.ReadString("S", "k", value), 0);
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(ini.ReadInt("S", "k", 7), 7);
    QStringList names{"stale"};
    EXPECT_EQ(ini.GetSectionNames(names), 0);
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(IniFileTest, WritesKeepOtherLines) {
    write("; keep me\n[A]\nx=1\n; inner comment\ny=2\n\n[B]\nz=3\n");
    CIniFile ini(path_);
    EXPECT_TRUE(ini.WriteInt("a", "X", -5)); // replaces in place, keeps the stored key name
    EXPECT_TRUE(ini.WriteInt("A", "w", 9));  // new key after the last key of the section
    EXPECT_TRUE(ini.WriteInt("C", "n", 1));  // new section at the end
    EXPECT_EQ(read(), QByteArray("; keep me\r\n[A]\r\nx=-5\r\n; inner comment\r\ny=2\r\nw=9\r\n\r\n"
                                 "[B]\r\nz=3\r\n[C]\r\nn=1\r\n"));
    EXPECT_EQ(ini.ReadInt("A", "x", 0), -5);
    EXPECT_FALSE(read().startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
}

TEST_F(IniFileTest, WriteCreatesTheFileButNotTheFolder) {
    CIniFile fresh(path_);
    EXPECT_TRUE(fresh.WriteInt("DEFAULT", "AutoSave", 1));
    EXPECT_EQ(read(), QByteArray("[DEFAULT]\r\nAutoSave=1\r\n"));
    CIniFile nowhere(dir_.filePath("missing/folder/x.ini"));
    EXPECT_FALSE(nowhere.WriteInt("S", "k", 1));
    EXPECT_FALSE(QDir(dir_.filePath("missing")).exists());
}

TEST_F(IniFileTest, EveryReadSeesTheFileOnDisk) {
    write("[S]\nk=one\n");
    CIniFile ini(path_);
    QString value;
    ini.ReadString("S", "k", value);
    EXPECT_EQ(value, "one");
    // A parse is kept once the file has stood still for a while; wait for that.
    QThread::msleep(2100);
    ini.ReadString("S", "k", value);
    EXPECT_EQ(value, "one");
    write("[S]\nk=two\n"); // the same size, written in place
    ini.ReadString("S", "k", value);
    EXPECT_EQ(value, "two");
    QSaveFile save(path_); // another program's save: a new file renamed over it
    ASSERT_TRUE(save.open(QIODevice::WriteOnly));
    save.write("[S]\nk=six\n");
    ASSERT_TRUE(save.commit());
    ini.ReadString("S", "k", value);
    EXPECT_EQ(value, "six");
    EXPECT_TRUE(ini.Snapshot().ReadString("s", "K", value));
    EXPECT_EQ(value, "six");
    ASSERT_TRUE(QFile::remove(path_));
    ini.ReadString("S", "k", value);
    EXPECT_EQ(value, "");
}

TEST_F(IniFileTest, FarTooLargeFileIsNeitherReadNorReplaced) {
    const QByteArray big = "[S]\nk=1\n" + QByteArray(CIniFile::kMaxFileBytes, ';');
    write(big);
    CIniFile ini(path_);
    EXPECT_TRUE(ini.Problem().contains(QStringLiteral("过大"))) << ini.Problem().toStdString();
    EXPECT_TRUE(ini.Problem().contains(path_));
    EXPECT_EQ(ini.ReadInt("S", "k", 5), 5);
    QStringList names;
    EXPECT_EQ(ini.GetSectionNames(names), 0);
    EXPECT_FALSE(ini.WriteInt("S", "k", 2));
    EXPECT_FALSE(ini.DeleteSection("S"));
    EXPECT_EQ(read(), big) << "the file is kept as it was";

    write("[S]\nk=1\n");
    EXPECT_TRUE(ini.Problem().isEmpty());
    EXPECT_EQ(ini.ReadInt("S", "k", 5), 1);
}

TEST(ProgramPaths, FollowTheProgramFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("QVR_PROGRAM_DIR", dir.path().toLocal8Bit());
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_EQ(GetProgramDir(), dir.path());
    EXPECT_EQ(GetAppIniPath(), dir.path() + "/" + exe + ".ini");
    EXPECT_EQ(GetBindIniPath(), dir.path() + "/bind.ini");

    const QString id = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    QString path;
    EXPECT_FALSE(GetSolutionIniPath(id, path)) << "file missing";
    EXPECT_EQ(path, dir.path() + "/Solution/" + id + ".ini");
    ASSERT_TRUE(QDir(dir.path()).mkpath("Solution/" + id + ".ini"));
    EXPECT_FALSE(GetSolutionIniPath(id, path)) << "a folder is not a solution file";
    QDir(dir.path()).rmdir("Solution/" + id + ".ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(GetSolutionIniPath(id, path));

    for (const char* name : {"../bind", "标签1", "6f9619ff-8b86-d011-b42d-00c04fc964ff", ""}) {
        EXPECT_FALSE(GetSolutionIniPath(QString::fromUtf8(name), path)) << name;
        EXPECT_TRUE(path.isEmpty()) << name;
    }

    // A ".." after a linked folder leaves the link's target, as every file opened below does.
    ASSERT_TRUE(QDir(dir.path()).mkpath("a/b"));
    ASSERT_TRUE(QFile::link(dir.path() + "/a/b", dir.path() + "/lnk"));
    qputenv("QVR_PROGRAM_DIR", QFile::encodeName(dir.path() + "/lnk/.."));
    const QString real = QFileInfo(dir.path() + "/a").canonicalFilePath();
    EXPECT_EQ(GetProgramDir(), real);
    EXPECT_EQ(GetBindIniPath(), real + "/bind.ini");
    EXPECT_EQ(GetAppIniPath(), real + "/" + exe + ".ini");
    qunsetenv("QVR_PROGRAM_DIR");
}

TEST(ImageHelpers, DecodeFromMemory) {
    EXPECT_EQ(LoadBitmapFromMemory(nullptr, 10), nullptr);
    EXPECT_EQ(LoadBitmapFromMemory("x", 0), nullptr);
    auto failed = LoadBitmapFromMemory("not an image", 10);
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->isNull()) << "undecodable bytes give an image in the failed state";

    QImage source(3, 2, QImage::Format_RGB32);
    source.fill(Qt::red);
    source.setPixel(2, 1, qRgb(0, 0, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.save(&buffer, "PNG"));
    auto image = LoadBitmapFromMemory(png.constData(), static_cast<int>(png.size()));
    png.fill('\0'); // the image must not depend on the bytes afterwards
    ASSERT_NE(image, nullptr);
    ASSERT_FALSE(image->isNull());
    EXPECT_EQ(image->size(), QSize(3, 2));
    EXPECT_EQ(image->pixel(2, 1), qRgb(0, 0, 255));

    EXPECT_EQ(LoadPngResource(987654), nullptr);
    EXPECT_EQ(LoadTifResource(987654), nullptr);
    QByteArray name;
    EXPECT_TRUE(GetPngEncoderClsid(&name));
    EXPECT_EQ(name, "png");
}
