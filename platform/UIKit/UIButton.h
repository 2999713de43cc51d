#pragma once
// UIButton: a control showing an image and a title side by side, centred (image first), each
// chosen per control state.
//
//  - setTitle:forState:, setTitleColor:forState:, setImage:forState:, setBackgroundImage:
//    forState: — a state without its own value uses the normal one. The shown values follow
//    the state (highlighted, selected, disabled).
//  - titleLabel and imageView are made on first use and are subviews of the button.
//  - Types: custom 0, system 1 (title in the tint colour, dimmed while highlighted),
//    detailDisclosure 2, infoLight 3, infoDark 4, contactAdd 5, close 7. Template images are
//    drawn in the tint colour (through the image view).
//  - intrinsicContentSize: the image's and the title's sizes side by side, plus the content
//    edge insets (system buttons with a title keep at least 30 points of height, as on the
//    device).
//  - touchUpInside is followed by primaryActionTriggered.
//
// Main thread only.
#include <UIKit/UIControl.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

#include <map>
#include <optional>
#include <string>

enum class UIButtonType : long {
    custom = 0,
    system = 1,
    detailDisclosure = 2,
    infoLight = 3,
    infoDark = 4,
    contactAdd = 5,
    close = 7,
};

class UIButton : public UIControl {
public:
    OBJC_CLASS(UIButton, UIControl)

    UIButton();
    explicit UIButton(CGRect frame);
    static Ref<UIButton> buttonWithType(UIButtonType type);

    UIButtonType buttonType() const { return m_type; }

    void setTitle(std::optional<std::string> title, UIControlState state);
    std::optional<std::string> titleForState(UIControlState state) const;
    void setTitleColor(std::optional<UIColor> color, UIControlState state);
    std::optional<UIColor> titleColorForState(UIControlState state) const;
    void setImage(Ref<UIImage> image, UIControlState state);
    Ref<UIImage> imageForState(UIControlState state) const;
    void setBackgroundImage(Ref<UIImage> image, UIControlState state);
    Ref<UIImage> backgroundImageForState(UIControlState state) const;

    // What is shown for the current state.
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    Ref<UIImage> currentImage() const { return imageForState(state()); }

    const Ref<UILabel>& titleLabel();
    const Ref<UIImageView>& imageView();

    UIEdgeInsets contentEdgeInsets() const { return m_contentEdgeInsets; }
    void setContentEdgeInsets(UIEdgeInsets insets);
    bool adjustsImageWhenHighlighted() const { return m_adjustsImageWhenHighlighted; }
    void setAdjustsImageWhenHighlighted(bool adjusts) { m_adjustsImageWhenHighlighted = adjusts; }

    // UIView
    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void tintColorDidChange() override;

protected:
    void stateDidChange() override;
    bool sendsPrimaryActionOnTouchUpInside() const override { return true; }

private:
    template<class T>
    static std::optional<T> lookup(const std::map<UIControlState, T>& table, UIControlState state);
    void updateContent();
    CGSize contentSize() const;

    UIButtonType m_type = UIButtonType::custom;
    std::map<UIControlState, std::string> m_titles;
    std::map<UIControlState, UIColor> m_titleColors;
    std::map<UIControlState, Ref<UIImage>> m_images;
    std::map<UIControlState, Ref<UIImage>> m_backgroundImages;
    Ref<UILabel> m_titleLabel;
    Ref<UIImageView> m_imageView;
    Ref<UIImageView> m_backgroundView;
    UIEdgeInsets m_contentEdgeInsets {};
    bool m_adjustsImageWhenHighlighted = true;
};
