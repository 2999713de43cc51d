#pragma once
// A random (version 4, RFC 4122 variant) UUID. UUIDString is the canonical text: 32 upper-case
// hexadecimal digits in groups 8-4-4-4-12 joined by hyphens. Safe to create on any thread.
#include <ObjC/NSObject.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class NSUUID : public NSObject {
public:
    OBJC_CLASS(NSUUID, NSObject)

    // A fresh random UUID.
    NSUUID();
    static Ref<NSUUID> UUID() { return make<NSUUID>(); }
    // Parses the canonical form (either case); null for anything else.
    static Ref<NSUUID> UUIDWithString(std::string_view text);

    std::string UUIDString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return m_bytes; }

    std::string description() const override { return UUIDString(); }
    bool isEqual(const NSObject* other) const override;

private:
    std::array<std::uint8_t, 16> m_bytes {};
};
