#pragma once
// Ownership as on the device: Ref<T> is a strong reference (retain), Weak<T> a zeroing weak one.
// A raw pointer or reference is a borrow for the duration of a call, never kept.
#include <memory>
#include <utility>

template<class T> using Ref = std::shared_ptr<T>;
template<class T> using Weak = std::weak_ptr<T>;

// The device's alloc/init: every reference-type object is created owned, so it can hand out
// references to itself (ref(this)) from the first method call after its constructor.
template<class T, class... Args>
Ref<T> make(Args&&... args)
{
    return std::make_shared<T>(std::forward<Args>(args)...);
}

// A strong reference to an object already owned by someone, cast down to its own type.
// Null for null, and for an object still inside its constructor (not yet owned).
template<class T>
Ref<T> ref(T* object)
{
    if (!object)
        return nullptr;
    auto weak = object->weak_from_this();
    auto strong = weak.lock();
    if (!strong)
        return nullptr;
    return std::static_pointer_cast<T>(std::const_pointer_cast<std::remove_const_t<typename decltype(strong)::element_type>>(strong));
}

template<class To, class From>
Ref<To> cast(const Ref<From>& object)
{
    return std::dynamic_pointer_cast<To>(object);
}
