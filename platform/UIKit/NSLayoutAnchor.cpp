/*
 * Turns anchors into constraints by passing their item handle and attribute to
 * NSLayoutConstraint::make. Comparisons with another anchor go through constraintTo; comparisons
 * with a number have no second item. The results still need activating.
 */
#include <UIKit/NSLayoutAnchor.h>

#include <UIKit/private/UIKitLog.h>

Ref<NSLayoutConstraint> NSLayoutAnchor::constraintTo(const NSLayoutAnchor* other, NSLayoutRelation relation,
    double multiplier, double constant) const
{
    // Checked before other's members are read; callers must expect a null result.
    if (!other) {
        UIKitPrivate::log("NSLayoutAnchor: no constraint made to an absent anchor (" + NSStringFromLayoutAttribute(m_attribute) + ")");
        return nullptr;
    }
    return NSLayoutConstraint::make(m_item, m_attribute, relation, other->m_item, other->m_attribute, multiplier, constant);
}

// A null second item with notAnAttribute marks a plain number, so the multiplier of 1 has nothing
// to scale.
Ref<NSLayoutConstraint> NSLayoutDimension::constraintEqualToConstant(double constant) const
{
    return NSLayoutConstraint::make(m_item, m_attribute, NSLayoutRelation::equal, nullptr, NSLayoutAttribute::notAnAttribute, 1, constant);
}

Ref<NSLayoutConstraint> NSLayoutDimension::constraintGreaterThanOrEqualToConstant(double constant) const
{
    return NSLayoutConstraint::make(m_item, m_attribute, NSLayoutRelation::greaterThanOrEqual, nullptr,
        NSLayoutAttribute::notAnAttribute, 1, constant);
}

Ref<NSLayoutConstraint> NSLayoutDimension::constraintLessThanOrEqualToConstant(double constant) const
{
    return NSLayoutConstraint::make(m_item, m_attribute, NSLayoutRelation::lessThanOrEqual, nullptr,
        NSLayoutAttribute::notAnAttribute, 1, constant);
}

// The second argument is an offset: 0.5 adds half a point and does not halve the dimension.
Ref<NSLayoutConstraint> NSLayoutDimension::constraintEqualToAnchor(const Ref<NSLayoutDimension>& anchor, double constant) const
{
    return constraintTo(anchor.get(), NSLayoutRelation::equal, 1, constant);
}

Ref<NSLayoutConstraint> NSLayoutDimension::constraintEqualToAnchor(const Ref<NSLayoutDimension>& anchor, double multiplier,
    double constant) const
{
    return constraintTo(anchor.get(), NSLayoutRelation::equal, multiplier, constant);
}
