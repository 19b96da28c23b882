// The stored view layout against the file the viewer opens, under the test display: every part of a
// file is drawn when the file is opened through a link and again under its own name, and when it has
// gained parts since the layout was stored; a part the user hid stays hidden, also through a link. A
// stored layout or window that leaves no usable view in the window is refused with one warning and the
// file framed, and a "nevo/" folder others may write in steers no camera.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "ViewerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace viewer_testing;

struct Shot {
    int status = -1;
    std::string log;
    Image image;
};

Shot RunViewer(const fs::path& folder, const fs::path& file, const std::string& name) {
    const ViewerExit exit = StartViewer(folder, file, name, "timeout 120");
    return Shot{exit.status, exit.log, ReadPng(exit.screenshot)};
}

bool Near(const glm::ivec3& a, const glm::ivec3& b) {
    const glm::ivec3 d = glm::abs(a - b);
    return d.x <= 6 && d.y <= 6 && d.z <= 6;
}

// The models are grey under slightly tinted lights; the world axes are red, green and blue.
bool IsModel(const glm::ivec3& colour, const glm::ivec3& background) {
    const int spread = std::max({colour.x, colour.y, colour.z}) - std::min({colour.x, colour.y, colour.z});
    return !Near(colour, background) && spread < 60;
}

// The view's canvas: left of the sidebar (the first column right of the middle that differs from the
// background nearly all the way down), inside a frame of a few pixels, without the sidebar toggle's corner.
struct Canvas {
    int left = 3, top = 3, right = 0, bottom = 0;
    glm::ivec3 background;
    bool Holds(int x, int y) const {
        return x >= left && x < right && y >= top && y < bottom && !(x >= right - 40 && y < top + 40);
    }
};

Canvas FindCanvas(const Image& image) {
    Canvas canvas;
    canvas.background = image.At(canvas.left, canvas.top);
    canvas.bottom = image.height - 3;
    canvas.right = image.width - 3;
    for (int x = image.width / 2; x < image.width; ++x) {
        int differing = 0;
        for (int y = 0; y < image.height; ++y) differing += Near(image.At(x, y), canvas.background) ? 0 : 1;
        if (differing > image.height * 9 / 10) {
            canvas.right = x - 3;
            break;
        }
    }
    return canvas;
}

// The separate pieces of model on the canvas, each of at least a few hundred pixels (an axis's
// blended edge is not one): one per part that stands apart from the others on the screen.
int DrawnParts(const Image& image) {
    if (image.rgb.empty()) return -1;
    const Canvas canvas = FindCanvas(image);
    std::vector<char> seen(static_cast<std::size_t>(image.width) * image.height, 0);
    int parts = 0;
    for (int y = canvas.top; y < canvas.bottom; ++y) {
        for (int x = canvas.left; x < canvas.right; ++x) {
            const std::size_t start = static_cast<std::size_t>(y) * image.width + x;
            if (seen[start] || !IsModel(image.At(x, y), canvas.background)) continue;
            int size = 0;
            std::vector<glm::ivec2> open = {{x, y}};
            seen[start] = 1;
            while (!open.empty()) {
                const glm::ivec2 p = open.back();
                open.pop_back();
                ++size;
                for (const glm::ivec2 step : {glm::ivec2(1, 0), glm::ivec2(-1, 0), glm::ivec2(0, 1), glm::ivec2(0, -1)}) {
                    const glm::ivec2 q = p + step;
                    if (!canvas.Holds(q.x, q.y)) continue;
                    const std::size_t i = static_cast<std::size_t>(q.y) * image.width + q.x;
                    if (seen[i] || !IsModel(image.At(q.x, q.y), canvas.background)) continue;
                    seen[i] = 1;
                    open.push_back(q);
                }
            }
            parts += size >= 300 ? 1 : 0;
        }
    }
    return parts;
}

// Share of the canvas the model covers, and whether it touches the canvas's edge.
struct Framed {
    double share = 0.0;
    bool cut = false;
};

Framed Measure(const Image& image) {
    Framed framed;
    if (image.rgb.empty()) return framed;
    const Canvas canvas = FindCanvas(image);
    int covered = 0;
    for (int y = canvas.top; y < canvas.bottom; ++y) {
        for (int x = canvas.left; x < canvas.right; ++x) {
            if (!canvas.Holds(x, y) || !IsModel(image.At(x, y), canvas.background)) continue;
            ++covered;
            framed.cut = framed.cut || x == canvas.left || y == canvas.top || x == canvas.right - 1 ||
                         y == canvas.bottom - 1;
        }
    }
    framed.share = static_cast<double>(covered) / (static_cast<double>(canvas.right - canvas.left) * (canvas.bottom - canvas.top));
    return framed;
}

// Cubes at the corners of a square across the view direction: each stands apart on the screen. The
// first two span the same box as all four, so a camera framed on them sees the others too.
const std::vector<glm::vec3> FOUR_CORNERS = {glm::vec3(3.0f, 3.0f, 0.0f), glm::vec3(-3.0f, -3.0f, 0.0f),
                                             glm::vec3(3.0f, -3.0f, 0.0f), glm::vec3(-3.0f, 3.0f, 0.0f)};
const std::vector<glm::vec3> TWO_CORNERS(FOUR_CORNERS.begin(), FOUR_CORNERS.begin() + 2);
constexpr float SIDE = 1.5f;

// "viewareas.bin" of one view: after the 8-byte count the view record's version (4 bytes), place and
// size (8 floats), axes flag (1), grid mode and units (4 each), sidebar flags (1 each), near and far
// planes (4 each), then the count of resource looks (8) and each look: version (4), its id as text behind
// a 4-byte length, display mode, panel and selection flags (1 each); last the camera record (53 bytes:
// version, target, eye, up, fixed-rotation flag and axis).
constexpr std::size_t POSITION_AT = 8 + 4;
constexpr std::size_t SIZE_AT = 8 + 4 + 16;
constexpr std::size_t RESOURCE_COUNT_AT = 8 + 4 + 32 + 1 + 4 + 4 + 1 + 1 + 4 + 4;
constexpr std::size_t CAMERA_BYTES = 53;
constexpr char NO_ROLE = 0;

struct ResourceRecord {
    std::string id;
    std::string bytes;
    char Mode() const { return bytes.at(bytes.size() - 3); }
};

// The one view of a layout file: the bytes before its resource looks, the looks, the camera record.
struct StoredView {
    std::string head;
    std::vector<ResourceRecord> looks;
    std::string camera;
    bool whole = false;

    std::string Bytes() const {
        std::string bytes = head;
        const std::uint64_t count = looks.size();
        bytes.append(reinterpret_cast<const char*>(&count), sizeof count);
        for (const ResourceRecord& look : looks) bytes += look.bytes;
        return bytes + camera;
    }
    std::vector<char> ModesOf(const std::string& id) const {
        std::vector<char> modes;
        for (const ResourceRecord& look : looks) {
            if (look.id == id) modes.push_back(look.Mode());
        }
        return modes;
    }
};

// Reads count resource looks from at; false when the bytes end first.
bool ReadRecords(const std::string& bytes, std::size_t& at, std::uint64_t count, std::vector<ResourceRecord>& looks) {
    for (std::uint64_t i = 0; i < count; ++i) {
        std::int32_t length = 0;
        if (at + 8 > bytes.size()) return false;
        std::memcpy(&length, bytes.data() + at + 4, 4);
        if (length < 0 || at + 8 + static_cast<std::size_t>(length) + 3 > bytes.size()) return false;
        const std::size_t size = 8 + static_cast<std::size_t>(length) + 3;
        looks.push_back({bytes.substr(at + 8, static_cast<std::size_t>(length)), bytes.substr(at, size)});
        at += size;
    }
    return true;
}

StoredView ReadStoredView(const std::string& bytes) {
    StoredView view;
    std::uint64_t count = 0;
    if (bytes.size() < RESOURCE_COUNT_AT + 8) return view;
    std::memcpy(&count, bytes.data() + RESOURCE_COUNT_AT, 8);
    std::size_t at = RESOURCE_COUNT_AT + 8;
    if (!ReadRecords(bytes, at, count, view.looks) || at + CAMERA_BYTES != bytes.size()) return view;
    view.head = bytes.substr(0, RESOURCE_COUNT_AT);
    view.camera = bytes.substr(at);
    view.whole = true;
    return view;
}

// "viewareas.met.bin" of one view: version 1 (4 bytes), the view count (8), the view's resource looks as
// its layout record holds them and the ones it met and does not show, each list behind an 8-byte count.
std::vector<ResourceRecord> HiddenIn(const std::string& met) {
    std::vector<ResourceRecord> shown, hidden;
    std::size_t at = 12;
    std::uint64_t count = 0;
    if (met.size() < at + 8) return hidden;
    std::memcpy(&count, met.data() + at, 8);
    at += 8;
    if (!ReadRecords(met, at, count, shown) || at + 8 > met.size()) return hidden;
    std::memcpy(&count, met.data() + at, 8);
    at += 8;
    ReadRecords(met, at, count, hidden);
    return hidden;
}

std::string MetFileOf(const StoredView& view, const std::vector<std::string>& hiddenIds) {
    std::string bytes;
    const auto add = [&bytes](auto value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof value); };
    add(std::int32_t{1});
    add(std::uint64_t{1});
    add(std::uint64_t{view.looks.size()});
    for (const ResourceRecord& look : view.looks) bytes += look.bytes;
    add(std::uint64_t{hiddenIds.size()});
    for (const std::string& id : hiddenIds) {
        add(std::int32_t{0});
        add(static_cast<std::int32_t>(id.size()));
        bytes += id;
        bytes += std::string("\0\1\1", 3);  // no role, panel and selection on
    }
    return bytes;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What a run leaves once the user closed the part's panel: the layout no longer lists the part, and the
// file beside it lists it among what the view met and does not show.
void HideInStoredLayout(const fs::path& settings, const std::string& id) {
    StoredView view = ReadStoredView(ReadBytes(settings / "viewareas.bin"));
    ASSERT_TRUE(view.whole);
    const std::size_t before = view.looks.size();
    view.looks.erase(std::remove_if(view.looks.begin(), view.looks.end(),
                                    [&id](const ResourceRecord& look) { return look.id == id; }),
                     view.looks.end());
    ASSERT_LT(view.looks.size(), before) << id << " is not shown";
    WriteBytes(settings / "viewareas.bin", view.Bytes());
    WriteBytes(settings / "viewareas.met.bin", MetFileOf(view, {id}));
}

bool IsHiddenIn(const std::string& met, const std::string& id) {
    for (const ResourceRecord& look : HiddenIn(met)) {
        if (look.id == id && look.Mode() == NO_ROLE) return true;
    }
    return false;
}

// Opened as c.obj, through the link l.obj, and as c.obj again: one settings folder, one set of part
// names, so every start draws both parts. A part then hidden under the file's name stays hidden when the
// file is opened through the link, and the stored layout keeps the file's names.
TEST(ViewerLayout, ALinkAndItsTargetShareTheirPartsAndWhatIsHidden) {
    Folder folder("viewer-layout");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path target = folder.Path() / "c.obj", link = folder.Path() / "l.obj";
    WriteCubes(target, TWO_CORNERS, SIDE);
    fs::create_symlink(target, link);
    const struct {
        fs::path file;
        const char* shot;
    } runs[] = {{target, "target.png"}, {link, "link.png"}, {target, "target_again.png"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.shot);
        const Shot shot = RunViewer(folder.Path(), run.file, run.shot);
        EXPECT_EQ(shot.status, 0) << shot.log;
        EXPECT_EQ(DrawnParts(shot.image), 2) << shot.log;
    }
    const fs::path settings = SettingsFolder(folder.Path(), target);
    const std::string second = "MeshResource:c.obj mesh 1";
    StoredView layout = ReadStoredView(ReadBytes(settings / "viewareas.bin"));
    ASSERT_TRUE(layout.whole);
    EXPECT_FALSE(layout.ModesOf(second).empty()) << "the parts are named after the target";
    EXPECT_TRUE(layout.ModesOf("MeshResource:l.obj mesh 1").empty());

    ASSERT_NO_FATAL_FAILURE(HideInStoredLayout(settings, second));
    const Shot hidden = RunViewer(folder.Path(), link, "link_hidden.png");
    EXPECT_EQ(hidden.status, 0) << hidden.log;
    EXPECT_EQ(DrawnParts(hidden.image), 1) << hidden.log;
    layout = ReadStoredView(ReadBytes(settings / "viewareas.bin"));
    ASSERT_TRUE(layout.whole);
    EXPECT_FALSE(layout.ModesOf("MeshResource:c.obj mesh 0").empty());
    EXPECT_TRUE(layout.ModesOf(second).empty());
    for (const ResourceRecord& look : layout.looks) EXPECT_EQ(look.id.find("l.obj"), std::string::npos) << look.id;
    EXPECT_TRUE(IsHiddenIn(ReadBytes(settings / "viewareas.met.bin"), second));
}

// A file of two parts gains two more: the next starts draw all four, and a part the user hid before
// stays hidden while the new ones show.
TEST(ViewerLayout, PartsAFileGainedAreShownAndAHiddenOneStaysHidden) {
    const struct {
        const char* what;
        bool hideSecond;
        int drawn;
    } cases[] = {{"nothing hidden", false, 4}, {"the second part hidden", true, 3}};
    // Both cases start from what the same first start of the two-part file stored; that start runs once
    // and its settings are put back before each case.
    Folder folder("viewer-layout");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path file = folder.Path() / "grows.obj";
    WriteCubes(file, TWO_CORNERS, SIDE);
    const Shot first = RunViewer(folder.Path(), file, "two.png");
    ASSERT_EQ(first.status, 0) << first.log;
    ASSERT_EQ(DrawnParts(first.image), 2) << first.log;
    const TreeSnapshot firstStart(folder.Path() / "nevo");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        firstStart.Restore();
        WriteCubes(file, TWO_CORNERS, SIDE);
        const fs::path settings = SettingsFolder(folder.Path(), file);
        const std::string second = "MeshResource:grows.obj mesh 1";
        if (c.hideSecond) {
            ASSERT_NO_FATAL_FAILURE(HideInStoredLayout(settings, second));
            const Shot hidden = RunViewer(folder.Path(), file, "hidden.png");
            ASSERT_EQ(DrawnParts(hidden.image), 1) << hidden.log;
        }

        WriteCubes(file, FOUR_CORNERS, SIDE);
        for (const char* shotName : {"four.png", "four_again.png"}) {
            SCOPED_TRACE(shotName);
            const Shot shot = RunViewer(folder.Path(), file, shotName);
            EXPECT_EQ(shot.status, 0) << shot.log;
            EXPECT_EQ(DrawnParts(shot.image), c.drawn) << shot.log;
        }
        const StoredView stored = ReadStoredView(ReadBytes(settings / "viewareas.bin"));
        ASSERT_TRUE(stored.whole);
        EXPECT_EQ(stored.ModesOf(second).empty(), c.hideSecond);
        EXPECT_EQ(IsHiddenIn(ReadBytes(settings / "viewareas.met.bin"), second), c.hideSecond);
    }
}

void PutFloat(std::string& bytes, std::size_t at, float value) { std::memcpy(bytes.data() + at, &value, sizeof value); }

// Sets floats of the stored "viewareas.bin" in settings, each at its offset.
void PutLayoutFloats(const fs::path& settings, const std::vector<std::pair<std::size_t, float>>& values) {
    std::string bytes = ReadBytes(settings / "viewareas.bin");
    for (const auto& [at, value] : values) PutFloat(bytes, at, value);
    WriteBytes(settings / "viewareas.bin", bytes);
}

// A stored view or window that is sound in some window but leaves no usable view in the look's 1280 x
// 800 one is refused with one warning, and the file opens framed as at its first start; so is one in a
// folder that others may write in. The cube stands away from the origin, where the default camera does
// not see it.
TEST(ViewerLayout, AStoredSizeWithoutAUsableViewIsRefusedAndTheFileFramed) {
    const struct {
        const char* what;
        std::function<void(const fs::path& settings)> damage;
        const char* warning;
    } cases[] = {
        {"a view of the whole window less 32736 pixels",
         [](const fs::path& settings) { PutLayoutFloats(settings, {{SIZE_AT + 4, -32736.0f}}); },
         "the look's view layout is used"},
        {"a view of 32 x 32 pixels",
         [](const fs::path& settings) {
             PutLayoutFloats(settings, {{SIZE_AT, 0.0f}, {SIZE_AT + 4, 32.0f}, {SIZE_AT + 8, 0.0f}, {SIZE_AT + 12, 32.0f}});
         },
         "the look's view layout is used"},
        // Its part inside the window is what counts: here none of it, though it is of the window's size.
        {"a view at x = (0, -2000 px)",
         [](const fs::path& settings) { PutLayoutFloats(settings, {{POSITION_AT + 4, -2000.0f}}); },
         "the look's view layout is used"},
        // A "nevo/" folder that others may write in may hold settings planted to steer the run: the viewer
        // starts from the defaults, not from a copy of them, so a planted camera far from the cube and
        // looking away from it (within what a stored camera may be) is not taken.
        {"a far-away camera in a folder others may write in",
         [](const fs::path& settings) {
             const std::size_t target = ReadBytes(settings / "viewareas.bin").size() - CAMERA_BYTES + 4, eye = target + 12;
             PutLayoutFloats(settings, {{target, -900.0f}, {target + 4, 0.0f}, {target + 8, 0.0f},
                                        {eye, -800.0f}, {eye + 4, 0.0f}, {eye + 8, 0.0f}});
             fs::permissions(settings.parent_path().parent_path(), fs::perms::others_write, fs::perm_options::add);
         },
         "others may write in 'nevo/'"},
        {"a window of 150 x 75",
         [](const fs::path& settings) {
             const std::int32_t fields[] = {0, 100, 100, 150, 75, 0};
             WriteBytes(settings / "window.bin", std::string(reinterpret_cast<const char*>(fields), sizeof fields));
         },
         "window size 150 x 75 is below the smallest usable"},
    };
    // Every case damages what the same first start stored; that start runs once and its settings, with
    // the modes of their folders, are put back before each case.
    Folder folder("viewer-layout");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path file = folder.Path() / "cube.obj";
    WriteCubes(file, {glm::vec3(40.0f, -10.0f, 25.0f)}, 2.0f);
    const Shot first = RunViewer(folder.Path(), file, "first.png");
    ASSERT_EQ(first.status, 0) << first.log;
    const TreeSnapshot firstStart(folder.Path() / "nevo");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        firstStart.Restore();
        c.damage(SettingsFolder(folder.Path(), file));

        const Shot shot = RunViewer(folder.Path(), file, std::string("again ") + c.what + ".png");
        EXPECT_EQ(shot.status, 0) << shot.log;
        const std::size_t warned = shot.log.find(c.warning);
        EXPECT_NE(warned, std::string::npos) << shot.log;
        if (warned != std::string::npos) {
            EXPECT_EQ(shot.log.find(c.warning, warned + 1), std::string::npos) << "more than one warning\n" << shot.log;
        }
        EXPECT_EQ(shot.image.width, 1280);
        EXPECT_EQ(shot.image.height, 800);
        const Framed framed = Measure(shot.image);
        EXPECT_FALSE(framed.cut) << "the model is cut off by the canvas's edge";
        EXPECT_GT(framed.share, 0.05) << "the file was not framed\n" << shot.log;
    }
}

}  // namespace
