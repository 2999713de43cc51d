#pragma once
// The ordered, immutable result of a fetch of assets. An index outside the result (and the
// first or last object of an empty one) answers null.
//
// A result made by a fetch remembers its query, so a library change can tell what the same
// fetch gives now (PHChange::changeDetailsForFetchResult); a result made from a list cannot.
#include <ObjC/NSObject.h>

#include <cstddef>
#include <functional>
#include <vector>

class PHAsset;

class PHFetchResult : public NSObject {
public:
    OBJC_CLASS(PHFetchResult, NSObject)

    PHFetchResult() = default;
    explicit PHFetchResult(std::vector<Ref<PHAsset>> objects) : m_objects(std::move(objects)) { }

    std::size_t count() const { return m_objects.size(); }
    Ref<PHAsset> firstObject() const { return m_objects.empty() ? nullptr : m_objects.front(); }
    Ref<PHAsset> lastObject() const { return m_objects.empty() ? nullptr : m_objects.back(); }
    Ref<PHAsset> objectAtIndex(std::size_t index) const { return index < m_objects.size() ? m_objects[index] : nullptr; }
    bool containsObject(const Ref<PHAsset>& object) const;
    void enumerateObjectsUsingBlock(const std::function<void(const Ref<PHAsset>&, std::size_t index, bool* stop)>& block) const;
    const std::vector<Ref<PHAsset>>& objects() const { return m_objects; }

    using Query = std::function<Ref<PHFetchResult>()>;
    // The same fetch run again now; null for a result without a query.
    Ref<PHFetchResult> refetch() const { return m_query ? m_query() : nullptr; }
    void setQuery(Query query) { m_query = std::move(query); }

private:
    std::vector<Ref<PHAsset>> m_objects;
    Query m_query;
};
