#pragma once
// An open context menu: the views it adds to the window and the choice made in it.
//
// Views (window points), added on top of the window's subviews in one container that fades
// in over 0.25 s and out over 0.2 s:
//  - the backdrop over the whole window: a thin blur with a light dimming; a tap on it closes
//    the menu without choosing anything;
//  - the preview: the previewed view's image (taken as the menu opens) of the view's bounds
//    size, centred at the preview target's centre with its transform, over the preview
//    parameters' background colour, cut to the visible path (default: a rounded rectangle);
//    it takes no touches;
//  - the panel: a blurred rounded box 250 points wide, 8 points below the preview (above it
//    when there is no room below), aligned with the preview's leading edge on the left half of
//    the window and its trailing edge on the right half, kept 16 points inside the window.
//    It lists the menu's title (13 pt, secondary colour) when not empty, then one 44-point row
//    per visible action: a check mark before the title for state on (a dash for mixed), the
//    title (17 pt; red when destructive, grey and untappable when disabled) and the action's
//    image at the trailing end. A nested menu is its own section, after an 8-point gap.
//
// The presentation is owned by the interaction that opened it and sees it weakly. It lets the
// preview go once its image is taken: the preview holds the interaction's view (and its target
// a container), which owns the interaction, so keeping it would keep them all alive.
//
// Main thread only.
#include <ObjC/NSObject.h>
#include <UIKit/UIControl.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIVisualEffectView.h>

#include <string>
#include <vector>

class UIAction;
class UIMenu;
class UIContextMenuConfiguration;
class UIContextMenuInteraction;
class UITargetedPreview;
class UIWindow;

class UIContextMenuActionRow : public UIControl {
public:
    OBJC_CLASS(UIContextMenuActionRow, UIControl)

    static constexpr double height = 44;

    // `checkColumn`: leave room for the check mark before the title.
    UIContextMenuActionRow(Ref<UIAction> action, bool checkColumn);

    const Ref<UIAction>& action() const { return m_action; }
    const Ref<UILabel>& titleLabel() const { return m_titleLabel; }
    // The action's image (null image when it has none).
    const Ref<UIImageView>& imageView() const { return m_imageView; }
    // Shows "checkmark" for state on; hidden otherwise.
    const Ref<UIImageView>& checkmarkView() const { return m_checkmarkView; }

    // UIView / UIControl
    void layoutSubviews() override;
    void setHighlighted(bool highlighted) override;

private:
    Ref<UIAction> m_action;
    Ref<UILabel> m_titleLabel;
    Ref<UIImageView> m_imageView;
    Ref<UIImageView> m_checkmarkView;
    Ref<UIView> m_mixedMark;
    bool m_checkColumn;
};

class UIContextMenuPresentation : public NSObject {
public:
    OBJC_CLASS_WITH_METHODS(UIContextMenuPresentation, NSObject)

    static constexpr double panelWidth = 250;
    static constexpr double showDuration = 0.25;
    static constexpr double dismissDuration = 0.2;

    UIContextMenuPresentation(const Ref<UIContextMenuInteraction>& interaction, Ref<UIContextMenuConfiguration> configuration,
        Ref<UIMenu> menu, Ref<UITargetedPreview> preview);
    ~UIContextMenuPresentation() override;

    // Builds the views into `window` and fades them in.
    void show(UIWindow& window);

    const Ref<UIContextMenuConfiguration>& configuration() const { return m_configuration; }
    const Ref<UIMenu>& menu() const { return m_menu; }
    bool isDismissing() const { return m_dismissing; }

    // The views (null before show()).
    const Ref<UIView>& containerView() const { return m_container; }
    const Ref<UIControl>& backdropView() const { return m_backdrop; }
    const Ref<UIView>& previewPlatterView() const { return m_platter; }
    const Ref<UIVisualEffectView>& panelView() const { return m_panel; }
    const std::vector<Ref<UIContextMenuActionRow>>& rows() const { return m_rows; }

    // Closes the menu and then runs `action`'s handler (null: close without choosing). False,
    // doing nothing, when the menu is already closing or the action is not an enabled visible
    // action of this menu.
    bool chooseAction(const Ref<UIAction>& action);
    // The first enabled visible action with exactly this title.
    bool chooseActionWithTitle(const std::string& title);
    // Closes without choosing; false when already closing.
    bool dismiss();

private:
    void rowTapped(Ref<UIControl> sender);
    void backdropTapped();
    void close(Ref<UIAction> action);
    void buildPreview(const UITargetedPreview& preview);
    void buildPanel(const CGRect& windowBounds, const UIWindow& window);
    CGRect previewFrameInWindow() const;

    Weak<UIContextMenuInteraction> m_interaction;
    Ref<UIContextMenuConfiguration> m_configuration;
    Ref<UIMenu> m_menu;
    Ref<UITargetedPreview> m_preview;
    bool m_dismissing = false;

    Ref<UIView> m_container;
    Ref<UIControl> m_backdrop;
    Ref<UIView> m_platter;
    Ref<UIVisualEffectView> m_panel;
    std::vector<Ref<UIContextMenuActionRow>> m_rows;
};
