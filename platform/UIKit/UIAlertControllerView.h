#pragma once
// The views of an alert controller, laid out by frames in the window's space (points).
//
// Alert style: the whole window is the dimming backdrop (black, alpha 0.2); in its middle a
// blurred box 270 points wide with corner radius 14: the title (17 pt semibold) and message
// (13 pt), centred and wrapped, 20 points from the top and from the buttons; then the buttons,
// 44 points high, each below a hairline separator. Two actions whose titles fit side by side
// share one row (cancel on the left, a vertical hairline between them); otherwise they are
// stacked with cancel at the bottom.
//
// Action-sheet style: a box 8 points in from the window's sides above the safe area, with the
// title (13 pt semibold) and message (13 pt) in the secondary label colour and the buttons
// (57 points high, 20 pt), and the cancel button in a box of its own 8 points below.
//
// Button titles are in the tint colour (red for destructive, grey when disabled); the cancel
// action, or the preferred action when there is one, is semibold.
//
// Main thread only.
#include <UIKit/UIAlertAction.h>
#include <UIKit/UIAlertController.h>
#include <UIKit/UIControl.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIVisualEffectView.h>

#include <vector>

class UIAlertActionButton : public UIControl {
public:
    OBJC_CLASS(UIAlertActionButton, UIControl)

    UIAlertActionButton(Ref<UIAlertAction> action, bool emphasised, double fontSize);

    const Ref<UIAlertAction>& action() const { return m_action; }
    const Ref<UILabel>& titleLabel() const { return m_titleLabel; }
    bool isEmphasised() const { return m_emphasised; }

    // UIView / UIControl
    void layoutSubviews() override;
    void tintColorDidChange() override;
    void setEnabled(bool enabled) override;
    void setHighlighted(bool highlighted) override;

private:
    void updateColours();

    Ref<UIAlertAction> m_action;
    Ref<UILabel> m_titleLabel;
    bool m_emphasised;
};

class UIAlertControllerView : public UIView {
public:
    OBJC_CLASS(UIAlertControllerView, UIView)

    static constexpr double alertWidth = 270;
    static constexpr double alertButtonHeight = 44;
    static constexpr double sheetButtonHeight = 57;

    explicit UIAlertControllerView(UIAlertControllerStyle style);

    // Rebuilds the labels and buttons. Button taps go to `target` with `buttonAction` (the
    // button as sender), backdrop taps with `backdropAction`. The target is not owned.
    void setContent(const std::string& title, const std::string& message, const std::vector<Ref<UIAlertAction>>& actions,
        const Ref<UIAlertAction>& preferred, const Ref<NSObject>& target, SEL buttonAction, SEL backdropAction);

    const Ref<UIControl>& dimmingView() const { return m_dimming; }
    // The box with the title, message and the buttons (all of them in an alert, all but cancel
    // in a sheet); the sheet's cancel box (null for an alert or a sheet without cancel).
    const Ref<UIVisualEffectView>& box() const { return m_box; }
    const Ref<UIVisualEffectView>& cancelBox() const { return m_cancelBox; }
    const Ref<UILabel>& titleLabel() const { return m_titleLabel; }
    const Ref<UILabel>& messageLabel() const { return m_messageLabel; }
    // In the order shown: left to right, then top to bottom; a sheet's cancel button last.
    const std::vector<Ref<UIAlertActionButton>>& buttons() const { return m_buttons; }
    Ref<UIAlertActionButton> buttonForAction(const UIAlertAction* action) const;

    // UIView
    void layoutSubviews() override;

private:
    Ref<UIView> makeSeparator(UIView& parent);
    double layoutHeader(double width, double top, double bottomPadding);
    void layoutAlert();
    void layoutSheet();

    UIAlertControllerStyle m_style;
    Ref<UIControl> m_dimming;
    Ref<UIVisualEffectView> m_box;
    Ref<UIVisualEffectView> m_cancelBox;
    Ref<UILabel> m_titleLabel;
    Ref<UILabel> m_messageLabel;
    std::vector<Ref<UIAlertActionButton>> m_buttons;
    std::vector<Ref<UIView>> m_separators;
    bool m_sideBySide = false;
};
