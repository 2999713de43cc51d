/*
 * Keeps a stack of open transactions: begin pushes a frame, commit pops it, and the settings read
 * and change the top one. Each frame shares its group with the callers of openGroups, so the group
 * can outlive the frame. The completion runs once the group is committed and nothing is pending,
 * called either from animationStopped or from a main-loop post made by commit.
 */
#include <QuartzCore/CATransaction.h>

#include <Dispatch/MainLoop.h>

#include <vector>

namespace {

struct Frame {
    double duration = 0.25;
    std::optional<CAMediaTimingFunction> timing;
    bool disableActions = false;
    std::shared_ptr<CATransactionGroup> group = std::make_shared<CATransactionGroup>();
};

std::vector<Frame>& frames()
{
    static std::vector<Frame> stack;
    return stack;
}

} // namespace

void CATransactionGroup::animationStopped()
{
    --pending;
    maybeComplete();
}

void CATransactionGroup::maybeComplete()
{
    // An animation can stop while its transaction is still open; without the committed test the
    // block could run before commit.
    if (!committed || pending > 0 || !completion)
        return;
    // Emptied before the call, so a maybeComplete made from inside the block returns early and the
    // block runs once.
    auto run = std::move(completion);
    completion = nullptr;
    run();
}

namespace CATransaction {

void begin() { frames().emplace_back(); }

void commit()
{
    if (frames().empty())
        return;
    // Copied out first because pop_back destroys the frame and its reference.
    std::shared_ptr<CATransactionGroup> group = frames().back().group;
    frames().pop_back();
    group->committed = true;
    if (group->pending == 0 && group->completion) {
        // Nothing to wait for: the completion still runs later, never inside commit.
        MainLoop::shared().post([group] { group->maybeComplete(); });
    }
}

void flush() { }

double animationDuration() { return frames().empty() ? 0.25 : frames().back().duration; }

void setAnimationDuration(double seconds)
{
    if (!frames().empty())
        frames().back().duration = seconds;
}

std::optional<CAMediaTimingFunction> animationTimingFunction()
{
    return frames().empty() ? std::nullopt : frames().back().timing;
}

void setAnimationTimingFunction(std::optional<CAMediaTimingFunction> function)
{
    if (!frames().empty())
        frames().back().timing = function;
}

bool disableActions() { return !frames().empty() && frames().back().disableActions; }

void setDisableActions(bool disable)
{
    if (!frames().empty())
        frames().back().disableActions = disable;
}

void setCompletionBlock(std::function<void()> completion)
{
    // With no open transaction the block is dropped without running.
    if (!frames().empty())
        frames().back().group->completion = std::move(completion);
}

std::vector<std::shared_ptr<CATransactionGroup>> openGroups()
{
    std::vector<std::shared_ptr<CATransactionGroup>> groups;
    for (const Frame& f : frames())
        groups.push_back(f.group);
    return groups;
}

} // namespace CATransaction
