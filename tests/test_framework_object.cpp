// The common base of the framework's objects.
#include <gtest/gtest.h>

#include "libs/DDrawMgr/FrameworkObject.h"

namespace {

TEST(FrameworkObject, ValidOnlyWithOwnerAndId)
{
    alignas(16) static unsigned char rootStorage[16];  // stands for a root: never used through the pointer
    auto* owner = reinterpret_cast<CFramework*>(rootStorage);
    CFrameworkObject unset;
    EXPECT_EQ(unset.m_nId, -1);
    EXPECT_FALSE(unset.IsValid());
    EXPECT_FALSE(CFrameworkObject(nullptr, 3, 0).IsValid());
    EXPECT_FALSE(CFrameworkObject(owner, -1, 0).IsValid());
    CFrameworkObject object(owner, 0, 0x40);
    EXPECT_TRUE(object.IsValid());
    EXPECT_EQ(object.m_nFlags, 0x40);
    EXPECT_EQ(object.GetType(), kTypeFrameworkObject);
}

}  // namespace
