/*
 * Keeps camera key frames in a JSON array and turns their numbers to text and back. Saving packs
 * each key as a time followed by an object of three vectors, all as strings, and writes the
 * finished text in one go. Loading unpacks each element, parses its strings, drops keys too large
 * to blend and only then hands the rest to the caller's track. The two text parsers write their
 * result only on success.
 */
#include "NEVO/modules/internal/CameraAnimKeyframeFile.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include <jansson.h>

#include "NEVO/internal/SettingsFile.h"
#include "Utils/CLocaleSpace.h"
#include "Utils/GlmToString.h"
#include "Utils/Log.h"
#include "Utils/ReplacingFile.h"

namespace nevo::modules::internal {

namespace {

// jansson's dump flags: an indentation of four spaces.
constexpr std::size_t DUMP_FLAGS = 4;
// ParseVectorText splits at the comma and ParseNumberText trims the space, so what is written here
// can be read back.
const char* const VECTOR_SEPARATOR = ", ";

struct JsonDeleter {
    void operator()(json_t* json) const { json_decref(json); }
};
using JsonPointer = std::unique_ptr<json_t, JsonDeleter>;

// The colons in the format are mere separators to jansson, so this gives a two-element array of
// time and object. The caller owns the returned reference, which is null when packing fails.
json_t* PackKeyframe(const CameraKeyframes::Keyframe& key)
{
    const std::string time = glm_ext::ToFixedText(key.time);
    const std::string position = glm_ext::ToString(key.value.position, VECTOR_SEPARATOR);
    const std::string target = glm_ext::ToString(key.value.target, VECTOR_SEPARATOR);
    const std::string up = glm_ext::ToString(key.value.up, VECTOR_SEPARATOR);
    return json_pack("[s:{s:s,s:s,s:s}]", time.c_str(), "position", position.c_str(), "target", target.c_str(),
                     "up", up.c_str());
}

// Appends the element's key frame; false (nothing added) when the element does not hold one.
bool AddKeyframeFrom(json_t* element, std::vector<CameraKeyframes::Keyframe>& keyframes)
{
    const char* time = nullptr;
    const char* position = nullptr;
    const char* target = nullptr;
    const char* up = nullptr;
    // The strings unpacked here belong to the element, so they are valid only while the root that
    // holds it lives.
    if (json_unpack(element, "[s,{s:s,s:s,s:s}]", &time, "position", &position, "target", &target, "up", &up) !=
        0) {
        return false;
    }
    float seconds = 0.0f;
    Camera::Pose pose;
    if (!ParseNumberText(time, seconds) || !ParseVectorText(position, pose.position) ||
        !ParseVectorText(target, pose.target) || !ParseVectorText(up, pose.up)) {
        return false;
    }
    keyframes.push_back({pose, seconds});
    return true;
}

// Playback blends neighbouring keys, and differences of values near the float limit overflow to
// infinity: keys are held well inside it.
constexpr float MAX_COORDINATE = 1e30f;

// For example, 3e38 minus -3e38 is 6e38, above the float maximum of about 3.4e38, while keys at
// the limit differ by at most 2e30.
bool IsPlayable(const CameraKeyframes::Keyframe& key)
{
    const auto inside = [](const glm::vec3& v) {
        return std::fabs(v.x) <= MAX_COORDINATE && std::fabs(v.y) <= MAX_COORDINATE && std::fabs(v.z) <= MAX_COORDINATE;
    };
    return std::fabs(key.time) <= MAX_COORDINATE && inside(key.value.position) && inside(key.value.target) &&
           inside(key.value.up);
}

}  // namespace

bool SaveCameraKeyframes(const std::string& path, const CameraKeyframes& keyframes)
{
    JsonPointer root(json_array());
    if (!root) return false;
    for (const auto& key : keyframes.keyframes) {
        json_t* element = PackKeyframe(key);
        // jansson takes over the element's reference even when appending fails, so it must not be
        // released here.
        if (!element || json_array_append_new(root.get(), element) != 0) return false;
    }
    // jansson allocates the text with malloc by default, hence free as the deleter.
    const std::unique_ptr<char, decltype(&std::free)> text(json_dumps(root.get(), DUMP_FLAGS), &std::free);
    if (!text) return false;
    return nevo::internal::SaveSettingsFile(path, "nevo::modules::SaveCameraKeyframes",
                                            [&text](std::ostream& file) { file << text.get(); });
}

bool LoadCameraKeyframes(const std::string& path, CameraKeyframes& keyframes, std::string& error)
{
    // A FIFO in the file's place would block; a missing file gets the reader's own message.
    if (utils::IsNonRegularFile(path)) {
        error = path + " - not a regular file";
        return false;
    }
    json_error_t failure;
    JsonPointer root(json_load_file(path.c_str(), 0, &failure));
    if (!root) {
        error = std::string(failure.source) + " - " + failure.text;
        return false;
    }
    // Valid JSON that is not an array counts as a load without keys: the track and the error text
    // stay untouched.
    if (!json_is_array(root.get())) return true;
    const std::size_t count = json_array_size(root.get());
    std::vector<CameraKeyframes::Keyframe> read;
    for (std::size_t i = 0; i < count; ++i) {
        // Elements that hold no key are passed over silently. Only after a success is the last
        // entry of the list the one just read, which the check and the removal below depend on.
        if (!AddKeyframeFrom(json_array_get(root.get(), i), read)) continue;
        if (!IsPlayable(read.back())) {
            ulog::Warn(path + ": key frame " + std::to_string(i) + " lies beyond " + std::to_string(MAX_COORDINATE) +
                           " in time or space; it is skipped.",
                       "nevo::modules::LoadCameraKeyframes");
            read.pop_back();
        }
    }
    // Every failing return lies before this call, so a failed load leaves the caller's track
    // unchanged.
    keyframes.AddKeyframes(read);
    return true;
}

// An empty text means the zero vector; otherwise three numbers are needed. With "1,2" the second
// pass ends at 3 and sets start to 4, past the size of 3, so the third pass fails.
bool ParseVectorText(const std::string& text, glm::vec3& vector)
{
    if (text.empty()) {
        vector = glm::vec3(0.0f);
        return true;
    }
    glm::vec3 parsed(0.0f);
    std::size_t start = 0;
    for (int component = 0; component < 3; ++component) {
        if (start > text.size()) return false;
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        if (!ParseNumberText(text.substr(start, end - start), parsed[component])) return false;
        start = end + 1;
    }
    vector = parsed;
    return true;
}

// The whole trimmed text must be one finite number: "+5" gives 5, while "1.5x", an empty text and
// "inf" are refused. from_chars ignores the locale, so the decimal point is the same on every
// system.
bool ParseNumberText(const std::string& text, float& value)
{
    const std::string_view trimmed = utils::TrimCLocaleSpace(text);
    const char* first = trimmed.data();
    const char* last = trimmed.data() + trimmed.size();
    // The standard float parser takes a leading plus sign; from_chars does not.
    if (first != last && *first == '+') {
        ++first;
        // With the plus skipped, from_chars would accept the rest of "+-5" as -5.
        if (first != last && *first == '-') return false;
    }
    float parsed = 0.0f;
    const auto result = std::from_chars(first, last, parsed);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

}  // namespace nevo::modules::internal
