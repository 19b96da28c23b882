#pragma once
// A view's camera as a look record: pose and fixed orbit axis. Views start from it and keep it in
// "viewareas.bin" (53 bytes, version 0).

#include "NEVO/Camera.h"
#include "NEVO/Exportable.h"
#include "nevo_export.h"

namespace nevo {

class NEVO_EXPORT CameraLook : public Exportable {
public:
    static constexpr int VERSION = 0;

    Camera::Pose pose{glm::vec3(0.0f), glm::vec3(2.0f), glm::vec3(0.0f, 1.0f, 0.0f)};
    bool fixedRotationEnabled = false;
    glm::vec3 fixedRotationAxis{0.0f, 1.0f, 0.0f};

    // False for another version or a stream that ends early.
    bool Import(std::istream& stream) override;
    void Export(std::ostream& stream) override;
};

}  // namespace nevo
