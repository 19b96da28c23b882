#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/assimp/internal/BvhCheck.h"
#include "ZOLT/src/io/internal/MappedFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ModelCheckTestSupport.h"
#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/SkeletonAction.h"

// The frame count of a BVH motion decides what Assimp allocates before it reads a single value: room for
// every channel value of every frame, then keys for every joint in every frame. These tests write such
// counts in every form Assimp reads and check that the dangerous ones never reach it; then hierarchies
// Assimp's reader mishandles (channels written through a stale reference, recursion without bound) and
// the brace-glued and odd forms it reads soundly.
namespace {

namespace fs = std::filesystem;
using utils::testing::ScopedLogCapture;
using zolt_test::ForwardedAssimpLines;
using zolt_test::LoggedRefusal;

const zolt_test::ScratchFolder scratch("zolt_bvh_limits");

std::string Check(const std::string& name, const std::string& text)
{
    return zolt_test::CheckText(scratch, name, text, ai_utils::CheckBvh);
}

// A root with three position channels and two frames of values, whatever count the motion declares.
std::string ThreeChannels(const std::string& frames)
{
    return "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\nCHANNELS 3 Xposition Yposition Zposition\nEnd Site\n{\n"
           "OFFSET 0 1 0\n}\n}\nMOTION\nFrames: " +
           frames + "\nFrame Time: 0.1\n1 2 3\n4 5 6\n";
}

// A root and joints - 1 siblings below it, none with channels, written with braces glued to the keywords
// as Assimp accepts them ("}JOINT"); `padding` bytes after the motion header back its frames in size.
std::string StillJoints(int joints, const std::string& frames, std::size_t padding)
{
    std::string text = "HIERARCHY\nROOT Hips\n{OFFSET 0 0 0\nCHANNELS 0\n";
    for (int i = 1; i < joints; ++i) text += "JOINT J" + std::to_string(i) + "\n{\nOFFSET 0 1 0\nCHANNELS 0\n}";
    text += "\n}\nMOTION\nFrames: " + frames + "\nFrame Time: 0.1\n";
    return text + std::string(padding, '\n');
}

// A reason as the check gives it, naming the line of the text's frame count.
std::string AtFrameCount(const std::string& text, const std::string& problem)
{
    const auto count = text.begin() + static_cast<std::ptrdiff_t>(text.find("\nFrames: ", text.rfind("MOTION")));
    return "line " + std::to_string(std::count(text.begin(), count, '\n') + 2) + ": " + problem;
}

// A count word as the reasons quote it: its first 40 bytes, then "..." when it goes on.
std::string Quoted(const std::string& frames)
{
    return frames.size() > 40 ? frames.substr(0, 40) + "..." : frames;
}

std::string TooManyValues(const std::string& frames, int channels, const std::string& text)
{
    return AtFrameCount(text, "it declares " + Quoted(frames) + " frames of " + std::to_string(channels) +
                                  " channel values, more than its " + std::to_string(text.size()) + " bytes can hold");
}

std::string TooManyJointFrames(const std::string& frames, int joints, const std::string& text)
{
    return AtFrameCount(text, "it declares " + Quoted(frames) + " frames of " + std::to_string(joints) +
                                  " joints, more than the " + std::to_string(ai_utils::MAX_BVH_JOINT_FRAMES) +
                                  " joint frames a motion may have");
}

std::string NotACount(const std::string& frames, const std::string& text)
{
    return AtFrameCount(text, "its frame count \"" + Quoted(frames) + "\" is negative or not a number");
}

// Joints that reach the joint-frame limit in exactly 1024 frames.
constexpr int kJointsAtLimit = static_cast<int>(ai_utils::MAX_BVH_JOINT_FRAMES / 1024);

struct Case {
    std::string frames;
    std::string text;
    std::string problem;  // empty: the file may reach Assimp
};

// Checked on the file alone: a count the check missed never reaches Assimp here, so these may be as large
// as the hostile files that make Assimp ask for tens of gigabytes.
TEST(BvhLimitsTest, FrameCountsAreReadAsAssimpReadsThemAndBounded)
{
    std::vector<Case> cases;
    const auto three = [&](const std::string& frames, bool refused) {
        const std::string text = ThreeChannels(frames);
        cases.push_back({frames, text, refused ? TooManyValues(frames, 3, text) : std::string()});
    };
    // Sign, fraction (with '.' or ','), exponent, infinity in any spelling, and counts Assimp wraps to
    // billions of frames or to fewer than written.
    for (const char* frames : {"2e9", "+2000000000", "2000000000.0", "1e10", "1E+10", "1,5e9", ".5e10", "5e9",
                               "4294967295", "4294967296", "18446744073709551615", "1e400", "inf", "INF",
                               "+Infinity", "1e3", "+1000", "1000.0", "1,0e3", ".1e4", "1000abc"}) {
        three(frames, true);
    }
    // Counts Assimp reads as two frames or as none.
    for (const char* frames : {"2", "2.0", "+2", "2e0", "0.2e1", "2,7", "2.999", "0", "-0", "-0.5", "1e-3", ".5",
                               "0e38", "-0.9999999"}) {
        three(frames, false);
    }
    // Negative counts and nan: Assimp turns -1 into 4294967295 frames. It reads in single precision, which
    // rounds counts just above -1 to -1, and multiplies by a power of ten that is infinite from 10^39 on,
    // which makes zero nan.
    for (const char* frames : {"-1", "-1.0", "-2e9", "-inf", "nan", "NaN", "-nan", "nan(1)", "-0.99999999",
                               "0e39", "0e999999999", "-0.0e50"}) {
        const std::string text = ThreeChannels(frames);
        cases.push_back({frames, text, NotACount(frames, text)});
    }
    // Words that are no count at all (Assimp refuses them itself, or they name a joint); Assimp's reading
    // also gives up on digits beyond 64 bits, whatever the exponent, and refuses the word.
    for (const char* frames : {"abc", "-", "+.", ".", "{", "18446744073709551616", "99999999999999999999999"}) {
        three(frames, false);
    }
    three(std::string(400, '9') + "e-999999", false);

    // Joints without channels take no bytes per frame, yet each gets a key in every frame.
    const std::string tiny = StillJoints(2, "2e7", 0);
    cases.push_back({"2e7", tiny, TooManyValues("2e7", 0, tiny)});
    const std::string long_still = StillJoints(21, "2e6", 4000000);
    cases.push_back({"2e6", long_still, TooManyJointFrames("2e6", 21, long_still)});
    cases.push_back({"1024", StillJoints(kJointsAtLimit, "1024", 2048), ""});
    const std::string beyond = StillJoints(kJointsAtLimit, "1025", 2050);
    cases.push_back({"1025", beyond, TooManyJointFrames("1025", kJointsAtLimit, beyond)});
    const std::string one_more = StillJoints(kJointsAtLimit + 1, "1.024e3", 2048);
    cases.push_back({"1.024e3", one_more, TooManyJointFrames("1.024e3", kJointsAtLimit + 1, one_more)});

    // Channels are the names Assimp reads, however their count is written: thirty frames of three values
    // need more than the file's bytes, of one value they would not.
    std::string odd_channels = ThreeChannels("30");
    odd_channels.replace(odd_channels.find("CHANNELS 3"), 10, "CHANNELS 3.0");
    cases.push_back({"30 of 3.0", odd_channels, TooManyValues("30", 3, odd_channels)});

    // A joint may be named "Frames:": its brace is no count, and the motion's own count is still weighed.
    std::string named = ThreeChannels("2e9");
    named.replace(named.find("ROOT Hips"), 9, "ROOT Frames:");
    cases.push_back({"named 2e9", named, TooManyValues("2e9", 3, named)});
    std::string named_sound = ThreeChannels("2");
    named_sound.replace(named_sound.find("ROOT Hips"), 9, "ROOT Frames:");
    cases.push_back({"named 2", named_sound, ""});

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].frames);
        EXPECT_EQ(Check("case" + std::to_string(i) + ".bvh", cases[i].text), cases[i].problem);
    }
}



// Through the importer, with counts small enough that one reaching Assimp costs megabytes, not gigabytes:
// the refusal is logged and nothing is forwarded from Assimp, which never saw the file.
TEST(BvhLimitsTest, ImporterRefusesBeforeAssimpAndForwardsNoEmptyLine)
{
    std::vector<Case> cases;
    for (const char* frames : {"1e3", "+1000", "1000.0", "1,0e3", "1E+3", ".1e4"}) {
        const std::string text = ThreeChannels(frames);
        cases.push_back({frames, text, TooManyValues(frames, 3, text)});
    }
    const std::string beyond = StillJoints(kJointsAtLimit, "1025", 2050);
    cases.push_back({"1025", beyond, TooManyJointFrames("1025", kJointsAtLimit, beyond)});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].frames);
        const std::string path = scratch.Write("refused" + std::to_string(i) + ".bvh", cases[i].text);
        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        EXPECT_FALSE(importer.LoadFile(path));
        EXPECT_TRUE(LoggedRefusal(capture, path, cases[i].problem));
        EXPECT_EQ(ForwardedAssimpLines(capture), std::vector<std::string>());
        EXPECT_EQ(importer.GetSkeletonCount(), 0u);
    }

    // A file Assimp itself gives up on still has its reason forwarded.
    const std::string path = scratch.Write("junk_count.bvh", ThreeChannels("3abc"));
    ScopedLogCapture capture;
    zolt::AssimpImporter importer;
    EXPECT_FALSE(importer.LoadFile(path));
    const std::vector<std::string> forwarded = ForwardedAssimpLines(capture);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_GT(forwarded[0].size(), std::string("Assimp: ").size());
}

// Every count the check lets through is read by Assimp as the same number of frames: the action lasts as
// long as the one of a plain "2".
TEST(BvhLimitsTest, SoundCountsLoadInEveryForm)
{
    const auto duration = [](const std::string& name, const std::string& frames) {
        zolt::AssimpImporter importer;
        EXPECT_TRUE(importer.LoadFile(scratch.Write(name, ThreeChannels(frames))));
        std::vector<zolt::SkeletonAction> actions;
        importer.GetAllSkeletonActions(actions);
        return actions.size() == 1 ? actions[0].GetDuration() : -1.0f;
    };
    const float two_frames = duration("plain.bvh", "2");
    EXPECT_GT(two_frames, 0.0f);
    int index = 0;
    for (const char* frames : {"2.0", "+2", "2e0", "0.2e1", "2,7", "2.999", "20e-1"}) {
        SCOPED_TRACE(frames);
        EXPECT_EQ(duration("form" + std::to_string(index++) + ".bvh", frames), two_frames);
    }
}

// A long capture loads: 65 joints for 40,000 frames (5.5 minutes at 120 a second), here with channels on the
// root only, so that the file stays small while Assimp makes its 2.6 million keys.
TEST(BvhLimitsTest, LongCapturesLoad)
{
    std::string text = StillJoints(65, "40000", 0);
    text.replace(text.find("CHANNELS 0"), 10, "CHANNELS 3 Xposition Yposition Zposition");
    for (int frame = 0; frame < 40000; ++frame) text += std::to_string(frame % 7) + " 0 1\n";
    EXPECT_EQ(Check("long.bvh", text), "");
    zolt::AssimpImporter importer;
    ASSERT_TRUE(importer.LoadFile(scratch.Write("long_capture.bvh", text)));
    std::vector<zolt::SkeletonAction> actions;
    ASSERT_TRUE(importer.GetAllSkeletonActions(actions));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_NEAR(actions[0].GetDuration(), 39999 * 0.1f, 1.0f);
}

// What Assimp spends on a skeleton whatever its frames: a node per joint and End Site, and without frames a
// search of the whole tree for every joint. Both are bounded at the limits and one past them.
TEST(BvhLimitsTest, SkeletonsAreBoundedByWhatAssimpSpendsOnThem)
{
    const int nodes_at_limit = static_cast<int>(ai_utils::MAX_BVH_NODES);
    const std::string most_nodes = StillJoints(nodes_at_limit, "1", 2);
    EXPECT_EQ(Check("most_nodes.bvh", most_nodes), "");
    const std::string too_many_nodes = StillJoints(nodes_at_limit + 1, "1", 2);
    EXPECT_EQ(Check("too_many_nodes.bvh", too_many_nodes),
              "line " + std::to_string(4 * nodes_at_limit + 2) + ": it has more than the " +
                  std::to_string(ai_utils::MAX_BVH_NODES) + " joints and End Sites a skeleton may have");

    // Joints times nodes: the square of the joints here, which have no End Sites.
    int searched = 1;
    while (static_cast<std::uint64_t>(searched + 1) * (searched + 1) <= ai_utils::MAX_BVH_STILL_SEARCHES) ++searched;
    for (const char* frames : {"0", "0.5", "-0.5"}) {
        SCOPED_TRACE(frames);
        EXPECT_EQ(Check("most_still.bvh", StillJoints(searched, frames, 0)), "");
        const std::string beyond = StillJoints(searched + 1, frames, 0);
        EXPECT_EQ(Check("too_still.bvh", beyond),
                  AtFrameCount(beyond, "it declares no frames for its " + std::to_string(searched + 1) + " joints of " +
                                           std::to_string(searched + 1) + " nodes, whose poses take more than " +
                                           std::to_string(ai_utils::MAX_BVH_STILL_SEARCHES) + " steps to find"));
    }
    // End Sites are searched through too: as many as take the joints at the limit beyond it.
    std::string with_end_sites = StillJoints(searched, "0", 0);
    const std::uint64_t end_sites = ai_utils::MAX_BVH_STILL_SEARCHES / searched - searched + 1;
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < end_sites; ++i) {
        at = with_end_sites.find("CHANNELS 0\n}", at);
        with_end_sites.replace(at, 12, "CHANNELS 0\nEnd Site\n{\nOFFSET 0 1 0\n}\n}");
        at += 12;
    }
    EXPECT_NE(Check("still_end_site.bvh", with_end_sites), "");
}

// The captures Debian ships as Assimp's sample files pass the check and load.
TEST(BvhLimitsTest, SampleCapturesLoad)
{
    const fs::path folder = "/usr/share/assimp/models/BVH";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "the assimp-testmodels package is not installed";
    int seen = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".bvh") continue;
        SCOPED_TRACE(entry.path().string());
        ++seen;
        const zolt::io::MappedFile file(entry.path().string());
        EXPECT_EQ(ai_utils::CheckBvh(file), "");
        zolt::AssimpImporter importer;
        EXPECT_TRUE(importer.LoadFile(entry.path().string()));
        std::vector<zolt::SkeletonAction> actions;
        EXPECT_TRUE(importer.GetAllSkeletonActions(actions));
    }
    EXPECT_GT(seen, 0);
}

// A root with three position channels, one joint and an End Site, with `motion` after the hierarchy.
std::string Skeleton(const std::string& motion)
{
    return "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\nCHANNELS 3 Xposition Yposition Zposition\nJOINT Spine\n{\n"
           "OFFSET 0 1 0\nCHANNELS 3 Zrotation Xrotation Yrotation\nEnd Site\n{\nOFFSET 0 1 0\n}\n}\n}\n" +
           motion;
}

const std::string kTwoFrames = "MOTION\nFrames: 2\nFrame Time: 0.1\n0 0 0 0 0 0\n1 0 0 0 0 0\n";

// A root, `joints` joints each inside the one before, and an End Site in the last when `end_site`: that
// many levels plus one or two.
std::string Chain(int joints, bool end_site)
{
    std::string text = "HIERARCHY\nROOT r\n{\nOFFSET 0 0 0\nCHANNELS 3 Xposition Yposition Zposition\n";
    for (int i = 0; i < joints; ++i) text += "JOINT j" + std::to_string(i) + "\n{\nOFFSET 0 1 0\n";
    if (end_site) text += "End Site\n{\nOFFSET 0 1 0\n}\n";
    for (int i = 0; i <= joints; ++i) text += "}\n";
    return text + "MOTION\nFrames: 1\nFrame Time: 0.1\n0 0 0\n";
}

// The line after the one `marker` starts in `text`, as a reason names it.
std::string LineAfter(const std::string& text, const std::string& marker)
{
    const auto at = text.begin() + static_cast<std::ptrdiff_t>(text.find(marker));
    return "line " + std::to_string(std::count(text.begin(), at, '\n') + 2) + ": ";
}

std::string TooDeep() { return "its joints nest deeper than " + std::to_string(ai_utils::MAX_BVH_NESTING) + " levels"; }

struct FileCase {
    const char* name;
    std::string text;
    std::string problem;  // empty: the file loads
};

// Each is refused with its reason by the check, and through the importer before Assimp reads it: Assimp
// would crash, recurse past the stack or convert a count with undefined behaviour on the first ones, and
// refuse the later ones itself; the check names the line of each.
TEST(BvhCheckTest, HostileHierarchiesAreRefusedBeforeAssimpReadsThem)
{
    // Assimp keeps a reference into its list of joints while the joint's children grow the list, then
    // writes the late channels through it: freed memory, at a place the joint's name steers.
    const std::string stale_channels =
        "HIERARCHY\nROOT r\n{\n OFFSET 0 0 0\n JOINT AAAAAAAABBBBBBBBCCCCCCCCDDDDDDDDDDDDDDDD\n {\n OFFSET 0 1 0\n"
        " End Site\n {\n OFFSET 0 1 0\n }\n }\n CHANNELS 1 Xposition\n}\nMOTION\nFrames: 2\nFrame Time: 0.03\n0\n1\n";
    // A brace inside a word belongs to the word: the names below open 30,000 levels that a count of brace
    // bytes sees closed at once.
    std::string brace_names = "HIERARCHY\nROOT r\n{\nOFFSET 0 0 0\n";
    for (int i = 0; i < 30000; ++i) brace_names += "JOINT a}\n{\n";
    brace_names += std::string(30001, '}') + "\nMOTION\nFrames: 0\nFrame Time: 0.1\n";
    const std::string deep_joints = Chain(static_cast<int>(ai_utils::MAX_BVH_NESTING), false);
    const std::string deep_end_site = Chain(static_cast<int>(ai_utils::MAX_BVH_NESTING) - 1, true);

    std::string late_offset = Skeleton(kTwoFrames);
    late_offset.replace(late_offset.rfind("}\n}\n"), 4, "}\nOFFSET 0 0 0\n");
    std::string channels_after_end_site = Skeleton(kTwoFrames);
    channels_after_end_site.replace(channels_after_end_site.find("}\n}\n"), 2, "}\nCHANNELS 0\n");
    const auto with = [](const std::string& from, const std::string& to, const std::string& motion = kTwoFrames) {
        std::string text = Skeleton(motion);
        text.replace(text.find(from), from.size(), to);
        return text;
    };

    const FileCase cases[] = {
        {"stale_channels", stale_channels, "line 13: CHANNELS of joint \"r\" come after its children"},
        {"late_offset", late_offset, "line 15: OFFSET of joint \"Hips\" comes after its children"},
        {"channels_after_end_site", channels_after_end_site,
         "line 14: CHANNELS of joint \"Spine\" come after its children"},
        {"brace_names", brace_names, "line 5: joint name \"a}\" holds a brace"},
        {"open_brace_name", with("JOINT Spine", "JOINT Spine{"), "line 6: joint name \"Spine{\" holds a brace"},
        {"deep_joints", deep_joints, LineAfter(deep_joints, "JOINT j255\n") + TooDeep()},
        {"deep_end_site", deep_end_site, LineAfter(deep_end_site, "End Site\n") + TooDeep()},
        {"count_above_names", with("CHANNELS 3 Z", "CHANNELS 4 Z"),
         "line 9: CHANNELS declares \"4\" channels but names 3"},
        {"count_below_names", with("CHANNELS 3 X", "CHANNELS 2 X"),
         "line 5: CHANNELS declares \"2\" channels but names 3"},
        {"unknown_channel", with("Yrotation", "Wrotation"), "line 9: unknown channel \"Wrotation\""},
        {"negative_channel_count", with("CHANNELS 3 X", "CHANNELS -1 X"),
         "line 5: the channel count \"-1\" is negative or not a number"},
        {"nan_channel_count", with("CHANNELS 3 X", "CHANNELS nan X"),
         "line 5: the channel count \"nan\" is negative or not a number"},
        {"channels_in_end_site", with("OFFSET 0 1 0\n}", "OFFSET 0 1 0\nCHANNELS 0\n}"),
         "line 13: expected \"OFFSET\" or \"}\" in an End Site, found \"CHANNELS\""},
        {"glued_site", with("End Site\n{", "End Site{"), "line 10: expected \"Site\" after \"End\", found \"Site{\""},
        {"glued_offset_value", with("OFFSET 0 1 0\n}", "OFFSET 0 1 0}"),
         "line 12: expected a number after OFFSET, found \"0}\""},
        {"empty", "", "line 1: expected \"HIERARCHY\", found the end of the file"},
        {"no_header", Skeleton(kTwoFrames).substr(10), "line 1: expected \"HIERARCHY\", found \"ROOT\""},
        {"second_root", with("}\n}\n}\n", "}\n}\n}\nROOT again\n{\n}\n"),
         "line 16: expected \"MOTION\" after the hierarchy, found \"ROOT\""},
        {"cut_hierarchy", Skeleton("").substr(0, Skeleton("").find("End Site")),
         "line 10: expected \"OFFSET\", \"CHANNELS\", \"JOINT\", \"End Site\" or \"}\" in joint \"Spine\", "
         "found the end of the file"},
        {"short_motion", Skeleton("MOTION\nFrames: 2\nFrame Time: 0.1\n0 0 0 0 0 0\n1 0 0 0 0\n"),
         "line 21: the motion ends after 11 of its 12 values"},
        {"garbled_value", Skeleton("MOTION\nFrames: 2\nFrame Time: 0.1\n0 0 0 0 0 0\n1 0 x 0 0 0\n"),
         "line 20: expected a motion value, found \"x\""},
        // Values that start as numbers and go on as none: the digits of the first wrap 64 bits.
        {"wrapping_value", Skeleton("MOTION\nFrames: 2\nFrame Time: 0.1\n0 0 0 0 0 0\n1 0 99999999999999999999 0 0 0\n"),
         "line 20: expected a motion value, found \"99999999999999999999\""},
        {"value_with_brace", Skeleton("MOTION\nFrames: 2\nFrame Time: 0.1\n0 0 0 0 0 0\n1 0 0} 0 0 0\n"),
         "line 20: expected a motion value, found \"0}\""},
        {"value_with_lone_comma", Skeleton("MOTION\nFrames: 2\nFrame Time: 0.1\n0 0 0 0 0 0\n1 0 0 2, 0 0\n"),
         "line 20: expected a motion value, found \"2,\""},
        {"value_without_exponent", Skeleton("MOTION\nFrames: 2\nFrame Time: 0.1\n0 0 0 0 0 0\n1 0 0 0 3e 0\n"),
         "line 20: expected a motion value, found \"3e\""},
        // A point that starts a value is a fraction only with a digit after it, and only once.
        {"point_without_digits", Skeleton("MOTION\nFrames: 2\nFrame Time: 0.1\n0 0 0 0 0 0\n1 0 0 -.e5 0 0\n"),
         "line 20: expected a motion value, found \"-.e5\""},
        {"leading_fraction_with_two_points",
         Skeleton("MOTION\nFrames: 2\nFrame Time: 0.1\n0 0 0 0 0 0\n1 0 0 .5.3 0 0\n"),
         "line 20: expected a motion value, found \".5.3\""},
        {"garbled_frame_time", Skeleton("MOTION\nFrames: 0\nFrame Time: 0.1s\n"),
         "line 18: expected a frame time, found \"0.1s\""},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check(std::string(c.name) + ".bvh", c.text), c.problem);
        const std::string path = scratch.Write(std::string(c.name) + ".bvh", c.text);
        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        EXPECT_FALSE(importer.LoadFile(path));
        EXPECT_TRUE(LoggedRefusal(capture, path, c.problem));
        EXPECT_EQ(ForwardedAssimpLines(capture), std::vector<std::string>());
    }
}

// A long motion is walked in two halves at once: whatever half a value of another form lies in, and wherever
// the values wanted end, the check says what one walk would.
TEST(BvhCheckTest, LongMotionsAreJudgedAsInOneWalk)
{
    constexpr int FRAMES = 400000;
    // Frame f (from 1) on line 18 + f, six values each, words of several bytes among them.
    const auto motion = [](int frames, int written, const std::string& value_at, int frame, int also_at = 0,
                           const std::string& also_value = "") {
        std::string text = "MOTION\nFrames: " + std::to_string(frames) + "\nFrame Time: 0.1\n";
        for (int f = 1; f <= written; ++f) {
            const std::string& value = f == also_at && !also_value.empty() ? also_value : value_at;
            text += f == frame || f == also_at ? "1 0 " + value + " 0 0 12.75\n" : "1 0 0 0 0 12.75\n";
        }
        return Skeleton(text);
    };
    const auto on_line = [](int frame, const std::string& problem) {
        return "line " + std::to_string(18 + frame) + ": " + problem;
    };
    const std::string values = std::to_string(6 * FRAMES);
    const FileCase cases[] = {
        {"sound", motion(FRAMES, FRAMES, "0", 0), ""},
        {"leading_fractions", motion(FRAMES, FRAMES, "-.5", 1000, 390000), ""},
        {"leading_fraction_then_garbled", motion(FRAMES, FRAMES, ",25e-3", 1000, 390000, "x"),
         on_line(390000, "expected a motion value, found \"x\"")},
        {"garbled_in_the_first_quarter", motion(FRAMES, FRAMES, "x", 1000),
         on_line(1000, "expected a motion value, found \"x\"")},
        {"garbled_in_the_second_quarter", motion(FRAMES, FRAMES, "x", 150000),
         on_line(150000, "expected a motion value, found \"x\"")},
        {"garbled_in_the_third_quarter", motion(FRAMES, FRAMES, "x", 250000),
         on_line(250000, "expected a motion value, found \"x\"")},
        {"garbled_in_the_last_quarter", motion(FRAMES, FRAMES, "x", 390000),
         on_line(390000, "expected a motion value, found \"x\"")},
        {"garbled_in_two_quarters", motion(FRAMES, FRAMES, "x", 150000, 300000),
         on_line(150000, "expected a motion value, found \"x\"")},
        {"garbled_in_the_first_and_last", motion(FRAMES, FRAMES, "x", 1000, 390000),
         on_line(1000, "expected a motion value, found \"x\"")},
        {"other_form_in_the_second_quarter", motion(FRAMES, FRAMES, "inf", 150000), ""},
        {"other_form_in_the_last_quarter", motion(FRAMES, FRAMES, "inf", 390000), ""},
        {"other_form_then_garbled", motion(FRAMES, FRAMES, "inf", 150000, 390000, "x"),
         on_line(390000, "expected a motion value, found \"x\"")},
        {"one_value_short", motion(FRAMES, FRAMES, "0", 0).substr(0, motion(FRAMES, FRAMES, "0", 0).size() - 6),
         on_line(FRAMES, "the motion ends after " + std::to_string(6 * FRAMES - 1) + " of its " + values + " values")},
        // More frames than it declares: the walk stops at the last value wanted, in a later quarter.
        {"frames_after_the_motion", motion(FRAMES * 3 / 4, FRAMES, "x", FRAMES - 10), ""},
        {"frames_after_a_short_motion", motion(FRAMES / 3, FRAMES, "x", FRAMES / 2), ""},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check(std::string(c.name) + ".bvh", c.text), c.problem);
    }
}

// Forms Assimp's reader takes soundly pass the check and load: braces glued to keywords (a brace that starts
// a word stands alone), channels before the offset or in two lists, names that are keywords elsewhere,
// any whitespace, numbers in every form it reads, text after the motion, and nesting up to the limit.
TEST(BvhCheckTest, FormsAssimpReadsSoundlyLoad)
{
    const auto with = [](const std::string& from, const std::string& to) {
        std::string text = Skeleton(kTwoFrames);
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    std::string crlf_tabs;
    for (const char c : Skeleton(kTwoFrames)) crlf_tabs += c == '\n' ? std::string("\r\n\t") : std::string(1, c);
    const FileCase cases[] = {
        {"plain", Skeleton(kTwoFrames), ""},
        {"glued_braces",
         "HIERARCHY\nROOT Hips\n{OFFSET 0 0 0\nCHANNELS 3 Xposition Yposition Zposition\nJOINT Spine\n{OFFSET 0 1 0\n"
         "CHANNELS 3 Zrotation Xrotation Yrotation\nEnd Site\n{OFFSET 0 1 0\n}}JOINT Arm\n{OFFSET 1 0 0\n}}MOTION\n"
         "Frames: 1\nFrame Time: 0.1\n0 0 0 0 0 0\n",
         ""},
        {"channels_before_offset", with("OFFSET 0 1 0\nCHANNELS 3 Zrotation Xrotation Yrotation",
                                        "CHANNELS 3 Zrotation Xrotation Yrotation\nOFFSET 0 1 0"), ""},
        {"two_channel_lists", with("CHANNELS 3 Xposition Yposition Zposition",
                                   "CHANNELS 3 Xposition Yposition Zposition CHANNELS 0"), ""},
        {"keyword_names", with("JOINT Spine", "JOINT OFFSET"), ""},
        {"crlf_and_tabs", crlf_tabs, ""},
        {"number_forms", Skeleton("MOTION\nFrames: 2.0\nFrame Time: 8.33e-3\n1,5 -2e1 +.5 3. 1E+2 -0\n"
                                  "+1 .25 2.e0 inf -inf 0\n"), ""},
        // Digits up to where 64 bits wrap, and fractions and exponents of any length.
        {"long_numbers", Skeleton("MOTION\nFrames: 2\nFrame Time: 0.1\n1234567890123456789 10000000000000000000 "
                                  "0.1234567890123456789012 1e0000000000000000001 -2E-00000000000000000003 7.\n"
                                  "0 0 0 0 0 0\n"), ""},
        {"no_frames", Skeleton("MOTION\nFrames: 0\nFrame Time: 0.1\n"), ""},
        {"text_after_motion", Skeleton(kTwoFrames + "3 4 5\nnot part of it {\n"), ""},
        {"chain_at_limit", Chain(static_cast<int>(ai_utils::MAX_BVH_NESTING) - 2, true), ""},
        {"joints_at_limit", Chain(static_cast<int>(ai_utils::MAX_BVH_NESTING) - 1, false), ""},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check(std::string(c.name) + ".bvh", c.text), "");
        zolt::AssimpImporter importer;
        EXPECT_TRUE(importer.LoadFile(scratch.Write(std::string(c.name) + ".bvh", c.text)));
        EXPECT_EQ(importer.GetSkeletonCount(), 1u);
    }
}

}  // namespace
