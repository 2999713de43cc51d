/*
 * Assembles a row from fixed layers and from labels and images made on first use, and positions
 * them by hand. Layout first gives the accessory its room at the right edge, sizes the content
 * view to what is left, then fills that from the left with image and labels according to the
 * style. Selection and highlighting are two flags that share one background view, shown or hidden
 * through its alpha. Changes that affect the arrangement only request a layout pass.
 */
#include <UIKit/UITableViewCell.h>

#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

#include <algorithm>

namespace {

constexpr CGFloat imageSide = 29;
constexpr CGFloat imageTextGap = 15;
constexpr CGFloat accessoryGap = 8;
constexpr double highlightFade = 0.3;

Ref<UILabel> makeLabel(double size, UIColor colour)
{
    auto label = make<UILabel>();
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(colour);
    label->setUserInteractionEnabled(false);
    return label;
}

} // namespace

UITableViewCell::UITableViewCell()
{
    build();
}

UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
{
    build();
}

void UITableViewCell::build()
{
    setFrame(CGRectMake(0, 0, 320, defaultHeight));
    setBackgroundColor(UIColor::secondarySystemGroupedBackgroundColor());
    // Subviews stack in the order they are added: the highlight lies under the content and the
    // separator over both.
    m_selectionBackground = make<UIView>(bounds());
    m_selectionBackground->setBackgroundColor(UIColor::systemGray4Color());
    m_selectionBackground->setAlpha(0);
    m_selectionBackground->setUserInteractionEnabled(false);
    addSubview(m_selectionBackground);
    m_contentView = make<UIView>(bounds());
    addSubview(m_contentView);
    m_separator = make<UIView>();
    m_separator->setBackgroundColor(UIColor::separatorColor());
    m_separator->setUserInteractionEnabled(false);
    addSubview(m_separator);
}

const Ref<UILabel>& UITableViewCell::textLabel()
{
    // Asking for the label creates it, so the layout code tests the member directly and an unused
    // label costs nothing.
    if (!m_textLabel) {
        m_textLabel = makeLabel(17, UIColor::labelColor());
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel;
}

Ref<UILabel> UITableViewCell::detailTextLabel()
{
    // The default style has no second label, so callers must be ready for null.
    if (m_style == UITableViewCellStyle::defaultStyle)
        return nullptr;
    if (!m_detailLabel) {
        switch (m_style) {
        case UITableViewCellStyle::value2:
            m_detailLabel = makeLabel(15, UIColor::systemBlueColor());
            break;
        case UITableViewCellStyle::subtitle:
            m_detailLabel = makeLabel(15, UIColor::secondaryLabelColor());
            break;
        default:
            m_detailLabel = makeLabel(17, UIColor::secondaryLabelColor());
            break;
        }
        m_contentView->addSubview(m_detailLabel);
        setNeedsLayout();
    }
    return m_detailLabel;
}

const Ref<UIImageView>& UITableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = make<UIImageView>();
        m_imageView->setContentMode(UIViewContentMode::scaleAspectFit);
        m_contentView->addSubview(m_imageView);
        setNeedsLayout();
    }
    return m_imageView;
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type)
{
    m_accessoryType = type;
    // The image view is created even for a type without a picture; the layout tests its image, not
    // whether the view exists.
    if (!m_accessoryImage) {
        m_accessoryImage = make<UIImageView>();
        m_accessoryImage->setContentMode(UIViewContentMode::scaleAspectFit);
        m_accessoryImage->setUserInteractionEnabled(false);
        addSubview(m_accessoryImage);
    }
    switch (type) {
    case UITableViewCellAccessoryType::disclosureIndicator:
        m_accessoryImage->setImage(UIImage::systemImageNamed("chevron.right"));
        m_accessoryImage->setTintColor(UIColor::tertiaryLabelColor());
        break;
    case UITableViewCellAccessoryType::checkmark:
        m_accessoryImage->setImage(UIImage::systemImageNamed("checkmark"));
        // Clears the grey that an earlier chevron may have left on this shared image view.
        m_accessoryImage->setTintColor(std::nullopt);
        break;
    default:
        m_accessoryImage->setImage(nullptr);
        break;
    }
    setNeedsLayout();
}

void UITableViewCell::setAccessoryView(Ref<UIView> view)
{
    if (m_accessoryView)
        m_accessoryView->removeFromSuperview();
    m_accessoryView = std::move(view);
    if (m_accessoryView)
        addSubview(m_accessoryView);
    setNeedsLayout();
}

void UITableViewCell::setSelected(bool selected, bool animated)
{
    m_selected = selected;
    updateSelectionBackground(animated);
}

void UITableViewCell::setHighlighted(bool highlighted, bool animated)
{
    m_highlighted = highlighted;
    updateSelectionBackground(animated);
}

void UITableViewCell::updateSelectionBackground(bool animated)
{
    // Either flag is enough, so ending a highlight does not hide the background of a cell that is
    // still selected. Selection style none suppresses both.
    bool shown = (m_selected || m_highlighted) && m_selectionStyle != UITableViewCellSelectionStyle::none;
    auto apply = [this, shown] { m_selectionBackground->setAlpha(shown ? 1 : 0); };
    // Outside a window there is nothing to see fading, so the alpha is set at once.
    if (animated && window())
        UIView::animateWithDuration(highlightFade, apply);
    else
        apply();
}

// Clears the two flags and nothing else: text, images and accessory of the previous row remain
// until they are set anew.
void UITableViewCell::prepareForReuse()
{
    setSelected(false);
    setHighlighted(false);
}

void UITableViewCell::layoutSubviews()
{
    UIView::layoutSubviews();
    CGRect b = bounds();
    m_selectionBackground->setFrame(b);

    CGFloat trailing = b.size.width;
    // A custom view wins over the accessory type's image. In a cell 320 wide, a view 50 wide
    // starts at 320 - margin - 50, and the content ends 8 points before it.
    if (m_accessoryView) {
        CGSize size = m_accessoryView->bounds().size;
        trailing = b.size.width - margin - size.width;
        m_accessoryView->setFrame(CGRectMake(trailing, (b.size.height - size.height) / 2, size.width, size.height));
        trailing -= accessoryGap;
    } else if (m_accessoryImage && m_accessoryImage->image()) {
        CGSize size = m_accessoryType == UITableViewCellAccessoryType::checkmark ? CGSizeMake(17, 17) : CGSizeMake(12, 17);
        trailing = b.size.width - margin - size.width;
        m_accessoryImage->setFrame(CGRectMake(trailing, (b.size.height - size.height) / 2, size.width, size.height));
        trailing -= accessoryGap;
    }
    // The floor of 0 covers an accessory that needs more room than the cell has.
    m_contentView->setFrame(CGRectMake(0, 0, std::max<CGFloat>(0, trailing), b.size.height));
    layoutLabels(m_contentView->bounds());
}

void UITableViewCell::layoutLabels(CGRect content)
{
    // x is the left edge of the free space and moves right as parts are placed; an image advances
    // it by 29 + 15 = 44.
    CGFloat x = margin;
    if (m_imageView && m_imageView->image()) {
        m_imageView->setHidden(false);
        m_imageView->setFrame(CGRectMake(x, (content.size.height - imageSide) / 2, imageSide, imageSide));
        x += imageSide + imageTextGap;
    } else if (m_imageView) {
        m_imageView->setHidden(true);
    }
    // Starts level with the text but runs to the cell's own right edge, under the accessory. It is
    // placed before value2 moves x, so there it starts at the detail column.
    m_separator->setFrame(CGRectMake(x, bounds().size.height - 0.33, bounds().size.width - x, 0.33));

    bool hasAccessory = m_accessoryView || (m_accessoryImage && m_accessoryImage->image());
    // With an accessory the content view already ends short of it, so no further margin is taken
    // off.
    CGFloat right = content.size.width - (hasAccessory ? 0 : margin);
    CGFloat width = std::max<CGFloat>(0, right - x);
    CGFloat h = content.size.height;
    auto fit = [](const Ref<UILabel>& label, CGFloat limit) {
        CGSize s = label->sizeThatFits(CGSizeMake(limit, 1e6));
        // The width is capped at the limit in case the label reports more; the height is the one
        // measured for that limit.
        return CGSizeMake(std::min(s.width, limit), s.height);
    };
    // An empty detail is hidden and takes no room, so the text is laid out as if there were none.
    bool detail = m_detailLabel && !m_detailLabel->text().empty();
    if (m_detailLabel)
        m_detailLabel->setHidden(!detail);
    switch (m_style) {
    case UITableViewCellStyle::value1:
        if (detail) {
            // The detail is measured first, limited to half the width, and the text gets the rest.
            // With 300 free, a detail of 80 leaves 300 - 80 - 8 = 212.
            CGSize d = fit(m_detailLabel, width / 2);
            m_detailLabel->setFrame(CGRectMake(right - d.width, (h - d.height) / 2, d.width, d.height));
            width -= d.width + accessoryGap;
        }
        break;
    case UITableViewCellStyle::value2:
        if (detail) {
            // The detail fills a fixed column of 91 points whatever its text needs, so the main
            // texts of such rows line up 97 points further right.
            CGSize d = fit(m_detailLabel, 91);
            m_detailLabel->setFrame(CGRectMake(x, (h - d.height) / 2, 91, d.height));
            x += 91 + 6;
            width = std::max<CGFloat>(0, right - x);
        }
        break;
    case UITableViewCellStyle::subtitle:
        if (detail && m_textLabel) {
            CGSize t = fit(m_textLabel, width);
            CGSize d = fit(m_detailLabel, width);
            // Both labels are centred as one block: in 44 points, heights of 20 and 18 give a top
            // of 3 and put the detail at 23. Returning here keeps the code below from centring the
            // text alone.
            CGFloat top = (h - t.height - d.height) / 2;
            m_textLabel->setFrame(CGRectMake(x, top, width, t.height));
            m_detailLabel->setFrame(CGRectMake(x, top + t.height, width, d.height));
            return;
        }
        break;
    default:
        break;
    }
    // Reached by the other styles, and by subtitle when one of its labels is absent or the detail
    // is empty: the text is centred in the width left over.
    if (m_textLabel) {
        CGSize t = fit(m_textLabel, width);
        m_textLabel->setFrame(CGRectMake(x, (h - t.height) / 2, width, t.height));
    }
}
