#pragma once
// The Photos app's Library tab: every photo and video of the library as a grid of square
// thumbnails, three to a row with one-point gaps (fractional sides), oldest first so the newest is at the bottom,
// as the phone shows it. The grid opens scrolled to its end. While the app runs, a change of the
// library (a save from the camera) shows at once: the grid takes the new fetch result and, when
// it was showing its end, stays at the end. A tap opens the item full screen (AssetViewer).
#include <Photos/PHChange.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIViewController.h>

class UILabel;

class LibraryGridViewController : public UIViewController,
                                  public UICollectionViewDataSource,
                                  public UICollectionViewDelegateFlowLayout,
                                  public PHPhotoLibraryChangeObserver {
public:
    OBJC_CLASS(LibraryGridViewController, UIViewController)

    static constexpr int columns = 3;
    static constexpr CGFloat spacing = 1;

    LibraryGridViewController();
    ~LibraryGridViewController() override;

    const Ref<UICollectionView>& collectionView() const { return m_grid; }
    const Ref<PHFetchResult>& assets() const { return m_assets; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // UICollectionViewDataSource
    long numberOfItemsInSection(UICollectionView* collectionView, long section) override;
    Ref<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView* collectionView, NSIndexPath indexPath) override;
    // UICollectionViewDelegate
    void didSelectItemAtIndexPath(UICollectionView* collectionView, NSIndexPath indexPath) override;
    // PHPhotoLibraryChangeObserver: any thread; applied on the main thread.
    void photoLibraryDidChange(const Ref<PHChange>& change) override;

private:
    void applyChange(const Ref<PHChange>& change);
    CGSize itemSize() const;
    bool isShowingEnd() const;
    void scrollToEnd();

    Ref<UICollectionView> m_grid;
    Ref<UILabel> m_empty;
    Ref<PHFetchResult> m_assets;
    bool m_scrolledToEnd = false;
};
