/*
 * Shows one context menu over a window and takes it down again. show() builds a full-window
 * container with the backdrop, the preview platter and the action panel, in that order because the
 * panel is placed by the platter's frame, then fades it in. Row taps, title lookups and outside
 * taps all end in close(), which fades the container out and runs the chosen action last.
 * m_dismissing lets only the first of these take effect, and a weak process-wide slot records
 * which menu is on screen.
 */
#include <UIKit/UIContextMenuPresentation.h>

#include <QuartzCore/CAShapeLayer.h>
#include <UIKit/UIAction.h>
#include <UIKit/UIBlurEffect.h>
#include <UIKit/UIContextMenuConfiguration.h>
#include <UIKit/UIContextMenuInteraction.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIMenu.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITargetedPreview.h>
#include <UIKit/UIViewRendering.h>
#include <UIKit/UIWindow.h>

#include <algorithm>

namespace {

constexpr double kPanelCornerRadius = 13;
constexpr double kPanelGap = 8;          // between the preview and the panel
constexpr double kWindowMargin = 16;     // the panel keeps this far inside the window
constexpr double kHeaderHeight = 32;
constexpr double kSectionGap = 8;
constexpr double kRowInset = 16;
constexpr double kCheckColumn = 40;      // title start when a check mark may show
constexpr double kCheckSize = 18;
constexpr double kImageSize = 22;
constexpr double kPreviewCornerRadius = 10;

// Weak, so the slot does not keep a menu alive; ownership stays with the interaction, and the slot
// reads as null once the presentation is destroyed.
Weak<UIContextMenuPresentation>& visibleSlot()
{
    static Weak<UIContextMenuPresentation> slot;
    return slot;
}

// One device pixel in points: 0.5 at scale 2. A scale of zero or less falls back to a full point.
double hairline()
{
    double scale = UIScreen::mainScreen()->scale();
    return scale > 0 ? 1 / scale : 1;
}

// One marked action is enough to give every row the check column, so that all titles start at the
// same x.
bool anyMarked(const UIMenu& menu)
{
    for (const auto& action : menu.visibleActions()) {
        if (action->state() != UIMenuElementState::off)
            return true;
    }
    return false;
}

} // namespace

// Defined here, not with the rest of its class, because the slot is local to this file.
Ref<UIContextMenuPresentation> UIContextMenuInteraction::visiblePresentation()
{
    return visibleSlot().lock();
}

// --- UIContextMenuActionRow ---------------------------------------------------------------------

UIContextMenuActionRow::UIContextMenuActionRow(Ref<UIAction> action, bool checkColumn)
    : m_action(std::move(action))
    , m_titleLabel(make<UILabel>())
    , m_imageView(make<UIImageView>(m_action->image()))
    , m_checkmarkView(make<UIImageView>(UIImage::systemImageNamed("checkmark")))
    , m_mixedMark(make<UIView>())
    , m_checkColumn(checkColumn)
{
    bool disabled = m_action->isDisabled();
    // Disabled is tested first, so an action that is both disabled and destructive is dimmed, not
    // red.
    UIColor colour = disabled ? UIColor::tertiaryLabelColor()
        : m_action->isDestructive() ? UIColor::systemRedColor()
                                    : UIColor::labelColor();
    m_titleLabel->setText(m_action->title());
    m_titleLabel->setFont(UIFont::systemFontOfSize(17));
    m_titleLabel->setTextColor(colour);
    for (auto* image : { m_imageView.get(), m_checkmarkView.get() }) {
        image->setContentMode(UIViewContentMode::scaleAspectFit);
        image->setTintColor(colour);
    }
    // Both marks exist in every row, and the action's state shows at most one of them. The state
    // is read here once, so a later change to the action does not alter the row.
    m_checkmarkView->setHidden(m_action->state() != UIMenuElementState::on);
    m_mixedMark->setBackgroundColor(colour);
    m_mixedMark->setHidden(m_action->state() != UIMenuElementState::mixed);
    for (auto* view : { static_cast<UIView*>(m_titleLabel.get()), static_cast<UIView*>(m_imageView.get()),
             static_cast<UIView*>(m_checkmarkView.get()), m_mixedMark.get() }) {
        // Touches pass through the parts to the row itself, which is the control that sends the
        // tap.
        view->setUserInteractionEnabled(false);
        addSubview(ref(view));
    }
    UIControl::setEnabled(!disabled);
}

void UIContextMenuActionRow::layoutSubviews()
{
    CGSize size = bounds().size;
    double titleX = m_checkColumn ? kCheckColumn : kRowInset;
    // In a row 250 wide the title may run to 234. An image takes 212..234 and moves that end back
    // by 30 to 204, leaving 8 points between them; with a check column the title then spans
    // 40..204.
    double titleEnd = size.width - kRowInset;
    if (m_action->image()) {
        m_imageView->setFrame(CGRectMake(size.width - kRowInset - kImageSize, (size.height - kImageSize) / 2, kImageSize, kImageSize));
        titleEnd -= kImageSize + 8;
    }
    m_imageView->setHidden(!m_action->image());
    m_checkmarkView->setFrame(CGRectMake(14, (size.height - kCheckSize) / 2, kCheckSize, kCheckSize));
    m_mixedMark->setFrame(CGRectMake(16, size.height / 2 - 1, 12, 2));
    // The width is held at zero when a narrow row leaves no room between the two ends.
    m_titleLabel->setFrame(CGRectMake(titleX, 0, std::max(0.0, titleEnd - titleX), size.height));
}

void UIContextMenuActionRow::setHighlighted(bool highlighted)
{
    UIControl::setHighlighted(highlighted);
    // Darkens the row in light appearance and lightens it in dark. Clearing the colour afterwards
    // lets the panel's material show through again.
    if (highlighted)
        setBackgroundColor(UIColor::dynamic(UIColor::colorWithWhite(0, 0.1), UIColor::colorWithWhite(1, 0.1)));
    else
        setBackgroundColor(std::nullopt);
}

// --- UIContextMenuPresentation ---------------------------------------------------------------

void UIContextMenuPresentation::objcRegisterMethods(Class cls)
{
    objc::addMember<&UIContextMenuPresentation::rowTapped>(cls, "_contextMenuRowTapped:");
    objc::addMember<&UIContextMenuPresentation::backdropTapped>(cls, "_contextMenuBackdropTapped");
}

UIContextMenuPresentation::UIContextMenuPresentation(const Ref<UIContextMenuInteraction>& interaction,
    Ref<UIContextMenuConfiguration> configuration, Ref<UIMenu> menu, Ref<UITargetedPreview> preview)
    : m_interaction(interaction)
    , m_configuration(std::move(configuration))
    , m_menu(std::move(menu))
    , m_preview(std::move(preview))
{
}

UIContextMenuPresentation::~UIContextMenuPresentation()
{
    // Taken away with its interaction (or the interaction's view) while still on screen.
    if (m_container)
        m_container->removeFromSuperview();
}

void UIContextMenuPresentation::show(UIWindow& window)
{
    CGRect area = window.bounds();
    auto self = std::static_pointer_cast<UIContextMenuPresentation>(shared_from_this());
    // Recorded before the delegate is called below, so an attempt to open another menu from there
    // is refused.
    visibleSlot() = self;

    m_container = make<UIView>(area);
    m_container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

    m_backdrop = make<UIControl>(area);
    auto blur = make<UIVisualEffectView>(UIBlurEffect::effectWithStyle(UIBlurEffectStyle::systemUltraThinMaterial));
    blur->setFrame(area);
    // The blur covers the whole backdrop; without this it would take the taps meant for the
    // control beneath it.
    blur->setUserInteractionEnabled(false);
    blur->contentView()->setBackgroundColor(UIColor::colorWithWhite(0, 0.1));
    m_backdrop->addSubview(blur);
    m_backdrop->addTarget(self, sel_registerName("_contextMenuBackdropTapped"), UIControlEventTouchUpInside);
    m_container->addSubview(m_backdrop);

    // The platter must exist before buildPanel() reads its frame. The targeted preview is not
    // needed after that, as the platter carries its own picture, so it is released.
    buildPreview(*m_preview);
    m_preview.reset();
    buildPanel(area, window);

    // The delegate fills the animator before the transition starts, so what it adds joins the same
    // fade. An interaction or delegate that is gone is skipped and the menu still opens.
    auto animator = make<UIContextMenuInteractionAnimating>();
    if (auto interaction = m_interaction.lock()) {
        if (auto delegate = interaction->delegate())
            delegate->contextMenuInteractionWillDisplayMenuForConfiguration(interaction.get(), m_configuration.get(), animator.get());
    }
    window.addSubview(m_container);
    // The starting alpha is set outside any animation, so that the fade begins at 0 even when
    // show() is called inside another animation block.
    UIView::performWithoutAnimation([&] { m_container->setAlpha(0); });
    // Interaction is allowed during the fade, so a quick tap on a row or the backdrop counts. The
    // animation block captures locals by reference and has to run before show() returns; the
    // completion outlives the call and so copies the animator.
    UIView::animateWithDuration(showDuration, 0, UIViewAnimationOptionAllowUserInteraction,
        [&] {
            m_container->setAlpha(1);
            animator->runAnimations();
        },
        [animator](bool) { animator->runCompletions(); });
}

void UIContextMenuPresentation::buildPreview(const UITargetedPreview& preview)
{
    const Ref<UIView>& source = preview.view();
    CGSize size = preview.size();
    const auto& parameters = preview.parameters();
    const auto& target = preview.target();

    m_platter = make<UIView>(CGRectMake(0, 0, size.width, size.height));
    m_platter->setUserInteractionEnabled(false);
    // A background given by the parameters wins; otherwise the platter gets the system background,
    // seen wherever the picture is transparent.
    m_platter->setBackgroundColor(parameters->backgroundColor().value_or(UIColor::systemBackgroundColor()));
    // The outline comes from one of two sources: a given path becomes a mask, and otherwise the
    // corners are rounded and clipped.
    if (parameters->visiblePath()) {
        auto mask = make<CAShapeLayer>();
        mask->setFrame(m_platter->bounds());
        mask->setPath(*parameters->visiblePath());
        m_platter->layer()->setMask(mask);
    } else {
        // Follows the source view's own corners, and uses 10 points when the source has none.
        double radius = source->layer()->cornerRadius();
        m_platter->layer()->setCornerRadius(radius > 0 ? radius : kPreviewCornerRadius);
        m_platter->setClipsToBounds(true);
    }
    // The platter shows a picture of the source and not the view itself, so the source stays where
    // it is in its own hierarchy.
    auto image = make<UIImageView>(UIViewSnapshotImage(*source));
    image->setFrame(m_platter->bounds());
    m_platter->addSubview(image);

    // The window centre is used directly because the container is laid over the window's bounds.
    // The transform acts about that centre and so does not move it.
    m_platter->setCenter(target->centerInWindow());
    m_platter->setTransform(target->transform());
    m_container->addSubview(m_platter);
}

// Call only after buildPreview(), as the platter is not checked for null. The frame includes the
// target's transform, so a scaled preview reports its scaled size.
CGRect UIContextMenuPresentation::previewFrameInWindow() const
{
    return m_platter->frame();
}

void UIContextMenuPresentation::buildPanel(const CGRect& area, const UIWindow& window)
{
    m_panel = make<UIVisualEffectView>(UIBlurEffect::effectWithStyle(UIBlurEffectStyle::systemThickMaterial));
    m_panel->layer()->setCornerRadius(kPanelCornerRadius);
    m_panel->setClipsToBounds(true);
    UIView& content = *m_panel->contentView();
    bool checkColumn = anyMarked(*m_menu);
    auto self = std::static_pointer_cast<UIContextMenuPresentation>(shared_from_this());

    // y is the top of the next entry while the panel is filled, and the panel's height once all
    // entries are in.
    double y = 0;
    bool lineBeforeNext = false; // a row or header above: rows get a hairline on top
    bool gapBeforeNext = false;  // a section ended: the next entry starts after a gap
    // Clears both flags: the gap already separates the sections, so the entry after it needs no
    // hairline.
    auto gap = [&] {
        auto view = make<UIView>(CGRectMake(0, y, panelWidth, kSectionGap));
        view->setBackgroundColor(UIColor::dynamic(UIColor::colorWithWhite(0, 0.08), UIColor::colorWithWhite(0, 0.3)));
        content.addSubview(view);
        y += kSectionGap;
        lineBeforeNext = false;
        gapBeforeNext = false;
    };
    auto header = [&](const std::string& title) {
        if (gapBeforeNext)
            gap();
        auto label = make<UILabel>(CGRectMake(kRowInset, y, panelWidth - 2 * kRowInset, kHeaderHeight));
        label->setText(title);
        label->setFont(UIFont::systemFontOfSize(13));
        label->setTextColor(UIColor::secondaryLabelColor());
        content.addSubview(label);
        y += kHeaderHeight;
        lineBeforeNext = true;
    };
    auto row = [&](const Ref<UIAction>& action) {
        if (gapBeforeNext)
            gap();
        // The line lies on the row's top edge and adds nothing to y, so each row still counts for
        // exactly one row height.
        if (lineBeforeNext) {
            auto line = make<UIView>(CGRectMake(0, y, panelWidth, hairline()));
            line->setBackgroundColor(UIColor::separatorColor());
            content.addSubview(line);
        }
        auto view = make<UIContextMenuActionRow>(action, checkColumn);
        view->setFrame(CGRectMake(0, y, panelWidth, UIContextMenuActionRow::height));
        view->addTarget(self, sel_registerName("_contextMenuRowTapped:"), UIControlEventTouchUpInside);
        content.addSubview(view);
        // The rows are kept in display order, with hidden actions left out.
        m_rows.push_back(view);
        y += UIContextMenuActionRow::height;
        lineBeforeNext = true;
    };
    // A std::function because the lambda calls itself for nested menus, flattening them into one
    // panel. For an untitled menu of action A, a submenu holding B, then action C, the result is
    // A, gap, B, gap, C: three row heights plus 16 points and no hairlines.
    std::function<void(const UIMenu&)> section = [&](const UIMenu& menu) {
        if (!menu.title().empty())
            header(menu.title());
        for (const auto& child : menu.children()) {
            if (auto action = cast<UIAction>(child)) {
                if (!action->isHidden())
                    row(action);
            } else if (auto inner = cast<UIMenu>(child)) {
                // A submenu with nothing to show is passed over whole, so it leaves neither a lone
                // header nor an extra gap.
                if (inner->visibleActions().empty())
                    continue;
                // A submenu that opens the panel gets no gap above it.
                if (y > 0)
                    gapBeforeNext = true;
                section(*inner);
                // The gap is only noted here and drawn when another entry follows, so the panel
                // does not end with one, and nested sections ending together share a single gap.
                gapBeforeNext = true;
            }
        }
    };
    section(*m_menu);

    // Placement beside the preview, inside the window's safe area.
    CGRect preview = previewFrameInWindow();
    UIEdgeInsets safe = window.windowSafeAreaInsets();
    // A preview centred in the left half shares its left edge with the panel; otherwise their
    // right edges line up.
    double x = CGRectGetMidX(preview) <= CGRectGetMidX(area) ? CGRectGetMinX(preview) : CGRectGetMaxX(preview) - panelWidth;
    // With a 250-point panel in a 390-point window starting at 0, x stays within 16..124. The
    // inner max keeps the upper bound from dropping below the lower one in a narrow window, which
    // std::clamp requires.
    x = std::clamp(x, area.origin.x + kWindowMargin, std::max(area.origin.x + kWindowMargin, CGRectGetMaxX(area) - kWindowMargin - panelWidth));
    double top = CGRectGetMaxY(preview) + kPanelGap;
    double lowest = CGRectGetMaxY(area) - safe.bottom - kPanelGap;
    // Below the preview is the first choice, above it the second, and overlapping it the last.
    // With lowest at 762, a top limit of 48 and a 200-point panel, a preview spanning 300..700
    // fails below (908) but fits above at 92. One spanning 100..700 would need -108, so the panel
    // goes to 562, over the preview.
    if (top + y > lowest) {
        double above = CGRectGetMinY(preview) - kPanelGap - y;
        top = above >= area.origin.y + safe.top + kPanelGap ? above : std::max(area.origin.y + safe.top + kPanelGap, lowest - y);
    }
    m_panel->setFrame(CGRectMake(x, top, panelWidth, y));
    m_container->addSubview(m_panel);
}

// True means that closing has begun; the handler normally runs later, when the fade ends. An
// action is refused while the menu is closing, or if it is null, disabled or not among the menu's
// visible actions.
bool UIContextMenuPresentation::chooseAction(const Ref<UIAction>& action)
{
    if (m_dismissing || !action || action->isDisabled())
        return false;
    auto visible = m_menu->visibleActions();
    if (std::find(visible.begin(), visible.end(), action) == visible.end())
        return false;
    close(action);
    return true;
}

bool UIContextMenuPresentation::chooseActionWithTitle(const std::string& title)
{
    for (const auto& action : m_menu->visibleActions()) {
        // Disabled matches are passed over, so when two actions share a title the first enabled
        // one is chosen.
        if (action->title() == title && !action->isDisabled())
            return chooseAction(action);
    }
    return false;
}

bool UIContextMenuPresentation::dismiss()
{
    if (m_dismissing)
        return false;
    close(nullptr);
    return true;
}

void UIContextMenuPresentation::rowTapped(Ref<UIControl> sender)
{
    // A sender that is not a row casts to null and is ignored.
    if (auto row = cast<UIContextMenuActionRow>(sender))
        chooseAction(row->action());
}

void UIContextMenuPresentation::backdropTapped()
{
    dismiss();
}

void UIContextMenuPresentation::close(Ref<UIAction> action)
{
    // Set before the delegate is called, so a dismissal or choice made from inside willEnd returns
    // false and does not start a second close.
    m_dismissing = true;
    // The completion below holds this reference, so the presentation survives the fade even if its
    // interaction lets go of it.
    auto self = std::static_pointer_cast<UIContextMenuPresentation>(shared_from_this());
    auto interaction = m_interaction.lock();
    auto delegate = interaction ? interaction->delegate() : nullptr;
    auto animator = make<UIContextMenuInteractionAnimating>();
    std::optional<CGPoint> destination;
    if (delegate) {
        // willEnd is sent before the dismissing preview is asked for, and both come before the
        // animation, so the animator's additions and the destination are ready for it.
        delegate->contextMenuInteractionWillEndForConfiguration(interaction.get(), m_configuration.get(), animator.get());
        auto dismissing = delegate->contextMenuInteractionPreviewForDismissingMenuWithConfiguration(interaction.get(), m_configuration.get());
        if (dismissing && dismissing->target())
            destination = dismissing->target()->centerInWindow();
    }
    // Nothing was put on screen, so there is nothing to fade: the interaction is told and the
    // action runs before close() returns.
    if (!m_container) {
        if (interaction)
            interaction->presentationDidEnd(this);
        if (action)
            action->performWithSender();
        return;
    }
    UIView::animateWithDuration(dismissDuration, 0, 0,
        [&] {
            m_container->setAlpha(0);
            if (destination)
                m_platter->setCenter(*destination);
            animator->runAnimations();
        },
        [self, action, animator](bool) {
            // The order matters. The view and slot go first, then the delegate's completions run
            // while the interaction still holds this presentation, then the interaction releases
            // it. The handler comes last, so it may open a new menu, even from the same
            // interaction.
            self->m_container->removeFromSuperview();
            // Cleared only if it still names this menu, so a later one is not forgotten.
            if (visibleSlot().lock() == self)
                visibleSlot().reset();
            animator->runCompletions();
            if (auto interaction = self->m_interaction.lock())
                interaction->presentationDidEnd(self.get());
            if (action)
                action->performWithSender();
        });
}
