/*
 * Turns small JSON looks into files, lets a LookParser read each one in its constructor, and
 * compares the getters and the captured log with the expected outcome. The fixture wraps a body in
 * a minimal look, or writes a whole text where the frame itself is under test. A log capture has
 * to exist before the parser is built, because the messages arise during construction. The cases
 * separate values that are ignored with the default kept, gaps that end the reading of the views,
 * and looks that make the constructor throw. The last test hands composite texts straight to the
 * string functions.
 */
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/Composite.h"
#include "NEVO/LookParser.h"
#include "NevoTestSupport.h"
#include "Utils/tests/LogTestSupport.h"

namespace nevo {
namespace {

using utils::testing::LoggedMessage;
using utils::testing::ScopedLogCapture;

// Expected callers in the log. Messages are compared together with their caller, so renaming the
// scope that logs them makes these tests fail.
const char* PARSER = "nevo::LookParser";
const char* VIEWS = "nevo::LookParser::ReadViewareaLooks";

class LookParserTest : public ::testing::Test {
protected:
    // Writes the text as a look file; body is what goes inside "nevo" after the version.
    std::string WriteLook(const std::string& text)
    {
        // The counter gives each text its own file, look0.json, look1.json and so on, so a test
        // can write several looks before the first one is read.
        const std::string path = link.Path("look" + std::to_string(written++) + ".json");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(path) << text;
        return path;
    }
    // An empty body must not leave a comma behind, which JSON would refuse: Look("") gives
    // {"nevo": {"version": "1.0"}}.
    std::string Look(const std::string& body)
    {
        return WriteLook("{\"nevo\": {\"version\": \"1.0\"" + (body.empty() ? "" : ", " + body) + "}}");
    }

    testing::RecordingEngineLink link;
    // GoogleTest builds a new fixture for each test, so the numbering starts again at 0.
    int written = 0;
};

TEST_F(LookParserTest, MinimalLookGivesDefaults)
{
    ScopedLogCapture log;
    LookParser parser(Look(""));
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(parser.GetWindowLook().width, 640);
    EXPECT_EQ(parser.GetWindowLook().height, 480);
    EXPECT_EQ(parser.GetWindowLook().caption, "NEVO v0.7.0");
    EXPECT_FALSE(parser.GetWindowLook().maximized);
    EXPECT_TRUE(parser.IsOptionsEnabled());
    // A look without "views" yields an empty list, not one default view.
    EXPECT_TRUE(parser.GetViewareaLooks().empty());
    EXPECT_EQ(parser.GetGeneralLook().background, zolt::Color3hex("3D3D3D"));
    EXPECT_TRUE(parser.GetGeneralLook().keyShortcutsEnabled);
}

TEST_F(LookParserTest, SnippetsSetTheirFields)
{
    struct Case {
        const char* body;
        std::function<bool(LookParser&)> holds;
    };
    // Values of the wrong JSON type leave the default: 800.0 is not an integer and "600" is a
    // string, so the window stays 640 by 480, and 1 does not count as true. A colour longer than
    // six digits is cut, "aabbccdd" to "aabbcc", and "views" given as an object yields no view.
    const Case cases[] = {
        {R"("caption": "Viewer", "maximized": true, "fullscreen": true)",
         [](LookParser& p) {
             return p.GetWindowLook().caption == "Viewer" && p.GetWindowLook().maximized &&
                    p.GetWindowLook().fullscreen;
         }},
        {R"("width": 800, "height": 600)",
         [](LookParser& p) { return p.GetWindowLook().width == 800 && p.GetWindowLook().height == 600; }},
        {R"("width": 800.0, "height": "600")",
         [](LookParser& p) { return p.GetWindowLook().width == 640 && p.GetWindowLook().height == 480; }},
        {R"("maximized": 1, "options-enabled": false)",
         [](LookParser& p) { return !p.GetWindowLook().maximized && !p.IsOptionsEnabled(); }},
        {R"("background": "FFA500", "key-shortcuts-enabled": false)",
         [](LookParser& p) {
             return p.GetGeneralLook().background == zolt::Color3hex("FFA500") &&
                    !p.GetGeneralLook().keyShortcutsEnabled;
         }},
        {R"("background": "aabbccdd")",
         [](LookParser& p) { return std::string(p.GetGeneralLook().background.text) == "aabbcc"; }},
        {R"("views": {"position": "0,0;0,0"})", [](LookParser& p) { return p.GetViewareaLooks().empty(); }},
    };
    for (const Case& c : cases) {
        LookParser parser(Look(c.body));
        EXPECT_TRUE(c.holds(parser)) << c.body;
    }
}

TEST_F(LookParserTest, ViewsAndUnits)
{
    // The first view sets its fields away from the defaults; the second tries the spelling: spaces
    // around numbers, an upper-case grid mode and a unit written as 2.0.
    LookParser parser(Look(R"("views": [
        {"position": "0,0;0,0", "size": "0.5,0;1,0", "axes": false, "grid-mode": "xy", "grid-units": 2,
         "sidebar-enabled": false, "sidebar-visible": false, "enable-camera-animator": false,
         "enable-settings": false,
         "units": [{"id": "PointCloudResource:scans/a", "permanent": true, "auto-select": true},
                   {"id": "T:b", "permanent": true, "auto-select": true, "select-enabled": false},
                   {"id": "plain", "gui-enabled": false}]},
        {"position": " 0.5 , 0 ; 0,0 ", "size": "0.5,0;1,-10", "grid-mode": "XY", "grid-units": 2.0}])"));
    auto& views = parser.GetViewareaLooks();
    // Fatal on purpose, since the indexing below needs both views.
    ASSERT_EQ(views.size(), 2u);
    const ViewareaLook& first = views[0];
    EXPECT_FLOAT_EQ(first.size.width.relative, 0.5f);
    EXPECT_FALSE(first.axesVisible);
    EXPECT_EQ(first.gridMode, ViewareaLook::GRID_XY);
    EXPECT_FLOAT_EQ(first.gridUnits, 2.0f);
    // The fields are joined with "or", so a single one left true fails the check.
    EXPECT_FALSE(first.sidebarEnabled || first.sidebarVisible || first.cameraAnimatorEnabled || first.settingsEnabled);
    ASSERT_EQ(first.resourceLooks.size(), 3u);
    // The id text is split at its colon into type and name, while ResourceId takes the name first.
    EXPECT_EQ(first.resourceLooks[0].id, ResourceId("scans/a", "PointCloudResource"));
    // A unit that is both permanent and auto-select becomes AUTO_SELECT. With "select-enabled"
    // false, as in the next unit, the same two flags give PERMANENT.
    EXPECT_EQ(first.resourceLooks[0].displayMode, ResourceLook::AUTO_SELECT);
    EXPECT_EQ(first.resourceLooks[1].displayMode, ResourceLook::PERMANENT);
    // Without a colon the whole text serves as both name and type.
    EXPECT_EQ(first.resourceLooks[2].id, ResourceId("plain", "plain"));
    EXPECT_FALSE(first.resourceLooks[2].guiEnabled);

    const ViewareaLook& second = views[1];
    EXPECT_FLOAT_EQ(second.position.x.relative, 0.5f);
    EXPECT_FLOAT_EQ(second.size.height.pixels, -10.0f);
    // Grid modes are matched by case: "XY" is not "xy" and leaves the view without a grid.
    EXPECT_EQ(second.gridMode, ViewareaLook::GRID_NONE);
    // "grid-units" accepts 2 as well as 2.0, unlike "width", which ignores 800.0.
    EXPECT_FLOAT_EQ(second.gridUnits, 2.0f);
}

TEST_F(LookParserTest, MissingRequiredKeysStopTheViews)
{
    struct Case {
        const char* views;
        // Counts the view that lacks a key as well: it is already in the list when reading stops.
        std::size_t viewCount;
        LoggedMessage logged;
    };
    // In the first case the second of three views has no size, so two views remain and the valid
    // third is not read. A unit without an id also ends the reading of later views, which leaves
    // one view in the last case.
    const Case cases[] = {
        {R"([{"position": "0,0;0,0", "size": "1,0;1,0"}, {"position": "0.5,0;0,0"}, {"position": "0,0;0,0", "size": "1,0;1,0"}])",
         2, {ulog::Type::Error, "Key size is required", VIEWS}},
        {R"([{"size": "1,0;1,0"}])", 1, {ulog::Type::Error, "Key position is required", VIEWS}},
        {R"([{"position": "0,0;0,0", "size": "1,0;1,0", "units": [{"id": "T:a"}, {"permanent": true}]},
            {"position": "0,0;0,0", "size": "1,0;1,0"}])",
         1, {ulog::Type::Error, "Key id is required", VIEWS}},
    };
    for (const Case& c : cases) {
        ScopedLogCapture log;
        LookParser parser(Look(std::string("\"views\": ") + c.views));
        EXPECT_EQ(parser.GetViewareaLooks().size(), c.viewCount) << c.views;
        EXPECT_EQ(log.Messages(), std::vector<LoggedMessage>{c.logged}) << c.views;
    }
    // The incomplete view keeps what was read before the gap, here its position, and has the
    // default width of 1.0 for the size it never got.
    LookParser parser(Look(R"("views": [{"position": "0,0;0,0", "size": "1,0;1,0"}, {"position": "0.5,0;0,0"}])"));
    EXPECT_FLOAT_EQ(parser.GetViewareaLooks()[1].position.x.relative, 0.5f);
    EXPECT_FLOAT_EQ(parser.GetViewareaLooks()[1].size.width.relative, 1.0f);

    // A unit is treated differently from a view: the one without an id is not added, so only "T:a"
    // remains.
    LookParser units(Look(R"("views": [{"position": "0,0;0,0", "size": "1,0;1,0", "units": [{"id": "T:a"}, {}]}])"));
    EXPECT_EQ(units.GetViewareaLooks()[0].resourceLooks.size(), 1u);
}

TEST_F(LookParserTest, RefusedValuesAreLoggedAndTheRestApplied)
{
    struct Case {
        const char* body;
        LoggedMessage logged;
    };
    // Each body pairs one refused value with a valid caption, to show that the rest of the look is
    // still applied. The height of 10000000000 does not fit 32 bits, yet the message repeats it in
    // full, so it must not be narrowed before the range check.
    const Case cases[] = {
        {R"("background": "3D3D", "caption": "Kept")",
         {ulog::Type::Error, "Key background must start with six hexadecimal digits (as in 3D3D3D), ignoring \"3D3D\"",
          PARSER}},
        {R"("background": "#3D3D3D", "caption": "Kept")",
         {ulog::Type::Error,
          "Key background must start with six hexadecimal digits (as in 3D3D3D), ignoring \"#3D3D3D\"", PARSER}},
        {R"("width": -5, "caption": "Kept")",
         {ulog::Type::Error, "Key width must lie between 1 and 65535, ignoring -5", PARSER}},
        {R"("height": 10000000000, "caption": "Kept")",
         {ulog::Type::Error, "Key height must lie between 1 and 65535, ignoring 10000000000", PARSER}},
        {R"("caption": "Kept", "views": [{"position": "0,0;0,0", "size": "1,0;1,0", "grid-units": 0}])",
         {ulog::Type::Error, "Key grid-units must be a positive number, ignoring 0.000000", VIEWS}},
    };
    for (const Case& c : cases) {
        ScopedLogCapture log;
        LookParser parser(Look(c.body));
        EXPECT_EQ(log.Messages(), std::vector<LoggedMessage>{c.logged}) << c.body;
        EXPECT_EQ(parser.GetWindowLook().caption, "Kept");
        // Checked for every body, so a refused width or height falls back to its default and the
        // other bodies leave the size alone.
        EXPECT_EQ(parser.GetWindowLook().width, 640);
        EXPECT_EQ(parser.GetWindowLook().height, 480);
        EXPECT_EQ(parser.GetGeneralLook().background, zolt::Color3hex("3D3D3D"));
        // Only the last body has a view; there the refused 0 leaves the default of 1. For the
        // others the loop does not run.
        for (const ViewareaLook& view : parser.GetViewareaLooks()) EXPECT_FLOAT_EQ(view.gridUnits, 1.0f);
    }
}

TEST_F(LookParserTest, MoreThanSixteenViewsAreCapped)
{
    std::string views = "\"views\": [";
    // The comma goes before each view but the first, where i is 0, which keeps the array valid
    // JSON.
    for (int i = 0; i < 20; ++i) views += std::string(i ? "," : "") + R"({"position": "0,0;0,0", "size": "1,0;1,0"})";
    ScopedLogCapture log;
    LookParser parser(Look(views + "]"));
    EXPECT_EQ(parser.GetViewareaLooks().size(), 16u);
    // The warning names the full count of 20, not the 16 kept, so the cap must not hide how many
    // views the look held.
    EXPECT_EQ(log.Messages(), (std::vector<LoggedMessage>{
                                  {ulog::Type::Warning, "The look holds 20 views; only the first 16 are used", VIEWS}}));
}

TEST_F(LookParserTest, UnsupportedVersionStillApplies)
{
    ScopedLogCapture log;
    // Written as a whole text because Look() fixes the version at 1.0. The unsupported version is
    // logged as an error, but the width of 800 still takes effect.
    LookParser parser(WriteLook(R"({"nevo": {"version": "2.0", "width": 800}})"));
    EXPECT_EQ(log.Messages(), (std::vector<LoggedMessage>{{ulog::Type::Error, "Version 2.0 not supported", PARSER}}));
    EXPECT_EQ(parser.GetWindowLook().width, 800);
}

TEST_F(LookParserTest, UnreadableLooksThrow)
{
    // Only the path is formed; no file is written there, so opening it fails.
    const std::string missing = link.Path("missing.json");
    struct Case {
        const char* what;
        std::string path;
        std::vector<LoggedMessage> logged;
    };
    const std::string noVersion = WriteLook(R"({"nevo": {"width": 800}})");
    // Without "nevo" there is no version either, so two messages come in this order before the
    // throw. A version given as the number 1.0 counts as undefined, because only a string is
    // accepted.
    const Case cases[] = {
        {"no nevo", WriteLook(R"({"other": {}})"),
         {{ulog::Type::Error, "Key nevo is not defined", PARSER},
          {ulog::Type::Error, "Look file version is not defined", PARSER}}},
        {"version not a string", WriteLook(R"({"nevo": {"version": 1.0}})"),
         {{ulog::Type::Error, "Look file version is not defined", PARSER}}},
    };
    for (const Case& c : cases) {
        ScopedLogCapture log;
        // The parser needs a name here: LookParser(path) alone, with a plain variable in the
        // brackets, would declare a variable called path instead of building a parser from it.
        EXPECT_THROW(LookParser parser(c.path), std::exception) << c.what;
        EXPECT_EQ(log.Messages(), c.logged) << c.what;
    }
    // The message starts with the path that was given, then the loader's text: why it could not open
    // the file, or the place of a syntax error.
    const std::string broken = WriteLook("{\"nevo\": ");
    // Each pair holds a path and the text its message must start with; what follows that text is
    // left open.
    const std::pair<std::string, std::string> unreadable[] = {{missing, missing + " - unable to open"},
                                                              {broken, broken + " - unexpected token"}};
    for (const auto& [path, text] : unreadable) {
        ScopedLogCapture log;
        EXPECT_THROW(LookParser parser(path), std::exception);
        // Fatal, because the messages are indexed below. A file that cannot be loaded logs the
        // loader's message and then goes on to the same complaints as a look without "nevo".
        ASSERT_EQ(log.Messages().size(), 3u);
        EXPECT_EQ(log.Messages()[0].caller, "ReadJsonString");
        // rfind with position 0 can match only at the start, so a result of 0 means the message
        // begins with the text.
        EXPECT_EQ(log.Messages()[0].message.rfind(text, 0), 0u) << log.Messages()[0].message;
        EXPECT_EQ(log.Messages()[1].message, "Key nevo is not defined");
    }
    // A malformed composite makes the constructor throw, whereas a missing position or size only
    // ends the reading of the views.
    EXPECT_THROW(LookParser(Look(R"("views": [{"position": "0.5;0", "size": "1,0;1,0"}])")), std::exception);
}

TEST(Composite, ParsesTextsAndRefusesMalformedOnes)
{
    // Empty parts are dropped: ",1, -10," leaves 1 and -10, which are exactly the two parameters
    // needed.
    const CompositeFloat value = StringToCompositeFloat(",1, -10,");
    EXPECT_FLOAT_EQ(value.relative, 1.0f);
    EXPECT_FLOAT_EQ(value.pixels, -10.0f);
    const CompositeSize size = StringToCompositeSize("0.5,0;1,0");
    EXPECT_FLOAT_EQ(size.width.relative, 0.5f);
    EXPECT_FLOAT_EQ(size.height.relative, 1.0f);

    struct Case {
        std::function<void()> parse;
        LoggedMessage logged;
    };
    // The expected caller tells which step refuses the text. "0.5;0" does split into two
    // composites, so the failure comes from reading "0.5" as a float composite, while "0,0" has no
    // semicolon and is refused as a position. "2x" fails although it starts with a number, and
    // "nan" fails because the value has to be finite.
    const Case cases[] = {
        {[] { StringToCompositeFloat("0.5"); },
         {ulog::Type::Error, "Composite must have two parameters (percents and pixels) separated by a \",\"",
          "nevo::StringToCompositeFloat"}},
        {[] { StringToCompositeFloat("1,2x"); },
         {ulog::Type::Critical, "Can not convert string \"2x\" to float. ", "nevo - ConvertFloat"}},
        {[] { StringToCompositeFloat("a,2"); },
         {ulog::Type::Critical, "Can not convert string \"a\" to float. no conversion", "nevo - ConvertFloat"}},
        {[] { StringToCompositeFloat("nan,2"); },
         {ulog::Type::Critical, "Can not convert string \"nan\" to float. not a finite number", "nevo - ConvertFloat"}},
        {[] { StringToCompositePosition("0.5;0"); },
         {ulog::Type::Error, "Composite must have two parameters (percents and pixels) separated by a \",\"",
          "nevo::StringToCompositeFloat"}},
        {[] { StringToCompositePosition("0,0"); },
         {ulog::Type::Error, "Position must contain two composites (x and y) separated by a \";\"",
          "nevo::StringToCompositePosition"}},
        {[] { StringToCompositeSize("0,0;0,0;0,0"); },
         {ulog::Type::Error, "Size must contain two composites (width and height) separated by a \";\"",
          "nevo::StringToCompositeSize"}},
    };
    for (const Case& c : cases) {
        ScopedLogCapture log;
        EXPECT_THROW(c.parse(), std::exception) << c.logged.message;
        // Exactly one message is allowed, so the functions further out must not log the same
        // failure again.
        EXPECT_EQ(log.Messages(), std::vector<LoggedMessage>{c.logged});
    }
}

}  // namespace
}  // namespace nevo
