#pragma once
// A set of enumeration flags kept in the enumeration's underlying integer: flag n is the bit 1 << n.
// Stored records (the mesh block's flag byte) write the raw value.

#include <type_traits>

namespace utils {

template <typename Enum>
class EnumFlags {
public:
    using Underlying = std::underlying_type_t<Enum>;

    EnumFlags() = default;
    explicit EnumFlags(Underlying raw) : raw_(raw) {}

    void Set(Enum flag) { raw_ = static_cast<Underlying>(raw_ | Bit(flag)); }
    void Clear(Enum flag) { raw_ = static_cast<Underlying>(raw_ & ~Bit(flag)); }
    bool Test(Enum flag) const { return (raw_ & Bit(flag)) != 0; }
    Underlying GetRaw() const { return raw_; }

    friend bool operator==(EnumFlags a, EnumFlags b) { return a.raw_ == b.raw_; }
    friend bool operator!=(EnumFlags a, EnumFlags b) { return a.raw_ != b.raw_; }

private:
    static Underlying Bit(Enum flag) { return static_cast<Underlying>(Underlying{1} << static_cast<Underlying>(flag)); }

    Underlying raw_ = 0;
};

}  // namespace utils
