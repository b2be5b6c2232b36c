// Every reply of the cloud reply fuzzing corpus (seeds and inputs that once failed) is judged
// for every request without a crash, and a failed reply never changes the list.

#include "fuzz/CloudReplyHarness.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(CloudReplyCorpus, EveryReplyIsJudged) {
    const QDir dir(QStringLiteral(QVR_TEST_DATA_DIR "/cloud-reply-corpus"));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(fuzzharness::JudgeReplyBytes(file.readAll()));
    }
}

} // namespace
