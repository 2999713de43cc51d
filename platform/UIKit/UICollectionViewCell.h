#pragma once
// The views a collection view shows and reuses: UICollectionReusableView (headers, footers and
// the base of cells) and UICollectionViewCell, which adds highlighted and selected states.
//
// A reusable view is made by the collection view from its registered class (default
// constructor) and given back to the reuse queue when it scrolls off screen; prepareForReuse
// runs before a queued view is handed out again, so a subclass clears what the previous item
// left there.
//
// Main thread only.
#include <UIKit/NSIndexPath.h>
#include <UIKit/UIView.h>

#include <string>

class UICollectionReusableView : public UIView {
public:
    OBJC_CLASS(UICollectionReusableView, UIView)

    UICollectionReusableView();
    explicit UICollectionReusableView(CGRect frame);

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    virtual void prepareForReuse() { }

    // Framework: the identifier it was dequeued under.
    void setReuseIdentifier(std::string identifier) { m_reuseIdentifier = std::move(identifier); }

private:
    std::string m_reuseIdentifier;
};

class UICollectionViewCell : public UICollectionReusableView {
public:
    OBJC_CLASS(UICollectionViewCell, UICollectionReusableView)

    UICollectionViewCell();
    explicit UICollectionViewCell(CGRect frame);

    // Fills the cell; where subclasses usually put their content.
    const Ref<UIView>& contentView() const { return m_contentView; }
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected) { m_selected = selected; }

    // Clears highlight and selection.
    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    Ref<UIView> m_contentView;
    bool m_highlighted = false;
    bool m_selected = false;
};
