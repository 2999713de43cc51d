// The object runtime: lookup through the class chain, class_addMethod, hooks that call the
// implementation they replaced, creation by name, and the signature check at the call.
#include <ObjC/NSObject.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One log shared by the methods, added implementations and hooks below, so a test can check which
// code ran and in what order. It lives for the whole process, so the fixture must empty it before
// each test.
std::vector<std::string>& calls()
{
    static std::vector<std::string> log;
    return log;
}

class Animal : public NSObject {
public:
    OBJC_CLASS_WITH_METHODS(Animal, NSObject)
    virtual void speak(bool loud) { calls().push_back(loud ? "ANIMAL" : "animal"); }
    // No subclass overrides this one, so sending "legs" to a Dog shows a lookup that climbs to
    // Animal and brings back a value.
    virtual int legs() const { return 4; }
};

void Animal::objcRegisterMethods(Class cls)
{
    // Calling a virtual function through a member pointer still picks the override. One entry here
    // therefore serves Dog too: the lookup ends at Animal, the call in Dog::speak.
    objc::addMember<&Animal::speak>(cls, "speak:");
    objc::addMember<&Animal::legs>(cls, "legs");
}

// Overrides in C++ only: the runtime reaches it through Animal's member implementation.
class Dog : public Animal {
public:
    OBJC_CLASS(Dog, Animal)
    void speak(bool loud) override { calls().push_back(loud ? "WOOF" : "woof"); }
};

// Has its own runtime entry, as a host class with its own implementation has.
class Cat : public Animal {
public:
    OBJC_CLASS_WITH_METHODS(Cat, Animal)
    void speak(bool) override { calls().push_back("meow"); }
};

void Cat::objcRegisterMethods(Class cls)
{
    // The qualified call switches virtual dispatch off, so this entry runs Cat's own body whatever
    // the object's final class. The cast is valid only for Cat objects, which holds while the
    // entry sits on Cat or below.
    objc::addMethod(cls, "speak:", +[](id self, SEL, bool loud) { static_cast<Cat*>(self)->Cat::speak(loud); });
}

class Abstract : public NSObject {
public:
    OBJC_CLASS(Abstract, NSObject)
    virtual void f() = 0;
};

// At file scope because a hook is a plain function and can capture nothing. Tests set it to null
// before hooking, so a value left by an earlier test cannot pass for a fresh one.
IMP previousSpeak = nullptr;
void hookedSpeak(id self, SEL cmd, bool loud)
{
    calls().push_back("before");
    // An IMP carries no parameter types, so the cast must name exactly the signature of the
    // replaced implementation. Passing self on lets that implementation still dispatch on the real
    // object.
    reinterpret_cast<void (*)(id, SEL, bool)>(previousSpeak)(self, cmd, loud);
    calls().push_back("after");
}

class RuntimeTest : public testing::Test {
protected:
    // Only the log is reset. Added methods and installed hooks stay on their classes, so tests
    // that change a class declare one of their own.
    void SetUp() override { calls().clear(); }
};

} // namespace

TEST_F(RuntimeTest, SelectorsAreInterned)
{
    // The second name is put together at run time, so equal selectors show that names are matched
    // by content, not by the address of a literal.
    EXPECT_EQ(sel_registerName("viewDidLoad"), NSSelectorFromString(std::string("view") + "DidLoad"));
    EXPECT_NE(sel_registerName("viewDidLoad"), sel_registerName("viewDidLoad:"));
    EXPECT_STREQ(sel_getName(sel_registerName("a:b:")), "a:b:");
}

TEST_F(RuntimeTest, ClassesRegisterByNameWithTheirChain)
{
    Class dog = Dog::classObject();
    EXPECT_EQ(objc_getClass("Dog"), dog);
    EXPECT_EQ(class_getSuperclass(dog), Animal::classObject());
    EXPECT_EQ(class_getSuperclass(Animal::classObject()), NSObject::classObject());
    EXPECT_EQ(objc_getClass("NoSuchClass"), nullptr);
    auto d = make<Dog>();
    EXPECT_EQ(d->className(), "Dog");
    EXPECT_TRUE(d->isKindOfClass(Animal::classObject()));
    // isKindOfClass accepts an ancestor, while isMemberOfClass wants the exact class.
    EXPECT_FALSE(d->isMemberOfClass(Animal::classObject()));
}

TEST_F(RuntimeTest, MessagesFollowTheClassChainAndCppOverrides)
{
    auto dog = make<Dog>();
    auto cat = make<Cat>();
    objc::msgSend<void, bool>(dog.get(), sel_registerName("speak:"), true);
    objc::msgSend(cat, "speak:", false);
    EXPECT_EQ(calls(), (std::vector<std::string> { "WOOF", "meow" }));
    EXPECT_EQ(objc::msgSend<int>(dog, "legs"), 4);
    EXPECT_TRUE(dog->respondsToSelector(sel_registerName("legs")));
    EXPECT_FALSE(dog->respondsToSelector(sel_registerName("fly")));
}

TEST_F(RuntimeTest, MessagingNullReturnsZero)
{
    // The cast gives the null a type from which the template can deduce its receiver.
    EXPECT_EQ(objc::msgSend<int>(static_cast<id>(nullptr), "legs"), 0);
    objc::msgSend(static_cast<id>(nullptr), "speak:", true);
    EXPECT_TRUE(calls().empty());
}

TEST_F(RuntimeTest, AddMethodRefusesASelectorTheClassHasButNotAnInheritedOne)
{
    class Owl : public Animal {
    public:
        OBJC_CLASS(Owl, Animal)
    };
    Class owl = Owl::classObject();
    auto hoot = +[](id, SEL) { calls().push_back("hoot"); };
    // The string describes the whole call: v for the void result, @ for self, : for the selector.
    // An argument adds its own letter, as B does for the bool of speak: below.
    EXPECT_TRUE(class_addMethod(owl, sel_registerName("hoot"), reinterpret_cast<IMP>(hoot), "v@:"));
    EXPECT_FALSE(class_addMethod(owl, sel_registerName("hoot"), reinterpret_cast<IMP>(hoot), "v@:"));
    // speak: is only inherited: adding it overrides for Owl alone.
    auto quiet = +[](id, SEL, bool) { calls().push_back("quiet"); };
    EXPECT_TRUE(class_addMethod(owl, sel_registerName("speak:"), reinterpret_cast<IMP>(quiet), "v@:B"));
    objc::msgSend(make<Owl>(), "hoot");
    objc::msgSend(make<Owl>(), "speak:", true);
    objc::msgSend(make<Dog>(), "speak:", true);
    EXPECT_EQ(calls(), (std::vector<std::string> { "hoot", "quiet", "WOOF" }));
}

TEST_F(RuntimeTest, HookOnOwnMethodStoresThePreviousBeforeReturningAndCallsIt)
{
    class Lion : public Animal {
    public:
        OBJC_CLASS(Lion, Animal)
    };
    IMP mine = reinterpret_cast<IMP>(+[](id, SEL, bool) { calls().push_back("roar"); });
    // Gives Lion an entry of its own first, so that the hook replaces that one and not Animal's.
    class_addMethod(Lion::classObject(), sel_registerName("speak:"), mine, "v@:B");
    previousSpeak = nullptr;
    MSHookMessageEx(Lion::classObject(), sel_registerName("speak:"), reinterpret_cast<IMP>(&hookedSpeak), &previousSpeak);
    EXPECT_EQ(previousSpeak, mine);
    objc::msgSend(make<Lion>(), "speak:", true);
    EXPECT_EQ(calls(), (std::vector<std::string> { "before", "roar", "after" }));
}


TEST_F(RuntimeTest, HookOnInheritedMethodInstallsOnTheClassAndHandsBackTheInherited)
{
    class Tiger : public Animal {
    public:
        OBJC_CLASS(Tiger, Animal)
        void speak(bool) override { calls().push_back("grr"); }
    };
    // Tiger overrides speak in C++ but has no runtime entry, so the hook gets Animal's
    // implementation. Called with a Tiger, that one dispatches virtually and logs "grr".
    IMP inherited = class_getMethodImplementation(Animal::classObject(), sel_registerName("speak:"));
    previousSpeak = nullptr;
    MSHookMessageEx(Tiger::classObject(), sel_registerName("speak:"), reinterpret_cast<IMP>(&hookedSpeak), &previousSpeak);
    EXPECT_EQ(previousSpeak, inherited);
    objc::msgSend(make<Tiger>(), "speak:", false);
    objc::msgSend(make<Dog>(), "speak:", false);
    // The superclass and its other subclasses are untouched.
    EXPECT_EQ(calls(), (std::vector<std::string> { "before", "grr", "after", "woof" }));
}

TEST_F(RuntimeTest, HookOfAnUnknownSelectorInstallsNothing)
{
    // Starts out non-null, so finding null afterwards proves that the call wrote to it.
    IMP slot = reinterpret_cast<IMP>(&hookedSpeak);
    MSHookMessageEx(Dog::classObject(), sel_registerName("fly"), reinterpret_cast<IMP>(&hookedSpeak), &slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_FALSE(make<Dog>()->respondsToSelector(sel_registerName("fly")));
    MSHookMessageEx(nullptr, sel_registerName("speak:"), reinterpret_cast<IMP>(&hookedSpeak), &slot);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(RuntimeTest, InstancesByClassName)
{
    (void)Dog::classObject();
    (void)Abstract::classObject();
    auto object = objc_createInstance("Dog");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->className(), "Dog");
    EXPECT_NE(std::dynamic_pointer_cast<Dog>(object), nullptr);
    // Abstract was registered above, so null here comes from its pure virtual function and not
    // from an unknown name.
    EXPECT_EQ(objc_createInstance("Abstract"), nullptr);
    EXPECT_EQ(objc_createInstance("NoSuchClass"), nullptr);
}

TEST_F(RuntimeTest, EncodingsCompareWithoutOffsetsAndFields)
{
    EXPECT_EQ((objc::encode<void, bool>()), "v@:B");
    EXPECT_EQ((objc::encode<void, Ref<NSObject>>()), "v@:@");
    // The second colon is the SEL argument; the first is the selector that every message carries.
    // The extra parentheses keep the template's commas from splitting the macro's arguments.
    EXPECT_EQ((objc::encode<double, SEL, int>()), "d@::i");
    // The digits are frame size and argument offsets; without them the left side reads v@:B.
    EXPECT_TRUE(objc::encodingsMatch("v24@0:8B16", "v@:B"));
    EXPECT_TRUE(objc::encodingsMatch("v@:{CGPoint=dd}", "v@:{CGPoint}"));
    EXPECT_FALSE(objc::encodingsMatch("v@:B", "v@:@"));
}

TEST_F(RuntimeTest, ACallWithTheWrongSignatureStops)
{
    auto dog = make<Dog>();
    // Death tests run the statement in a child process, so the stop does not end the test run.
    // Here the call is v@:@ while speak: is registered as v@:B.
    EXPECT_DEATH((objc::msgSend<void, Ref<NSObject>>(dog.get(), sel_registerName("speak:"), nullptr)), "sent with signature");
    EXPECT_DEATH(objc::msgSend(dog, "fly"), "unrecognized selector");
}

TEST_F(RuntimeTest, RefFromThisIsNullInsideTheConstructor)
{
    struct Probe : NSObject {
        bool hadRef = true;
        // No Ref owns the object until its constructor has finished, so ref(this) finds no owner.
        // Work that needs a Ref to the object has to wait until make returns.
        Probe() { hadRef = ref(this) != nullptr; }
    };
    auto probe = make<Probe>();
    EXPECT_FALSE(probe->hadRef);
    EXPECT_EQ(ref(probe.get()), probe);
}
