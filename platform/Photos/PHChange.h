#pragma once
// Change observation. After a change block has been committed (PHPhotoLibrary::performChanges),
// every registered observer's photoLibraryDidChange runs with a PHChange, on a global-queue
// thread, before the change's completion handler; an observer hops to the main thread itself
// before it touches views. Observers are held weakly: one that has gone is skipped.
//
// changeDetailsForFetchResult(result) compares `result` with what its fetch gives now, by
// local identifier: null when the fetch gives the same assets (or the result has no query),
// otherwise the details - the result after the change, the indexes removed (in the old result)
// and inserted (in the new one), both ascending. Assets do not change in place here, so
// changedIndexes is always empty and nothing moves.
#include <Photos/PHFetchResult.h>

#include <ObjC/NSObject.h>

#include <cstddef>
#include <vector>

class PHFetchResultChangeDetails : public NSObject {
public:
    OBJC_CLASS(PHFetchResultChangeDetails, NSObject)

    PHFetchResultChangeDetails(Ref<PHFetchResult> before, Ref<PHFetchResult> after);

    const Ref<PHFetchResult>& fetchResultBeforeChanges() const { return m_before; }
    const Ref<PHFetchResult>& fetchResultAfterChanges() const { return m_after; }
    bool hasIncrementalChanges() const { return true; }
    bool hasMoves() const { return false; }
    const std::vector<std::size_t>& removedIndexes() const { return m_removed; }
    const std::vector<std::size_t>& insertedIndexes() const { return m_inserted; }
    const std::vector<std::size_t>& changedIndexes() const { return m_changed; }
    std::vector<Ref<PHAsset>> removedObjects() const;
    std::vector<Ref<PHAsset>> insertedObjects() const;

private:
    Ref<PHFetchResult> m_before;
    Ref<PHFetchResult> m_after;
    std::vector<std::size_t> m_removed;
    std::vector<std::size_t> m_inserted;
    std::vector<std::size_t> m_changed;
};

class PHChange : public NSObject {
public:
    OBJC_CLASS(PHChange, NSObject)

    Ref<PHFetchResultChangeDetails> changeDetailsForFetchResult(const Ref<PHFetchResult>& object) const;
};

class PHPhotoLibraryChangeObserver {
public:
    virtual ~PHPhotoLibraryChangeObserver() = default;
    virtual void photoLibraryDidChange(const Ref<PHChange>& changeInstance) = 0;
};
