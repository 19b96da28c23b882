#include "ZOLT/src/io/assimp/internal/BvhCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "ZOLT/src/io/assimp/internal/AsciiText.h"
#include "ZOLT/src/io/assimp/internal/AssimpNumbers.h"
#include "ZOLT/src/io/assimp/internal/WorkBeside.h"
#include "ZOLT/src/io/internal/MappedFile.h"

namespace ai_utils {

namespace {

// A motion at least this large is walked in MOTION_PARTS parts at once.
constexpr std::size_t PARTED_MOTION_BYTES = 4 << 20;
constexpr std::size_t MOTION_PARTS = 4;

// BVH's whitespace: what the reader's isspace gives for each byte in the locale it reads under (the worker's
// is the C locale), taken once per check so that the walk looks bytes up instead of calling it.
class BvhSpaces {
public:
    BvhSpaces()
    {
        for (int c = 0; c < 256; ++c) spaces_[c] = std::isspace(c) != 0;
    }
    bool operator()(char c) const { return spaces_[static_cast<unsigned char>(c)]; }

private:
    bool spaces_[256];
};

// The words of a BVH file as Assimp's reader splits them (BVHLoader::GetNextToken): runs of bytes between
// whitespace, except that a brace starting a word stands alone ("{OFFSET" is two words) while one later in
// a word stays in it ("a}" is one). Lines are counted as the reader counts them, from 1.
class BvhWords {
public:
    explicit BvhWords(const zolt::io::MappedFile& file) : data_(file.Data()), size_(file.Size()) {}

    // The next word; empty at the end of the file.
    std::string_view Next()
    {
        SkipSpaces();
        const std::size_t start = position_;
        if (position_ < size_ && (data_[position_] == '{' || data_[position_] == '}')) {
            ++position_;
        } else {
            while (position_ < size_ && !is_space_(data_[position_])) ++position_;
        }
        // No pointer arithmetic on an empty file's null data.
        return position_ == start ? std::string_view() : std::string_view(data_ + start, position_ - start);
    }
    // The next word, without passing it (the table of spaces is not copied for a look ahead).
    std::string_view Peek()
    {
        const std::size_t position = position_;
        const std::size_t word_start = word_start_;
        const std::string_view word = Next();
        position_ = position;
        word_start_ = word_start;
        return word;
    }

    // Passes up to `count` words while each is a number of the common form, as IsAssimpNumber takes it: a
    // sign, 1 to 19 digits (which cannot wrap), a '.' or ',' fraction of any length or a lone '.', or no
    // digits before a fraction (".5"), an exponent of 1 to 19 digits, then whitespace or the file's end.
    // Stops before any other word (nan, more digits, no number), which Next and IsAssimpNumber judge. How
    // many it passed. The motion is millions of such words.
    std::uint64_t SkipPlainNumbers(std::uint64_t count)
    {
        const char* const end = data_ + size_;
        const char* c = data_ + position_;
        const BvhSpaces& is_space = is_space_;
        const auto digits = [&](const char*& at) {
            const char* const first = at;
            while (at < end && IsAsciiDigit(*at)) ++at;
            return at > first && at - first <= 19;
        };
        // Where the word being looked at starts: where Next starts when it is no plain number.
        const char* word = c;
        std::uint64_t passed = 0;
        for (; passed < count; ++passed) {
            while (c < end && is_space(*c)) ++c;
            word = c;
            if (c < end && (*c == '-' || *c == '+')) ++c;
            const bool leading_fraction = c + 1 < end && (*c == '.' || *c == ',') && IsAsciiDigit(c[1]);
            if (!digits(c) && !leading_fraction) break;
            if (c < end && (*c == '.' || *c == ',') && c + 1 < end && IsAsciiDigit(c[1])) {
                for (++c; c < end && IsAsciiDigit(*c);) ++c;
            } else if (c < end && *c == '.') {
                ++c;
            }
            if (c < end && (*c == 'e' || *c == 'E')) {
                ++c;
                if (c < end && (*c == '-' || *c == '+')) ++c;
                if (!digits(c)) break;
            }
            if (c < end && !is_space(*c)) break;
        }
        position_ = static_cast<std::size_t>((passed == count ? c : word) - data_);
        word_start_ = position_;
        return passed;
    }

    // SkipPlainNumbers over a large motion, its parts walked at once, each but the first on a thread of its
    // own: split at spaces, so that no word lies in two parts.
    std::uint64_t SkipPlainNumbersInParts(std::uint64_t count)
    {
        const std::size_t rest = size_ - position_;
        if (rest < PARTED_MOTION_BYTES) return SkipPlainNumbers(count);
        std::size_t ends[MOTION_PARTS];
        for (std::size_t k = 0; k + 1 < MOTION_PARTS; ++k) {
            std::size_t split = std::max(k == 0 ? position_ : ends[k - 1], position_ + rest / MOTION_PARTS * (k + 1));
            while (split < size_ && !is_space_(data_[split])) ++split;
            ends[k] = split;
        }
        ends[MOTION_PARTS - 1] = size_;
        std::vector<BvhWords> parts(MOTION_PARTS, *this);
        std::uint64_t passed[MOTION_PARTS] = {};
        std::optional<WorkBeside> beside[MOTION_PARTS];
        for (std::size_t k = 0; k < MOTION_PARTS; ++k) {
            parts[k].position_ = k == 0 ? position_ : ends[k - 1];
            parts[k].size_ = ends[k];
            if (k > 0) beside[k].emplace([&parts, &passed, k, count] { passed[k] = parts[k].SkipPlainNumbers(count); });
        }
        passed[0] = parts[0].SkipPlainNumbers(count);
        for (std::size_t k = 1; k < MOTION_PARTS; ++k) beside[k]->Wait();
        std::uint64_t total = 0;
        for (std::size_t k = 0; k < MOTION_PARTS; ++k) {
            if (passed[k] > count - total) {
                // The last word wanted lies in this part, all plain up to it: walked again, to stop there.
                position_ = word_start_ = k == 0 ? position_ : ends[k - 1];
                return total + SkipPlainNumbers(count - total);
            }
            total += passed[k];
            position_ = word_start_ = parts[k].position_;
            // A word of another form, or all the words wanted: the later parts' walks are not needed.
            if (parts[k].position_ < ends[k] || total == count) return total;
        }
        return total;
    }

    // The line of the last word Next gave (the last line once the file has ended): lines are counted only
    // when a message names one, from where the last count stopped.
    std::size_t Line() const
    {
        lines_before_ += static_cast<std::size_t>(std::count(data_ + counted_to_, data_ + word_start_, '\n'));
        counted_to_ = word_start_;
        return lines_before_ + 1;
    }

private:
    void SkipSpaces()
    {
        while (position_ < size_ && is_space_(data_[position_])) ++position_;
        word_start_ = position_;
    }

    BvhSpaces is_space_;
    const char* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    // Where the last word began (after its whitespace), and the line ends counted before `counted_to_`.
    std::size_t word_start_ = 0;
    mutable std::size_t counted_to_ = 0;
    mutable std::size_t lines_before_ = 0;
};

// Whether Assimp's reader takes the whole word as a number: it refuses the file when any byte is left unread.
bool IsAssimpNumber(std::string_view word)
{
    float ignored = 0.0f;
    return !word.empty() && AssimpRealLength(word, ignored) == word.size();
}

// Whether Assimp's conversion of the number to an unsigned count is defined: not for nan, nor for -1 and
// below (they wrap to a machine-dependent count).
bool ConvertsToCount(float value)
{
    return !std::isnan(value) && value > -1.0f;
}

// A count from a number that converts to one: truncated toward zero as Assimp's conversion does,
// saturating far above any size a file can back.
std::uint64_t TruncatedCount(float value)
{
    constexpr float saturated = static_cast<float>(std::uint64_t{1} << 62);
    if (value < 1.0f) return 0;
    return value >= saturated ? std::uint64_t{1} << 62 : static_cast<std::uint64_t>(value);
}

// The channel names Assimp's reader knows, each giving its joint one value per frame.
bool IsBvhChannel(std::string_view word)
{
    return word.size() == 9 && (word[0] == 'X' || word[0] == 'Y' || word[0] == 'Z') &&
           (word.substr(1) == "position" || word.substr(1) == "rotation");
}

// The words that may follow a joint's channel list.
bool IsJointEntry(std::string_view word)
{
    return word.empty() || word == "OFFSET" || word == "CHANNELS" || word == "JOINT" || word == "End" || word == "}";
}

// A word of the file as a message shows it: quoted, cut short, control bytes replaced.
std::string Shown(std::string_view word)
{
    constexpr std::size_t kShownBytes = 40;
    std::string text = "\"";
    for (const char c : word.substr(0, kShownBytes)) {
        text += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    }
    return text + (word.size() > kShownBytes ? "...\"" : "\"");
}

std::string Found(std::string_view word) { return word.empty() ? "the end of the file" : Shown(word); }

std::string OnLine(std::size_t line, const std::string& problem)
{
    return "line " + std::to_string(line) + ": " + problem;
}

// One pass over the file in the order Assimp's reader takes it, with the open nodes on an explicit stack.
class BvhWalk {
public:
    explicit BvhWalk(const zolt::io::MappedFile& file) : words_(file), file_size_(file.Size()) {}

    std::string Problem()
    {
        std::string problem = Hierarchy();
        return problem.empty() ? Motion() : problem;
    }

private:
    struct OpenNode {
        std::string_view name;
        bool end_site = false;
        bool has_child = false;
    };

    std::string Hierarchy()
    {
        std::string_view word = words_.Next();
        if (word != "HIERARCHY") return OnLine(words_.Line(), "expected \"HIERARCHY\", found " + Found(word));
        word = words_.Next();
        if (word != "ROOT") return OnLine(words_.Line(), "expected \"ROOT\", found " + Found(word));
        std::string problem = OpenJoint();
        while (problem.empty() && !open_.empty()) problem = NodeEntry();
        return problem;
    }

    // A ROOT or JOINT after its keyword: the name and the opening brace.
    std::string OpenJoint()
    {
        const std::string_view name = words_.Next();
        if (name.empty() || name == "{") return OnLine(words_.Line(), "expected a joint name, found " + Found(name));
        if (name.find_first_of("{}") != std::string_view::npos) {
            return OnLine(words_.Line(), "joint name " + Shown(name) + " holds a brace");
        }
        const std::string_view brace = words_.Next();
        if (brace != "{") {
            return OnLine(words_.Line(), "expected \"{\" after joint " + Shown(name) + ", found " + Found(brace));
        }
        ++joints_;
        return Open({name, false});
    }

    // An End Site after "End": "Site" and the opening brace.
    std::string OpenEndSite()
    {
        const std::string_view site = words_.Next();
        if (site != "Site") return OnLine(words_.Line(), "expected \"Site\" after \"End\", found " + Found(site));
        const std::string_view brace = words_.Next();
        if (brace != "{") return OnLine(words_.Line(), "expected \"{\" after \"End Site\", found " + Found(brace));
        return Open({"End Site", true});
    }

    std::string Open(const OpenNode& node)
    {
        if (nodes_ == MAX_BVH_NODES) {
            return OnLine(words_.Line(), "it has more than the " + std::to_string(MAX_BVH_NODES) +
                                             " joints and End Sites a skeleton may have");
        }
        if (open_.size() >= MAX_BVH_NESTING) {
            return OnLine(words_.Line(), "its joints nest deeper than " + std::to_string(MAX_BVH_NESTING) + " levels");
        }
        if (!open_.empty()) open_.back().has_child = true;
        open_.push_back(node);
        ++nodes_;
        return {};
    }

    // One entry in the body of the innermost open node. Assimp's reader writes a joint's channels through a
    // reference into its list of joints, which the joint's children grow: channels (and, to keep one order,
    // offsets) after a child are refused.
    std::string NodeEntry()
    {
        const OpenNode node = open_.back();
        const std::string_view word = words_.Next();
        const std::size_t line = words_.Line();
        if (word == "}") {
            open_.pop_back();
            return {};
        }
        if (word == "OFFSET") {
            if (node.has_child) {
                return OnLine(line, "OFFSET of joint " + Shown(node.name) + " comes after its children");
            }
            return Offset();
        }
        if (node.end_site) return OnLine(line, "expected \"OFFSET\" or \"}\" in an End Site, found " + Found(word));
        if (word == "CHANNELS") {
            if (node.has_child) {
                return OnLine(line, "CHANNELS of joint " + Shown(node.name) + " come after its children");
            }
            return Channels(line);
        }
        if (word == "JOINT") return OpenJoint();
        if (word == "End") return OpenEndSite();
        return OnLine(line, "expected \"OFFSET\", \"CHANNELS\", \"JOINT\", \"End Site\" or \"}\" in joint " +
                                Shown(node.name) + ", found " + Found(word));
    }

    std::string Offset()
    {
        for (int axis = 0; axis < 3; ++axis) {
            const std::string_view word = words_.Next();
            if (!IsAssimpNumber(word)) {
                return OnLine(words_.Line(), "expected a number after OFFSET, found " + Found(word));
            }
        }
        return {};
    }

    // The count and the channel names after CHANNELS on `line`. Assimp converts the count to an unsigned
    // integer and then reads that many words as names.
    std::string Channels(std::size_t line)
    {
        const std::string_view count = words_.Next();
        float value = 0.0f;
        if (count.empty() || AssimpRealLength(count, value) != count.size()) {
            return OnLine(words_.Line(), "expected a channel count after CHANNELS, found " + Found(count));
        }
        if (!ConvertsToCount(value)) {
            return OnLine(words_.Line(), "the channel count " + Shown(count) + " is negative or not a number");
        }
        const std::uint64_t declared = TruncatedCount(value);
        std::uint64_t named = 0;
        while (IsBvhChannel(words_.Peek())) {
            words_.Next();
            ++named;
        }
        const std::string_view after = words_.Peek();
        if (named < declared && !IsJointEntry(after)) {
            words_.Next();
            return OnLine(words_.Line(), "unknown channel " + Shown(after));
        }
        if (named != declared) {
            return OnLine(line, "CHANNELS declares " + Shown(count) + " channels but names " + std::to_string(named));
        }
        channels_ += named;
        return {};
    }

    std::string Motion()
    {
        std::string_view word = words_.Next();
        if (word != "MOTION") {
            return OnLine(words_.Line(), "expected \"MOTION\" after the hierarchy, found " + Found(word));
        }
        word = words_.Next();
        if (word != "Frames:") return OnLine(words_.Line(), "expected \"Frames:\", found " + Found(word));
        const std::string_view count = words_.Next();
        std::uint64_t frames = 0;
        std::string problem = FrameCountProblem(count, frames);
        // Assimp refuses a count it cannot read whole on its own, with its own message.
        if (!problem.empty() || !IsAssimpNumber(count)) return problem;

        const std::string_view frame = words_.Next();
        const std::string_view time = frame == "Frame" ? words_.Next() : std::string_view();
        if (frame != "Frame" || time != "Time:") {
            return OnLine(words_.Line(), "expected \"Frame Time:\", found " + Found(frame != "Frame" ? frame : time));
        }
        word = words_.Next();
        if (!IsAssimpNumber(word)) return OnLine(words_.Line(), "expected a frame time, found " + Found(word));

        // The count of values was bounded by the file's size above.
        const std::uint64_t values = frames * channels_;
        for (std::uint64_t i = 0; i < values; ++i) {
            // Most values are read here; Next and IsAssimpNumber judge the rest. Only the first walk goes in
            // parts: after each value of another form, parting the rest again would walk it again.
            i += i == 0 ? words_.SkipPlainNumbersInParts(values) : words_.SkipPlainNumbers(values - i);
            if (i == values) break;
            word = words_.Next();
            if (word.empty()) {
                return OnLine(words_.Line(), "the motion ends after " + std::to_string(i) + " of its " +
                                                 std::to_string(values) + " values");
            }
            if (!IsAssimpNumber(word)) return OnLine(words_.Line(), "expected a motion value, found " + Shown(word));
        }
        return {};
    }

    // Weighs the frame count as Assimp reads it, which reserves room for every value of every frame and makes
    // keys for every joint in every frame. A word that starts no number is left to Assimp.
    std::string FrameCountProblem(std::string_view count, std::uint64_t& frames)
    {
        float value = 0.0f;
        if (AssimpRealLength(count, value) == 0) return {};
        // Quoted in the messages as written, but cut short: a count may be a word of any length.
        const std::string written = Shown(count).substr(1, Shown(count).size() - 2);
        if (!ConvertsToCount(value)) {
            return OnLine(words_.Line(), "its frame count \"" + written + "\" is negative or not a number");
        }
        frames = TruncatedCount(value);
        // Without frames Assimp gives each joint a key of its own pose, searching the whole tree for it.
        if (frames == 0) {
            if (joints_ <= MAX_BVH_STILL_SEARCHES / nodes_) return {};
            return OnLine(words_.Line(), "it declares no frames for its " + std::to_string(joints_) + " joints of " +
                                             std::to_string(nodes_) + " nodes, whose poses take more than " +
                                             std::to_string(MAX_BVH_STILL_SEARCHES) + " steps to find");
        }
        // Each value takes at least two bytes ("0 "), and a frame at least one value's room even when no joint
        // has channels; divided to stay in range.
        const std::uint64_t values_per_frame = std::max<std::uint64_t>(channels_, 1);
        if (values_per_frame > file_size_ / 2 / frames) {
            return OnLine(words_.Line(), "it declares " + written + " frames of " + std::to_string(channels_) +
                                             " channel values, more than its " + std::to_string(file_size_) +
                                             " bytes can hold");
        }
        if (joints_ > MAX_BVH_JOINT_FRAMES / frames) {
            return OnLine(words_.Line(), "it declares " + written + " frames of " + std::to_string(joints_) +
                                             " joints, more than the " + std::to_string(MAX_BVH_JOINT_FRAMES) +
                                             " joint frames a motion may have");
        }
        return {};
    }

    BvhWords words_;
    std::uint64_t file_size_;
    // Nodes whose closing brace is still to come, innermost last; at most MAX_BVH_NESTING.
    std::vector<OpenNode> open_;
    // ROOT and JOINT nodes (End Sites get no key), all nodes, and the channels of all of them.
    std::uint64_t joints_ = 0;
    std::uint64_t nodes_ = 0;
    std::uint64_t channels_ = 0;
};

}  // namespace

std::string CheckBvh(const zolt::io::MappedFile& file) { return BvhWalk(file).Problem(); }

}  // namespace ai_utils
