#pragma once
// Private to Photos: the change block being run on this thread and the requests it has made.
#include <ObjC/Ref.h>

#include <vector>

class PHAssetChangeRequest;

namespace photos {

struct PendingChange {
    std::vector<Ref<PHAssetChangeRequest>> requests;
};

// The change of the block running on the calling thread; null outside a change block.
PendingChange* currentChange();

// Makes `change` current on this thread for the scope's lifetime (blocks do not nest).
class ChangeScope {
public:
    explicit ChangeScope(PendingChange& change);
    ~ChangeScope();
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

private:
    PendingChange* m_previous;
};

} // namespace photos
