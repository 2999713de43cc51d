/*
 * Implements a small Objective-C style runtime: interned selectors, registered classes with method
 * tables, and message lookup that walks the superclass chain. A send resolves the receiver's class
 * through objcClass(), finds the nearest implementation and compares type encodings before handing
 * back the function; a miss or mismatch aborts. One reader-writer lock guards the name tables and
 * every class's methods, so it must not be held while calling code that may register a class. The
 * NSObject members at the end are thin wrappers over these functions.
 */
#include <ObjC/NSObject.h>
#include <ObjC/runtime.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <typeinfo>
#include <unordered_map>

struct objc_selector {
    std::string name;
};

namespace {

struct Method {
    IMP imp;
    // Empty when the method was added without an encoding, which turns off the signature check for
    // it.
    std::string types;
};

} // namespace

struct objc_class {
    std::string name;
    // Set at registration and not changed afterwards, which lets class_isSubclassOf() walk the
    // chain without the lock.
    Class superclass;
    objc::Factory factory;
    std::unordered_map<SEL, Method> methods;
};

namespace {

// Classes and selectors are never freed: they live as long as the process, as on the device.
struct Registry {
    std::shared_mutex lock;
    std::unordered_map<std::string, objc_selector*> selectors;
    std::unordered_map<std::string, objc_class*> classes;
};

Registry& registry()
{
    // Allocated once and not deleted, so objects destroyed late in process exit can still use the
    // tables.
    static Registry* shared = new Registry;
    return *shared;
}

// The caller must hold the registry lock, and may use the returned pointer only while holding it.
// The nearest class wins, so an override hides the inherited entry; a null class finds nothing.
const Method* findMethod(Class cls, SEL sel)
{
    for (Class c = cls; c; c = c->superclass) {
        auto it = c->methods.find(sel);
        if (it != c->methods.end())
            return &it->second;
    }
    return nullptr;
}

void logLine(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace

SEL sel_registerName(std::string_view name)
{
    auto& r = registry();
    std::string key(name);
    {
        std::shared_lock read(r.lock);
        auto it = r.selectors.find(key);
        if (it != r.selectors.end())
            return it->second;
    }
    // Another thread may have added the name between the two locks, so the slot is tested again
    // before creating. One object per name is what lets SELs be compared and hashed as pointers.
    std::unique_lock write(r.lock);
    auto& slot = r.selectors[key];
    if (!slot)
        slot = new objc_selector { key };
    return slot;
}

const char* sel_getName(SEL sel)
{
    return sel ? sel->name.c_str() : "<null selector>";
}

Class objc_getClass(std::string_view name)
{
    auto& r = registry();
    std::shared_lock read(r.lock);
    auto it = r.classes.find(std::string(name));
    return it == r.classes.end() ? nullptr : it->second;
}

const char* class_getName(Class cls)
{
    return cls ? cls->name.c_str() : "nil";
}

Class class_getSuperclass(Class cls)
{
    return cls ? cls->superclass : nullptr;
}

bool class_addMethod(Class cls, SEL sel, IMP imp, const char* types)
{
    if (!cls || !sel || !imp)
        return false;
    std::unique_lock write(registry().lock);
    // emplace leaves an existing entry alone and yields false. Only the class's own table counts,
    // so overriding an inherited method succeeds.
    return cls->methods.emplace(sel, Method { imp, types ? types : "" }).second;
}

IMP class_replaceMethod(Class cls, SEL sel, IMP imp, const char* types)
{
    if (!cls || !sel || !imp)
        return nullptr;
    std::unique_lock write(registry().lock);
    auto it = cls->methods.find(sel);
    if (it == cls->methods.end()) {
        cls->methods.emplace(sel, Method { imp, types ? types : "" });
        return nullptr;
    }
    IMP previous = it->second.imp;
    // Only the function changes; the encoding stays as registered, and the types argument matters
    // just when the method is new.
    it->second.imp = imp;
    return previous;
}

IMP class_getMethodImplementation(Class cls, SEL sel)
{
    std::shared_lock read(registry().lock);
    const Method* m = findMethod(cls, sel);
    return m ? m->imp : nullptr;
}

std::string class_getMethodTypeEncoding(Class cls, SEL sel)
{
    std::shared_lock read(registry().lock);
    const Method* m = findMethod(cls, sel);
    return m ? m->types : std::string();
}

bool class_respondsToSelector(Class cls, SEL sel)
{
    return class_getMethodImplementation(cls, sel) != nullptr;
}

bool class_isSubclassOf(Class cls, Class ancestor)
{
    // A class counts as its own subclass; a null on either side gives false.
    for (Class c = cls; c; c = c->superclass)
        if (c == ancestor)
            return true;
    return false;
}

std::shared_ptr<NSObject> class_createInstance(Class cls)
{
    if (!cls || !cls->factory)
        return nullptr;
    // Runs without the lock, because constructing the object may register classes.
    return cls->factory();
}

std::shared_ptr<NSObject> objc_createInstance(std::string_view className)
{
    return class_createInstance(objc_getClass(className));
}

void MSHookMessageEx(Class cls, SEL sel, IMP replacement, IMP* result)
{
    if (!cls || !sel || !replacement) {
        logLine(std::string("MS:Error: cannot hook ") + sel_getName(sel) + " on " + class_getName(cls));
        if (result)
            *result = nullptr;
        return;
    }
    std::unique_lock write(registry().lock);
    auto own = cls->methods.find(sel);
    if (own != cls->methods.end()) {
        // The previous implementation is in the slot before anyone can call the replacement.
        if (result)
            *result = own->second.imp;
        own->second.imp = replacement;
        return;
    }
    // The method is not the class's own, so the search starts one level up.
    const Method* inherited = findMethod(cls->superclass, sel);
    if (!inherited) {
        write.unlock();
        logLine(std::string("MS:Error: message not found [") + class_getName(cls) + " " + sel_getName(sel) + "]");
        if (result)
            *result = nullptr;
        return;
    }
    if (result)
        *result = inherited->imp;
    // The hook goes into this class's own table, leaving the superclass and its other subclasses
    // untouched. It copies the inherited encoding, so lookup() checks callers as before.
    cls->methods.emplace(sel, Method { replacement, inherited->types });
}

namespace objc {

Class registerClass(std::string_view name, Class superclass, Factory factory)
{
    auto& r = registry();
    std::unique_lock write(r.lock);
    auto& slot = r.classes[std::string(name)];
    // The first registration wins: a repeated name returns the existing class and ignores the new
    // superclass and factory.
    if (!slot)
        slot = new objc_class { std::string(name), superclass, factory, {} };
    return slot;
}

IMP lookup(id self, SEL sel, const std::string& calledTypes)
{
    // Asking for the class may register it (first use), which takes the lock for writing.
    Class cls = classOf(self);
    std::shared_lock read(registry().lock);
    const Method* m = findMethod(cls, sel);
    if (!m) {
        // Released before reporting, since the report calls objcClass() again and that may need
        // the lock. A null receiver also ends here, having no class to search.
        read.unlock();
        fatalUnrecognizedSelector(self, sel);
    }
    if (!encodingsMatch(m->types, calledTypes)) {
        std::string types = m->types;
        read.unlock();
        fatalSignatureMismatch(self, sel, types, calledTypes);
    }
    return m->imp;
}

Class classOf(id self)
{
    return self ? self->objcClass() : nullptr;
}

void fatalUnrecognizedSelector(id self, SEL sel)
{
    std::fprintf(stderr, "-[%s %s]: unrecognized selector sent to instance %p\n", class_getName(classOf(self)), sel_getName(sel),
        static_cast<void*>(self));
    std::abort();
}

void fatalSignatureMismatch(id self, SEL sel, const std::string& expected, const std::string& called)
{
    std::fprintf(stderr, "-[%s %s]: sent with signature \"%s\" to an implementation of type \"%s\"\n",
        class_getName(classOf(self)), sel_getName(sel), called.c_str(), expected.c_str());
    std::abort();
}

namespace {

// Drops frame offsets and struct field lists: "v24@0:8{CGPoint=dd}16" -> "v@:{CGPoint}".
std::string normalized(std::string_view types)
{
    std::string out;
    int depth = 0;
    // True from a struct's '=' until its outermost closing brace. In "{A={B=d}i}" the inner brace
    // brings depth back to 1, so skipping goes on past i, and the last brace brings it to 0,
    // giving "{A}".
    bool skippingFields = false;
    for (char ch : types) {
        if (ch >= '0' && ch <= '9')
            continue;
        if (ch == '{') {
            ++depth;
            if (!skippingFields)
                out += ch;
            continue;
        }
        if (ch == '}') {
            --depth;
            if (skippingFields && depth == 0)
                skippingFields = false;
            if (!skippingFields)
                out += ch;
            continue;
        }
        if (ch == '=' && depth > 0) {
            skippingFields = true;
            continue;
        }
        if (!skippingFields)
            out += ch;
    }
    return out;
}

} // namespace

bool encodingsMatch(std::string_view registered, std::string_view called)
{
    // Methods added without an encoding accept any call.
    if (registered.empty())
        return true;
    return normalized(registered) == normalized(called);
}

} // namespace objc

NSObject::~NSObject() = default;

Class NSObject::classObject()
{
    // The static initialiser registers the class once, on first use, even when several threads
    // arrive together.
    static Class cls = objc::registerClass("NSObject", nullptr, [] { return std::make_shared<NSObject>(); });
    return cls;
}

Class NSObject::objcClass() const
{
    return classObject();
}

std::string NSObject::className() const
{
    return class_getName(objcClass());
}

bool NSObject::isKindOfClass(Class cls) const
{
    return class_isSubclassOf(objcClass(), cls);
}

bool NSObject::isMemberOfClass(Class cls) const
{
    return objcClass() == cls;
}

bool NSObject::respondsToSelector(SEL sel) const
{
    return class_respondsToSelector(objcClass(), sel);
}

std::string NSObject::description() const
{
    char buffer[64];
    // snprintf cuts the text to fit, so a long class name loses its tail instead of overrunning
    // the buffer.
    std::snprintf(buffer, sizeof buffer, "<%s: %p>", className().c_str(), static_cast<const void*>(this));
    return buffer;
}
