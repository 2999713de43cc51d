#pragma once
// UIContextMenuInteraction: a long press on its view opens a context menu.
//
//  - Added to a view with UIView::addInteraction, it attaches its own long-press recogniser
//    (minimum duration 0.5 s on the process clock) to the view, beside the view's other
//    recognisers and controls: a shorter press or a tap reaches them as before; once the press
//    is recognised the view's touches are cancelled, as for any recogniser.
//  - When the press is recognised the delegate is asked for a configuration at the press's
//    location in the view's bounds space (points). Null, a configuration whose action provider
//    gives no menu (or a menu without visible actions), a delegate that is gone, a view not in
//    a window, or another context menu already on screen: nothing opens.
//  - Otherwise the delegate may give the preview to highlight (default: the view itself where
//    it is), and the menu opens in the view's window (UIContextMenuPresentation.h): a blurred
//    backdrop, the preview, and the panel of actions. willDisplayMenu is sent as it opens.
//  - Choosing an action (a tap on its row, or UIKitChooseMenuAction) or tapping outside the
//    panel closes the menu: the delegate gets willEnd (its animator's animations run with the
//    closing animation, its completions after) and, when the delegate gives a dismissing
//    preview, the preview moves to that target's centre as the menu fades. Once the menu is
//    gone the chosen action's handler runs (none for a tap outside).
//  - The delegate is weak; the interaction holds the open menu.
//
// Main thread only.
#include <CoreGraphics/CGGeometry.h>
#include <UIKit/UIInteraction.h>

#include <functional>
#include <memory>
#include <vector>

class UIContextMenuConfiguration;
class UIContextMenuInteraction;
class UIContextMenuPresentation;
class UIGestureRecognizer;
class UILongPressGestureRecognizer;
class UITargetedPreview;

// The animations and completions a delegate adds to the menu's opening or closing.
class UIContextMenuInteractionAnimating : public NSObject {
public:
    OBJC_CLASS(UIContextMenuInteractionAnimating, NSObject)

    // Run inside the transition's animation block.
    void addAnimations(std::function<void()> animations) { m_animations.push_back(std::move(animations)); }
    // Run once the transition is over.
    void addCompletion(std::function<void()> completion) { m_completions.push_back(std::move(completion)); }

    // Framework.
    void runAnimations();
    void runCompletions();

private:
    std::vector<std::function<void()>> m_animations;
    std::vector<std::function<void()>> m_completions;
};

// Every operation but the first is optional. Pointers are borrows for the call.
class UIContextMenuInteractionDelegate {
public:
    virtual ~UIContextMenuInteractionDelegate() = default;
    // contextMenuInteraction:configurationForMenuAtLocation: — location in the interaction's
    // view, points. Null: no menu.
    virtual Ref<UIContextMenuConfiguration> contextMenuInteractionConfigurationForMenuAtLocation(
        UIContextMenuInteraction* interaction, CGPoint location) = 0;
    // contextMenuInteraction:previewForHighlightingMenuWithConfiguration: — null: the view.
    virtual Ref<UITargetedPreview> contextMenuInteractionPreviewForHighlightingMenuWithConfiguration(
        UIContextMenuInteraction* interaction, UIContextMenuConfiguration* configuration)
    {
        return nullptr;
    }
    // contextMenuInteraction:previewForDismissingMenuWithConfiguration: — null: fade in place.
    virtual Ref<UITargetedPreview> contextMenuInteractionPreviewForDismissingMenuWithConfiguration(
        UIContextMenuInteraction* interaction, UIContextMenuConfiguration* configuration)
    {
        return nullptr;
    }
    // contextMenuInteraction:willDisplayMenuForConfiguration:animator:
    virtual void contextMenuInteractionWillDisplayMenuForConfiguration(UIContextMenuInteraction* interaction,
        UIContextMenuConfiguration* configuration, UIContextMenuInteractionAnimating* animator)
    {
    }
    // contextMenuInteraction:willEndForConfiguration:animator:
    virtual void contextMenuInteractionWillEndForConfiguration(UIContextMenuInteraction* interaction,
        UIContextMenuConfiguration* configuration, UIContextMenuInteractionAnimating* animator)
    {
    }
};

class UIContextMenuInteraction : public UIInteraction {
public:
    OBJC_CLASS_WITH_METHODS(UIContextMenuInteraction, UIInteraction)

    static constexpr double minimumPressDuration = 0.5; // seconds

    // initWithDelegate: (held weakly)
    explicit UIContextMenuInteraction(const std::shared_ptr<UIContextMenuInteractionDelegate>& delegate);
    ~UIContextMenuInteraction() override;

    std::shared_ptr<UIContextMenuInteractionDelegate> delegate() const { return m_delegate.lock(); }

    // Where the last menu was asked for, in `view`'s space (null: the window's).
    CGPoint locationInView(const UIView* view) const;
    // Closes the open menu without choosing anything; nothing when none is open.
    void dismissMenu();
    // The menu this interaction has open (also while it closes), or null.
    const Ref<UIContextMenuPresentation>& presentation() const { return m_presentation; }
    // The recogniser that opens the menu (null while the interaction has no view).
    const Ref<UILongPressGestureRecognizer>& presentationRecognizer() const { return m_recognizer; }

    // What a recognised press does, at `location` in the view's bounds space. True when a menu
    // opened.
    bool presentMenuAtLocation(CGPoint location);

    // The context menu on screen in this process (at most one), or null.
    static Ref<UIContextMenuPresentation> visiblePresentation();

    // UIInteraction
    void willMoveToView(UIView* view) override;
    void didMoveToView(UIView* view) override;

    // Framework: the presentation is gone from the screen.
    void presentationDidEnd(UIContextMenuPresentation* presentation);

private:
    void longPressed(Ref<UIGestureRecognizer> recognizer);

    std::weak_ptr<UIContextMenuInteractionDelegate> m_delegate;
    Ref<UILongPressGestureRecognizer> m_recognizer;
    Ref<UIContextMenuPresentation> m_presentation;
    CGPoint m_location {}; // window points
};
