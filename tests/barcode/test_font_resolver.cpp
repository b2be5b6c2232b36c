#include "barcode/FontResolver.h"
#include "tests/common/StoredFaces.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>

using namespace vantrix;

TEST(FontResolver, AliasesResolveToInstalledFamilies) {
    EXPECT_EQ(ResolveFontFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(ResolveFontFamily("arial"), "Liberation Sans") << "face names compare without case";
    EXPECT_EQ(ResolveFontFamily(QString::fromUtf8("宋体")), "WenQuanYi Zen Hei");
    EXPECT_EQ(ResolveFontFamily("Liberation Serif"), "Liberation Serif");
    EXPECT_TRUE(ResolveFontFamily("No Such Family 12345").isEmpty());
    EXPECT_EQ(FontFamilyAlias("No Such Family"), "No Such Family");
}

// Every stored name draws as the family the system (or the alias table) gives it; only a name
// nothing maps is missing, and it draws as the generic sans-serif family.
TEST(FontResolver, DrawnFaceIsTheSystemsChoice) {
    const QString sans = QFontInfo(QFont(QStringLiteral("sans-serif"))).family();
    for (const testsupport::StoredFace& face : testsupport::kStoredFaces) {
        SCOPED_TRACE(QString::fromStdU16String(face.face).toStdString() + " (" + face.how + ")");
        ASSERT_TRUE(testsupport::SystemAgrees(face));
        const DrawnFace drawn = ResolveDrawnFace(QString::fromStdU16String(face.face));
        EXPECT_EQ(drawn.family, QFontInfo(QFont(QString::fromStdU16String(face.family))).family());
        EXPECT_EQ(drawn.missing, face.how == std::string_view("nothing maps"));
        if (drawn.missing) {
            EXPECT_EQ(drawn.family, sans);
        }
    }
}
