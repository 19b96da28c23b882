#include "ZOLT/src/io/assimp/AssimpImporter.h"
#include "ZOLT/src/io/assimp/internal/AssimpInputChecks.h"
#include "ZOLT/src/io/assimp/internal/MappedFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/SkeletonAction.h"
#include "ScratchFolderTestSupport.h"

// The frame count of a BVH motion decides what Assimp allocates before it reads a single value: room for
// every channel value of every frame, then keys for every joint in every frame. These tests write such
// counts in every form Assimp reads and check that the dangerous ones never reach it.
namespace {

namespace fs = std::filesystem;
using utils::testing::ScopedLogCapture;

const zolt_test::ScratchFolder scratch("zolt_bvh_limits");

std::string WriteFile(const std::string& name, const std::string& text)
{
    const std::string path = (scratch.Folder() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string CheckFrames(const std::string& name, const std::string& text)
{
    const ai_utils::MappedFile file(WriteFile(name, text));
    return ai_utils::CheckBvhFrames(file);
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

std::string TooManyValues(const std::string& frames, int channels, const std::string& text)
{
    return "it declares " + frames + " frames of " + std::to_string(channels) + " channel values, more than its " +
           std::to_string(text.size()) + " bytes can hold";
}

std::string TooManyJointFrames(const std::string& frames, int joints)
{
    return "it declares " + frames + " frames of " + std::to_string(joints) + " joints, more than the " +
           std::to_string(ai_utils::MAX_BVH_JOINT_FRAMES) + " joint frames a motion may have";
}

std::string NotACount(const std::string& frames)
{
    return "its frame count \"" + frames + "\" is negative or not a number";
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
    // Sign, fraction (with '.' or ','), exponent, infinity in any spelling, digits beyond 64 bits, and
    // counts Assimp wraps to billions of frames or to fewer than written.
    for (const char* frames : {"2e9", "+2000000000", "2000000000.0", "1e10", "1E+10", "1,5e9", ".5e10", "5e9",
                               "4294967295", "4294967296", "99999999999999999999999", "1e400", "inf", "INF",
                               "+Infinity", "1e3", "+1000", "1000.0", "1,0e3", ".1e4", "1000abc"}) {
        three(frames, true);
    }
    // Counts Assimp reads as two frames or as none.
    for (const char* frames : {"2", "2.0", "+2", "2e0", "0.2e1", "2,7", "2.999", "0", "-0", "-0.5", "1e-3", ".5",
                               "0e999999999"}) {
        three(frames, false);
    }
    // More digits than a double holds, whatever the exponent.
    const std::string endless = std::string(400, '9') + "e-999999";
    three(endless, true);
    // Negative counts and nan: Assimp turns -1 into 4294967295 frames.
    for (const char* frames : {"-1", "-1.0", "-2e9", "-inf", "nan", "NaN", "-nan", "nan(1)"}) {
        cases.push_back({frames, ThreeChannels(frames), NotACount(frames)});
    }
    // Words that are no count at all (Assimp refuses them itself, or they name a joint).
    for (const char* frames : {"abc", "-", "+.", ".", "{"}) three(frames, false);

    // Joints without channels take no bytes per frame, yet each gets a key in every frame.
    const std::string tiny = StillJoints(2, "2e7", 0);
    cases.push_back({"2e7", tiny, TooManyValues("2e7", 0, tiny)});
    const std::string long_still = StillJoints(21, "1e6", 2000000);
    cases.push_back({"1e6", long_still, TooManyJointFrames("1e6", 21)});
    cases.push_back({"1024", StillJoints(kJointsAtLimit, "1024", 2048), ""});
    cases.push_back({"1025", StillJoints(kJointsAtLimit, "1025", 2050), TooManyJointFrames("1025", kJointsAtLimit)});
    cases.push_back({"1.024e3", StillJoints(kJointsAtLimit + 1, "1.024e3", 2048),
                     TooManyJointFrames("1.024e3", kJointsAtLimit + 1)});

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
        EXPECT_EQ(CheckFrames("case" + std::to_string(i) + ".bvh", cases[i].text), cases[i].problem);
    }
}

bool LoggedRefusal(const ScopedLogCapture& capture, const std::string& path, const std::string& problem)
{
    for (const auto& line : capture.Messages()) {
        if (line.type == ulog::Type::Error && line.caller == "AssimpImporter::AiImport" &&
            line.message == "File \"" + path + "\" is refused: " + problem + ".") {
            return true;
        }
    }
    return false;
}

std::vector<std::string> ForwardedAssimpLines(const ScopedLogCapture& capture)
{
    std::vector<std::string> forwarded;
    for (const auto& line : capture.Messages()) {
        if (line.type == ulog::Type::Debug && line.message.rfind("Assimp:", 0) == 0) {
            forwarded.push_back(line.message);
        }
    }
    return forwarded;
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
    cases.push_back({"1025", StillJoints(kJointsAtLimit, "1025", 2050), TooManyJointFrames("1025", kJointsAtLimit)});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].frames);
        const std::string path = WriteFile("refused" + std::to_string(i) + ".bvh", cases[i].text);
        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        EXPECT_FALSE(importer.LoadFile(path));
        EXPECT_TRUE(LoggedRefusal(capture, path, cases[i].problem));
        EXPECT_EQ(ForwardedAssimpLines(capture), std::vector<std::string>());
        EXPECT_EQ(importer.GetSkeletonCount(), 0u);
    }

    // A file Assimp itself gives up on still has its reason forwarded.
    const std::string path = WriteFile("junk_count.bvh", ThreeChannels("3abc"));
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
        EXPECT_TRUE(importer.LoadFile(WriteFile(name, ThreeChannels(frames))));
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
        const ai_utils::MappedFile file(entry.path().string());
        EXPECT_EQ(ai_utils::CheckBvhFrames(file), "");
        zolt::AssimpImporter importer;
        EXPECT_TRUE(importer.LoadFile(entry.path().string()));
        std::vector<zolt::SkeletonAction> actions;
        EXPECT_TRUE(importer.GetAllSkeletonActions(actions));
    }
    EXPECT_GT(seen, 0);
}

}  // namespace
