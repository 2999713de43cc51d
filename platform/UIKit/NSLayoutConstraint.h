#pragma once
// NSLayoutConstraint: firstItem.firstAttribute = multiplier * secondItem.secondAttribute +
// constant (or, without a second item, firstItem.firstAttribute = constant), with a priority
// (1000 required; lower ones give way).
//
//  - Items are views. A constraint does not keep its items alive: firstItem()/secondItem() are
//    null once a view is gone. Removing a view from its superview deactivates the constraints
//    of its ancestors that name it or anything inside it, as on the device.
//  - Activating installs the constraint on the nearest common ancestor of its items (a
//    constraint with one item - a width or height constant - on that view itself), where it
//    shows in that view's constraints(). Items without a common ancestor: logged, not
//    activated.
//  - Leading and trailing follow the first item's layout direction: left and right in
//    left-to-right, swapped in right-to-left.
//  - Changing the constant (or activating / deactivating) marks the layout stale; the next
//    layout pass uses the new value. The priority of an active required constraint cannot be
//    changed (logged and ignored), as on the device.
//
// Main thread only.
#include <ObjC/NSObject.h>

#include <memory>
#include <string>
#include <vector>

class UIView;
struct UILayoutItemHandle;

enum class NSLayoutAttribute : long {
    notAnAttribute = 0,
    left = 1,
    right = 2,
    top = 3,
    bottom = 4,
    leading = 5,
    trailing = 6,
    width = 7,
    height = 8,
    centerX = 9,
    centerY = 10,
};

enum class NSLayoutRelation : long {
    lessThanOrEqual = -1,
    equal = 0,
    greaterThanOrEqual = 1,
};

using UILayoutPriority = float;
inline constexpr UILayoutPriority UILayoutPriorityRequired = 1000;
inline constexpr UILayoutPriority UILayoutPriorityDefaultHigh = 750;
inline constexpr UILayoutPriority UILayoutPriorityDefaultLow = 250;
inline constexpr UILayoutPriority UILayoutPriorityFittingSizeLevel = 50;

// A view as a layout item, without owning it: cleared when the view is destroyed.
struct UILayoutItemHandle {
    UIView* view = nullptr;
};

class NSLayoutConstraint : public NSObject {
public:
    OBJC_CLASS(NSLayoutConstraint, NSObject)

    // constraintWithItem:attribute:relatedBy:toItem:attribute:multiplier:constant:
    static Ref<NSLayoutConstraint> constraintWithItem(const Ref<UIView>& view1, NSLayoutAttribute attribute1,
        NSLayoutRelation relatedBy, const Ref<UIView>& view2, NSLayoutAttribute attribute2, double multiplier,
        double constant);
    // The same from handles (anchors use this; works for views inside their constructors).
    static Ref<NSLayoutConstraint> make(std::shared_ptr<UILayoutItemHandle> first, NSLayoutAttribute firstAttribute,
        NSLayoutRelation relation, std::shared_ptr<UILayoutItemHandle> second, NSLayoutAttribute secondAttribute,
        double multiplier, double constant);

    // The items, as the device's `id` (views here). Null when absent or gone.
    Ref<NSObject> firstItem() const;
    Ref<NSObject> secondItem() const;
    UIView* firstView() const;
    UIView* secondView() const;
    NSLayoutAttribute firstAttribute() const { return m_firstAttribute; }
    NSLayoutAttribute secondAttribute() const { return m_secondAttribute; }
    NSLayoutRelation relation() const { return m_relation; }
    double multiplier() const { return m_multiplier; }
    double constant() const { return m_constant; }
    void setConstant(double constant);
    UILayoutPriority priority() const { return m_priority; }
    void setPriority(UILayoutPriority priority);
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

    bool isActive() const { return m_installedOn != nullptr; }
    void setActive(bool active);
    static void activateConstraints(const std::vector<Ref<NSLayoutConstraint>>& constraints);
    static void deactivateConstraints(const std::vector<Ref<NSLayoutConstraint>>& constraints);

    // The view it is installed on, or null.
    UIView* installedView() const { return m_installedOn; }

    std::string description() const override;

    NSLayoutConstraint(std::shared_ptr<UILayoutItemHandle> first, NSLayoutAttribute firstAttribute, NSLayoutRelation relation,
        std::shared_ptr<UILayoutItemHandle> second, NSLayoutAttribute secondAttribute, double multiplier, double constant);

    // Framework internal: the layout pass reports a conflict once per constraint.
    bool m_reportedConflict = false;

private:
    friend class UIView;
    void installOn(UIView* view);
    void uninstall();

    std::shared_ptr<UILayoutItemHandle> m_first;
    std::shared_ptr<UILayoutItemHandle> m_second;
    NSLayoutAttribute m_firstAttribute;
    NSLayoutAttribute m_secondAttribute;
    NSLayoutRelation m_relation;
    double m_multiplier;
    double m_constant;
    UILayoutPriority m_priority = UILayoutPriorityRequired;
    std::string m_identifier;
    UIView* m_installedOn = nullptr;
};

std::string NSStringFromLayoutAttribute(NSLayoutAttribute attribute);
