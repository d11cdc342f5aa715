// The root of every archivable class: run-time class records, creation by
// class name, and the Serialize hook that archives call.
//
//   class COPGLThing : public CObject {
//       DECLARE_SERIAL(COPGLThing)
//   public: ...
//   };
//   IMPLEMENT_SERIAL(COPGLThing, CObject, VERSIONABLE_SCHEMA | 1)   // in the .cpp
#pragma once

#include <cstdint>
#include <string_view>

class CArchive;
class CObject;

// Set in a schema number when readers accept other schemas of the class.
constexpr std::uint32_t VERSIONABLE_SCHEMA = 0x80000000u;

struct CRuntimeClass {
    const char* className;
    std::uint32_t schema; // may carry VERSIONABLE_SCHEMA
    CObject* (*createObject)();
    const CRuntimeClass* baseClass;

    // A new object of this class, or nullptr when it cannot be created.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    std::uint32_t SchemaNumber() const { return schema & ~VERSIONABLE_SCHEMA; }

    // The registered class of that name, or nullptr.
    static const CRuntimeClass* FromName(std::string_view name);
    // Called once per class by IMPLEMENT_SERIAL.
    static void Register(const CRuntimeClass* runtimeClass);
};

class CObject
{
  public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* runtimeClass) const;

    static const CRuntimeClass classCObject;
    // The class record by type, for templates (RUNTIME_CLASS pastes names).
    static const CRuntimeClass* StaticRuntimeClass() { return &classCObject; }
};

#define RUNTIME_CLASS(cls) (&cls::class##cls)

#define DECLARE_SERIAL(cls)                                                                        \
  public:                                                                                          \
    static const CRuntimeClass class##cls;                                                         \
    static const CRuntimeClass* StaticRuntimeClass()                                               \
    {                                                                                              \
        return &class##cls;                                                                        \
    }                                                                                              \
    const CRuntimeClass* GetRuntimeClass() const override;                                         \
    static CObject* CreateObject();                                                                \
                                                                                                   \
  private:

#define IMPLEMENT_SERIAL(cls, base, schemaNumber)                                                  \
    CObject* cls::CreateObject()                                                                   \
    {                                                                                              \
        return new cls;                                                                            \
    }                                                                                              \
    const CRuntimeClass cls::class##cls = {#cls, (schemaNumber), &cls::CreateObject,               \
                                           RUNTIME_CLASS(base)};                                   \
    const CRuntimeClass* cls::GetRuntimeClass() const                                              \
    {                                                                                              \
        return RUNTIME_CLASS(cls);                                                                 \
    }                                                                                              \
    namespace                                                                                      \
    {                                                                                              \
    const bool registered##cls = (CRuntimeClass::Register(RUNTIME_CLASS(cls)), true);              \
    }
