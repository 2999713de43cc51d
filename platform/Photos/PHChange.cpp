/*
 * Runs a fetch result's query again and compares the old and new lists by local identifier. The
 * details object computes its index lists once, in its constructor, and builds the object lists
 * from them on request, each from the result its indexes belong to.
 */
#include <Photos/PHChange.h>

#include <Photos/PHAsset.h>

#include <set>
#include <string>

namespace {

std::set<std::string> identifiersOf(const PHFetchResult& result)
{
    std::set<std::string> identifiers;
    for (const auto& asset : result.objects())
        identifiers.insert(asset->localIdentifier());
    return identifiers;
}

// Walking by position keeps the indexes ascending; the other side is a set, so each lookup costs a
// tree search rather than a scan.
std::vector<std::size_t> indexesMissingFrom(const PHFetchResult& result, const std::set<std::string>& other)
{
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < result.count(); ++i) {
        if (!other.count(result.objects()[i]->localIdentifier()))
            indexes.push_back(i);
    }
    return indexes;
}

std::vector<Ref<PHAsset>> objectsAt(const PHFetchResult& result, const std::vector<std::size_t>& indexes)
{
    std::vector<Ref<PHAsset>> objects;
    for (std::size_t index : indexes)
        objects.push_back(result.objectAtIndex(index));
    return objects;
}

} // namespace

PHFetchResultChangeDetails::PHFetchResultChangeDetails(Ref<PHFetchResult> before, Ref<PHFetchResult> after)
    : m_before(std::move(before))
    , m_after(std::move(after))
{
    // With A, B, C before and B, C, D after, removed is {0} (A) and inserted is {2} (D).
    m_removed = indexesMissingFrom(*m_before, identifiersOf(*m_after));
    m_inserted = indexesMissingFrom(*m_after, identifiersOf(*m_before));
}

std::vector<Ref<PHAsset>> PHFetchResultChangeDetails::removedObjects() const
{
    return objectsAt(*m_before, m_removed);
}

std::vector<Ref<PHAsset>> PHFetchResultChangeDetails::insertedObjects() const
{
    return objectsAt(*m_after, m_inserted);
}

Ref<PHFetchResultChangeDetails> PHChange::changeDetailsForFetchResult(const Ref<PHFetchResult>& object) const
{
    if (!object)
        return nullptr;
    auto after = object->refetch();
    if (!after)
        return nullptr;
    auto details = make<PHFetchResultChangeDetails>(object, after);
    // Counts are compared first, so the loop can index both lists by the same i without leaving
    // either.
    bool sameOrder = object->count() == after->count();
    for (std::size_t i = 0; sameOrder && i < after->count(); ++i)
        sameOrder = object->objects()[i]->localIdentifier() == after->objects()[i]->localIdentifier();
    return sameOrder ? nullptr : details;
}
