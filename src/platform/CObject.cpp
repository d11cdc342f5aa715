/*
 * Keeps the name-to-class registry through which archives create objects by name, and the class
 * records of CObject itself. IsDerivedFrom follows baseClass links up to the root.
 */
#include "platform/CObject.h"

#include <map>
#include <string>

namespace
{

// Built on first use, so that registrations from static initialisers in any
// order find it ready.
std::map<std::string, const CRuntimeClass*, std::less<>>& Registry()
{
    static std::map<std::string, const CRuntimeClass*, std::less<>> registry;
    return registry;
}

} // namespace

// The root record has no creator, so ReadClassTag refuses it, and no base, which ends the
// IsDerivedFrom walk.
const CRuntimeClass CObject::classCObject = {"CObject", 0xFFFFu, nullptr, nullptr};

CObject* CRuntimeClass::CreateObject() const
{
    return createObject ? createObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // A class counts as derived from itself.
    for (const CRuntimeClass* c = this; c; c = c->baseClass)
        if (c == base)
            return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name)
{
    auto& registry = Registry();
    auto it = registry.find(name);
    return it == registry.end() ? nullptr : it->second;
}

void CRuntimeClass::Register(const CRuntimeClass* runtimeClass)
{
    // A second registration under the same name replaces the first.
    Registry()[runtimeClass->className] = runtimeClass;
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* runtimeClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}
