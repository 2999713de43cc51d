#pragma once
// The root of every reference type. Objects are created owned (make<T>()) and held by Ref<T>;
// who holds whom mirrors the device (see docs/ARCHITECTURE.md, "Ownership").
//
// Each C++ class that has a place in the runtime declares it with OBJC_CLASS; a class without
// the declaration shares its nearest declared ancestor's runtime class.
#include <ObjC/Ref.h>
#include <ObjC/runtime.h>

#include <cstddef>
#include <string>

class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    NSObject() = default;
    virtual ~NSObject();
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    static Class classObject();
    // The most derived runtime class of this object (its isa).
    virtual Class objcClass() const;

    std::string className() const;
    bool isKindOfClass(Class cls) const;
    bool isMemberOfClass(Class cls) const;
    bool respondsToSelector(SEL sel) const;
    virtual std::string description() const;
    virtual bool isEqual(const NSObject* other) const { return other == this; }
    virtual std::size_t hash() const { return reinterpret_cast<std::size_t>(this); }
};
