/*
 * Turns the items, headers and footers of a collection view into frames and answers which of them
 * lie in a rectangle or belong to an index path. prepareLayout does all the placing in one pass
 * and fills the shared tables; the two queries only read them, so they answer from the last
 * preparation. Property setters place nothing themselves, they just mark the layout stale. The
 * arithmetic treats y as the scroll axis, while stored frames are in real content coordinates, so
 * each read or write of a frame in that arithmetic goes through swapped.
 */
#include <UIKit/UICollectionView.h>
#include <UIKit/UICollectionViewLayout.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Room for rounding: four items of a quarter of the width fill a line exactly.
constexpr CGFloat kFitTolerance = 1e-6;

// The layout is computed along "lines" that run across the scroll axis; a horizontal layout
// swaps x and y on the way in and out.
CGSize swapped(CGSize size, bool horizontal) { return horizontal ? CGSize { size.height, size.width } : size; }
CGRect swapped(CGRect rect, bool horizontal)
{
    return horizontal ? CGRect { { rect.origin.y, rect.origin.x }, { rect.size.height, rect.size.width } } : rect;
}
// Exchanges top with left and bottom with right. Like the other overloads it is its own inverse,
// so the same call converts in either direction.
UIEdgeInsets swapped(UIEdgeInsets insets, bool horizontal)
{
    return horizontal ? UIEdgeInsets { insets.left, insets.top, insets.right, insets.bottom } : insets;
}

} // namespace

void UICollectionViewLayout::invalidateLayout()
{
    // Without a collection view the flag alone records the stale state.
    m_valid = false;
    if (m_collectionView)
        m_collectionView->setNeedsLayout();
}

// Like the setters below, stores the value first and invalidates even when it is unchanged.
void UICollectionViewFlowLayout::setScrollDirection(UICollectionViewScrollDirection direction) { m_scrollDirection = direction; invalidateLayout(); }
void UICollectionViewFlowLayout::setMinimumLineSpacing(CGFloat spacing) { m_minimumLineSpacing = spacing; invalidateLayout(); }
void UICollectionViewFlowLayout::setMinimumInteritemSpacing(CGFloat spacing) { m_minimumInteritemSpacing = spacing; invalidateLayout(); }
void UICollectionViewFlowLayout::setItemSize(CGSize size) { m_itemSize = size; invalidateLayout(); }
void UICollectionViewFlowLayout::setHeaderReferenceSize(CGSize size) { m_headerReferenceSize = size; invalidateLayout(); }
void UICollectionViewFlowLayout::setFooterReferenceSize(CGSize size) { m_footerReferenceSize = size; invalidateLayout(); }
void UICollectionViewFlowLayout::setSectionInset(UIEdgeInsets inset) { m_sectionInset = inset; invalidateLayout(); }

void UICollectionViewFlowLayout::prepareLayout()
{
    // The tables are emptied before the view check, so a layout without a view answers with no
    // elements and a zero content size.
    m_attributes.clear();
    m_itemIndex.clear();
    m_reachBefore.clear();
    m_startAfter.clear();
    m_contentSize = CGSizeZero;
    UICollectionView* view = collectionView();
    if (!view)
        return;
    bool horizontal = m_scrollDirection == UICollectionViewScrollDirection::horizontal;
    // Null when there is no delegate or it does not implement the flow protocol; the layout's own
    // properties then apply. With a delegate, value_or falls back separately for each value it
    // leaves unanswered.
    auto flow = std::dynamic_pointer_cast<UICollectionViewDelegateFlowLayout>(view->delegate());
    // Extent across the lines (the width of a vertical layout).
    CGFloat across = swapped(view->bounds().size, horizontal).width;
    CGFloat along = 0; // position on the scroll axis

    long sections = view->numberOfSections();
    m_itemIndex.resize(static_cast<size_t>(std::max(0L, sections)));
    for (long section = 0; section < sections; ++section) {
        UIEdgeInsets inset = swapped(flow ? flow->insetForSectionAtIndex(view, this, section).value_or(m_sectionInset) : m_sectionInset, horizontal);
        CGFloat lineSpacing = flow ? flow->minimumLineSpacingForSectionAtIndex(view, this, section).value_or(m_minimumLineSpacing) : m_minimumLineSpacing;
        CGFloat itemSpacing = flow ? flow->minimumInteritemSpacingForSectionAtIndex(view, this, section).value_or(m_minimumInteritemSpacing) : m_minimumInteritemSpacing;
        CGSize header = swapped(flow ? flow->referenceSizeForHeaderInSection(view, this, section).value_or(m_headerReferenceSize) : m_headerReferenceSize, horizontal);
        CGSize footer = swapped(flow ? flow->referenceSizeForFooterInSection(view, this, section).value_or(m_footerReferenceSize) : m_footerReferenceSize, horizontal);

        if (header.height > 0) {
            // Headers and footers enter m_attributes but not m_itemIndex, so they are found by
            // rectangle and not by item index path.
            m_attributes.push_back({ UICollectionElementCategory::supplementaryView, UICollectionElementKindSectionHeader,
                NSIndexPath::indexPathForItem(0, section), swapped(CGRect { { 0, along }, { across, header.height } }, horizontal) });
            along += header.height;
        }
        along += inset.top;

        long items = view->numberOfItemsInSection(section);
        CGFloat lineStart = inset.left;
        CGFloat lineEnd = across - inset.right;
        // Taken after the header was appended, so closing the first line moves only items.
        size_t lineFirst = m_attributes.size();
        CGFloat lineHeight = 0;
        CGFloat x = lineStart;
        // Spreads a finished line's items across it (all lines but a section's last).
        auto closeLine = [&](bool spread) {
            size_t count = m_attributes.size() - lineFirst;
            // A single item stays at the line's start; the count check also keeps the division
            // below from dividing by zero.
            if (spread && count > 1) {
                CGFloat used = 0;
                for (size_t i = lineFirst; i < m_attributes.size(); ++i)
                    used += swapped(m_attributes[i].frame, horizontal).size.width;
                // With a width of 320, no insets, items 90 wide and spacing 10, three items fit
                // (290). They use 270, so the gap is max(10, 50 / 2) = 25 and the items start at
                // 0, 115 and 230.
                CGFloat gap = std::max(itemSpacing, (lineEnd - lineStart - used) / CGFloat(count - 1));
                CGFloat position = lineStart;
                for (size_t i = lineFirst; i < m_attributes.size(); ++i) {
                    CGRect frame = swapped(m_attributes[i].frame, horizontal);
                    frame.origin.x = position;
                    position += frame.size.width + gap;
                    m_attributes[i].frame = swapped(frame, horizontal);
                }
            }
            // Items of a line are centred on it across the scroll axis.
            for (size_t i = lineFirst; i < m_attributes.size(); ++i) {
                CGRect frame = swapped(m_attributes[i].frame, horizontal);
                frame.origin.y = along + (lineHeight - frame.size.height) / 2;
                m_attributes[i].frame = swapped(frame, horizontal);
            }
            along += lineHeight;
        };
        for (long item = 0; item < items; ++item) {
            NSIndexPath path = NSIndexPath::indexPathForItem(item, section);
            CGSize size = swapped(flow ? flow->sizeForItemAtIndexPath(view, this, path).value_or(m_itemSize) : m_itemSize, horizontal);
            bool lineHasItems = m_attributes.size() > lineFirst;
            // The lineHasItems test lets an item wider than the line still be placed, alone on its
            // line, instead of closing an empty one.
            if (lineHasItems && x + itemSpacing + size.width > lineEnd + kFitTolerance) {
                // Must run before the resets below: the lambda captures by reference and reads
                // lineFirst, lineHeight and along as they are now.
                closeLine(true);
                along += lineSpacing;
                lineFirst = m_attributes.size();
                lineHeight = 0;
                x = lineStart;
                lineHasItems = false;
            }
            if (lineHasItems)
                x += itemSpacing;
            // The index is recorded before the append, when the size equals the new element's
            // position.
            m_itemIndex[section].push_back(m_attributes.size());
            m_attributes.push_back({ UICollectionElementCategory::cell, {}, path, swapped(CGRect { { x, along }, size }, horizontal) });
            x += size.width;
            lineHeight = std::max(lineHeight, size.height);
        }
        // The last line still needs closing, to centre its items and move along past it; a section
        // without items has no line, yet keeps its insets.
        if (m_attributes.size() > lineFirst)
            closeLine(false);
        along += inset.bottom;

        if (footer.height > 0) {
            m_attributes.push_back({ UICollectionElementCategory::supplementaryView, UICollectionElementKindSectionFooter,
                NSIndexPath::indexPathForItem(0, section), swapped(CGRect { { 0, along }, { across, footer.height } }, horizontal) });
            along += footer.height;
        }
    }
    m_contentSize = swapped(CGSize { across, along }, horizontal);

    // Lines of mixed heights, or negative spacings, keep no order of their own on the scroll
    // axis; the running furthest end and the remaining nearest start do.
    size_t count = m_attributes.size();
    m_reachBefore.assign(count, 0);
    m_startAfter.assign(count, 0);
    // Starting from infinity rather than 0 keeps elements at negative positions correct.
    CGFloat reach = -std::numeric_limits<CGFloat>::infinity();
    for (size_t i = 0; i < count; ++i) {
        CGRect frame = swapped(m_attributes[i].frame, horizontal);
        reach = std::max(reach, frame.origin.y + frame.size.height);
        m_reachBefore[i] = reach;
    }
    CGFloat start = std::numeric_limits<CGFloat>::infinity();
    for (size_t i = count; i-- > 0;) {
        // Three items 100, 20 and 100 high in one line start at 0, 40 and 0; the running minimum
        // from the back stores 0, 0, 0, which is sorted as the binary search requires.
        start = std::min(start, swapped(m_attributes[i].frame, horizontal).origin.y);
        m_startAfter[i] = start;
    }
}

std::vector<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForElementsInRect(CGRect rect) const
{
    std::vector<UICollectionViewLayoutAttributes> result;
    bool horizontal = m_scrollDirection == UICollectionViewScrollDirection::horizontal;
    CGRect along = swapped(CGRectStandardize(rect), horizontal);
    size_t first = 0, end = m_attributes.size();
    // A rectangle with a non-finite origin or extent could give a NaN bound, which cannot be
    // searched for, so every element is tested instead.
    if (std::isfinite(along.origin.y) && std::isfinite(along.size.height)) {
        // Only the elements whose span on the scroll axis can meet the rectangle's; touching
        // spans are left to the intersection test below.
        CGFloat low = along.origin.y, high = along.origin.y + along.size.height;
        // Everything before first ends above low, and everything from end on starts beyond high.
        // For spans 0–50, 60–110 and 120–170 and a rectangle from 55 to 100, first is 1 and end is
        // 2, leaving one element to test.
        first = size_t(std::lower_bound(m_reachBefore.begin(), m_reachBefore.end(), low) - m_reachBefore.begin());
        end = size_t(std::upper_bound(m_startAfter.begin(), m_startAfter.end(), high) - m_startAfter.begin());
    }
    for (size_t i = first; i < end; ++i) {
        // Still needed, as the range ignores the other axis and may include elements that miss the
        // rectangle.
        if (CGRectIntersectsRect(m_attributes[i].frame, rect))
            result.push_back(m_attributes[i]);
    }
    return result;
}

std::optional<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(NSIndexPath indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(m_itemIndex.size()))
        return std::nullopt;
    const auto& items = m_itemIndex[static_cast<size_t>(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(items.size()))
        return std::nullopt;
    // Goes through the index table because headers, footers and earlier sections shift an item's
    // position in m_attributes.
    return m_attributes[items[static_cast<size_t>(indexPath.row)]];
}
