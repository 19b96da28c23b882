#include "ZOLT/src/io/ExportBVH.h"

#include <cstdio>
#include <fstream>

#include "ZOLT/src/Skeleton.h"

namespace zolt {
namespace {

// Keeps the tab indentation of the nested joint blocks.
class BvhWriter {
public:
    explicit BvhWriter(std::ostream& out) : out_(out) {}

    void Line(const std::string& content) { out_ << indentation_ << content << '\n'; }
    void Open() {
        Line("{");
        indentation_.push_back('\t');
    }
    void Close() {
        indentation_.pop_back();
        Line("}");
    }
    void Offset(const glm::vec3& v) { Line("OFFSET " + Format(v.x) + " " + Format(v.y) + " " + Format(v.z)); }

    void Joint(const Bone& bone) {
        Line("JOINT " + bone.GetName());
        Open();
        // A bone starts at its parent's tail, so its offset from the parent joint is the parent's vector.
        Offset(bone.IsRoot() ? glm::vec3(0.0f) : bone.GetParent()->ToVector());
        Line("CHANNELS 0");
        for (const Bone* child : bone.GetChildren()) Joint(*child);
        if (bone.IsLeaf()) {
            Line("End Site");
            Open();
            Offset(bone.ToVector());
            Close();
        }
        Close();
        out_ << '\n';
    }

private:
    static std::string Format(float value) {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(value));
        return buffer;
    }

    std::ostream& out_;
    std::string indentation_;
};

}  // namespace

bool ExportBVH(const std::string& path, const Skeleton& skeleton) {
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (!file.is_open()) return false;
    file << "HIERARCHY\n";
    BvhWriter writer(file);
    writer.Line("ROOT root");
    writer.Open();
    writer.Offset(skeleton.root_transform_.GetPosition());
    writer.Line("CHANNELS 0");
    for (const Bone* bone : skeleton.GetRootBones()) writer.Joint(*bone);
    writer.Close();
    file << "MOTION \nFrames: 0\nFrame Time: 0.0\n";
    return true;
}

}  // namespace zolt
