/*
 * Checks the runtime class registry that DECLARE_SERIAL and IMPLEMENT_SERIAL fill: lookup by class
 * name, creation from the found class, kind tests along the base chain, and the schema number.
 */
#include "platform/CObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class CTestBase : public CObject
{
    DECLARE_SERIAL(CTestBase)
};

class CTestDerived : public CTestBase
{
    DECLARE_SERIAL(CTestDerived)
};

} // namespace

IMPLEMENT_SERIAL(CTestBase, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTestDerived, CTestBase, VERSIONABLE_SCHEMA | 1)

namespace
{

TEST(CObject, RegistryCreatesByName)
{
    const CRuntimeClass* found = CRuntimeClass::FromName("CTestDerived");
    ASSERT_EQ(found, RUNTIME_CLASS(CTestDerived));
    std::unique_ptr<CObject> object(found->CreateObject());
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetRuntimeClass(), RUNTIME_CLASS(CTestDerived));
    EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
    // CObject is registered but cannot be created, so CreateObject gives null.
    EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
}

TEST(CObject, KindAndSchema)
{
    CTestDerived derived;
    EXPECT_TRUE(derived.IsKindOf(RUNTIME_CLASS(CTestBase)));
    EXPECT_TRUE(derived.IsKindOf(RUNTIME_CLASS(CObject)));
    CTestBase base;
    EXPECT_FALSE(base.IsKindOf(RUNTIME_CLASS(CTestDerived)));
    EXPECT_EQ(RUNTIME_CLASS(CTestDerived)->SchemaNumber(), 1u);
    // SchemaNumber strips the versionable flag, which stays set in the raw schema field.
    EXPECT_NE(RUNTIME_CLASS(CTestDerived)->schema & VERSIONABLE_SCHEMA, 0u);
    EXPECT_EQ(CTestDerived::StaticRuntimeClass(), RUNTIME_CLASS(CTestDerived));
}

} // namespace
