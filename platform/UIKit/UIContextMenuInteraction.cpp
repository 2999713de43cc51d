/*
 * Turns a recognised long press into an open context menu and tracks that menu until it is gone.
 * Attaching to a view installs the recogniser; its began state leads to presentMenuAtLocation(),
 * which questions the delegate step by step and gives up at the first missing answer. The
 * interaction then owns the presentation until presentationDidEnd() releases it, and while it is
 * held no second menu can open.
 */
#include <UIKit/UIContextMenuInteraction.h>

#include <UIKit/UIAction.h>
#include <UIKit/UIContextMenuConfiguration.h>
#include <UIKit/UIContextMenuPresentation.h>
#include <UIKit/UILongPressGestureRecognizer.h>
#include <UIKit/UIMenu.h>
#include <UIKit/UITargetedPreview.h>
#include <UIKit/UIWindow.h>

void UIContextMenuInteractionAnimating::runAnimations()
{
    for (auto& animations : m_animations) {
        if (animations)
            animations();
    }
}

void UIContextMenuInteractionAnimating::runCompletions()
{
    // The list is moved out before it runs, so a completion that adds another does not disturb the
    // loop, and calling this again does not repeat the ones already run.
    auto completions = std::move(m_completions);
    m_completions.clear();
    for (auto& completion : completions) {
        if (completion)
            completion();
    }
}

void UIContextMenuInteraction::objcRegisterMethods(Class cls)
{
    objc::addMember<&UIContextMenuInteraction::longPressed>(cls, "_contextMenuLongPress:");
}

UIContextMenuInteraction::UIContextMenuInteraction(const std::shared_ptr<UIContextMenuInteractionDelegate>& delegate)
    : m_delegate(delegate)
{
}

UIContextMenuInteraction::~UIContextMenuInteraction() = default;

CGPoint UIContextMenuInteraction::locationInView(const UIView* view) const
{
    return view ? view->convertPointFromView(m_location, nullptr) : m_location;
}

void UIContextMenuInteraction::dismissMenu()
{
    if (m_presentation)
        m_presentation->dismiss();
}

void UIContextMenuInteraction::willMoveToView(UIView* view)
{
    // The recogniser must come off while viewPointer() still gives the old view; didMoveToView()
    // makes a fresh one for the next view.
    if (m_recognizer) {
        if (UIView* current = viewPointer())
            current->removeGestureRecognizer(m_recognizer);
        m_recognizer.reset();
    }
}

void UIContextMenuInteraction::didMoveToView(UIView* view)
{
    if (!view)
        return;
    m_recognizer = make<UILongPressGestureRecognizer>(ref(this), sel_registerName("_contextMenuLongPress:"));
    m_recognizer->setMinimumPressDuration(minimumPressDuration);
    view->addGestureRecognizer(m_recognizer);
}

void UIContextMenuInteraction::longPressed(Ref<UIGestureRecognizer> recognizer)
{
    // Acting on began alone gives one request per press, however many later states the recogniser
    // reports.
    if (recognizer && recognizer->state() == UIGestureRecognizerState::began)
        presentMenuAtLocation(recognizer->locationInView(viewPointer()));
}

bool UIContextMenuInteraction::presentMenuAtLocation(CGPoint location)
{
    auto view = this->view();
    UIWindow* window = view ? view->windowPointer() : nullptr;
    // m_presentation covers this interaction's own menu, including while it closes;
    // visiblePresentation() covers one opened by any other interaction.
    if (!window || m_presentation || visiblePresentation())
        return false;
    auto delegate = m_delegate.lock();
    if (!delegate)
        return false;
    // Stored before the delegate is asked, so locationInView() already answers for this press
    // inside the delegate's methods.
    m_location = view->convertPointToView(location, nullptr);
    auto configuration = delegate->contextMenuInteractionConfigurationForMenuAtLocation(this, location);
    if (!configuration || !configuration->actionProvider())
        return false;
    auto menu = configuration->actionProvider()({});
    if (!menu || menu->visibleActions().empty())
        return false;
    auto preview = delegate->contextMenuInteractionPreviewForHighlightingMenuWithConfiguration(this, configuration.get());
    if (!preview || !preview->view())
        preview = make<UITargetedPreview>(view);
    // The delegate's answers may have taken the view out of its window.
    if (!view->windowPointer() || view->windowPointer() != window)
        return false;
    auto self = std::static_pointer_cast<UIContextMenuInteraction>(shared_from_this());
    // Assigned before show(), because show() calls the delegate, which may ask for presentation()
    // or dismiss the menu.
    m_presentation = make<UIContextMenuPresentation>(self, configuration, menu, preview);
    m_presentation->show(*window);
    return true;
}

void UIContextMenuInteraction::presentationDidEnd(UIContextMenuPresentation* presentation)
{
    // The comparison keeps a presentation that ends late from releasing a different one held by
    // now.
    if (m_presentation.get() == presentation)
        m_presentation.reset();
}
