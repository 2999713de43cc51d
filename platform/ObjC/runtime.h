#pragma once
// The object runtime: classes registered by name, each with a superclass and a method table
// (selector -> implementation + type encoding). Messages that the device dispatches dynamically
// (view-controller lifecycle, target-action, timers, notifications) go through objc_msgSend,
// so a hook installed with the substrate or a method added with class_addMethod changes a
// class exactly as on the device.
//
// Model:
//  - A selector is interned: the same name always gives the same SEL, compared by pointer.
//  - An implementation (IMP) is a plain function `R (*)(id self, SEL _cmd, Args...)`, stored
//    type-erased and cast back at the call. Its type encoding ("v@:B") is checked against the
//    call's argument types, so a call with the wrong signature stops with a message instead of
//    running undefined behaviour.
//  - Lookup walks the class chain: the class's own table first, then its superclass's.
//  - Classes and selectors live for the whole process. Tables are guarded by a reader/writer
//    lock, so messages may be sent from any thread while a hook is installed.
//  - Messaging null returns a value-initialised result, as messaging nil does.
//  - A selector that no class in the chain implements is a programming error: the process stops
//    with "unrecognized selector sent to instance".
#include <ObjC/encoding.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class NSObject;
using id = NSObject*;

struct objc_selector;
using SEL = const objc_selector*;
struct objc_class;
using Class = objc_class*;
using IMP = void (*)();

SEL sel_registerName(std::string_view name);
const char* sel_getName(SEL sel);
inline SEL NSSelectorFromString(std::string_view name) { return sel_registerName(name); }
inline std::string NSStringFromSelector(SEL sel) { return sel ? sel_getName(sel) : ""; }

// Null when no class of that name was registered.
Class objc_getClass(std::string_view name);
const char* class_getName(Class cls);
Class class_getSuperclass(Class cls);
// Adds a method the class does not have itself; refuses (false) a selector it already has,
// inherited ones do not count. The encoding is the device's ("v@:", "v@:B", "v@:@").
bool class_addMethod(Class cls, SEL sel, IMP imp, const char* types);
// Replaces (or adds) the class's own implementation; returns the one it had itself, or null.
IMP class_replaceMethod(Class cls, SEL sel, IMP imp, const char* types);
// Through the class chain; null when nothing implements it.
IMP class_getMethodImplementation(Class cls, SEL sel);
// The encoding of the implementation found through the chain; empty when none.
std::string class_getMethodTypeEncoding(Class cls, SEL sel);
bool class_respondsToSelector(Class cls, SEL sel);
bool class_isSubclassOf(Class cls, Class ancestor);
// A new instance of a registered class through its factory; null for a class without one
// (abstract, or not default-constructible).
std::shared_ptr<NSObject> class_createInstance(Class cls);
std::shared_ptr<NSObject> objc_createInstance(std::string_view className);

// The substrate's hook: swaps the implementation of `sel` on `cls` for `replacement` and stores
// the one in place before into *result, before it returns. A selector the class only inherits
// gets the hook installed on the class itself and hands back the inherited implementation.
// A selector nothing implements installs nothing, logs one line and stores null.
void MSHookMessageEx(Class cls, SEL sel, IMP replacement, IMP* result);

namespace objc {

using Factory = std::shared_ptr<NSObject> (*)();

// Registers a class once; registering a name again returns the class already there.
Class registerClass(std::string_view name, Class superclass, Factory factory = nullptr);

[[noreturn]] void fatalUnrecognizedSelector(id self, SEL sel);
[[noreturn]] void fatalSignatureMismatch(id self, SEL sel, const std::string& expected, const std::string& called);
Class classOf(id self);
// The implementation `self` answers `sel` with; stops the process when there is none or when
// its encoding does not match the call's.
IMP lookup(id self, SEL sel, const std::string& calledTypes);

// Typed message send through the class chain.
template<class R = void, class... Args>
R msgSend(id self, SEL sel, Args... args)
{
    if (!self) {
        if constexpr (std::is_void_v<R>)
            return;
        else
            return R {};
    }
    static const std::string called = encode<R, Args...>();
    IMP imp = lookup(self, sel, called);
    using Fn = R (*)(id, SEL, Args...);
    return reinterpret_cast<Fn>(imp)(self, sel, args...);
}

template<class R = void, class... Args>
R msgSend(id self, std::string_view selector, Args... args)
{
    return msgSend<R, Args...>(self, sel_registerName(selector), args...);
}

template<class R = void, class T, class... Args>
R msgSend(const std::shared_ptr<T>& self, std::string_view selector, Args... args)
{
    return msgSend<R, Args...>(static_cast<id>(self.get()), sel_registerName(selector), args...);
}

// Sends to the implementation the superclass of `cls` would use ([super sel]).
template<class R = void, class... Args>
R msgSendSuper(id self, Class cls, SEL sel, Args... args)
{
    IMP imp = class_getMethodImplementation(class_getSuperclass(cls), sel);
    if (!imp)
        fatalUnrecognizedSelector(self, sel);
    using Fn = R (*)(id, SEL, Args...);
    return reinterpret_cast<Fn>(imp)(self, sel, args...);
}

// Adds a method whose encoding is derived from the implementation's own signature.
template<class R, class... Args>
bool addMethod(Class cls, std::string_view selector, R (*fn)(id, SEL, Args...))
{
    static const std::string types = encode<R, Args...>();
    return class_addMethod(cls, sel_registerName(selector), reinterpret_cast<IMP>(fn), types.c_str());
}

// The implementation a class registers for a C++ member function: it calls the member
// through a member pointer, so a C++ override in a subclass is reached (virtual dispatch).
template<auto Member> struct MemberIMP;
template<class C, class R, class... Args, R (C::*Member)(Args...)>
struct MemberIMP<Member> {
    static R call(id self, SEL, Args... args) { return (static_cast<C*>(self)->*Member)(args...); }
};
template<class C, class R, class... Args, R (C::*Member)(Args...) const>
struct MemberIMP<Member> {
    static R call(id self, SEL, Args... args) { return (static_cast<const C*>(self)->*Member)(args...); }
};

// The factory class_createInstance uses: a default-constructed, owned instance, or none for an
// abstract or not default-constructible class. (A template, so the discarded branch is never
// instantiated.)
template<class T>
Factory factoryFor()
{
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        return [] { return std::static_pointer_cast<NSObject>(std::make_shared<T>()); };
    else
        return nullptr;
}

template<auto Member>
bool addMember(Class cls, std::string_view selector)
{
    return addMethod(cls, selector, &MemberIMP<Member>::call);
}

} // namespace objc

// Declares a class's place in the runtime. Put it in the public part of a class derived from
// NSObject: `OBJC_CLASS(UIViewController, UIResponder)`. The class registers the first time its
// classObject() is asked for. A class with methods of its own in the runtime uses
// OBJC_CLASS_WITH_METHODS and defines `void Name::objcRegisterMethods(Class cls)`.
#define OBJC_CLASS_IMPL(Name, Super, Register)                                                    \
    static Class classObject()                                                                    \
    {                                                                                             \
        static Class cls = [] {                                                                   \
            Class c = objc::registerClass(#Name, Super::classObject(), objc::factoryFor<Name>());  \
            Register;                                                                             \
            return c;                                                                             \
        }();                                                                                      \
        return cls;                                                                               \
    }                                                                                             \
    Class objcClass() const override { return classObject(); }

#define OBJC_CLASS(Name, Super) OBJC_CLASS_IMPL(Name, Super, (void)c)
#define OBJC_CLASS_WITH_METHODS(Name, Super)                                                      \
    static void objcRegisterMethods(Class cls);                                                   \
    OBJC_CLASS_IMPL(Name, Super, Name::objcRegisterMethods(c))
