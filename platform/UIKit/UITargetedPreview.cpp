/*
 * Bundles a view with its preview parameters and target, filling in what the caller leaves null.
 * The shorter constructors pass null on to the full one, which supplies default parameters and a
 * target taken from the view's superview and centre at that moment.
 */
#include <UIKit/UITargetedPreview.h>

#include <UIKit/UIView.h>

UIPreviewTarget::UIPreviewTarget(Ref<UIView> container, CGPoint center, CGAffineTransform transform)
    : m_container(std::move(container))
    , m_center(center)
    , m_transform(transform)
{
}

CGPoint UIPreviewTarget::centerInWindow() const
{
    // A null destination view means window coordinates; without a container the centre is returned
    // unchanged.
    return m_container ? m_container->convertPointToView(m_center, nullptr) : m_center;
}

namespace {

Ref<UIPreviewTarget> targetWhereViewIs(const Ref<UIView>& view)
{
    if (!view)
        return make<UIPreviewTarget>(nullptr, CGPointZero);
    return make<UIPreviewTarget>(view->superview(), view->center());
}

} // namespace

// The default target reads m_view because the argument has been moved from by then, which relies
// on m_view being declared before m_target.
UITargetedPreview::UITargetedPreview(Ref<UIView> view, Ref<UIPreviewParameters> parameters, Ref<UIPreviewTarget> target)
    : m_view(std::move(view))
    , m_parameters(parameters ? std::move(parameters) : make<UIPreviewParameters>())
    , m_target(target ? std::move(target) : targetWhereViewIs(m_view))
{
}

UITargetedPreview::UITargetedPreview(Ref<UIView> view, Ref<UIPreviewParameters> parameters)
    : UITargetedPreview(std::move(view), std::move(parameters), nullptr)
{
}

UITargetedPreview::UITargetedPreview(Ref<UIView> view)
    : UITargetedPreview(std::move(view), nullptr, nullptr)
{
}

CGSize UITargetedPreview::size() const
{
    return m_view ? m_view->bounds().size : CGSizeZero;
}
