#pragma once
// Layout anchors: one attribute of one view, the factory for constraints between them. An X
// anchor pairs only with X anchors, a Y anchor with Y anchors, a dimension with dimensions or
// a constant. The constraints they make are not active; set them active (or use
// NSLayoutConstraint::activateConstraints).
//
// An absent anchor (null Ref) passed to a factory makes no constraint: the result is null and
// one line is logged.
//
// Main thread only.
#include <UIKit/NSLayoutConstraint.h>

class NSLayoutAnchor : public NSObject {
public:
    OBJC_CLASS(NSLayoutAnchor, NSObject)

    NSLayoutAnchor(std::shared_ptr<UILayoutItemHandle> item, NSLayoutAttribute attribute)
        : m_item(std::move(item))
        , m_attribute(attribute)
    {
    }
    UIView* view() const { return m_item ? m_item->view : nullptr; }
    NSLayoutAttribute attribute() const { return m_attribute; }
    const std::shared_ptr<UILayoutItemHandle>& item() const { return m_item; }

protected:
    Ref<NSLayoutConstraint> constraintTo(const NSLayoutAnchor* other, NSLayoutRelation relation, double multiplier,
        double constant) const;

    std::shared_ptr<UILayoutItemHandle> m_item;
    NSLayoutAttribute m_attribute;
};

// Shared by the X and Y anchors: position attributes.
template<class Self>
class NSLayoutAxisAnchor : public NSLayoutAnchor {
public:
    using NSLayoutAnchor::NSLayoutAnchor;

    Ref<NSLayoutConstraint> constraintEqualToAnchor(const Ref<Self>& anchor, double constant = 0) const
    {
        return constraintTo(anchor.get(), NSLayoutRelation::equal, 1, constant);
    }
    Ref<NSLayoutConstraint> constraintGreaterThanOrEqualToAnchor(const Ref<Self>& anchor, double constant = 0) const
    {
        return constraintTo(anchor.get(), NSLayoutRelation::greaterThanOrEqual, 1, constant);
    }
    Ref<NSLayoutConstraint> constraintLessThanOrEqualToAnchor(const Ref<Self>& anchor, double constant = 0) const
    {
        return constraintTo(anchor.get(), NSLayoutRelation::lessThanOrEqual, 1, constant);
    }
};

class NSLayoutXAxisAnchor : public NSLayoutAxisAnchor<NSLayoutXAxisAnchor> {
public:
    OBJC_CLASS(NSLayoutXAxisAnchor, NSLayoutAnchor)
    using NSLayoutAxisAnchor::NSLayoutAxisAnchor;
};

class NSLayoutYAxisAnchor : public NSLayoutAxisAnchor<NSLayoutYAxisAnchor> {
public:
    OBJC_CLASS(NSLayoutYAxisAnchor, NSLayoutAnchor)
    using NSLayoutAxisAnchor::NSLayoutAxisAnchor;
};

class NSLayoutDimension : public NSLayoutAnchor {
public:
    OBJC_CLASS(NSLayoutDimension, NSLayoutAnchor)
    using NSLayoutAnchor::NSLayoutAnchor;

    Ref<NSLayoutConstraint> constraintEqualToConstant(double constant) const;
    Ref<NSLayoutConstraint> constraintGreaterThanOrEqualToConstant(double constant) const;
    Ref<NSLayoutConstraint> constraintLessThanOrEqualToConstant(double constant) const;
    Ref<NSLayoutConstraint> constraintEqualToAnchor(const Ref<NSLayoutDimension>& anchor, double constant = 0) const;
    // constraintEqualToAnchor:multiplier:constant:
    Ref<NSLayoutConstraint> constraintEqualToAnchor(const Ref<NSLayoutDimension>& anchor, double multiplier,
        double constant) const;
};
