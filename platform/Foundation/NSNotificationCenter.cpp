/*
 * Keeps a mutex-guarded list of registrations and delivers a posted notification to those that
 * match. Posting copies the matching entries under the lock, releases it, then calls them in list
 * order, testing each entry's active flag just before its turn. Removal clears that flag, which is
 * how it reaches a post already under way. Selector observers are held weakly and swept out after
 * a post finds one gone, while a block registration is tied to a token whose destructor
 * unregisters it.
 */
#include <Foundation/NSNotificationCenter.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// Holds either a selector with its observer, or a block with an optional queue; postNotification
// tells them apart by whether selector is null. Entries are shared, so a running post can still
// read one that has been erased from the list.
struct Registration {
    std::atomic<bool> active { true };
    // Identity for removal; the observer (or token) may be gone, so it is never dereferenced.
    const NSObject* observerIdentity = nullptr;
    Weak<NSObject> observer; // selector registrations
    SEL selector = nullptr;
    bool selectorTakesNotification = false;
    NSNotificationCenter::Block block; // block registrations
    Ref<DispatchQueue> queue;
    std::string name;
    const NSObject* objectIdentity = nullptr;
    Weak<NSObject> object;
    // Separates a sender that was never owned, whose weak pointer is expired from the start, from
    // one that has since died. Only the second stops matching.
    bool objectWasOwned = false;

    // What the registration listens to: a name (empty for any) from one sender (null for any).
    // A sender that is owned is held weakly: once it is gone, nothing matches any more.
    void listenTo(std::string_view filterName, id sender)
    {
        name = std::string(filterName);
        objectIdentity = sender;
        if (sender) {
            object = sender->weak_from_this();
            objectWasOwned = !object.expired();
        }
    }

    bool matches(std::string_view postedName, const NSObject* poster) const
    {
        if (!name.empty() && name != postedName)
            return false;
        if (!objectIdentity)
            return true;
        if (objectIdentity != poster)
            return false;
        // A new object may be allocated at a dead sender's address and pass the identity test
        // above; the expired weak pointer rules it out.
        return !objectWasOwned || !object.expired();
    }
    bool matchesFilter(std::string_view filterName, id filterObject) const
    {
        // An entry listening to any name stores an empty one, so removing with the filter "A"
        // leaves it in place.
        return (filterName.empty() || filterName == name) && (!filterObject || filterObject == objectIdentity);
    }
};

[[noreturn]] void fatal(const char* message)
{
    std::fprintf(stderr, "Foundation: %s\n", message);
    std::abort();
}

} // namespace

struct NSNotificationCenter::Registry {
    std::mutex lock;
    std::vector<std::shared_ptr<Registration>> entries;

    void add(std::shared_ptr<Registration> entry)
    {
        std::lock_guard guard(lock);
        entries.push_back(std::move(entry));
    }

    template<class Predicate>
    void remove(Predicate predicate)
    {
        std::lock_guard guard(lock);
        auto it = std::remove_if(entries.begin(), entries.end(), [&](const std::shared_ptr<Registration>& e) {
            if (!predicate(*e))
                return false;
            // A post may already hold its own copy of this entry, which erasing from the list does
            // not touch; the flag makes it skip the call.
            e->active.store(false, std::memory_order_release);
            return true;
        });
        entries.erase(it, entries.end());
    }
};

namespace {

// Handed out by addObserverForName; the registration lives as long as the token does.
class NSNotificationObserverToken : public NSObject {
public:
    OBJC_CLASS(NSNotificationObserverToken, NSObject)

    NSNotificationObserverToken(std::weak_ptr<void> registry, std::function<void(const NSObject*)> unregister)
        : m_registry(std::move(registry))
        , m_unregister(std::move(unregister))
    {
    }
    ~NSNotificationObserverToken() override
    {
        // The token can outlive the centre, and then there is no list left to clean.
        if (!m_registry.expired())
            m_unregister(this);
    }

private:
    std::weak_ptr<void> m_registry;
    std::function<void(const NSObject*)> m_unregister;
};

} // namespace

NSNotificationCenter::NSNotificationCenter()
    : m_registry(std::make_shared<Registry>())
{
}

NSNotificationCenter::~NSNotificationCenter() = default;

Ref<NSNotificationCenter> NSNotificationCenter::defaultCenter()
{
    // The Ref is allocated once and never deleted, so the shared centre is not torn down by static
    // destructors at exit.
    static Ref<NSNotificationCenter>* shared = new Ref<NSNotificationCenter>(make<NSNotificationCenter>());
    return *shared;
}

void NSNotificationCenter::addObserver(id observer, SEL selector, std::string_view name, id object)
{
    if (!observer || !selector)
        return;
    Weak<NSObject> weak = observer->weak_from_this();
    // Without an owner the weak pointer is empty from the start, and the first matching post would
    // treat the observer as gone.
    if (weak.expired())
        fatal("an observer must be owned by a Ref when it registers");
    auto entry = std::make_shared<Registration>();
    entry->observerIdentity = observer;
    entry->observer = weak;
    entry->selector = selector;
    // Decided once here: "changed:" is sent the notification, "changed" is sent no argument.
    entry->selectorTakesNotification = NSStringFromSelector(selector).find(':') != std::string::npos;
    entry->listenTo(name, object);
    m_registry->add(std::move(entry));
}

void NSNotificationCenter::addObserver(id observer, std::string_view selector, std::string_view name, id object)
{
    addObserver(observer, sel_registerName(selector), name, object);
}

Ref<NSObject> NSNotificationCenter::addObserverForName(std::string_view name, id object, Ref<DispatchQueue> queue, Block block)
{
    // Captured weakly so a token does not keep the registry alive. The lock() inside also covers
    // the registry going away after the destructor's own check.
    std::weak_ptr<Registry> registry = m_registry;
    auto token = make<NSNotificationObserverToken>(std::weak_ptr<void>(m_registry), [registry](const NSObject* identity) {
        if (auto r = registry.lock())
            r->remove([&](const Registration& e) { return e.observerIdentity == identity; });
    });
    auto entry = std::make_shared<Registration>();
    // Only the address is kept. A Ref here would keep the token alive, and dropping the caller's
    // copy would no longer unsubscribe.
    entry->observerIdentity = token.get();
    entry->block = std::move(block);
    entry->queue = std::move(queue);
    entry->listenTo(name, object);
    m_registry->add(std::move(entry));
    return token;
}

void NSNotificationCenter::removeObserver(id observer)
{
    if (!observer)
        return;
    m_registry->remove([&](const Registration& e) { return e.observerIdentity == observer; });
}

void NSNotificationCenter::removeObserver(id observer, std::string_view name, id object)
{
    if (!observer)
        return;
    m_registry->remove([&](const Registration& e) { return e.observerIdentity == observer && e.matchesFilter(name, object); });
}

void NSNotificationCenter::postNotificationName(std::string_view name, id object, PlistDictionary userInfo)
{
    postNotification(NSNotification::notificationWithName(std::string(name), object, std::move(userInfo)));
}

void NSNotificationCenter::postNotification(const Ref<NSNotification>& notification)
{
    if (!notification)
        return;
    // std::mutex is not recursive, so an observer that adds, removes or posts would deadlock if it
    // were called inside the locked scope below.
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard guard(m_registry->lock);
        for (auto& e : m_registry->entries)
            if (e->matches(notification->name(), notification->object().get()))
                matching.push_back(e);
    }
    bool sawGone = false;
    for (auto& e : matching) {
        if (!e->active.load(std::memory_order_acquire))
            continue;
        if (e->selector) {
            // The strong reference keeps the observer alive for the whole send, even if its last
            // other owner lets go meanwhile.
            Ref<NSObject> observer = e->observer.lock();
            if (!observer) {
                sawGone = true;
                continue;
            }
            if (e->selectorTakesNotification)
                objc::msgSend<void, Ref<NSNotification>>(observer.get(), e->selector, notification);
            else
                objc::msgSend<void>(observer.get(), e->selector);
        } else if (e->queue) {
            // The closure owns the block and the notification, so it can run after this post has
            // returned.
            auto block = e->block;
            e->queue->async([block, notification] { block(notification); });
        } else {
            e->block(notification);
        }
    }
    // One sweep after the loop covers the whole list, including gone observers of other names. The
    // selector test spares block entries, whose observer is never set and so counts as expired.
    if (sawGone)
        m_registry->remove([](const Registration& e) { return e.selector && e.observer.expired(); });
}
