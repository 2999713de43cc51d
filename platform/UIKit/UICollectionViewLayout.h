#pragma once
// Layouts of a collection view: where every cell and supplementary view goes, in the
// collection view's content coordinates.
//
// UICollectionViewLayout is the interface the collection view asks: prepareLayout once after
// every invalidation, then the content size and the attributes of what lies in a rectangle.
//
// UICollectionViewFlowLayout lays items out in lines, section after section, vertically (the
// default) or horizontally. Per section, in this order: the header (headerReferenceSize's
// height across the full width, nothing when that is 0), the section inset's top, the item
// lines, the inset's bottom, the footer. A line takes items while they fit between the
// section's left and right insets with at least minimumInteritemSpacing between them (a
// line's items are spread across it, the last line of a section keeps the minimum spacing);
// lines are minimumLineSpacing apart. Sizes, spacings and insets come from the collection
// view's delegate when it answers UICollectionViewDelegateFlowLayout, else from the layout's
// own properties (defaults as on the device: items 50 × 50, spacings 10, no insets, no
// headers). In a horizontal layout the roles of the axes swap.
//
// Main thread only.
#include <UIKit/NSIndexPath.h>
#include <UIKit/UIGeometry.h>

#include <ObjC/NSObject.h>

#include <optional>
#include <string>
#include <vector>

class UICollectionView;

inline constexpr const char* UICollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline constexpr const char* UICollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

enum class UICollectionElementCategory { cell, supplementaryView };

struct UICollectionViewLayoutAttributes {
    UICollectionElementCategory category = UICollectionElementCategory::cell;
    std::string representedElementKind; // empty for cells
    NSIndexPath indexPath;
    CGRect frame {};
};

enum class UICollectionViewScrollDirection : long { vertical = 0, horizontal = 1 };

class UICollectionViewLayout : public NSObject {
public:
    OBJC_CLASS(UICollectionViewLayout, NSObject)

    // The collection view that uses this layout (a borrow; set by the collection view).
    UICollectionView* collectionView() const { return m_collectionView; }
    void setCollectionView(UICollectionView* view) { m_collectionView = view; }

    virtual void prepareLayout() { }
    virtual CGSize collectionViewContentSize() const { return CGSizeZero; }
    // In content coordinates, in layout order (by section, headers before their items).
    virtual std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(CGRect rect) const { return {}; }
    virtual std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(NSIndexPath indexPath) const { return std::nullopt; }
    // Marks the layout stale: the collection view prepares it again before its next layout.
    void invalidateLayout();
    bool isValid() const { return m_valid; }
    void setValid() { m_valid = true; }

private:
    UICollectionView* m_collectionView = nullptr;
    bool m_valid = false;
};

class UICollectionViewFlowLayout : public UICollectionViewLayout {
public:
    OBJC_CLASS(UICollectionViewFlowLayout, UICollectionViewLayout)

    UICollectionViewScrollDirection scrollDirection() const { return m_scrollDirection; }
    void setScrollDirection(UICollectionViewScrollDirection direction);
    CGFloat minimumLineSpacing() const { return m_minimumLineSpacing; }
    void setMinimumLineSpacing(CGFloat spacing);
    CGFloat minimumInteritemSpacing() const { return m_minimumInteritemSpacing; }
    void setMinimumInteritemSpacing(CGFloat spacing);
    CGSize itemSize() const { return m_itemSize; }
    void setItemSize(CGSize size);
    CGSize headerReferenceSize() const { return m_headerReferenceSize; }
    void setHeaderReferenceSize(CGSize size);
    CGSize footerReferenceSize() const { return m_footerReferenceSize; }
    void setFooterReferenceSize(CGSize size);
    UIEdgeInsets sectionInset() const { return m_sectionInset; }
    void setSectionInset(UIEdgeInsets inset);

    void prepareLayout() override;
    CGSize collectionViewContentSize() const override { return m_contentSize; }
    std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(CGRect rect) const override;
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(NSIndexPath indexPath) const override;

private:
    UICollectionViewScrollDirection m_scrollDirection = UICollectionViewScrollDirection::vertical;
    CGFloat m_minimumLineSpacing = 10;
    CGFloat m_minimumInteritemSpacing = 10;
    CGSize m_itemSize { 50, 50 };
    CGSize m_headerReferenceSize {};
    CGSize m_footerReferenceSize {};
    UIEdgeInsets m_sectionInset {};

    // Every element in layout order.
    std::vector<UICollectionViewLayoutAttributes> m_attributes;
    std::vector<std::vector<size_t>> m_itemIndex; // [section][item] -> index into m_attributes
    // On the scroll axis: the furthest end of elements [0, i], the nearest start of [i, end).
    // Both are monotonic, so a rectangle's elements are found by two binary searches.
    std::vector<CGFloat> m_reachBefore;
    std::vector<CGFloat> m_startAfter;
    CGSize m_contentSize {};
};
