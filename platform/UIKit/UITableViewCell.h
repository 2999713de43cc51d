#pragma once
// UITableViewCell: one row of a table view.
//
// Styles (the device's numbers): defaultStyle 0 (image, then the text label), value1 1 (text on
// the left, the detail in secondary colour on the right), value2 2 (a short blue detail title,
// then the text), subtitle 3 (text over a smaller secondary detail). The labels and the image
// view are made on first use and live in contentView; unused ones are hidden.
//
// Accessory: none, a grey chevron (disclosureIndicator), a tinted checkmark, or an accessory
// view (a switch) that replaces the type; it sits 16 points in from the trailing edge and the
// content view ends before it. Highlighted and selected cells show the grey selection
// background unless selectionStyle is none. prepareForReuse runs when the table hands the cell
// out again.
//
// Main thread only.
#include <UIKit/UIView.h>

#include <string>

class UIImageView;
class UILabel;

enum class UITableViewCellStyle : long { defaultStyle = 0, value1 = 1, value2 = 2, subtitle = 3 };
enum class UITableViewCellAccessoryType : long { none = 0, disclosureIndicator = 1, detailDisclosureButton = 2, checkmark = 3 };
enum class UITableViewCellSelectionStyle : long { none = 0, blue = 1, gray = 2, defaultStyle = 3 };

class UITableViewCell : public UIView {
public:
    OBJC_CLASS(UITableViewCell, UIView)

    static constexpr CGFloat defaultHeight = 44;
    static constexpr CGFloat margin = 16; // leading and trailing content margin

    UITableViewCell(); // defaultStyle, no reuse identifier
    UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier);

    UITableViewCellStyle style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(std::string identifier) { m_reuseIdentifier = std::move(identifier); }

    const Ref<UIView>& contentView() const { return m_contentView; }
    const Ref<UILabel>& textLabel();
    // Null for defaultStyle, as on the device.
    Ref<UILabel> detailTextLabel();
    const Ref<UIImageView>& imageView();

    UITableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(UITableViewCellAccessoryType type);
    const Ref<UIView>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(Ref<UIView> view);

    UITableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(UITableViewCellSelectionStyle style) { m_selectionStyle = style; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted, bool animated = false);

    // The hairline under the cell; the table shows it between rows of a section.
    const Ref<UIView>& separatorView() const { return m_separator; }
    virtual void prepareForReuse();

    void layoutSubviews() override;

private:
    void build();
    void updateSelectionBackground(bool animated);
    void layoutLabels(CGRect content);

    UITableViewCellStyle m_style = UITableViewCellStyle::defaultStyle;
    std::string m_reuseIdentifier;
    Ref<UIView> m_contentView;
    Ref<UIView> m_selectionBackground;
    Ref<UIView> m_separator;
    Ref<UILabel> m_textLabel;
    Ref<UILabel> m_detailLabel;
    Ref<UIImageView> m_imageView;
    Ref<UIImageView> m_accessoryImage; // the chevron or checkmark
    UITableViewCellAccessoryType m_accessoryType = UITableViewCellAccessoryType::none;
    Ref<UIView> m_accessoryView;
    UITableViewCellSelectionStyle m_selectionStyle = UITableViewCellSelectionStyle::defaultStyle;
    bool m_selected = false;
    bool m_highlighted = false;
};
