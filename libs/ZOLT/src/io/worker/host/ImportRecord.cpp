#include "ZOLT/src/io/worker/host/ImportRecord.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ZOLT/src/Image.h"
#include "ZOLT/src/io/FileTypes.h"
#include "ZOLT/src/io/assimp/internal/HeldMessages.h"
#include "ZOLT/src/io/internal/FreshMemory.h"
#include "ZOLT/src/io/internal/PictureDecoding.h"
#include "ZOLT/src/io/internal/PixelChannels.h"
#include "ZOLT/src/io/internal/PropertyWidths.h"
#include "ZOLT/src/io/worker/protocol/WireCodec.h"

// Layout, in the byte order of the machine (worker and host are one build on one machine):
//   "ZOLTREC" u8 version, then items, each a u8 tag and its body, up to the end tag.
//   text:      a byte string (u32 length, bytes; WireCodec.h).
//   picture:   u16 width, u16 height, u8 channels, width * height RGBA bytes.
//   material:  3 x RGBA (ambient, diffuse, specular), u32 shininess, 3 x (text file, u32 picture or
//              NO_INDEX) for the diffuse, normal-map and displacement slots; pictures come before.
//   cloud:     u32 points, u8 properties, per property text key and u8 data type; the arrays follow in
//              that order, positions first.
//   mesh:      text name, u32 material index, cloud, u64 faces, 3 x u32 per face.
//   point cloud: text name, u32 material index, cloud.
//   skeleton:  text name, root (vec3 position, quat rotation, vec3 scale, mat4 matrix), u32 bones, per
//              bone text name, u32 parent id or NO_INDEX, position, rotation, scale, f32 length, u8 radii
//              present (bit 0 head, bit 1 tail), f32 per radius present.
//   action:    text name, text skeleton name, f32 frame rate, root rotation and position tracks, u32
//              channels, per channel text bone name, rotation, position, scale and length tracks.
//   track:     u64 keys, each the value then the f32 time.
// The picture worker's answer for one picture is the picture alone, in its own channels as decoded:
//   u16 width, u16 height, u8 channels, width * height * channels bytes.

namespace zolt::worker {

using ai_utils::ImportedMesh;
using ai_utils::ImportedParts;
using ai_utils::ImportedPointCloud;
using ai_utils::ReportWarning;
using zolt::io::MakePresent;
using zolt::io::PreferLargePages;
using zolt::io::PrepareToFill;

namespace {

constexpr char MAGIC[7] = {'Z', 'O', 'L', 'T', 'R', 'E', 'C'};
constexpr std::uint8_t VERSION = 1;
constexpr std::uint32_t NO_INDEX = std::numeric_limits<std::uint32_t>::max();
// Far beyond any name or path an import makes.
constexpr std::uint32_t MAX_TEXT = 1u << 20;
// The import makes four properties at most.
constexpr std::uint8_t MAX_PROPERTIES = 8;
constexpr std::size_t BUFFER_BYTES = 64 * 1024;
// Room an array gets before its bytes arrive; it then grows eightfold as they do, up to its count.
constexpr std::uint64_t FIRST_CHUNK_BYTES = 64 * 1024;
// At least the reader's buffer, so that a run is read straight from the source.
constexpr std::size_t RUN_BYTES = BUFFER_BYTES;
// The pixels of a picture answer made present at a time: a large page's worth.
constexpr std::size_t PRESENT_PIXELS = (2 << 20) / sizeof(zolt::Color4b);

enum class Tag : std::uint8_t { End = 0, Picture = 1, Material = 2, Mesh = 3, PointCloud = 4, Skeleton = 5, Action = 6 };

constexpr std::array<zolt::MaterialColors, 3> COLOR_SLOTS = {
    zolt::MaterialColors::Ambient, zolt::MaterialColors::Diffuse, zolt::MaterialColors::Specular};
constexpr std::array<zolt::MaterialTextures, 3> TEXTURE_SLOTS = {
    zolt::MaterialTextures::Diffuse, zolt::MaterialTextures::NormalMap, zolt::MaterialTextures::DisplacementMap};

// A record that does not read: what is wrong with it.
struct Refused {
    std::string problem;
};

[[noreturn]] void Refuse(std::string problem) { throw Refused{std::move(problem)}; }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

template <typename T>
bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

class RecordWriter {
public:
    RecordWriter(const RecordSink& sink, const RecordSink& lend) : sink_(sink), lend_(lend)
    {
        buffer_.reserve(BUFFER_BYTES);
    }

    void Write(const void* data, std::size_t size)
    {
        if (failed_ || size == 0) return;
        if (buffer_.size() + size > BUFFER_BYTES) Flush();
        // Arrays go to the sink as they lie in memory.
        if (size >= BUFFER_BYTES) {
            if (!failed_) failed_ = !sink_(data, size);
            return;
        }
        const auto* bytes = static_cast<const unsigned char*>(data);
        buffer_.insert(buffer_.end(), bytes, bytes + size);
    }

    // An array of the parts, which stays as it is until the reader has taken it: lent when large.
    void Lasting(const void* data, std::size_t size)
    {
        if (!lend_ || size < BUFFER_BYTES) return Write(data, size);
        Flush();
        if (!failed_) failed_ = !lend_(data, size);
    }

    template <typename T>
    void Value(const T& value)
    {
        wire::PutFixed(*this, value);
    }

    void Text(const std::string& text) { wire::PutString(*this, text); }

    bool Finish()
    {
        Flush();
        return !failed_;
    }

private:
    void Flush()
    {
        if (!failed_ && !buffer_.empty()) failed_ = !sink_(buffer_.data(), buffer_.size());
        buffer_.clear();
    }

    const RecordSink& sink_;
    const RecordSink& lend_;
    std::vector<unsigned char> buffer_;
    bool failed_ = false;
};

// The room an array read gets next, with `have` of its `count` items in: a first chunk, then eightfold what
// has arrived (so that little is moved on the way, and few fresh pages are taken for rooms left behind),
// never past the count. Bounded by the bytes received, never by the count alone.
std::size_t NextRoom(std::uint64_t have, std::uint64_t count, std::size_t item_size)
{
    const std::uint64_t first = std::max<std::uint64_t>(1, FIRST_CHUNK_BYTES / item_size);
    return static_cast<std::size_t>(std::min(count, std::max(first, 8 * have)));
}

class RecordReader {
public:
    explicit RecordReader(RecordSource& source) : source_(source), buffer_(BUFFER_BYTES) {}

    // Exactly size bytes: a record that ends first is refused (thrown), so this is true when it returns.
    bool ReadAll(void* data, std::size_t size)
    {
        auto* target = static_cast<unsigned char*>(data);
        while (size > 0) {
            if (begin_ == end_) {
                // Large arrays are read in place; a source that claims more than it was asked is not believed.
                if (size >= buffer_.size()) {
                    const std::size_t got = std::min(source_.Read(target, size), size);
                    if (got == 0) Refuse("is cut short");
                    target += got;
                    size -= got;
                    continue;
                }
                begin_ = 0;
                end_ = std::min(source_.Read(buffer_.data(), buffer_.size()), buffer_.size());
                if (end_ == 0) Refuse("is cut short");
            }
            const std::size_t taken = std::min(size, end_ - begin_);
            std::memcpy(target, buffer_.data() + begin_, taken);
            begin_ += taken;
            target += taken;
            size -= taken;
        }
        return true;
    }

    template <typename T>
    T Value()
    {
        T value;
        wire::TakeFixed(*this, value);
        return value;
    }

    // Count items of T into out, whose storage grows as their bytes arrive (see NextRoom); check(first, n)
    // sees each run of items as it comes.
    template <typename Items, typename Check>
    void Array(std::uint64_t count, Items& out, Check check)
    {
        using T = typename Items::value_type;
        static_assert(std::is_trivially_copyable_v<T>);
        out.clear();
        // The items come through a run of their own, which the source fills directly and the cache holds,
        // and the array grows by them: growing it by zeros first would write all its memory twice.
        std::vector<T> run(static_cast<std::size_t>(std::min<std::uint64_t>(count, RUN_BYTES / sizeof(T) + 1)));
        while (out.size() < count) {
            const std::size_t next = NextRoom(out.size(), count, sizeof(T));
            if (next > out.capacity()) {
                // Fresh room, prepared before anything is written to it.
                Items grown;
                grown.reserve(next);
                PrepareToFill(grown.data(), next * sizeof(T));
                grown.assign(out.begin(), out.end());
                out.swap(grown);
            }
            while (out.size() < next) {
                const std::size_t taken = std::min(run.size(), next - out.size());
                ReadAll(run.data(), taken * sizeof(T));
                check(run.data(), taken);
                out.insert(out.end(), run.data(), run.data() + taken);
            }
        }
    }

    // Bytes read from the source and not used yet.
    std::size_t Buffered() const { return end_ - begin_; }

    std::string Text()
    {
        std::uint32_t length = 0;
        if (wire::TakeLength(*this, length, MAX_TEXT) == wire::Taken::TooLong) {
            Refuse("holds a name of " + std::to_string(length) + " bytes");
        }
        std::string text;
        wire::TakeBytes(*this, text, length);
        return text;
    }

private:
    RecordSource& source_;
    std::vector<unsigned char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

template <typename Value>
void WriteTrack(const zolt::Interpolator<Value>& track, RecordWriter& out)
{
    using Keyframe = typename zolt::Interpolator<Value>::Keyframe;
    static_assert(sizeof(Keyframe) == sizeof(Value) + sizeof(float), "keys are stored without padding");
    out.Value(static_cast<std::uint64_t>(track.keyframes.size()));
    out.Lasting(track.keyframes.data(), track.keyframes.size() * sizeof(Keyframe));
}

// Keys ascending in time, none at NaN: the interpolator's search relies on it.
template <typename Value>
void ReadTrack(RecordReader& in, zolt::Interpolator<Value>& track)
{
    using Keyframe = typename zolt::Interpolator<Value>::Keyframe;
    float latest = -std::numeric_limits<float>::infinity();
    in.Array(in.Value<std::uint64_t>(), track.keyframes, [&latest](const Keyframe* keys, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!(keys[i].time >= latest)) Refuse("holds animation keys out of time order");
            latest = keys[i].time;
        }
    });
}

void WriteTransform(const zolt::Transform& transform, RecordWriter& out)
{
    out.Value(transform.GetPosition());
    out.Value(transform.GetRotation());
    out.Value(transform.GetScaling());
}

struct TransformValues {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
};

TransformValues ReadTransform(RecordReader& in)
{
    TransformValues values;
    values.position = in.Value<glm::vec3>();
    values.rotation = in.Value<glm::quat>();
    values.scale = in.Value<glm::vec3>();
    return values;
}

void WriteCloud(const zolt::PointCloud& cloud, RecordWriter& out)
{
    const auto& properties = cloud.GetProperties();
    out.Value(cloud.GetSize());
    out.Value(static_cast<std::uint8_t>(std::min<std::size_t>(properties.size(), 255)));
    for (const zolt::PointCloudProperty& property : properties) {
        out.Text(property.key);
        out.Value(static_cast<std::uint8_t>(property.data_type));
    }
    for (const zolt::PointCloudProperty& property : properties) {
        if (property.data != nullptr) out.Lasting(property.data, std::size_t{cloud.GetSize()} * property.element_size);
    }
}

void ReadCloud(RecordReader& in, zolt::PointCloud& cloud)
{
    const auto count = in.Value<std::uint32_t>();
    const auto property_count = in.Value<std::uint8_t>();
    if (property_count == 0 || property_count > MAX_PROPERTIES) {
        Refuse("gives a point cloud " + std::to_string(property_count) + " properties");
    }
    std::vector<std::pair<std::string, zolt::DataType>> properties;
    for (std::uint8_t i = 0; i < property_count; ++i) {
        std::string key = in.Text();
        const auto type = in.Value<std::uint8_t>();
        // The import makes typed properties only: a raw one could claim any width.
        const bool typed = type >= static_cast<std::uint8_t>(zolt::DataType::Float) &&
                           type <= static_cast<std::uint8_t>(zolt::DataType::Vec4);
        const std::uint64_t required = zolt::io::internal::RequiredElementSize(key);
        if (!typed || (required != 0 && zolt::GetDataTypeSize(static_cast<zolt::DataType>(type)) != required)) {
            Refuse("gives point property " + Quoted(key) + " layout " + std::to_string(type) + ", which it cannot have");
        }
        if ((i == 0) != (key == zolt::PointCloud::POSITIONS)) Refuse("holds a point cloud that does not start with its positions");
        const auto same_key = [&](const auto& property) { return property.first == key; };
        if (std::any_of(properties.begin(), properties.end(), same_key)) {
            Refuse("gives point property " + Quoted(key) + " twice");
        }
        properties.emplace_back(std::move(key), static_cast<zolt::DataType>(type));
    }
    // The positions come first, straight into the cloud, which grows as they arrive while it holds nothing
    // else: growing moves them alone, and the allocator may extend or remap a large array instead of
    // copying it. Its other arrays are then made at their full size, in room that bytes already received
    // stand for.
    for (std::uint32_t size = 0; size < count;) {
        const auto next = static_cast<std::uint32_t>(NextRoom(size, count, sizeof(glm::vec3)));
        cloud.Reserve(next);
        PrepareToFill(cloud.GetPositions() + size, std::size_t{next - size} * sizeof(glm::vec3));
        in.ReadAll(cloud.GetPositions() + size, std::size_t{next - size} * sizeof(glm::vec3));
        cloud.Resize(next);
        size = next;
    }
    for (std::size_t i = 1; i < properties.size(); ++i) {
        const zolt::PointCloudProperty& property = cloud.AddProperty(properties[i].first, properties[i].second);
        PrepareToFill(property.data, std::size_t{count} * property.element_size);
        in.ReadAll(property.data, std::size_t{count} * property.element_size);
    }
    // The import makes unit or zero normals; later steps divide by them and sort by them.
    if (const glm::vec3* normals = cloud.GetNormals()) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!std::isfinite(normals[i].x) || !std::isfinite(normals[i].y) || !std::isfinite(normals[i].z)) {
                Refuse("holds a normal that is not a finite vector");
            }
        }
    }
}

void WriteMaterial(const zolt::MaterialModel& material,
                   const std::unordered_map<const zolt::Image*, std::uint32_t>& picture_index, RecordWriter& out)
{
    for (zolt::MaterialColors slot : COLOR_SLOTS) out.Value(material.GetMaterialColor(slot));
    out.Value(material.GetMaterialShininess());
    for (zolt::MaterialTextures slot : TEXTURE_SLOTS) {
        out.Text(material.GetTextureFile(slot));
        const std::shared_ptr<const zolt::Image> picture = material.GetEmbeddedTexture(slot);
        out.Value(picture != nullptr ? picture_index.at(picture.get()) : NO_INDEX);
    }
}

void ReadMaterial(RecordReader& in, const std::vector<std::shared_ptr<const zolt::Image>>& pictures,
                  zolt::MaterialModel& material)
{
    for (zolt::MaterialColors slot : COLOR_SLOTS) material.SetMaterialColor(slot, in.Value<zolt::Color4b>());
    material.SetMaterialShininess(in.Value<std::uint32_t>());
    for (zolt::MaterialTextures slot : TEXTURE_SLOTS) {
        std::string file = in.Text();
        const auto picture = in.Value<std::uint32_t>();
        if (picture != NO_INDEX && picture >= pictures.size()) {
            Refuse("holds a material naming picture " + std::to_string(picture) + " of " + std::to_string(pictures.size()));
        }
        if (file.find('\0') != std::string::npos) Refuse("holds a texture file name with a NUL character");
        // The import names only regular files; anything else (a FIFO would block the picture's reader) is
        // not used, as a texture file missing at the import is not.
        if (!file.empty() && !file_types::IsRegularFile(file)) {
            ReportWarning("Texture file " + Quoted(file) + " is not a regular file; it is not used.",
                          "zolt::worker::ReadImportRecord");
            file.clear();
        }
        if (!file.empty()) material.SetTextureFile(slot, file);
        if (picture != NO_INDEX) material.SetEmbeddedTexture(slot, pictures[picture]);
    }
}

void WriteSkeleton(const zolt::Skeleton& skeleton, RecordWriter& out)
{
    out.Text(skeleton.GetName());
    WriteTransform(skeleton.root_transform_, out);
    // The matrix too: a root set from a matrix keeps that matrix, which its decomposition need not rebuild.
    out.Value(skeleton.root_transform_.GetMat4());
    const std::vector<zolt::Bone*> bones = skeleton.GetAllBones();
    out.Value(static_cast<std::uint32_t>(bones.size()));
    for (const zolt::Bone* bone : bones) {
        out.Text(bone->GetName());
        out.Value(bone->GetParent() != nullptr ? bone->GetParent()->GetId() : NO_INDEX);
        WriteTransform(bone->GetTransform(), out);
        out.Value(bone->GetLength());
        const bool head = bone->HasProperty(zolt::Bone::HeadRadius);
        const bool tail = bone->HasProperty(zolt::Bone::TailRadius);
        out.Value(static_cast<std::uint8_t>((head ? 1 : 0) | (tail ? 2 : 0)));
        if (head) out.Value(bone->GetProperty(zolt::Bone::HeadRadius));
        if (tail) out.Value(bone->GetProperty(zolt::Bone::TailRadius));
    }
}

// Bones come in id order, each after its parent, with names of their own, as a skeleton holds them.
void ReadSkeleton(RecordReader& in, zolt::Skeleton& skeleton)
{
    skeleton.SetName(in.Text());
    const TransformValues root = ReadTransform(in);
    skeleton.root_transform_.Set(in.Value<glm::mat4>());
    // A root placed by its parts rather than by a matrix.
    if (!SameBits(root.position, skeleton.root_transform_.GetPosition()) ||
        !SameBits(root.rotation, skeleton.root_transform_.GetRotation()) ||
        !SameBits(root.scale, skeleton.root_transform_.GetScaling())) {
        skeleton.root_transform_.SetPosition(root.position);
        skeleton.root_transform_.SetRotation(root.rotation);
        skeleton.root_transform_.SetScaling(root.scale);
    }
    const auto bone_count = in.Value<std::uint32_t>();
    for (std::uint32_t id = 0; id < bone_count; ++id) {
        const std::string name = in.Text();
        if (skeleton.GetBone(name) != nullptr) Refuse("names bone " + Quoted(name) + " twice in skeleton " + Quoted(skeleton.GetName()));
        const auto parent = in.Value<std::uint32_t>();
        if (parent != NO_INDEX && parent >= id) {
            Refuse("gives bone " + Quoted(name) + " parent " + std::to_string(parent) + ", which does not come before it");
        }
        const TransformValues values = ReadTransform(in);
        zolt::BoneTransform transform;
        transform.SetPosition(values.position);
        transform.SetRotation(values.rotation);
        transform.SetScaling(values.scale);
        transform.SetLength(in.Value<float>());
        const auto radii = in.Value<std::uint8_t>();
        if (radii > 3) Refuse("gives bone " + Quoted(name) + " unknown properties");
        zolt::Bone* bone = parent == NO_INDEX
                               ? skeleton.AddBoneToRoot(name, transform)
                               : skeleton.AddBone(name, skeleton.GetBone(parent)->GetName(), transform);
        if ((radii & 1) != 0) bone->SetProperty(zolt::Bone::HeadRadius, in.Value<float>());
        if ((radii & 2) != 0) bone->SetProperty(zolt::Bone::TailRadius, in.Value<float>());
    }
    skeleton.ApplyCurrentPoseAsBindpose();
}

void WriteAction(const zolt::SkeletonAction& action, RecordWriter& out)
{
    out.Text(action.name);
    out.Text(action.skeleton_name);
    out.Value(action.frame_rate);
    WriteTrack(action.root_rotation, out);
    WriteTrack(action.root_position, out);
    out.Value(static_cast<std::uint32_t>(action.bone_channels.size()));
    for (const auto& [bone, channels] : action.bone_channels) {
        out.Text(bone);
        WriteTrack(channels.rotation, out);
        WriteTrack(channels.position, out);
        WriteTrack(channels.scale, out);
        WriteTrack(channels.length, out);
    }
}

void ReadAction(RecordReader& in, zolt::SkeletonAction& action)
{
    action.name = in.Text();
    action.skeleton_name = in.Text();
    action.frame_rate = in.Value<float>();
    // The import takes a rate that is no positive finite number for the default.
    if (!(action.frame_rate > 0.0f) || !std::isfinite(action.frame_rate)) Refuse("holds an animation without a usable frame rate");
    ReadTrack(in, action.root_rotation);
    ReadTrack(in, action.root_position);
    const auto channel_count = in.Value<std::uint32_t>();
    for (std::uint32_t i = 0; i < channel_count; ++i) {
        const std::string bone = in.Text();
        const auto [channels, added] = action.bone_channels.try_emplace(bone);
        if (!added) Refuse("gives bone " + Quoted(bone) + " two channels in one animation");
        ReadTrack(in, channels->second.rotation);
        ReadTrack(in, channels->second.position);
        ReadTrack(in, channels->second.scale);
        ReadTrack(in, channels->second.length);
    }
}

}  // namespace

// Pictures as their decoder left them: size, channel count and every pixel.
class RecordPictures {
public:
    static void Write(const zolt::Image& picture, RecordWriter& out)
    {
        WriteSides(picture.width_, picture.height_, picture.channel_count_, out);
        out.Lasting(picture.pixels_.data(), picture.pixels_.size() * sizeof(zolt::Color4b));
    }

    // The picture worker's answer: the decoder's own bytes, which the host widens as it reads them.
    static void Write(const zolt::pictures::DecodedPicture& picture, RecordWriter& out)
    {
        WriteSides(picture.width, picture.height, picture.channels, out);
        out.Lasting(picture.pixels.get(), picture.ByteCount());
    }

    static std::shared_ptr<zolt::Image> Read(RecordReader& in)
    {
        auto picture = std::make_shared<zolt::Image>();
        const std::uint64_t pixels = ReadSides(in, *picture);
        in.Array(pixels, picture->pixels_, [](const zolt::Color4b*, std::size_t) {});
        return picture;
    }

    // An answer's pixels are widened a run at a time as they arrive; the bytes past the picture's channels
    // are zero, as in a picture decoded in this process.
    static std::shared_ptr<zolt::Image> ReadAnswer(RecordReader& in)
    {
        auto picture = std::make_shared<zolt::Image>();
        const std::uint64_t pixels = ReadSides(in, *picture);
        const auto channels = static_cast<std::size_t>(picture->channel_count_);
        // At least the reader's buffer, so that a run is read straight from the source.
        const auto run_pixels =
            static_cast<std::size_t>(std::min<std::uint64_t>(pixels, (RUN_BYTES + channels - 1) / channels));
        std::vector<std::uint8_t> packed(run_pixels * channels);
        // Only the picture's channels are ever set in it: the rest stays zero from here on.
        std::vector<zolt::Color4b> widened(run_pixels, zolt::Color4b(0, 0, 0, 0));
        // Room for the whole picture at once, so that nothing is moved as it grows; its pages are made
        // present a piece at a time as the bytes arrive, so that an answer that claims more than it sends
        // makes this process hold no more than what came.
        std::vector<zolt::Color4b>& out = picture->pixels_;
        out.reserve(static_cast<std::size_t>(pixels));
        PreferLargePages(out.data(), static_cast<std::size_t>(pixels) * sizeof(zolt::Color4b));
        std::size_t present = 0;
        while (out.size() < pixels) {
            const std::size_t taken = std::min<std::size_t>(run_pixels, static_cast<std::size_t>(pixels) - out.size());
            if (out.size() + taken > present) {
                const auto piece = std::min<std::size_t>(PRESENT_PIXELS, static_cast<std::size_t>(pixels) - present);
                MakePresent(out.data() + present, piece * sizeof(zolt::Color4b));
                present += piece;
            }
            in.ReadAll(packed.data(), taken * channels);
            zolt::pictures::SetChannels(packed.data(), channels, picture->channel_count_, taken, widened.data());
            out.insert(out.end(), widened.data(), widened.data() + taken);
        }
        return picture;
    }

private:
    static void WriteSides(int width, int height, int channels, RecordWriter& out)
    {
        out.Value(static_cast<std::uint16_t>(width));
        out.Value(static_cast<std::uint16_t>(height));
        out.Value(static_cast<std::uint8_t>(channels));
    }

    // Reads the picture's sides and channels into it; its pixel count.
    static std::uint64_t ReadSides(RecordReader& in, zolt::Image& picture)
    {
        const auto width = in.Value<std::uint16_t>();
        const auto height = in.Value<std::uint16_t>();
        const auto channels = in.Value<std::uint8_t>();
        const std::uint64_t pixels = std::uint64_t{width} * height;
        // What the decoder gives: one to four channels, at least one pixel and at most its limit.
        if (pixels == 0 || pixels > zolt::Image::MAX_PIXELS || channels < 1 || channels > 4) {
            Refuse("holds a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels and " +
                   std::to_string(channels) + " channels");
        }
        picture.width_ = width;
        picture.height_ = height;
        picture.channel_count_ = channels;
        return pixels;
    }
};

bool WriteImportRecord(const ImportedParts& parts, const RecordSink& sink, const RecordSink& lend)
{
    RecordWriter out(sink, lend);
    out.Write(MAGIC, sizeof(MAGIC));
    out.Value(VERSION);
    // Each embedded picture once, however many materials share it.
    std::unordered_map<const zolt::Image*, std::uint32_t> picture_index;
    for (const zolt::MaterialModel& material : parts.materials) {
        for (zolt::MaterialTextures slot : TEXTURE_SLOTS) {
            const std::shared_ptr<const zolt::Image> picture = material.GetEmbeddedTexture(slot);
            if (picture == nullptr || picture_index.count(picture.get()) != 0) continue;
            const auto index = static_cast<std::uint32_t>(picture_index.size());
            picture_index.emplace(picture.get(), index);
            out.Value(Tag::Picture);
            RecordPictures::Write(*picture, out);
        }
    }
    for (const zolt::MaterialModel& material : parts.materials) {
        out.Value(Tag::Material);
        WriteMaterial(material, picture_index, out);
    }
    const zolt::PointCloud no_points;
    for (const ImportedMesh& mesh : parts.meshes) {
        out.Value(Tag::Mesh);
        out.Text(mesh.name);
        out.Value(mesh.material_index);
        WriteCloud(mesh.mesh.points != nullptr ? *mesh.mesh.points : no_points, out);
        const std::vector<glm::uvec3> no_faces;
        const auto& faces = mesh.mesh.triangulation != nullptr ? mesh.mesh.triangulation->GetFaces() : no_faces;
        out.Value(static_cast<std::uint64_t>(faces.size()));
        out.Lasting(faces.data(), faces.size() * sizeof(glm::uvec3));
    }
    for (const ImportedPointCloud& cloud : parts.point_clouds) {
        out.Value(Tag::PointCloud);
        out.Text(cloud.name);
        out.Value(cloud.material_index);
        WriteCloud(cloud.cloud, out);
    }
    for (const zolt::Skeleton& skeleton : parts.skeletons) {
        out.Value(Tag::Skeleton);
        WriteSkeleton(skeleton, out);
    }
    for (const zolt::SkeletonAction& action : parts.actions) {
        out.Value(Tag::Action);
        WriteAction(action, out);
    }
    out.Value(Tag::End);
    return out.Finish();
}

std::string ReadImportRecord(RecordSource& source, ImportedParts& parts)
{
    parts = ImportedParts();
    RecordReader in(source);
    try {
        char magic[sizeof(MAGIC)];
        in.ReadAll(magic, sizeof(magic));
        if (std::memcmp(magic, MAGIC, sizeof(MAGIC)) != 0) Refuse("is not an import record");
        const auto version = in.Value<std::uint8_t>();
        if (version != VERSION) Refuse("is an import record of version " + std::to_string(version) + ", not " + std::to_string(VERSION));
        std::vector<std::shared_ptr<const zolt::Image>> pictures;
        for (;;) {
            const auto tag = in.Value<std::uint8_t>();
            switch (static_cast<Tag>(tag)) {
            case Tag::End:
                if (in.Buffered() > 0) Refuse("has " + std::to_string(in.Buffered()) + " bytes after its end");
                return {};
            case Tag::Picture:
                pictures.push_back(RecordPictures::Read(in));
                break;
            case Tag::Material:
                parts.materials.emplace_back();
                ReadMaterial(in, pictures, parts.materials.back());
                break;
            case Tag::Mesh: {
                ImportedMesh mesh;
                mesh.name = in.Text();
                mesh.material_index = in.Value<std::uint32_t>();
                mesh.mesh.points = std::make_shared<zolt::PointCloud>();
                ReadCloud(in, *mesh.mesh.points);
                mesh.mesh.triangulation = std::make_shared<zolt::Triangulation>();
                const std::uint32_t vertices = mesh.mesh.points->GetSize();
                const auto face_count = in.Value<std::uint64_t>();
                if (face_count > std::numeric_limits<std::uint32_t>::max() / 3) {
                    Refuse("gives mesh " + Quoted(mesh.name) + " more faces than a mesh holds");
                }
                // Faces name vertices of their own mesh, three different ones, as the import keeps them.
                in.Array(face_count, mesh.mesh.triangulation->GetFaces(),
                         [&](const glm::uvec3* faces, std::size_t count) {
                             for (std::size_t i = 0; i < count; ++i) {
                                 const glm::uvec3& f = faces[i];
                                 if (f.x >= vertices || f.y >= vertices || f.z >= vertices) {
                                     Refuse("names a vertex past the " + std::to_string(vertices) + " vertices of mesh " +
                                            Quoted(mesh.name));
                                 }
                                 if (f.x == f.y || f.y == f.z || f.z == f.x) {
                                     Refuse("holds a face repeating a vertex in mesh " + Quoted(mesh.name));
                                 }
                             }
                         });
                parts.meshes.push_back(std::move(mesh));
                break;
            }
            case Tag::PointCloud: {
                ImportedPointCloud cloud;
                cloud.name = in.Text();
                cloud.material_index = in.Value<std::uint32_t>();
                ReadCloud(in, cloud.cloud);
                parts.point_clouds.push_back(std::move(cloud));
                break;
            }
            case Tag::Skeleton:
                parts.skeletons.emplace_back();
                ReadSkeleton(in, parts.skeletons.back());
                break;
            case Tag::Action:
                parts.actions.emplace_back();
                ReadAction(in, parts.actions.back());
                break;
            default:
                Refuse("holds a part of unknown kind " + std::to_string(tag));
            }
        }
    } catch (const Refused& refused) {
        parts = ImportedParts();
        return "the model reader's answer " + refused.problem;
    } catch (const std::bad_alloc&) {
        parts = ImportedParts();
        return "there is not enough memory for what the model reader sent";
    } catch (const std::exception& error) {
        parts = ImportedParts();
        return std::string("the model reader's answer cannot be read: ") + error.what();
    }
}

std::uint64_t PictureRecordSize(std::uint64_t width, std::uint64_t height, std::uint64_t channels)
{
    return 2 * sizeof(std::uint16_t) + sizeof(std::uint8_t) + width * height * channels;
}

bool WritePictureRecord(const zolt::pictures::DecodedPicture& picture, const RecordSink& sink, const RecordSink& lend)
{
    RecordWriter out(sink, lend);
    RecordPictures::Write(picture, out);
    return out.Finish();
}

std::string ReadPictureRecord(RecordSource& source, std::shared_ptr<zolt::Image>& picture)
{
    picture.reset();
    RecordReader in(source);
    try {
        std::shared_ptr<zolt::Image> read = RecordPictures::ReadAnswer(in);
        char past = 0;
        if (in.Buffered() > 0 || source.Read(&past, 1) > 0) Refuse("has bytes after its picture");
        picture = std::move(read);
        return {};
    } catch (const Refused& refused) {
        return "the picture reader's answer " + refused.problem;
    } catch (const std::bad_alloc&) {
        return "there is not enough memory for what the picture reader sent";
    }
}

}  // namespace zolt::worker
