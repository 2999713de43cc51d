#pragma once
// Type encodings in the device's notation, derived from C++ types, so that a message sent with
// one signature to an implementation registered with another is caught at the call.
//   v void   B bool   c char   i int   I unsigned   q long (long)   Q unsigned long (long)
//   s short  S unsigned short   f float   d double   * C string   : SEL   # Class
//   @ object (NSObject*, Ref<T>, std::string as NSString)   @? block (std::function)
//   {Name} structs (a value type names itself with OBJC_ENCODE_STRUCT), ^v other pointers.
// Digits (frame offsets) and struct field lists are ignored when two encodings are compared.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

class NSObject;
struct objc_selector;
struct objc_class;

namespace objc {

template<class T, class = void> struct TypeEncoding;

template<class T> struct IsRef : std::false_type { };
template<class T> struct IsRef<std::shared_ptr<T>> : std::true_type { };
template<class T> struct IsRef<std::weak_ptr<T>> : std::true_type { };
template<class T> struct IsFunction : std::false_type { };
template<class T> struct IsFunction<std::function<T>> : std::true_type { };

template<class T>
std::string encodingOf()
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_void_v<U>) return "v";
    else if constexpr (std::is_same_v<U, bool>) return "B";
    else if constexpr (std::is_same_v<U, char> || std::is_same_v<U, signed char>) return "c";
    else if constexpr (std::is_same_v<U, unsigned char>) return "C";
    else if constexpr (std::is_same_v<U, short>) return "s";
    else if constexpr (std::is_same_v<U, unsigned short>) return "S";
    else if constexpr (std::is_same_v<U, int>) return "i";
    else if constexpr (std::is_same_v<U, unsigned>) return "I";
    else if constexpr (std::is_same_v<U, long> || std::is_same_v<U, long long>) return "q";
    else if constexpr (std::is_same_v<U, unsigned long> || std::is_same_v<U, unsigned long long>) return "Q";
    else if constexpr (std::is_same_v<U, float>) return "f";
    else if constexpr (std::is_same_v<U, double>) return "d";
    else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) return "*";
    else if constexpr (std::is_same_v<U, const objc_selector*>) return ":";
    else if constexpr (std::is_same_v<U, objc_class*>) return "#";
    else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) return "@";
    else if constexpr (IsRef<U>::value) return "@";
    else if constexpr (IsFunction<U>::value) return "@?";
    else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<NSObject, std::remove_cv_t<std::remove_pointer_t<U>>>) return "@";
    else if constexpr (std::is_pointer_v<U>) return "^v";
    else if constexpr (std::is_enum_v<U>) return encodingOf<std::underlying_type_t<U>>();
    else if constexpr (requires { TypeEncoding<U>::value; }) return std::string("{") + TypeEncoding<U>::value + "}";
    else return std::string("{") + typeid(U).name() + "}";
}

// "R@:A1A2..." for an implementation R (*)(id, SEL, A1, A2, ...).
template<class R, class... Args>
std::string encode()
{
    std::string s = encodingOf<R>() + "@:";
    ((s += encodingOf<Args>()), ...);
    return s;
}

bool encodingsMatch(std::string_view registered, std::string_view called);

} // namespace objc

// Names a value type in encodings: OBJC_ENCODE_STRUCT(CGPoint) gives "{CGPoint}".
#define OBJC_ENCODE_STRUCT(Name)                                                                  \
    template<> struct objc::TypeEncoding<Name> { static constexpr const char* value = #Name; }
