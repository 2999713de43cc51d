#pragma once
// A sort key with a direction, as fetch options take it. Keys name properties of the objects
// being sorted ("creationDate" for assets); which keys are understood is up to the fetch.
// Immutable.
#include <ObjC/NSObject.h>

#include <string>

class NSSortDescriptor : public NSObject {
public:
    OBJC_CLASS(NSSortDescriptor, NSObject)

    NSSortDescriptor() = default;
    NSSortDescriptor(std::string key, bool ascending) : m_key(std::move(key)), m_ascending(ascending) { }
    static Ref<NSSortDescriptor> sortDescriptorWithKey(std::string key, bool ascending)
    {
        return make<NSSortDescriptor>(std::move(key), ascending);
    }

    const std::string& key() const { return m_key; }
    bool ascending() const { return m_ascending; }
    std::string description() const override { return "(" + m_key + (m_ascending ? ", ascending)" : ", descending)"); }

private:
    std::string m_key;
    bool m_ascending = true;
};
