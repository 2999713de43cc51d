// Key-value access to the animatable properties of CALayer, the names animations use.
#include <QuartzCore/CALayer.h>

#include <cmath>

namespace {

// Null unless the value holds exactly a T. Nothing is converted, so a CGPoint given for a size is
// refused.
template<class T>
const T* as(const CAValue& value)
{
    return std::get_if<T>(&value);
}

// transform.* sub-keys read and write parts of the affine decomposition.
CAValue transformPart(const CATransform3D& t, std::string_view key)
{
    auto p = CGAffineTransformDecompose(CATransform3DGetAffineTransform(t));
    // One number for both axes is their mean: scales of 2 and 4 read as 3.
    if (key == "scale")
        return (p.scaleX + p.scaleY) / 2;
    if (key == "scale.x")
        return p.scaleX;
    if (key == "scale.y")
        return p.scaleY;
    if (key == "rotation" || key == "rotation.z")
        return p.rotation;
    // Translation is read straight from the matrix cells, not from the decomposition.
    if (key == "translation")
        return CGSize { t.m41, t.m42 };
    if (key == "translation.x")
        return t.m41;
    if (key == "translation.y")
        return t.m42;
    return {};
}

// Changes one part of the transform and leaves the others. Translation goes directly into its
// cells; scale and rotation are changed in the decomposition, from which the 2D cells are rebuilt.
// Returns false, with t untouched, for an unknown sub-key or a value of the wrong type.
bool setTransformPart(CATransform3D& t, std::string_view key, const CAValue& value)
{
    auto p = CGAffineTransformDecompose(CATransform3DGetAffineTransform(t));
    // Handled before the numeric check below, since this is the one sub-key that takes a CGSize.
    if (key == "translation") {
        if (auto s = as<CGSize>(value)) {
            t.m41 = s->width;
            t.m42 = s->height;
            return true;
        }
        return false;
    }
    const double* v = as<double>(value);
    if (!v)
        return false;
    if (key == "translation.x") {
        t.m41 = *v;
        return true;
    }
    if (key == "translation.y") {
        t.m42 = *v;
        return true;
    }
    // Writes the same factor to both axes, so unequal scales are lost: 2 and 4 set to 3 become 3
    // and 3.
    if (key == "scale")
        p.scaleX = p.scaleY = *v;
    else if (key == "scale.x")
        p.scaleX = *v;
    else if (key == "scale.y")
        p.scaleY = *v;
    else if (key == "rotation" || key == "rotation.z")
        p.rotation = *v;
    else
        return false;
    // Only the four scale and rotation cells are taken from the rebuilt matrix; translation, depth
    // and perspective stay as they were in t.
    CATransform3D rebuilt = CATransform3DMakeAffineTransform(CGAffineTransformCompose(p));
    // Keep whatever the transform has beyond 2D.
    t.m11 = rebuilt.m11;
    t.m12 = rebuilt.m12;
    t.m21 = rebuilt.m21;
    t.m22 = rebuilt.m22;
    return true;
}

// Calls set only when the value holds a T, and the result tells whether anything was stored. The
// type named at each call is thus the one type that key accepts.
template<class T, class Set>
bool assign(const CAValue& value, Set set)
{
    if (auto v = as<T>(value)) {
        set(*v);
        return true;
    }
    return false;
}

} // namespace

// Reads this object's own properties, so the model layer gives model values and a presentation
// copy gives animated ones. An unknown key gives an empty value.
CAValue CALayer::valueForKeyPath(std::string_view key) const
{
    const Properties& p = m_p;
    if (key == "bounds") return p.bounds;
    if (key == "bounds.origin") return p.bounds.origin;
    if (key == "bounds.size") return p.bounds.size;
    if (key == "bounds.size.width") return p.bounds.size.width;
    if (key == "bounds.size.height") return p.bounds.size.height;
    if (key == "position") return p.position;
    if (key == "position.x") return p.position.x;
    if (key == "position.y") return p.position.y;
    if (key == "anchorPoint") return p.anchorPoint;
    if (key == "zPosition") return p.zPosition;
    if (key == "transform") return p.transform;
    // "transform." is ten characters long, so "transform.scale.x" is passed on as "scale.x".
    if (key.starts_with("transform."))
        return transformPart(p.transform, key.substr(10));
    if (key == "opacity") return double(p.opacity);
    // Given as a number because the setter takes a number for this key, so a value read here can
    // be written back.
    if (key == "hidden") return p.hidden ? 1.0 : 0.0;
    if (key == "backgroundColor") return p.backgroundColor;
    if (key == "cornerRadius") return p.cornerRadius;
    if (key == "borderWidth") return p.borderWidth;
    if (key == "borderColor") return p.borderColor;
    if (key == "shadowColor") return p.shadowColor;
    if (key == "shadowOpacity") return double(p.shadowOpacity);
    if (key == "shadowOffset") return p.shadowOffset;
    if (key == "shadowRadius") return p.shadowRadius;
    // No path reads as an empty value, which the setter in turn takes as a request to remove the
    // path.
    if (key == "shadowPath") return p.shadowPath ? CAValue(*p.shadowPath) : CAValue {};
    if (key == "contentsRect") return p.contentsRect;
    if (key == "backdropBlurRadius") return p.backdropBlurRadius;
    if (key == "backdropTintColor") return p.backdropTintColor;
    return {};
}

// Announces a change only after a successful store; a refused key or value leaves the layer
// unmarked. The new value is not compared with the old, so storing an equal one still counts as a
// change.
bool CALayer::setValueForKeyPath(std::string_view key, const CAValue& value)
{
    if (!assignValueForKeyPath(key, value))
        return false;
    changed();
    return true;
}

// Stores the value and leaves the call to changed() for accepted values to setValueForKeyPath.
// False means an unknown key or a value of the wrong type.
bool CALayer::assignValueForKeyPath(std::string_view key, const CAValue& value)
{
    Properties& p = m_p;
    // Writes that can alter the size go through setBounds; the origin alone is stored directly.
    if (key == "bounds") return assign<CGRect>(value, [&](const CGRect& v) { setBounds(v); });
    if (key == "bounds.origin") return assign<CGPoint>(value, [&](const CGPoint& v) { p.bounds.origin = v; });
    if (key == "bounds.size") return assign<CGSize>(value, [&](const CGSize& v) { setBounds({ p.bounds.origin, v }); });
    // The other parts are filled in from the current bounds: width 60 on a 100 by 40 layer at (5,
    // 5) gives 60 by 40 at (5, 5).
    if (key == "bounds.size.width") return assign<double>(value, [&](double v) { setBounds({ p.bounds.origin, { v, p.bounds.size.height } }); });
    if (key == "bounds.size.height") return assign<double>(value, [&](double v) { setBounds({ p.bounds.origin, { p.bounds.size.width, v } }); });
    if (key == "position") return assign<CGPoint>(value, [&](const CGPoint& v) { p.position = v; });
    if (key == "position.x") return assign<double>(value, [&](double v) { p.position.x = v; });
    if (key == "position.y") return assign<double>(value, [&](double v) { p.position.y = v; });
    if (key == "anchorPoint") return assign<CGPoint>(value, [&](const CGPoint& v) { p.anchorPoint = v; });
    if (key == "zPosition") return assign<double>(value, [&](double v) { p.zPosition = v; });
    if (key == "transform") return assign<CATransform3D>(value, [&](const CATransform3D& v) { p.transform = v; });
    if (key.starts_with("transform."))
        return setTransformPart(p.transform, key.substr(10), value);
    if (key == "opacity") return assign<double>(value, [&](double v) { p.opacity = float(v); });
    // Anything but zero hides, so an in-between number such as 0.5 already counts as hidden.
    if (key == "hidden") return assign<double>(value, [&](double v) { p.hidden = v != 0; });
    if (key == "backgroundColor") return assign<CGColor>(value, [&](const CGColor& v) { p.backgroundColor = v; });
    if (key == "cornerRadius") return assign<double>(value, [&](double v) { p.cornerRadius = v; });
    if (key == "borderWidth") return assign<double>(value, [&](double v) { p.borderWidth = v; });
    if (key == "borderColor") return assign<CGColor>(value, [&](const CGColor& v) { p.borderColor = v; });
    if (key == "shadowColor") return assign<CGColor>(value, [&](const CGColor& v) { p.shadowColor = v; });
    if (key == "shadowOpacity") return assign<double>(value, [&](double v) { p.shadowOpacity = float(v); });
    if (key == "shadowOffset") return assign<CGSize>(value, [&](const CGSize& v) { p.shadowOffset = v; });
    if (key == "shadowRadius") return assign<double>(value, [&](double v) { p.shadowRadius = v; });
    if (key == "shadowPath") {
        // Tested first, because assign would refuse an empty value and the path could not be
        // removed.
        if (CAValueIsEmpty(value)) {
            p.shadowPath.reset();
            return true;
        }
        return assign<CGPath>(value, [&](const CGPath& v) { p.shadowPath = v; });
    }
    if (key == "contentsRect") return assign<CGRect>(value, [&](const CGRect& v) { p.contentsRect = v; });
    if (key == "backdropBlurRadius") return assign<double>(value, [&](double v) { p.backdropBlurRadius = v; });
    if (key == "backdropTintColor") return assign<CGColor>(value, [&](const CGColor& v) { p.backdropTintColor = v; });
    return false;
}
