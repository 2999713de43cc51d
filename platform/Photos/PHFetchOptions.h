#pragma once
// How a fetch orders and limits its result.
//  - sortDescriptors: applied in order; assets understand the keys "creationDate",
//    "pixelWidth", "pixelHeight", "duration" and "mediaType" (other keys are ignored). Assets
//    equal under every descriptor keep the order they were added in, which is also the order
//    without descriptors.
//  - fetchLimit: at most that many objects, taken from the front after sorting; 0 = no limit.
#include <Photos/NSSortDescriptor.h>

#include <cstddef>
#include <vector>

class PHFetchOptions : public NSObject {
public:
    OBJC_CLASS(PHFetchOptions, NSObject)

    const std::vector<Ref<NSSortDescriptor>>& sortDescriptors() const { return m_sortDescriptors; }
    void setSortDescriptors(std::vector<Ref<NSSortDescriptor>> descriptors) { m_sortDescriptors = std::move(descriptors); }
    std::size_t fetchLimit() const { return m_fetchLimit; }
    void setFetchLimit(std::size_t limit) { m_fetchLimit = limit; }

private:
    std::vector<Ref<NSSortDescriptor>> m_sortDescriptors;
    std::size_t m_fetchLimit = 0;
};
