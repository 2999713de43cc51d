/*
 * Shows a title with a column of text lines under it. The strings live in m_lines and become
 * labels once the view is loaded; rebuildLines replaces the whole set of labels and asks for
 * layout, and viewDidLayoutSubviews then places them.
 */
#include "TitledPageController.h"

#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>

TitledPageController::TitledPageController(std::string title, std::vector<std::string> lines)
    : m_lines(std::move(lines))
{
    setTitle(std::move(title));
}

void TitledPageController::viewDidLoad()
{
    view()->setBackgroundColor(UIColor::systemBackgroundColor());
    m_titleLabel = make<UILabel>();
    m_titleLabel->setText(title());
    m_titleLabel->setFont(UIFont::boldSystemFontOfSize(34));
    view()->addSubview(m_titleLabel);
    rebuildLines();
}

void TitledPageController::setLines(std::vector<std::string> lines)
{
    m_lines = std::move(lines);
    if (isViewLoaded())
        rebuildLines();
}

void TitledPageController::rebuildLines()
{
    // The old labels leave the view before the list is cleared, since the list is how they are
    // found; otherwise they would stay on screen behind the new ones.
    for (auto& label : m_lineLabels)
        label->removeFromSuperview();
    m_lineLabels.clear();
    for (const auto& line : m_lines) {
        auto label = make<UILabel>();
        label->setText(line);
        label->setTextColor(UIColor::secondaryLabelColor());
        view()->addSubview(label);
        m_lineLabels.push_back(label);
    }
    view()->setNeedsLayout();
}

void TitledPageController::viewDidLayoutSubviews()
{
    CGRect area = view()->bounds();
    CGFloat y = view()->safeAreaInsets().top + 8;
    // With a top inset of 20 the title sits at y 28, the first line at 28 + 41 + 16 = 85 and the
    // second at 115.
    m_titleLabel->setFrame(CGRectMake(20, y, area.size.width - 40, 41));
    y += 41 + 16;
    for (auto& label : m_lineLabels) {
        label->setFrame(CGRectMake(20, y, area.size.width - 40, 22));
        y += 30;
    }
}
