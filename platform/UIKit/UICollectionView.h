#pragma once
// UICollectionView: a scroll view of items in sections, placed by a layout
// (UICollectionViewLayout.h) and shown through reusable cells.
//
//  - Classes are registered per reuse identifier (registerClass:forCellWithReuseIdentifier:,
//    ...forSupplementaryViewOfKind:withReuseIdentifier:). dequeue... hands out a view from that
//    identifier's reuse queue after prepareForReuse, or a new instance of the class; an
//    identifier nothing was registered for stops the program with a message, as the device
//    throws.
//  - Only what lies on screen exists: at every layout pass the collection view asks its data
//    source for the cells and supplementary views that came into the bounds and puts those that
//    left back into their reuse queues (removed from the view). cellForItemAtIndexPath: answers
//    the cell on screen, or null.
//  - The data source and the delegate are weak. The delegate is also the scroll view's
//    delegate; when it answers UICollectionViewDelegateFlowLayout, a flow layout takes its
//    sizes, insets and spacings from it.
//  - Touches: a finger down on an item highlights it (shouldHighlight, then
//    didHighlightItemAtIndexPath:); lifting on the same item asks shouldSelect, unhighlights
//    it (didUnhighlight) and selects it (didSelectItemAtIndexPath:, the previous selection
//    deselected first); a finger that moves off the item, or a drag that becomes a scroll,
//    only unhighlights it.
//  - reloadData forgets every cell on screen (back to the queues) and asks the data source
//    again at the next layout.
//
// Main thread only.
#include <UIKit/NSIndexPath.h>
#include <UIKit/UICollectionViewCell.h>
#include <UIKit/UICollectionViewLayout.h>
#include <UIKit/UIScrollView.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class UICollectionView;

class UICollectionViewDataSource {
public:
    virtual ~UICollectionViewDataSource() = default;
    virtual long numberOfSectionsInCollectionView(UICollectionView* collectionView) { return 1; }
    virtual long numberOfItemsInSection(UICollectionView* collectionView, long section) = 0;
    virtual Ref<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView* collectionView, NSIndexPath indexPath) = 0;
    // Asked for every supplementary element the layout places; the default is an empty view.
    virtual Ref<UICollectionReusableView> viewForSupplementaryElementOfKind(UICollectionView* collectionView, const std::string& kind, NSIndexPath indexPath);
};

class UICollectionViewDelegate : public UIScrollViewDelegate {
public:
    virtual bool shouldHighlightItemAtIndexPath(UICollectionView* collectionView, NSIndexPath indexPath) { return true; }
    virtual void didHighlightItemAtIndexPath(UICollectionView* collectionView, NSIndexPath indexPath) { }
    virtual void didUnhighlightItemAtIndexPath(UICollectionView* collectionView, NSIndexPath indexPath) { }
    virtual bool shouldSelectItemAtIndexPath(UICollectionView* collectionView, NSIndexPath indexPath) { return true; }
    virtual void didSelectItemAtIndexPath(UICollectionView* collectionView, NSIndexPath indexPath) { }
    virtual void didDeselectItemAtIndexPath(UICollectionView* collectionView, NSIndexPath indexPath) { }
};

// Every answer is optional: nullopt means "use the layout's own property".
class UICollectionViewDelegateFlowLayout : public UICollectionViewDelegate {
public:
    virtual std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView*, UICollectionViewLayout*, NSIndexPath) { return std::nullopt; }
    virtual std::optional<UIEdgeInsets> insetForSectionAtIndex(UICollectionView*, UICollectionViewLayout*, long) { return std::nullopt; }
    virtual std::optional<CGFloat> minimumLineSpacingForSectionAtIndex(UICollectionView*, UICollectionViewLayout*, long) { return std::nullopt; }
    virtual std::optional<CGFloat> minimumInteritemSpacingForSectionAtIndex(UICollectionView*, UICollectionViewLayout*, long) { return std::nullopt; }
    virtual std::optional<CGSize> referenceSizeForHeaderInSection(UICollectionView*, UICollectionViewLayout*, long) { return std::nullopt; }
    virtual std::optional<CGSize> referenceSizeForFooterInSection(UICollectionView*, UICollectionViewLayout*, long) { return std::nullopt; }
};

class UICollectionView : public UIScrollView {
public:
    OBJC_CLASS(UICollectionView, UIScrollView)

    // initWithFrame:collectionViewLayout:. The layout is owned.
    UICollectionView(CGRect frame, const Ref<UICollectionViewLayout>& layout);
    ~UICollectionView() override;

    const Ref<UICollectionViewLayout>& collectionViewLayout() const { return m_layout; }
    Ref<UICollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const Ref<UICollectionViewDataSource>& dataSource);
    Ref<UICollectionViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<UICollectionViewDelegate>& delegate);

    // Classes derive from UICollectionViewCell / UICollectionReusableView.
    void registerClassForCell(Class cellClass, const std::string& identifier);
    void registerClassForSupplementaryView(Class viewClass, const std::string& kind, const std::string& identifier);
    Ref<UICollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier, NSIndexPath indexPath);
    Ref<UICollectionReusableView> dequeueReusableSupplementaryViewOfKind(const std::string& kind, const std::string& identifier, NSIndexPath indexPath);

    long numberOfSections() const;
    long numberOfItemsInSection(long section) const;
    // The cell on screen for the item, or null.
    Ref<UICollectionViewCell> cellForItemAtIndexPath(NSIndexPath indexPath) const;
    // On screen, ordered by index path.
    std::vector<Ref<UICollectionViewCell>> visibleCells() const;
    std::vector<NSIndexPath> indexPathsForVisibleItems() const;
    Ref<UICollectionReusableView> supplementaryViewForElementKind(const std::string& kind, NSIndexPath indexPath) const;
    // The item whose cell frame contains the point (content coordinates), if any.
    std::optional<NSIndexPath> indexPathForItemAtPoint(CGPoint point) const;
    std::vector<NSIndexPath> indexPathsForSelectedItems() const;
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    void selectItemAtIndexPath(std::optional<NSIndexPath> indexPath);
    void deselectItemAtIndexPath(NSIndexPath indexPath);

    void reloadData();
    // Views made since the collection view was built (cells and supplementary views): what
    // reuse keeps small.
    long createdViewCount() const { return m_createdViews; }

    // UIView
    void layoutSubviews() override;
    void touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesMoved(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesCancelled(const UITouchSet& touches, const Ref<UIEvent>& event) override;

private:
    struct Registration {
        Class viewClass = nullptr;
        std::vector<Ref<UICollectionReusableView>> queue;
    };
    using SupplementaryKey = std::pair<std::string, NSIndexPath>;

    Ref<UICollectionReusableView> dequeue(std::map<std::string, Registration>& registry, const std::string& key, const std::string& description);
    void enqueue(const Ref<UICollectionReusableView>& view, bool cell, const std::string& kind);
    void prepareLayoutIfNeeded();
    void unhighlight();

    Ref<UICollectionViewLayout> m_layout;
    Weak<UICollectionViewDataSource> m_dataSource;
    Weak<UICollectionViewDelegate> m_delegate;
    std::map<std::string, Registration> m_cellRegistry;                 // by identifier
    std::map<std::string, Registration> m_supplementaryRegistry;        // by kind + "/" + identifier
    std::map<NSIndexPath, Ref<UICollectionViewCell>> m_visibleCells;
    std::map<SupplementaryKey, Ref<UICollectionReusableView>> m_visibleSupplementary;
    std::map<NSIndexPath, bool> m_selected;
    std::optional<NSIndexPath> m_highlighted;
    bool m_allowsSelection = true;
    long m_createdViews = 0;
    CGSize m_preparedSize {};
};
