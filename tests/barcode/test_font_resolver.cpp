#include "barcode/FontResolver.h"

#include <gtest/gtest.h>

using namespace vantrix;

TEST(FontResolver, AliasesResolveToInstalledFamilies) {
    EXPECT_EQ(ResolveFontFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(ResolveFontFamily("arial"), "Liberation Sans") << "face names compare without case";
    EXPECT_EQ(ResolveFontFamily(QString::fromUtf8("宋体")), "WenQuanYi Zen Hei");
    EXPECT_EQ(ResolveFontFamily("Liberation Serif"), "Liberation Serif");
    EXPECT_TRUE(ResolveFontFamily("No Such Family 12345").isEmpty());
    EXPECT_EQ(FontFamilyAlias("No Such Family"), "No Such Family");
}
