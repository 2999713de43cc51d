/*
 * Searches and walks a fetch result's assets in their stored order.
 */
#include <Photos/PHFetchResult.h>

#include <Photos/PHAsset.h>

#include <algorithm>

bool PHFetchResult::containsObject(const Ref<PHAsset>& object) const
{
    // Compares identifiers, not pointers, so another object for the same asset matches; null never
    // does.
    return object && std::any_of(m_objects.begin(), m_objects.end(), [&](const Ref<PHAsset>& asset) {
        return asset->localIdentifier() == object->localIdentifier();
    });
}

void PHFetchResult::enumerateObjectsUsingBlock(const std::function<void(const Ref<PHAsset>&, std::size_t, bool*)>& block) const
{
    bool stop = false;
    for (std::size_t i = 0; i < m_objects.size() && !stop; ++i)
        block(m_objects[i], i, &stop);
}
