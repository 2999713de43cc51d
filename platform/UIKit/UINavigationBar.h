#pragma once
// UINavigationBar: the bar along the top of a navigation controller. It covers the status bar
// area (the window's top safe-area inset) and a 44-point band below it with the title centred
// in semibold 17 points and, when there is a page to go back to, a tinted back button (a
// chevron and the previous page's title, or "Back" when that is empty or too long) at its
// leading edge. A translucent bar background with a hairline along its bottom.
//
// A tap on the back button calls onBack (the navigation controller pops). Main thread only.
#include <UIKit/UIView.h>

#include <functional>
#include <optional>
#include <string>

class UIButton;
class UILabel;

class UINavigationBar : public UIView {
public:
    OBJC_CLASS_WITH_METHODS(UINavigationBar, UIView)

    static constexpr CGFloat barHeight = 44;

    UINavigationBar();

    void setTitle(const std::string& title);
    const Ref<UILabel>& titleLabel() const { return m_title; }
    // Nothing: no back button.
    void setBackTitle(std::optional<std::string> previousTitle);
    const Ref<UIButton>& backButton() const { return m_back; }
    std::function<void()> onBack;

    // The bar's height in a window: the top safe-area inset plus 44.
    CGFloat preferredHeight() const;
    void layoutSubviews() override;

private:
    void backTapped();

    Ref<UILabel> m_title;
    Ref<UIButton> m_back;
    Ref<UIView> m_hairline;
};
