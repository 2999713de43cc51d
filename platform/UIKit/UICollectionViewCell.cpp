/*
 * Builds reusable views and cells, the default constructors starting from a zero frame, and keeps
 * the content view cell-sized.
 */
#include <UIKit/UICollectionViewCell.h>

UICollectionReusableView::UICollectionReusableView()
    : UICollectionReusableView(CGRectZero)
{
}

UICollectionReusableView::UICollectionReusableView(CGRect frame)
    : UIView(frame)
{
}

UICollectionViewCell::UICollectionViewCell()
    : UICollectionViewCell(CGRectZero)
{
}

UICollectionViewCell::UICollectionViewCell(CGRect frame)
    : UICollectionReusableView(frame)
    , m_contentView(make<UIView>(CGRect { CGPointZero, frame.size }))
{
    addSubview(m_contentView);
}

void UICollectionViewCell::prepareForReuse()
{
    // Sets the fields directly, so a subclass's setHighlighted or setSelected override is not
    // called here.
    m_highlighted = false;
    m_selected = false;
}

void UICollectionViewCell::layoutSubviews()
{
    m_contentView->setFrame(bounds());
}
