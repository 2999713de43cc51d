#pragma once
// Stands for an asset a change request will create: its local identifier is known inside the
// change block, before the asset exists. After a successful change the identifier fetches the
// asset (PHAsset::fetchAssetsWithLocalIdentifiers); after a failed one it names nothing.
#include <ObjC/NSObject.h>

#include <string>

class PHObjectPlaceholder : public NSObject {
public:
    OBJC_CLASS(PHObjectPlaceholder, NSObject)

    PHObjectPlaceholder() = default;
    explicit PHObjectPlaceholder(std::string localIdentifier) : m_localIdentifier(std::move(localIdentifier)) { }
    const std::string& localIdentifier() const { return m_localIdentifier; }
    std::string description() const override { return "<PHObjectPlaceholder " + m_localIdentifier + ">"; }

private:
    std::string m_localIdentifier;
};
