#include "ZOLT/src/io/ExportBVH.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "Utils/GlmToString.h"
#include "Utils/Log.h"
#include "Utils/ReplacingFile.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/io/assimp/internal/BvhCheck.h"

namespace zolt {
namespace {

// BVH joint names are single tokens between keywords and braces: whitespace, control characters and
// braces become '_', an empty name becomes "joint", and a name already written gets a "_<n>" suffix so
// the file reads back with as many distinct joints as the skeleton has.
class JointNames {
public:
    std::string Make(const std::string& name) {
        std::string safe = name.empty() ? std::string("joint") : name;
        for (char& c : safe) {
            const auto byte = static_cast<unsigned char>(c);
            if (std::isspace(byte) || std::iscntrl(byte) || c == '{' || c == '}') c = '_';
        }
        std::string unique = safe;
        for (int n = 2; !used_.insert(unique).second; ++n) unique = safe + "_" + std::to_string(n);
        return unique;
    }

private:
    std::set<std::string> used_{"root"};
};

// Keeps the tab indentation of the nested joint blocks.
class BvhWriter {
public:
    // Joint offsets are taken in skeleton coordinates from the root joint at root_position.
    BvhWriter(std::ostream& out, const glm::vec3& root_position) : out_(out), root_position_(root_position) {}

    void Line(const std::string& content) { out_ << indentation_ << content << '\n'; }
    void Open() {
        Line("{");
        indentation_.push_back('\t');
    }
    void Close() {
        indentation_.pop_back();
        Line("}");
    }
    // "%f" numbers in the "C" locale, whatever locale the host has set.
    void Offset(const glm::vec3& v) { Line("OFFSET " + glm_ext::ToString(v, " ")); }

    // Depth first with an explicit stack: a long chain of bones must not exhaust the call stack.
    void Joints(const Bone& top) {
        struct Pending {
            const Bone* bone;
            std::size_t next_child;
        };
        std::vector<Pending> stack;
        OpenJoint(top);
        stack.push_back({&top, 0});
        while (!stack.empty()) {
            Pending& current = stack.back();
            const auto& children = current.bone->GetChildren();
            if (current.next_child < children.size()) {
                const Bone* child = children[current.next_child++];
                OpenJoint(*child);
                stack.push_back({child, 0});
                continue;
            }
            CloseJoint(*current.bone);
            stack.pop_back();
        }
    }

private:
    void OpenJoint(const Bone& bone) {
        Line("JOINT " + names_.Make(bone.GetName()));
        Open();
        // The offset from the parent joint: the parent's vector for a bone that starts at its parent's tail,
        // and the true start of a branch that does not (a hip beside its leg, an arm beside the neck).
        Offset(bone.GetHead() - (bone.IsRoot() ? root_position_ : bone.GetParent()->GetHead()));
        Line("CHANNELS 0");
    }

    void CloseJoint(const Bone& bone) {
        if (bone.IsLeaf()) {
            Line("End Site");
            Open();
            Offset(bone.ToVector());
            Close();
        }
        Close();
        out_ << '\n';
    }

    std::ostream& out_;
    glm::vec3 root_position_;
    std::string indentation_;
    JointNames names_;
};

// Brace levels of the written file: the root block, one block per bone of the longest chain and the
// End Site block of its leaf. Walked with an explicit stack, as the writer does.
std::size_t BraceDepth(const Skeleton& skeleton) {
    std::size_t deepest = 1;
    std::vector<std::pair<const Bone*, std::size_t>> stack;
    for (const Bone* bone : skeleton.GetRootBones()) stack.emplace_back(bone, 2);
    while (!stack.empty()) {
        const auto [bone, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, bone->IsLeaf() ? depth + 1 : depth);
        for (const Bone* child : bone->GetChildren()) stack.emplace_back(child, depth + 1);
    }
    return deepest;
}

}  // namespace

bool ExportBVH(const std::string& path, const Skeleton& skeleton) {
    // Our reader refuses deeper files, and the tab indentation makes the file grow with the square of the
    // depth: such a skeleton is refused before anything is written.
    const std::size_t depth = BraceDepth(skeleton);
    if (depth > ai_utils::MAX_BVH_NESTING) {
        ulog::Fail("Can not write file '" + path + "'. The skeleton's joints nest " + std::to_string(depth) +
                       " levels deep, more than the " + std::to_string(ai_utils::MAX_BVH_NESTING) +
                       " a BVH file may have.",
                   "zolt::ExportBVH");
        return false;
    }
    return utils::WriteReplacing(path, "zolt::ExportBVH", [&](std::ostream& file) {
        file << "HIERARCHY\n";
        BvhWriter writer(file, skeleton.root_transform_.GetPosition());
        writer.Line("ROOT root");
        writer.Open();
        writer.Offset(skeleton.root_transform_.GetPosition());
        writer.Line("CHANNELS 0");
        for (const Bone* bone : skeleton.GetRootBones()) writer.Joints(*bone);
        writer.Close();
        file << "MOTION \nFrames: 0\nFrame Time: 0.0\n";
        return true;
    });
}

}  // namespace zolt
