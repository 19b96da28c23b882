#include "ZOLT/src/io/worker/host/FrameLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Utils/tests/LogTestSupport.h"

namespace {

using utils::testing::LoggedMessage;
using utils::testing::ScopedLogCapture;
using zolt::worker::Frame;
using zolt::worker::FrameLog;

Frame LogFrame(ulog::Type type, const std::string& category, const std::string& message, const std::string& caller)
{
    Frame frame;
    frame.kind = zolt::worker::FrameKind::Log;
    frame.type = static_cast<std::uint8_t>(type);
    frame.category = category;
    frame.message = message;
    frame.caller = caller;
    return frame;
}

// An entry keeps its caller only when the reader's own code logs under it, in the default category;
// any other is shown under the reader's name, in the default category. Type and message stay.
TEST(FrameLogTest, AnEntryUnderALabelOfItsOwnChoosingIsShownAsTheReaders)
{
    const std::string reader = "model reader";
    struct Case {
        const char* what;
        std::string category;
        std::string caller;
        std::string shown_as;
    };
    const Case cases[] = {
        {"the texture lookup", "Default", "ai_utils::ImportMaterial", "ai_utils::ImportMaterial"},
        {"the import", "Default", "AssimpImporter::AiImport", "AssimpImporter::AiImport"},
        {"the worker program", "Default", "zolt_import_worker", "zolt_import_worker"},
        {"the model's folder", "Default", "zolt::worker::ModelFolder", "zolt::worker::ModelFolder"},
        {"the host's importer", "Default", "zolt::Importer", reader},
        {"the host's load", "Default", "zolt::Importer::LoadFile", reader},
        {"a label of no one", "Default", "Importer::LoadFile", reader},
        {"the host's texture decoding", "Default", "zolt::worker::DecodeTextureFiles", reader},
        {"a getter only the host calls", "Default", "zolt::AssimpImporter::GetMesh", reader},
        {"a label and a line of its own", "Default", "ai_utils::ImportMaterial]: \n[Error]", reader},
        {"a control byte", "Default", std::string("ai_utils::ImportMesh\0", 21), reader},
        {"a longer label", "Default", "ai_utils::ImportMaterials", reader},
        {"no label", "Default", "", reader},
        // Two such entries within the log's budget.
        {"16 KB of label", "Default", std::string(zolt::worker::MAX_LOGGED_BYTES / 4, 'c'), reader},
        {"a category of its own", "Render", "ai_utils::ImportMesh", reader},
        {"no category", "", "ai_utils::ImportMesh", reader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameLog log("the model reader", "AssimpImporter::AiImport");
        ScopedLogCapture capture;
        log.Pass(LogFrame(ulog::Type::Error, c.category, "An entry.", c.caller));
        log.Keep(LogFrame(ulog::Type::Debug, c.category, "A kept entry.", c.caller));
        log.Flush();
        const std::vector<LoggedMessage> expected = {{ulog::Type::Error, "An entry.", c.shown_as},
                                                     {ulog::Type::Debug, "A kept entry.", c.shown_as}};
        EXPECT_EQ(capture.Messages(), expected);
    }
    FrameLog pictures("the picture reader", "zolt::worker::DecodePicturesInWorker");
    ScopedLogCapture capture;
    pictures.Pass(LogFrame(ulog::Type::Warning, "Default", "A picture's entry.", "zolt::worker::DecodePicturesInWorker"));
    EXPECT_EQ(capture.Messages(),
              (std::vector<LoggedMessage>{{ulog::Type::Warning, "A picture's entry.", "picture reader"}}));
}

// What a reader logs may quote its file or be made up: its control bytes reach the log escaped, so that an
// entry holds no line of its own and no terminal escape; other bytes stay, UTF-8 among them.
TEST(FrameLogTest, AnEntrysControlBytesAreShownEscaped)
{
    const struct {
        std::string message;
        std::string shown;
    } cases[] = {
        {"Plain words.", "Plain words."},
        {"A terminal's escape \x1b[2J\x1b]0;title\x07.", "A terminal's escape \\x1b[2J\\x1b]0;title\\x07."},
        {"A line of its own\n[Error] (host): loaded.", "A line of its own\\x0a[Error] (host): loaded."},
        {"Back\rover, tab\t, delete\x7f.", "Back\\x0dover, tab\\x09, delete\\x7f."},
        {std::string("A NUL\0 inside.", 14), "A NUL\\x00 inside."},
        {"Gr\xc3\xbc\xc3\x9f""e, \xff.", "Gr\xc3\xbc\xc3\x9f""e, \xff."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        FrameLog log("the model reader", "AssimpImporter::AiImport");
        ScopedLogCapture capture;
        log.Pass(LogFrame(ulog::Type::Error, "Default", c.message, "ai_utils::ImportMesh"));
        log.Keep(LogFrame(ulog::Type::Info, "Default", c.message, "ai_utils::ImportMesh"));
        log.Flush();
        EXPECT_EQ(capture.Messages(), (std::vector<LoggedMessage>{{ulog::Type::Error, c.shown, "ai_utils::ImportMesh"},
                                                                  {ulog::Type::Info, c.shown, "ai_utils::ImportMesh"}}));
    }
}

// Where the string or character literal that starts at `start` ends: at its closing quote.
std::size_t EndOfLiteral(const std::string& source, std::size_t start)
{
    std::size_t i = start + 1;
    for (; i < source.size() && source[i] != source[start]; ++i) i += source[i] == '\\' ? 1 : 0;
    return i;
}

// The sources the reader runs, comments blanked: the worker program and the bridge's reading side.
std::vector<std::string> ReaderSources()
{
    namespace fs = std::filesystem;
    const fs::path zolt = fs::path(NEVO_TEST_DATA_DIR).parent_path().parent_path();
    std::vector<fs::path> files = {zolt / "src/io/AssimpImporter.cpp", zolt / "src/io/AssimpImporter.h"};
    for (const char* folder : {"worker", "src/io/assimp/internal", "src/io/internal"}) {
        for (const auto& entry : fs::directory_iterator(zolt / folder)) files.push_back(entry.path());
    }
    std::vector<std::string> sources;
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        std::string source = text.str();
        // Blanks comments, leaving strings and characters as they are.
        for (std::size_t i = 0; i < source.size(); ++i) {
            if (source[i] == '"' || source[i] == '\'') {
                i = EndOfLiteral(source, i);
            } else if (source.compare(i, 2, "//") == 0) {
                for (; i < source.size() && source[i] != '\n'; ++i) source[i] = ' ';
            } else if (source.compare(i, 2, "/*") == 0) {
                const std::size_t end = std::min(source.find("*/", i + 2) + 2, source.size());
                for (; i < end; ++i) source[i] = ' ';
            }
        }
        sources.push_back(source);
    }
    return sources;
}

// The arguments of the call whose opening parenthesis is at `open`, split at its own commas.
std::vector<std::string> Arguments(const std::string& source, std::size_t open)
{
    std::vector<std::string> arguments(1);
    int depth = 0;
    for (std::size_t i = open; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '"' || c == '\'') {
            const std::size_t end = EndOfLiteral(source, i);
            arguments.back() += source.substr(i, end + 1 - i);
            i = end;
            continue;
        }
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') --depth;
        if (depth == 0) break;
        if (depth == 1 && c == ',') {
            arguments.emplace_back();
        } else if (i > open && !std::isspace(static_cast<unsigned char>(c))) {
            arguments.back() += c;
        }
    }
    return arguments;
}

// Every label the reader's code logs under is one of the reader's callers, and every one of those is
// logged under somewhere: a label given as the last argument of a logging call, or kept in a name of its
// own (a namespace-qualified text), is found; a new log line under a new label fails here until the
// label is added. Each entry is in the default category.
TEST(FrameLogTest, TheReadersCallersAreTheLabelsItsCodeLogsUnder)
{
    // Labels in the reader's sources of what only the host calls: the importer's getters and its
    // constructor that loads.
    const std::set<std::string> host_only = {"zolt::AssimpImporter", "zolt::AssimpImporter::GetMesh",
                                             "zolt::AssimpImporter::GetMeshPoints",
                                             "zolt::AssimpImporter::GetPointCloud"};
    const std::regex call(R"((ulog::(Debug|Info|Warn|Fail|Crash|Dispatch)|Report(Warning|Error))\s*\()");
    const std::regex categorized(R"(ulog::(Debug|Info|Warn|Fail|Crash)C\s*\(|ulog::Category\s*[({])");
    const std::regex qualified(R"("[A-Za-z_]\w*(::[A-Za-z_]\w*)+")");
    std::set<std::string> labels;
    for (const std::string& source : ReaderSources()) {
        EXPECT_FALSE(std::regex_search(source, categorized));
        for (auto found = std::sregex_iterator(source.begin(), source.end(), call); found != std::sregex_iterator();
             ++found) {
            const std::vector<std::string> arguments =
                Arguments(source, static_cast<std::size_t>(found->position() + found->length() - 1));
            if (found->str().find("Dispatch") != std::string::npos) {
                ASSERT_EQ(arguments.size(), 4u);
                EXPECT_EQ(arguments[1], "ulog::DEFAULT_CATEGORY");
            }
            const std::string& last = arguments.back();
            if (last.size() >= 2 && last.front() == '"' && last.back() == '"') {
                labels.insert(last.substr(1, last.size() - 2));
            }
        }
        for (auto found = std::sregex_iterator(source.begin(), source.end(), qualified);
             found != std::sregex_iterator(); ++found) {
            labels.insert(found->str().substr(1, found->length() - 2));
        }
    }
    for (const std::string& label : host_only) {
        EXPECT_EQ(labels.erase(label), 1u) << label;
    }
    const std::set<std::string> callers(std::begin(zolt::worker::READER_CALLERS),
                                        std::end(zolt::worker::READER_CALLERS));
    EXPECT_EQ(labels, callers);
}

}  // namespace
