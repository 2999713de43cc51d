/*
 * Makes layout constraints and installs them on views. A constraint refers to its views through
 * shared handles, whose view pointer may be null by the time it is read. Activation finds the
 * nearest common ancestor of both views and puts the constraint in that view's list, which then
 * holds a reference to it; deactivation takes it out again. Changes to an installed constraint
 * mark that ancestor's constraints dirty. Requests that cannot be met are logged and leave the
 * constraint as it was.
 */
#include <UIKit/NSLayoutConstraint.h>

#include <UIKit/UIView.h>
#include <UIKit/private/UIKitLog.h>

#include <cstdio>

namespace {

// The nearest view that is `a` or an ancestor of it and also `b` or an ancestor of `b`.
UIView* nearestCommonAncestor(UIView* a, UIView* b)
{
    // A constraint without a second view belongs to the first view itself, as with a fixed width.
    if (!b)
        return a;
    // Climbs from a, so the first match is the nearest. Two siblings give their parent; if b
    // contains a, the climb ends at b; separate hierarchies give null.
    for (UIView* candidate = a; candidate; candidate = candidate->superviewPointer()) {
        if (b == candidate || b->isDescendantOfView(candidate))
            return candidate;
    }
    return nullptr;
}

std::string formatNumber(double value)
{
    // %g prints at most six significant digits and drops trailing zeros (25.0 gives 25), so 32
    // bytes are enough.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

} // namespace

// Without a second item the second attribute is forced to notAnAttribute, whatever was passed. The
// test reads m_second because the parameter has already been moved from, so m_second must be
// declared before m_secondAttribute.
NSLayoutConstraint::NSLayoutConstraint(std::shared_ptr<UILayoutItemHandle> first, NSLayoutAttribute firstAttribute,
    NSLayoutRelation relation, std::shared_ptr<UILayoutItemHandle> second, NSLayoutAttribute secondAttribute,
    double multiplier, double constant)
    : m_first(std::move(first))
    , m_second(std::move(second))
    , m_firstAttribute(firstAttribute)
    , m_secondAttribute(m_second ? secondAttribute : NSLayoutAttribute::notAnAttribute)
    , m_relation(relation)
    , m_multiplier(multiplier)
    , m_constant(constant)
{
}

Ref<NSLayoutConstraint> NSLayoutConstraint::make(std::shared_ptr<UILayoutItemHandle> first, NSLayoutAttribute firstAttribute,
    NSLayoutRelation relation, std::shared_ptr<UILayoutItemHandle> second, NSLayoutAttribute secondAttribute,
    double multiplier, double constant)
{
    if (!first || firstAttribute == NSLayoutAttribute::notAnAttribute) {
        UIKitPrivate::log("NSLayoutConstraint: a constraint needs a first item and attribute");
        return nullptr;
    }
    // The leading :: is required: inside the class, plain make finds this static method and not
    // the global template.
    return ::make<NSLayoutConstraint>(std::move(first), firstAttribute, relation, std::move(second), secondAttribute,
        multiplier, constant);
}

// A null view1 ends in make's log line and a null result, while a null view2 gives a constraint
// against the constant alone.
Ref<NSLayoutConstraint> NSLayoutConstraint::constraintWithItem(const Ref<UIView>& view1, NSLayoutAttribute attribute1,
    NSLayoutRelation relatedBy, const Ref<UIView>& view2, NSLayoutAttribute attribute2, double multiplier, double constant)
{
    return make(view1 ? view1->layoutItemHandle() : nullptr, attribute1, relatedBy,
        view2 ? view2->layoutItemHandle() : nullptr, attribute2, multiplier, constant);
}

UIView* NSLayoutConstraint::firstView() const
{
    return m_first ? m_first->view : nullptr;
}

UIView* NSLayoutConstraint::secondView() const
{
    return m_second ? m_second->view : nullptr;
}

Ref<NSObject> NSLayoutConstraint::firstItem() const
{
    return ref(static_cast<NSObject*>(firstView()));
}

Ref<NSObject> NSLayoutConstraint::secondItem() const
{
    return ref(static_cast<NSObject*>(secondView()));
}

void NSLayoutConstraint::setConstant(double constant)
{
    // An unchanged value returns early and so causes no new layout work.
    if (constant == m_constant)
        return;
    m_constant = constant;
    if (m_installedOn)
        m_installedOn->markConstraintsDirty();
}

void NSLayoutConstraint::setPriority(UILayoutPriority priority)
{
    if (priority == m_priority)
        return;
    // True when the change crosses the required boundary in either direction. While active,
    // required to 750 is refused and the old priority stays; 750 to 250 goes through.
    bool requiredChange = (priority == UILayoutPriorityRequired) != (m_priority == UILayoutPriorityRequired);
    if (isActive() && requiredChange) {
        UIKitPrivate::log("Mutating a priority from required to not on an installed constraint (or vice-versa) is not supported: "
            + description());
        return;
    }
    m_priority = priority;
    if (m_installedOn)
        m_installedOn->markConstraintsDirty();
}

void NSLayoutConstraint::setActive(bool active)
{
    if (active == isActive())
        return;
    if (!active) {
        uninstall();
        return;
    }
    UIView* first = firstView();
    UIView* second = secondView();
    // A missing second view is fine if there was no second item, but not if the item's view has
    // gone.
    if (!first || (m_second && !second)) {
        UIKitPrivate::log("Unable to activate constraint with an item that is gone: " + description());
        return;
    }
    UIView* ancestor = nearestCommonAncestor(first, second);
    if (!ancestor) {
        UIKitPrivate::log("Unable to activate constraint with anchors " + description()
            + " because they have no common ancestor. Does the constraint or its anchors reference items in different view hierarchies?");
        return;
    }
    installOn(ancestor);
}

// Null entries are skipped, so results of anchor factories can be passed unchecked. Each
// constraint is activated on its own: one that fails does not stop or undo the others.
void NSLayoutConstraint::activateConstraints(const std::vector<Ref<NSLayoutConstraint>>& constraints)
{
    for (auto& constraint : constraints) {
        if (constraint)
            constraint->setActive(true);
    }
}

void NSLayoutConstraint::deactivateConstraints(const std::vector<Ref<NSLayoutConstraint>>& constraints)
{
    for (auto& constraint : constraints) {
        if (constraint)
            constraint->setActive(false);
    }
}

void NSLayoutConstraint::installOn(UIView* view)
{
    if (m_installedOn == view)
        return;
    uninstall();
    // The list needs an owning reference. It is obtained before m_installedOn is set, so a null
    // result leaves the constraint uninstalled.
    auto self = ref(this);
    if (!self)
        return;
    m_installedOn = view;
    view->m_constraints.push_back(self);
    view->markConstraintsDirty();
}

void NSLayoutConstraint::uninstall()
{
    UIView* view = m_installedOn;
    if (!view)
        return;
    // Cleared first, while this object is certain to be alive.
    m_installedOn = nullptr;
    auto& list = view->m_constraints;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == this) {
            // The reference lasts until the return, after which this object may be destroyed;
            // callers must not touch its members once uninstall() has run.
            auto keepAlive = *it; // the list may hold the last reference
            list.erase(it);
            view->markConstraintsDirty();
            return;
        }
    }
}

std::string NSStringFromLayoutAttribute(NSLayoutAttribute attribute)
{
    switch (attribute) {
    case NSLayoutAttribute::left: return "left";
    case NSLayoutAttribute::right: return "right";
    case NSLayoutAttribute::top: return "top";
    case NSLayoutAttribute::bottom: return "bottom";
    case NSLayoutAttribute::leading: return "leading";
    case NSLayoutAttribute::trailing: return "trailing";
    case NSLayoutAttribute::width: return "width";
    case NSLayoutAttribute::height: return "height";
    case NSLayoutAttribute::centerX: return "centerX";
    case NSLayoutAttribute::centerY: return "centerY";
    case NSLayoutAttribute::notAnAttribute: break;
    }
    return "notAnAttribute";
}

// Builds the text used in the log messages above, so it has to cope with views that are gone. A
// multiplier of 1, an offset of 0 and the required priority are left out.
std::string NSLayoutConstraint::description() const
{
    auto itemName = [](UIView* view) {
        if (!view)
            return std::string("(gone)");
        char buffer[64];
        // snprintf cuts a long class name to fit the buffer instead of overrunning it.
        std::snprintf(buffer, sizeof buffer, "%s:%p", view->className().c_str(), static_cast<const void*>(view));
        return std::string(buffer);
    };
    const char* relation = m_relation == NSLayoutRelation::equal ? " == "
        : m_relation == NSLayoutRelation::lessThanOrEqual        ? " <= "
                                                                 : " >= ";
    std::string text = "<NSLayoutConstraint " + itemName(firstView()) + "." + NSStringFromLayoutAttribute(m_firstAttribute) + relation;
    if (m_second) {
        text += itemName(secondView()) + "." + NSStringFromLayoutAttribute(m_secondAttribute);
        if (m_multiplier != 1)
            text += " * " + formatNumber(m_multiplier);
        // The sign is written as an operator and the number without it, so -25 reads " - 25".
        if (m_constant != 0)
            text += (m_constant > 0 ? " + " : " - ") + formatNumber(m_constant > 0 ? m_constant : -m_constant);
    } else {
        text += formatNumber(m_constant);
    }
    if (m_priority != UILayoutPriorityRequired)
        text += " @" + formatNumber(m_priority);
    return text + ">";
}
