/*
 * Drives a view controller's lifecycle: loading the view, pairing appearance callbacks, resolving
 * traits and keeping the child tree and responder chain. Lifecycle callbacks go out as runtime
 * messages from the send helpers, whose selectors are the ones registered here. Appearance is a
 * four-state machine: beginAppearanceTransition() enters a passing state and
 * endAppearanceTransition() settles it, so a begin must come before its end. Traits, the responder
 * chain and the container lookups climb through the parent link, the presenter link or both. The
 * root view holds a plain pointer back to its controller, which setView() and the destructor keep
 * in step.
 */
#include <UIKit/UIViewController.h>

#include <UIKit/UINavigationController.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITabBarController.h>
#include <UIKit/UITabBarItem.h>
#include <UIKit/UIWindow.h>

#include <algorithm>
#include <cstdio>

// The strings must match those passed to sel_registerName in the send helpers, with a trailing
// colon where the method takes an argument. A pointer to a virtual member still dispatches
// virtually, so this one registration also reaches C++ overrides in subclasses.
void UIViewController::objcRegisterMethods(Class cls)
{
    objc::addMember<&UIViewController::viewDidLoad>(cls, "viewDidLoad");
    objc::addMember<&UIViewController::viewWillAppear>(cls, "viewWillAppear:");
    objc::addMember<&UIViewController::viewDidAppear>(cls, "viewDidAppear:");
    objc::addMember<&UIViewController::viewWillDisappear>(cls, "viewWillDisappear:");
    objc::addMember<&UIViewController::viewDidDisappear>(cls, "viewDidDisappear:");
    objc::addMember<&UIViewController::viewWillLayoutSubviews>(cls, "viewWillLayoutSubviews");
    objc::addMember<&UIViewController::viewDidLayoutSubviews>(cls, "viewDidLayoutSubviews");
    objc::addMember<&UIViewController::traitCollectionDidChange>(cls, "traitCollectionDidChange:");
}

UIViewController::UIViewController() = default;

UIViewController::~UIViewController()
{
    // The view can outlive its controller when something else holds it, so its plain back pointer
    // is cleared here. The comparison leaves it alone if the view has since been given to another
    // controller.
    if (m_view && m_view->viewControllerPointer() == this)
        m_view->setViewControllerPointer(nullptr);
    for (auto& child : m_children) {
        // Children can be held elsewhere too. Without this their m_parentPointer would dangle, and
        // the ancestor walks would read freed memory.
        child->m_parent.reset();
        child->m_parentPointer = nullptr;
    }
}

// --- Messages through the runtime ---------------------------------------------------------------

void UIViewController::sendViewDidLoad(UIViewController* controller)
{
    objc::msgSend<void>(controller, sel_registerName("viewDidLoad"));
}

void UIViewController::sendViewWillAppear(UIViewController* controller, bool animated)
{
    // The scope object lives to the end of the function, so it covers the whole message, hooks
    // included. The two disappearance senders set up no such scope.
    UITraitCollectionScope traits(controller->traitCollection());
    objc::msgSend<void, bool>(controller, sel_registerName("viewWillAppear:"), animated);
}

void UIViewController::sendViewDidAppear(UIViewController* controller, bool animated)
{
    UITraitCollectionScope traits(controller->traitCollection());
    objc::msgSend<void, bool>(controller, sel_registerName("viewDidAppear:"), animated);
}

void UIViewController::sendViewWillDisappear(UIViewController* controller, bool animated)
{
    objc::msgSend<void, bool>(controller, sel_registerName("viewWillDisappear:"), animated);
}

void UIViewController::sendViewDidDisappear(UIViewController* controller, bool animated)
{
    objc::msgSend<void, bool>(controller, sel_registerName("viewDidDisappear:"), animated);
}

// Takes any NSObject, not just a controller, so the receiver only has to answer the selector.
void UIViewController::sendTraitCollectionDidChange(NSObject* object, UITraitCollection* previous)
{
    objc::msgSend<void, UITraitCollection*>(object, sel_registerName("traitCollectionDidChange:"), previous);
}

void UIViewController::sendWillLayoutSubviews()
{
    UITraitCollectionScope traits(traitCollection());
    objc::msgSend<void>(this, sel_registerName("viewWillLayoutSubviews"));
}

void UIViewController::sendDidLayoutSubviews()
{
    UITraitCollectionScope traits(traitCollection());
    objc::msgSend<void>(this, sel_registerName("viewDidLayoutSubviews"));
}

// --- The view ---------------------------------------------------------------------------------

const Ref<UIView>& UIViewController::view()
{
    // loadView() has to store its result through setView(). An override that calls view() before
    // that finds m_view still null and starts loadView() again, without end. By the time
    // viewDidLoad is sent m_view is set, so view() can be used freely there.
    if (!m_view) {
        loadView();
        // Covers an override of loadView() that set no view, so that viewDidLoad has one to work
        // with.
        if (!m_view)
            setView(make<UIView>(UIScreen::mainScreen()->bounds()));
        UITraitCollectionScope traits(traitCollection());
        sendViewDidLoad(this);
    }
    // This is a reference to the member itself, so a later setView() changes what the caller sees;
    // copy the Ref to keep the old view.
    return m_view;
}

void UIViewController::loadView()
{
    setView(make<UIView>(UIScreen::mainScreen()->bounds()));
}

void UIViewController::setView(const Ref<UIView>& view)
{
    if (view == m_view)
        return;
    // The old view lets go of this controller first, but only if it still points here.
    if (m_view && m_view->viewControllerPointer() == this)
        m_view->setViewControllerPointer(nullptr);
    m_view = view;
    if (m_view) {
        m_view->setViewControllerPointer(this);
        // The new view has not seen this controller's override yet. With no override set, nothing
        // is recomputed here.
        if (m_overrideStyle != UIUserInterfaceStyle::unspecified)
            m_view->updateTraitsIfNeeded();
    }
}

// --- Appearance -------------------------------------------------------------------------------

void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated)
{
    if (isAppearing) {
        // A repeated begin in the same direction returns before the children are visited as well.
        // A reversal is accepted: a controller that is disappearing can go straight to appearing
        // and gets viewWillAppear: without a viewDidDisappear: in between.
        if (m_appearance == Appearance::appearing || m_appearance == Appearance::appeared)
            return;
        // The state changes before any message goes out, so a callback that begins the same
        // transition again is stopped by the check above. The view is loaded next, which puts
        // viewDidLoad ahead of viewWillAppear:.
        m_appearance = Appearance::appearing;
        // Kept for endAppearanceTransition(), which takes no argument but reports the same flag.
        m_appearanceAnimated = animated;
        (void)view();
        sendViewWillAppear(this, animated);
    } else {
        if (m_appearance == Appearance::disappearing || m_appearance == Appearance::disappeared)
            return;
        m_appearance = Appearance::disappearing;
        m_appearanceAnimated = animated;
        sendViewWillDisappear(this, animated);
    }
    // Children shown inside this controller's view follow it.
    auto children = m_children;
    // The loop runs over a copy because a callback may add or remove children, which would
    // invalidate iterators into m_children. The copy also keeps each child alive until its turn.
    for (auto& child : children) {
        if (child->isViewLoaded() && m_view && child->viewIfLoaded()->isDescendantOfView(m_view.get()))
            child->beginAppearanceTransition(isAppearing, animated);
    }
}

void UIViewController::endAppearanceTransition()
{
    bool animated = m_appearanceAnimated;
    if (m_appearance == Appearance::appearing) {
        m_appearance = Appearance::appeared;
        sendViewDidAppear(this, animated);
    } else if (m_appearance == Appearance::disappearing) {
        m_appearance = Appearance::disappeared;
        sendViewDidDisappear(this, animated);
    } else {
        // Not in a transition, so there is nothing to end and the children are left alone.
        return;
    }
    auto children = m_children;
    // No view check is needed here: a child that was skipped at the begin, such as one whose view
    // is not shown, is still in a settled state and returns at once.
    for (auto& child : children)
        child->endAppearanceTransition();
}

// --- Properties -------------------------------------------------------------------------------

void UIViewController::setTitle(std::string title)
{
    m_title = std::move(title);
    if (auto navigation = navigationController())
        navigation->titleDidChange();
    // Only an existing item is updated; one made later by tabBarItem() picks up m_title then. An
    // item given to setTabBarItem() also has its title replaced here.
    if (m_tabBarItem)
        m_tabBarItem->setTitle(m_title);
}

void UIViewController::setOverrideUserInterfaceStyle(UIUserInterfaceStyle style)
{
    if (style == m_overrideStyle)
        return;
    m_overrideStyle = style;
    // With no view loaded the style just waits, and setView() applies it when a view arrives.
    if (m_view)
        m_view->updateTraitsIfNeeded();
}

Ref<UITraitCollection> UIViewController::traitCollection() const
{
    // The first source that applies wins, starting with this controller's own override. The parent
    // and presenter steps recurse, so a child with no view under a parent overridden to dark
    // resolves to dark. The screen ends the search, so there is an answer even for a controller
    // standing alone.
    if (m_overrideStyle != UIUserInterfaceStyle::unspecified)
        return UITraitCollection::traitCollectionWithUserInterfaceStyle(m_overrideStyle);
    if (m_view)
        return m_view->traitCollection();
    if (m_parentPointer)
        return m_parentPointer->traitCollection();
    if (auto presenter = m_presenting.lock())
        return presenter->traitCollection();
    return UIScreen::mainScreen()->traitCollection();
}

void UIViewController::announceTraitsIfChanged(UIUserInterfaceStyle style)
{
    // For example, calls with light, light, dark record light, do nothing, then send one message
    // whose previous traits are light.
    if (m_announcedStyle && *m_announcedStyle == style)
        return;
    // The first resolution is recorded, not announced, as for views.
    if (!m_announcedStyle) {
        m_announcedStyle = style;
        return;
    }
    // Built before m_announcedStyle is overwritten, and held in a local so the plain pointer
    // passed below stays valid during the message.
    auto previous = UITraitCollection::traitCollectionWithUserInterfaceStyle(*m_announcedStyle);
    m_announcedStyle = style;
    UITraitCollectionScope traits(UITraitCollection::traitCollectionWithUserInterfaceStyle(style));
    sendTraitCollectionDidChange(this, previous.get());
}

Ref<UITabBarItem> UIViewController::tabBarItem()
{
    // The title is copied in at creation; setTitle() keeps it current from then on.
    if (!m_tabBarItem)
        m_tabBarItem = make<UITabBarItem>(m_title, 0);
    return m_tabBarItem;
}

void UIViewController::setTabBarItem(const Ref<UITabBarItem>& item)
{
    m_tabBarItem = item;
}

// --- Containment ------------------------------------------------------------------------------

void UIViewController::addChildViewController(const Ref<UIViewController>& child)
{
    if (!child || child.get() == this)
        return;
    // Adding the same child twice is ignored, so a child appears in m_children at most once.
    if (child->m_parentPointer == this)
        return;
    // A controller has one parent at a time. Moving it from A to B sends
    // didMoveToParentViewController(nullptr) for A before willMoveToParentViewController(B).
    if (child->m_parentPointer)
        child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    // shared_from_this() needs a controller already owned by a shared pointer, so children cannot
    // be added from a constructor.
    auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    // The parent is stored twice: weakly, to hand out owning references, and as a plain pointer
    // for the ancestor walks. Both must be set and cleared together. The parent owns the child and
    // not the reverse, which avoids a reference cycle.
    child->m_parent = self;
    child->m_parentPointer = this;
    m_children.push_back(child);
}

void UIViewController::removeFromParentViewController()
{
    UIViewController* parent = m_parentPointer;
    if (!parent)
        return;
    auto self = std::static_pointer_cast<UIViewController>(shared_from_this()); // the parent held us
    auto& siblings = parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    m_parent.reset();
    m_parentPointer = nullptr;
    // Sent after the links are cut, so parentViewController() is already null inside the callback.
    // The child's view is not touched; taking it out of its superview is left to the caller.
    didMoveToParentViewController(nullptr);
}

Ref<UINavigationController> UIViewController::navigationController() const
{
    // Starts at the parent, so a navigation controller asking for its own gets the one around it,
    // or null.
    for (UIViewController* ancestor = m_parentPointer; ancestor; ancestor = ancestor->m_parentPointer) {
        if (auto* navigation = dynamic_cast<UINavigationController*>(ancestor))
            return ref(navigation);
    }
    return nullptr;
}

Ref<UITabBarController> UIViewController::tabBarController() const
{
    for (UIViewController* ancestor = m_parentPointer; ancestor; ancestor = ancestor->m_parentPointer) {
        if (auto* tabs = dynamic_cast<UITabBarController*>(ancestor))
            return ref(tabs);
    }
    return nullptr;
}

Ref<UIViewController> UIViewController::presentingViewController() const
{
    if (auto presenter = m_presenting.lock())
        return presenter;
    // A child of a presented controller reports its parent's presenter, as on the device.
    if (m_parentPointer)
        return m_parentPointer->presentingViewController();
    return nullptr;
}

UIModalPresentationStyle UIViewController::resolvedPresentationStyle() const
{
    // Narrows every style to fullScreen, overFullScreen or pageSheet, the only values the
    // presentation code has to compare against. There is no default label, so a compiler can warn
    // when an enumerator is added without a case.
    switch (m_modalPresentationStyle) {
    case UIModalPresentationStyle::fullScreen:
    case UIModalPresentationStyle::currentContext:
        return UIModalPresentationStyle::fullScreen;
    case UIModalPresentationStyle::overFullScreen:
    case UIModalPresentationStyle::overCurrentContext:
    case UIModalPresentationStyle::custom:
        return UIModalPresentationStyle::overFullScreen;
    case UIModalPresentationStyle::automatic:
    case UIModalPresentationStyle::none:
    case UIModalPresentationStyle::pageSheet:
    case UIModalPresentationStyle::formSheet:
    case UIModalPresentationStyle::popover:
        break;
    }
    return UIModalPresentationStyle::pageSheet;
}

// --- Responder chain --------------------------------------------------------------------------

UIResponder* UIViewController::nextResponderPointer() const
{
    // A view in a hierarchy passes events to its superview; the presenter and then the parent are
    // used only when there is none.
    if (m_view && m_view->superviewPointer())
        return m_view->superviewPointer();
    // The locked reference ends with this statement, so the returned pointer is good only while
    // something else owns the presenter.
    if (auto presenter = m_presenting.lock())
        return presenter.get();
    if (m_parentPointer)
        return m_parentPointer;
    return nullptr;
}

Ref<UIResponder> UIViewController::nextResponder() const
{
    return ref(nextResponderPointer());
}

std::string UIViewController::description() const
{
    char buffer[128];
    // snprintf cuts a class name that is too long for the buffer and still terminates the string.
    std::snprintf(buffer, sizeof buffer, "<%s: %p>", className().c_str(), static_cast<const void*>(this));
    return buffer;
}
