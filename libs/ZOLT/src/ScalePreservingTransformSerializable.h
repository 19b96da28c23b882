#pragma once
// The JSON mirror of a ScalePreservingTransform: "translation" {x, y, z} and "rotation" {x, y, z, w}.
// Written and read by ScalePreservingTransformSerializer through cereal's JSON archives.

#include <cereal/cereal.hpp>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ZOLT/src/ScalePreservingTransform.h"

namespace zolt {

struct ScalePreservingTransformSerializable {
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    ScalePreservingTransformSerializable() = default;
    explicit ScalePreservingTransformSerializable(const ScalePreservingTransform& transform)
        : translation(transform.translation), rotation(transform.rotation)
    {
    }

    // The rotation is passed on as read, not normalised.
    ScalePreservingTransform To() const { return ScalePreservingTransform{translation, rotation}; }

    // Members are looked up by key on reading, so their order does not matter there.
    template <class Archive>
    void serialize(Archive& archive)
    {
        Vec3Node translation_node{translation};
        QuatNode rotation_node{rotation};
        archive(cereal::make_nvp("translation", translation_node), cereal::make_nvp("rotation", rotation_node));
    }

private:
    struct Vec3Node {
        glm::vec3& value;
        template <class Archive>
        void serialize(Archive& archive)
        {
            archive(cereal::make_nvp("x", value.x), cereal::make_nvp("y", value.y), cereal::make_nvp("z", value.z));
        }
    };
    struct QuatNode {
        glm::quat& value;
        template <class Archive>
        void serialize(Archive& archive)
        {
            archive(cereal::make_nvp("x", value.x), cereal::make_nvp("y", value.y), cereal::make_nvp("z", value.z),
                    cereal::make_nvp("w", value.w));
        }
    };
};

} // namespace zolt
