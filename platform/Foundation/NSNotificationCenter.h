#pragma once
// The notification centre: many listeners for a name, optionally limited to one posting object.
//
//  - addObserver(observer, selector, name, object): the selector is sent through the runtime
//    when a matching notification is posted. A selector with a ':' receives the notification
//    (its implementation takes Ref<NSNotification>); one without takes nothing. The observer is
//    held weakly: once it is gone it is skipped and forgotten, so it never needs to unregister.
//  - addObserverForName(name, object, queue, block): the block is held strongly until the
//    returned token is removed with removeObserver(token) or destroyed (the centre holds the
//    token weakly, so dropping it unsubscribes). With a queue the block is submitted to it;
//    without, it runs on the posting thread.
//  - Filters: an empty name matches every name; a null object matches every object; otherwise
//    the poster must be that very object (compared by identity, and a filter object that is
//    gone matches nothing).
//  - post: delivery is synchronous, on the posting thread, in registration order. A
//    registration removed while a post is running (by an earlier observer or another thread)
//    is not called after the removal. Registrations added during a post see the next one.
// Registration, removal and posting may happen on any thread; no lock is held while an
// observer runs, so observers may post, add and remove.
#include <Dispatch/DispatchQueue.h>
#include <Foundation/NSNotification.h>

#include <functional>
#include <memory>
#include <string_view>

class NSNotificationCenter : public NSObject {
public:
    OBJC_CLASS(NSNotificationCenter, NSObject)

    using Block = std::function<void(const Ref<NSNotification>&)>;

    static Ref<NSNotificationCenter> defaultCenter();
    NSNotificationCenter();
    ~NSNotificationCenter() override;

    // `observer` must be owned by a Ref (registering an unowned object stops the process).
    void addObserver(id observer, SEL selector, std::string_view name, id object);
    void addObserver(id observer, std::string_view selector, std::string_view name, id object);
    [[nodiscard]] Ref<NSObject> addObserverForName(std::string_view name, id object, Ref<DispatchQueue> queue, Block block);

    // Every registration of `observer` (or of that token).
    void removeObserver(id observer);
    // The registrations of `observer` that match `name` (empty: any) and `object` (null: any).
    void removeObserver(id observer, std::string_view name, id object);

    void postNotification(const Ref<NSNotification>& notification);
    void postNotificationName(std::string_view name, id object, PlistDictionary userInfo = {});

private:
    struct Registry;
    std::shared_ptr<Registry> m_registry;
};
