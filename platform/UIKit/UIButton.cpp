/*
 * Shows an image and a title chosen from per-state tables, over an optional background image. The
 * setters, state changes and tint changes all end in updateContent, which looks up the values for
 * the current state, pushes them into the subviews and asks for a new layout. The subviews are
 * created only once there is something to show, and measuring and layout treat a missing one as
 * zero size.
 */
#include <UIKit/UIButton.h>

#include <algorithm>

namespace {

// Null means the type has no built-in symbol, as for custom and system buttons.
const char* symbolForType(UIButtonType type)
{
    switch (type) {
    case UIButtonType::detailDisclosure:
    case UIButtonType::infoLight:
    case UIButtonType::infoDark: return "info.circle";
    case UIButtonType::contactAdd: return "plus.circle";
    case UIButtonType::close: return "xmark.circle.fill";
    default: return nullptr;
    }
}

} // namespace

UIButton::UIButton()
    : UIButton(CGRectZero)
{
}

UIButton::UIButton(CGRect frame)
    : UIControl(frame)
{
}

Ref<UIButton> UIButton::buttonWithType(UIButtonType type)
{
    auto button = make<UIButton>();
    // The type is set before any content, because updateContent picks colours by it and the title
    // label takes its font size from it when created.
    button->m_type = type;
    if (const char* symbol = symbolForType(type)) {
        if (auto image = UIImage::systemImageNamed(symbol))
            button->setImage(image, UIControlStateNormal);
    }
    button->updateContent();
    return button;
}

// For a button that is both selected and highlighted, the table is tried for the combination, then
// for selected, then for highlighted, and last for normal. An empty result means that not even a
// normal value is set.
template<class T>
std::optional<T> UIButton::lookup(const std::map<UIControlState, T>& table, UIControlState state)
{
    // The exact state, then the single flags by priority, then normal.
    if (auto it = table.find(state); it != table.end())
        return it->second;
    for (UIControlState flag : { UIControlStateDisabled, UIControlStateSelected, UIControlStateHighlighted }) {
        if (state & flag) {
            if (auto it = table.find(flag); it != table.end())
                return it->second;
        }
    }
    if (auto it = table.find(UIControlStateNormal); it != table.end())
        return it->second;
    return std::nullopt;
}

void UIButton::setTitle(std::optional<std::string> title, UIControlState state)
{
    // No title removes the state's own entry, so the state falls back again; an empty string is
    // kept as a value and hides the fallback.
    if (title)
        m_titles[state] = std::move(*title);
    else
        m_titles.erase(state);
    updateContent();
}

std::optional<std::string> UIButton::titleForState(UIControlState state) const
{
    return lookup(m_titles, state);
}

void UIButton::setTitleColor(std::optional<UIColor> color, UIControlState state)
{
    if (color)
        m_titleColors[state] = *color;
    else
        m_titleColors.erase(state);
    updateContent();
}

std::optional<UIColor> UIButton::titleColorForState(UIControlState state) const
{
    return lookup(m_titleColors, state);
}

void UIButton::setImage(Ref<UIImage> image, UIControlState state)
{
    if (image)
        m_images[state] = std::move(image);
    else
        m_images.erase(state);
    updateContent();
}

Ref<UIImage> UIButton::imageForState(UIControlState state) const
{
    return lookup(m_images, state).value_or(nullptr);
}

void UIButton::setBackgroundImage(Ref<UIImage> image, UIControlState state)
{
    if (image)
        m_backgroundImages[state] = std::move(image);
    else
        m_backgroundImages.erase(state);
    updateContent();
}

Ref<UIImage> UIButton::backgroundImageForState(UIControlState state) const
{
    return lookup(m_backgroundImages, state).value_or(nullptr);
}

const Ref<UILabel>& UIButton::titleLabel()
{
    // The font size is chosen once, at creation: 17 for system buttons, 18 for the other types. A
    // font the caller sets later is kept, since updateContent changes only text and colour.
    if (!m_titleLabel) {
        m_titleLabel = make<UILabel>();
        m_titleLabel->setFont(UIFont::systemFontOfSize(m_type == UIButtonType::system ? 17 : 18));
        m_titleLabel->setTextAlignment(NSTextAlignment::center);
        addSubview(m_titleLabel);
    }
    return m_titleLabel;
}

const Ref<UIImageView>& UIButton::imageView()
{
    if (!m_imageView) {
        m_imageView = make<UIImageView>();
        m_imageView->setContentMode(UIViewContentMode::center);
        addSubview(m_imageView);
    }
    return m_imageView;
}

void UIButton::setContentEdgeInsets(UIEdgeInsets insets)
{
    m_contentEdgeInsets = insets;
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

void UIButton::updateContent()
{
    UIControlState current = state();
    auto title = titleForState(current);
    // An existing label is updated even without a title, as it would otherwise go on showing the
    // text of the previous state.
    if (title || m_titleLabel) {
        const auto& label = titleLabel();
        label->setText(title.value_or(""));
        auto color = titleColorForState(current);
        if (!color)
            color = m_type == UIButtonType::custom ? UIColor::whiteColor() : tintColor();
        // The dimming scales the colour's own alpha, so a title at alpha 0.5 drops to 0.1 while
        // highlighted.
        if (m_type == UIButtonType::system && isHighlighted())
            color = color->colorWithAlphaComponent(color->alpha() * 0.2);
        // The lookup falls back to normal, so grey applies only when neither the disabled nor the
        // normal state has a title colour. It comes after the dimming and replaces its result.
        if (!isEnabled() && !titleColorForState(UIControlStateDisabled) && m_type == UIButtonType::system)
            color = UIColor::systemGrayColor();
        label->setTextColor(*color);
    }
    auto image = imageForState(current);
    if (image || m_imageView) {
        const auto& view = imageView();
        view->setImage(image);
        view->setAlpha(m_type == UIButtonType::system && isHighlighted() ? 0.2 : 1);
    }
    auto background = backgroundImageForState(current);
    if (background && !m_backgroundView) {
        m_backgroundView = make<UIImageView>();
        // Index 0 puts the background behind the image and title, whichever of them was created
        // first.
        insertSubview(m_backgroundView, 0);
    }
    if (m_backgroundView)
        m_backgroundView->setImage(background);
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

void UIButton::stateDidChange()
{
    UIControl::stateDidChange();
    updateContent();
}

void UIButton::tintColorDidChange()
{
    UIControl::tintColorDidChange();
    updateContent();
}

// A label with empty text counts as zero, so a cleared title takes no room beside the image.
// Widths add up while the height is that of the taller part.
CGSize UIButton::contentSize() const
{
    CGSize imageSize {}, titleSize {};
    if (m_imageView && m_imageView->image())
        imageSize = m_imageView->image()->size();
    if (m_titleLabel && !m_titleLabel->text().empty())
        titleSize = m_titleLabel->intrinsicContentSize();
    return { imageSize.width + titleSize.width, std::max(imageSize.height, titleSize.height) };
}

CGSize UIButton::intrinsicContentSize() const
{
    CGSize content = contentSize();
    CGSize size { content.width + m_contentEdgeInsets.left + m_contentEdgeInsets.right,
        content.height + m_contentEdgeInsets.top + m_contentEdgeInsets.bottom };
    // The minimum applies after the insets are added: a title 20 high with insets of 3 above and
    // below gives 26, which is raised to 30.
    if (m_type == UIButtonType::system && m_titleLabel && !m_titleLabel->text().empty())
        size.height = std::max(size.height, 30.0);
    return size;
}

CGSize UIButton::sizeThatFits(CGSize) const
{
    return intrinsicContentSize();
}

void UIButton::layoutSubviews()
{
    UIControl::layoutSubviews();
    CGRect area = UIEdgeInsetsInsetRect(bounds(), m_contentEdgeInsets);
    // The background fills the whole bounds; the content insets move only the image and title.
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds());
    CGSize imageSize {}, titleSize {};
    if (m_imageView && m_imageView->image())
        imageSize = m_imageView->image()->size();
    if (m_titleLabel && !m_titleLabel->text().empty()) {
        titleSize = m_titleLabel->intrinsicContentSize();
        // Only the title gives way when space is short. In an area 100 wide with an image of 20, a
        // title of 120 is cut to 80; if the image alone is wider than the area, the title gets 0.
        titleSize.width = std::min(titleSize.width, std::max(0.0, area.size.width - imageSize.width));
    }
    // The image and title are centred as one block. With an area from 0 to 100, an image of 20 and
    // a title of 60, x is 50 - 40 = 10 and the title starts at 30.
    double x = CGRectGetMidX(area) - (imageSize.width + titleSize.width) / 2;
    double midY = CGRectGetMidY(area);
    if (m_imageView)
        m_imageView->setFrame(CGRectMake(x, midY - imageSize.height / 2, imageSize.width, imageSize.height));
    if (m_titleLabel)
        m_titleLabel->setFrame(CGRectMake(x + imageSize.width, midY - titleSize.height / 2, titleSize.width, titleSize.height));
}
