#pragma once
// A skeleton one import made: built already by an import in this process, or held in flat arrays as a
// worker's import record gave it and built only when handed out. Kept in ai_utils::ImportedParts.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ZOLT/src/Skeleton.h"

namespace ai_utils {

// A bone as a record gives it, in a fixed-size entry: its name lies in the skeleton's name store.
struct HeldBone {
    std::uint64_t name_offset = 0;
    std::uint32_t name_size = 0;
    // The id of a bone before it, or ROOT.
    std::uint32_t parent = 0;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    float length = 0.0f;
    float head_radius = 0.0f;
    float tail_radius = 0.0f;
    // Which radii the bone has: HEAD_RADIUS, TAIL_RADIUS.
    std::uint8_t radii = 0;

    static constexpr std::uint32_t ROOT = 0xFFFFFFFFu;
    static constexpr std::uint8_t HEAD_RADIUS = 1;
    static constexpr std::uint8_t TAIL_RADIUS = 2;
};

// A skeleton as a record gives it: bones in id order, each after its parent, with names of their own.
struct HeldSkeleton {
    std::string name;
    // The root is placed by its matrix, then by its parts where they differ from the matrix's.
    glm::mat4 root_matrix{1.0f};
    glm::vec3 root_position{0.0f};
    glm::quat root_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 root_scale{1.0f};
    std::vector<HeldBone> bones;
    // Every bone's name, one after the other.
    std::string names;

    std::string_view NameOf(const HeldBone& bone) const
    {
        return std::string_view(names).substr(bone.name_offset, bone.name_size);
    }
};

class ImportedSkeleton {
public:
    // An empty skeleton that the import in this process builds (Built).
    ImportedSkeleton();
    explicit ImportedSkeleton(HeldSkeleton held);
    // Copies are deep, as copies of a skeleton are.
    ImportedSkeleton(const ImportedSkeleton& other);
    ImportedSkeleton& operator=(const ImportedSkeleton& other);
    ImportedSkeleton(ImportedSkeleton&&) noexcept = default;
    ImportedSkeleton& operator=(ImportedSkeleton&&) noexcept = default;
    ~ImportedSkeleton();

    std::string GetName() const;
    // The skeleton an import in this process builds; null for one held from a record.
    zolt::Skeleton* Built() { return built_.get(); }
    const zolt::Skeleton* Built() const { return built_.get(); }
    // Makes `out` this skeleton, as an assignment of the built one would: a held one is built straight
    // into it, bone by bone in id order, in time and memory linear in its bones.
    void CopyTo(zolt::Skeleton& out) const;

private:
    std::unique_ptr<zolt::Skeleton> built_;
    HeldSkeleton held_;
};

}  // namespace ai_utils
