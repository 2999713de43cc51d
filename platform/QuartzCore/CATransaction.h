#pragma once
// Groups of layer changes, main thread only. This platform has no implicit animations: setting
// a property of a layer changes it at once, and only explicit animations (addAnimation:forKey:)
// move. A transaction therefore carries settings (duration, timing function, disabled actions)
// that UIKit's animation blocks read, and a completion block.
//
// Completion: runs on the main loop once every animation added while the transaction (or one
// nested in it) was open has stopped, finished or not; with no such animation it runs on the
// next main-loop iteration after commit. Nested transactions inherit nothing but are each
// waited for by the enclosing ones.
//
// Unbalanced commit() is ignored.
#include <QuartzCore/CAMediaTimingFunction.h>

#include <functional>
#include <memory>
#include <optional>

struct CATransactionGroup;

namespace CATransaction {

void begin();
void commit();
// No effect (nothing is buffered); kept so that device code reads the same.
void flush();

// Settings of the innermost open transaction (defaults when none is open).
double animationDuration(); // 0.25 by default
void setAnimationDuration(double seconds);
std::optional<CAMediaTimingFunction> animationTimingFunction();
void setAnimationTimingFunction(std::optional<CAMediaTimingFunction> function);
bool disableActions();
void setDisableActions(bool disable);
void setCompletionBlock(std::function<void()> completion);

// The groups of all open transactions, which an animation being added joins.
std::vector<std::shared_ptr<CATransactionGroup>> openGroups();

} // namespace CATransaction

// Counts the animations of one transaction that have not stopped yet.
struct CATransactionGroup {
    int pending = 0;
    bool committed = false;
    std::function<void()> completion;
    void animationStopped();
    void maybeComplete();
};
