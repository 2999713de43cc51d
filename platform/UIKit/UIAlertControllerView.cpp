/*
 * Builds and lays out the views of an alert or action sheet. setContent throws away the old
 * buttons and lines, decides the order and whether two buttons fit side by side, and creates new
 * ones; the layout pass then only places what it finds. The two steps share m_buttons and
 * m_separators, which run in parallel, one entry per action, with a null separator where no line
 * is drawn. Buttons report taps to the target given to setContent, and each action reports enabled
 * changes back to its current button.
 */
#include <UIKit/UIAlertControllerView.h>

#include <UIKit/UIBlurEffect.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIScreen.h>

#include <algorithm>

namespace {

constexpr double kAlertCornerRadius = 14;
constexpr double kSheetCornerRadius = 13;
constexpr double kSheetInset = 8;       // from the window's sides, and between the sheet's boxes
constexpr double kHeaderInset = 16;     // left and right of the title and message
constexpr double kHeaderPadding = 20;   // above the title and below the message (alert)
constexpr double kSheetHeaderPadding = 14;
constexpr double kTitleMessageGap = 4;
constexpr double kButtonTitleInset = 8; // a side-by-side title must fit inside this

// One device pixel in points: a scale of 3 gives a third of a point. A scale of zero falls back to
// 1 instead of dividing by it.
double hairline()
{
    double scale = UIScreen::mainScreen()->scale();
    return scale > 0 ? 1 / scale : 1;
}

Ref<UIVisualEffectView> makeBox(double cornerRadius)
{
    auto box = make<UIVisualEffectView>(UIBlurEffect::effectWithStyle(UIBlurEffectStyle::systemThickMaterial));
    box->layer()->setCornerRadius(cornerRadius);
    // Without clipping, the square corners of a highlighted button would stick out of the rounded
    // box.
    box->setClipsToBounds(true);
    return box;
}

// Height of a wrapped label `width` points wide; zero for a hidden one.
double wrappedHeight(const UILabel& label, double width)
{
    if (label.isHidden())
        return 0;
    // The height of 10000 stands for no limit, so only the width makes the text wrap.
    return label.sizeThatFits({ width, 10000 }).height;
}

Ref<UIFont> buttonFont(double size, bool emphasised)
{
    return UIFont::systemFontOfSize(size, emphasised ? UIFontWeightSemibold : UIFontWeightRegular);
}

// The preferred action is bold; without one, the cancel action.
bool isEmphasised(const Ref<UIAlertAction>& action, const Ref<UIAlertAction>& preferred)
{
    return preferred ? action == preferred : action->style() == UIAlertActionStyle::cancel;
}

// The width of `text` on one line, points.
double titleWidth(const std::string& text, const Ref<UIFont>& font)
{
    // Measuring with a real label and the button's own font keeps the result in step with what the
    // button will draw.
    auto label = make<UILabel>();
    label->setFont(font);
    label->setText(text);
    return label->sizeThatFits({ 10000, 10000 }).width;
}

} // namespace

// --- UIAlertActionButton -----------------------------------------------------------------------

UIAlertActionButton::UIAlertActionButton(Ref<UIAlertAction> action, bool emphasised, double fontSize)
    : m_action(std::move(action))
    , m_titleLabel(make<UILabel>())
    , m_emphasised(emphasised)
{
    m_titleLabel->setText(m_action->title());
    m_titleLabel->setFont(buttonFont(fontSize, emphasised));
    m_titleLabel->setTextAlignment(NSTextAlignment::center);
    m_titleLabel->setLineBreakMode(NSLineBreakMode::byTruncatingMiddle);
    // Touches then land on the button, which is the control that tracks them.
    m_titleLabel->setUserInteractionEnabled(false);
    addSubview(m_titleLabel);
    // The base version is enough here, since updateColours follows directly.
    UIControl::setEnabled(m_action->isEnabled());
    updateColours();
}

void UIAlertActionButton::layoutSubviews()
{
    m_titleLabel->setFrame(CGRectInset(bounds(), kButtonTitleInset, 0));
}

void UIAlertActionButton::tintColorDidChange()
{
    // Ordinary enabled buttons draw their title in the tint colour, so it has to be fetched again.
    updateColours();
}

void UIAlertActionButton::setEnabled(bool enabled)
{
    UIControl::setEnabled(enabled);
    updateColours();
}

void UIAlertActionButton::setHighlighted(bool highlighted)
{
    UIControl::setHighlighted(highlighted);
    if (highlighted)
        setBackgroundColor(UIColor::dynamic(UIColor::colorWithWhite(0, 0.1), UIColor::colorWithWhite(1, 0.1)));
    else
        setBackgroundColor(std::nullopt);
}

void UIAlertActionButton::updateColours()
{
    // Disabled is tested first, so a disabled destructive button is grey and not red.
    if (!isEnabled())
        m_titleLabel->setTextColor(UIColor::tertiaryLabelColor());
    else if (m_action->style() == UIAlertActionStyle::destructive)
        m_titleLabel->setTextColor(UIColor::systemRedColor());
    else
        m_titleLabel->setTextColor(tintColor());
}

// --- UIAlertControllerView ---------------------------------------------------------------------

UIAlertControllerView::UIAlertControllerView(UIAlertControllerStyle style)
    : m_style(style)
    , m_dimming(make<UIControl>())
    , m_box(makeBox(style == UIAlertControllerStyle::alert ? kAlertCornerRadius : kSheetCornerRadius))
    , m_titleLabel(make<UILabel>())
    , m_messageLabel(make<UILabel>())
{
    m_dimming->setBackgroundColor(UIColor::colorWithWhite(0, 0.2));
    addSubview(m_dimming);
    addSubview(m_box);
    bool alert = style == UIAlertControllerStyle::alert;
    m_titleLabel->setFont(UIFont::systemFontOfSize(alert ? 17 : 13, UIFontWeightSemibold));
    m_messageLabel->setFont(UIFont::systemFontOfSize(13));
    for (auto* label : { m_titleLabel.get(), m_messageLabel.get() }) {
        // Zero lines means no limit, so long texts wrap and the box grows with them.
        label->setNumberOfLines(0);
        label->setTextAlignment(NSTextAlignment::center);
        label->setTextColor(alert ? UIColor::labelColor() : UIColor::secondaryLabelColor());
        m_box->contentView()->addSubview(ref(label));
    }
}

// Rebuilds everything from the arguments, so it can be called any number of times, also while the
// alert is shown. Frames are left to the next layout pass.
void UIAlertControllerView::setContent(const std::string& title, const std::string& message,
    const std::vector<Ref<UIAlertAction>>& actions, const Ref<UIAlertAction>& preferred, const Ref<NSObject>& target,
    SEL buttonAction, SEL backdropAction)
{
    for (auto& button : m_buttons)
        button->removeFromSuperview();
    for (auto& separator : m_separators) {
        if (separator)
            separator->removeFromSuperview();
    }
    m_buttons.clear();
    m_separators.clear();
    if (m_cancelBox) {
        m_cancelBox->removeFromSuperview();
        m_cancelBox.reset();
    }

    m_titleLabel->setText(title);
    m_titleLabel->setHidden(title.empty());
    m_messageLabel->setText(message);
    m_messageLabel->setHidden(message.empty());
    // The backdrop control outlives each rebuild, unlike the buttons, so its earlier targets are
    // removed before the new one is added.
    m_dimming->removeTarget(nullptr, nullptr, UIControlEventAllEvents);
    m_dimming->addTarget(target, backdropAction, UIControlEventTouchUpInside);

    bool alert = m_style == UIAlertControllerStyle::alert;
    double fontSize = alert ? 17 : 20;
    Ref<UIAlertAction> cancel;
    std::vector<Ref<UIAlertAction>> others;
    for (const auto& action : actions) {
        // Only the first cancel action gets the special place; a further one would be listed among
        // the others.
        if (action->style() == UIAlertActionStyle::cancel && !cancel)
            cancel = action;
        else
            others.push_back(action);
    }
    auto makeButton = [&](const Ref<UIAlertAction>& action) {
        auto button = make<UIAlertActionButton>(action, isEmphasised(action, preferred), fontSize);
        button->addTarget(target, buttonAction, UIControlEventTouchUpInside);
        // The button holds its action, and the action holds this observer, so a strong capture
        // would form a cycle and neither would be freed. An action has one observer slot, so the
        // newest button replaces the previous one.
        Weak<UIAlertActionButton> weakButton = button;
        action->setEnabledObserver([weakButton](bool enabled) {
            if (auto button = weakButton.lock())
                button->setEnabled(enabled);
        });
        return button;
    };

    // The order shown: side by side cancel first, stacked cancel last.
    std::vector<Ref<UIAlertAction>> order;
    m_sideBySide = false;
    if (alert && actions.size() == 2) {
        // With two actions and one of them cancel, others holds exactly one entry, so front() is
        // valid. Without a cancel action both stay in the order added.
        order = cancel ? std::vector<Ref<UIAlertAction>> { cancel, others.front() } : others;
        // The button insets its label by 8 points on each side, so a title may be 16 points
        // narrower than half the alert at most. One title that is too wide is enough to stack both
        // buttons.
        double room = alertWidth / 2 - 2 * kButtonTitleInset;
        m_sideBySide = true;
        for (const auto& action : order) {
            if (titleWidth(action->title(), buttonFont(fontSize, isEmphasised(action, preferred))) > room)
                m_sideBySide = false;
        }
    }
    // Also reached when two titles did not fit, so the order is built afresh with cancel last.
    if (!m_sideBySide) {
        order = others;
        if (cancel)
            order.push_back(cancel);
    }

    bool hasHeader = !title.empty() || !message.empty();
    auto& content = *m_box->contentView();
    for (std::size_t i = 0; i < order.size(); ++i) {
        auto button = makeButton(order[i]);
        // In a sheet the cancel button leaves the main box for its own. It still pushes a null
        // separator, which keeps the indices of both vectors aligned.
        bool ownBox = !alert && order[i] == cancel;
        if (ownBox) {
            m_cancelBox = makeBox(kSheetCornerRadius);
            addSubview(m_cancelBox);
            m_cancelBox->contentView()->addSubview(button);
            m_separators.push_back(nullptr);
        } else {
            bool first = i == 0;
            // Side by side: one line above the row, one between the two buttons.
            bool needsLine = m_sideBySide ? true : (!first || hasHeader);
            // In a stack the first button gets a line only below a header: three actions without
            // title and message give null, line, line.
            m_separators.push_back(needsLine ? makeSeparator(content) : nullptr);
            content.addSubview(button);
        }
        m_buttons.push_back(button);
    }
    setNeedsLayout();
}

Ref<UIView> UIAlertControllerView::makeSeparator(UIView& parent)
{
    auto line = make<UIView>();
    line->setBackgroundColor(UIColor::separatorColor());
    line->setUserInteractionEnabled(false);
    parent.addSubview(line);
    return line;
}

Ref<UIAlertActionButton> UIAlertControllerView::buttonForAction(const UIAlertAction* action) const
{
    // Compares by identity, so actions with equal titles are told apart; an action without a
    // button gives null.
    for (const auto& button : m_buttons) {
        if (button->action().get() == action)
            return button;
    }
    return nullptr;
}

// Places both labels and returns the height used, which is where the buttons start. With padding
// 20, a title 20 high and a message 16 high, that is 20 + 20 + 4 + 16 + 20 = 80.
double UIAlertControllerView::layoutHeader(double width, double top, double bottomPadding)
{
    double textWidth = width - 2 * kHeaderInset;
    double titleHeight = wrappedHeight(*m_titleLabel, textWidth);
    double messageHeight = wrappedHeight(*m_messageLabel, textWidth);
    // With no text the padding is dropped too, so the first button sits at the very top of the
    // box.
    if (titleHeight == 0 && messageHeight == 0)
        return 0;
    double y = top;
    m_titleLabel->setFrame(CGRectMake(kHeaderInset, y, textWidth, titleHeight));
    y += titleHeight;
    if (titleHeight > 0 && messageHeight > 0)
        y += kTitleMessageGap;
    m_messageLabel->setFrame(CGRectMake(kHeaderInset, y, textWidth, messageHeight));
    return y + messageHeight + bottomPadding;
}

void UIAlertControllerView::layoutSubviews()
{
    m_dimming->setFrame(bounds());
    if (m_style == UIAlertControllerStyle::alert)
        layoutAlert();
    else
        layoutSheet();
}

void UIAlertControllerView::layoutAlert()
{
    double line = hairline();
    double y = layoutHeader(alertWidth, kHeaderPadding, kHeaderPadding);
    // setContent sets this flag only for exactly two actions and then gives both a separator, so
    // the fixed indices and the unchecked pointers hold.
    if (m_sideBySide) {
        double half = alertWidth / 2;
        m_separators[0]->setFrame(CGRectMake(0, y, alertWidth, line));
        m_separators[1]->setFrame(CGRectMake(half, y, line, alertButtonHeight));
        m_buttons[0]->setFrame(CGRectMake(0, y, half, alertButtonHeight));
        m_buttons[1]->setFrame(CGRectMake(half, y, half, alertButtonHeight));
        y += alertButtonHeight;
    } else {
        // Lines overlap the top edge of their button and add no height, so the box is the header
        // plus one button height per action.
        for (std::size_t i = 0; i < m_buttons.size(); ++i) {
            if (m_separators[i])
                m_separators[i]->setFrame(CGRectMake(0, y, alertWidth, line));
            m_buttons[i]->setFrame(CGRectMake(0, y, alertWidth, alertButtonHeight));
            y += alertButtonHeight;
        }
    }
    CGRect area = bounds();
    // Bounds and centre stay meaningful if the box carries a transform, which a frame does not.
    m_box->setBounds(CGRectMake(0, 0, alertWidth, y));
    m_box->setCenter({ CGRectGetMidX(area), CGRectGetMidY(area) });
}

void UIAlertControllerView::layoutSheet()
{
    CGRect area = bounds();
    // The shorter side sets the width, so the sheet keeps it on rotation. An area of 390 by 844
    // gives 374 with x at 8; turned to 844 by 390 it is still 374, with x at 235.
    double width = std::min(area.size.width, area.size.height) - 2 * kSheetInset;
    double x = CGRectGetMidX(area) - width / 2;
    double line = hairline();
    double y = layoutHeader(width, kSheetHeaderPadding, kSheetHeaderPadding);
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        // The cancel button fills its own box from the origin and must not advance y, which
        // measures the main box only.
        if (m_cancelBox && m_buttons[i]->superviewPointer() == m_cancelBox->contentView().get()) {
            m_buttons[i]->setFrame(CGRectMake(0, 0, width, sheetButtonHeight));
            continue;
        }
        if (m_separators[i])
            m_separators[i]->setFrame(CGRectMake(0, y, width, line));
        m_buttons[i]->setFrame(CGRectMake(0, y, width, sheetButtonHeight));
        y += sheetButtonHeight;
    }
    // The larger of the two margins counts, not their sum: in a height of 844, a safe area of 34
    // gives 810 and one of 0 gives 836.
    double bottom = area.size.height - std::max(safeAreaInsets().bottom, kSheetInset);
    if (m_cancelBox) {
        m_cancelBox->setFrame(CGRectMake(x, bottom - sheetButtonHeight, width, sheetButtonHeight));
        // The main box ends one gap above the cancel box.
        bottom -= sheetButtonHeight + kSheetInset;
    }
    // A sheet with just a cancel action and no text leaves the main box empty, so it is hidden.
    m_box->setHidden(y == 0);
    m_box->setFrame(CGRectMake(x, bottom - y, width, y));
}
