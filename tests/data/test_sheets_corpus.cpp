// Every file of the .xlsx fuzzing corpus (seeds and inputs that once failed) goes through the
// reader: refused with a message or read within the bounds, never a crash.

#include "fuzz/XlsxReadHarness.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(XlsxCorpus, EveryFileIsReadOrRefused) {
    const QDir dir(QStringLiteral(QVR_TEST_DATA_DIR "/xlsx-corpus"));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(fuzzharness::ReadXlsxPackage(file.readAll()));
    }
}

} // namespace
