#include "foundation/vr_string.h"

#include <gtest/gtest.h>

TEST(VRString, EmptyTextGivesStringWithoutBuffer) {
    for (const char* text : {static_cast<const char*>(nullptr), ""}) {
        VRString s(text);
        EXPECT_EQ(s.data(), nullptr);
        EXPECT_EQ(s.length(), 0);
        EXPECT_TRUE(s == static_cast<const char*>(nullptr));
        EXPECT_TRUE(s == "");
    }
}
