/*
 * Fixes the text layout of a log entry and the small rules around its type. Entries are built
 * directly, without the log or a handler, and turned into lines with a given time format. As the
 * time of creation can't be known beforehand, lines are matched against patterns that accept any
 * digits there.
 */
#include <gtest/gtest.h>

#include <regex>

#include "Utils/LogEntry.h"

namespace {

constexpr const char* kFormat = "%Y-%m-%d %H:%M:%S";
// The parentheses and the space after them belong to the pattern, so what follows in a case starts
// right at the caller or the colon.
const std::string kTime = R"(\(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\) )";

struct LineCase {
    utils::LogEntry::Type type;
    std::string caller;
    std::string category;
    std::string expected_pattern;  // regex, the time in the middle
};

// The type and its padding fill 12 columns: "[Info]" takes six spaces and "[Critical]" two. A
// short caller is padded as well, while one of 34 characters leaves no gap before the colon. The
// category is appended unless it is exactly "Default"; "default" in lower case is shown.
TEST(LogEntryTest, LinesFollowTheFixedLayout) {
    const std::string long_caller(34, 'c');
    const LineCase cases[] = {
        {utils::LogEntry::Debug, "", "Default", R"(\[Debug\]     )" + kTime + ": msg"},
        {utils::LogEntry::Info, "", "Default", R"(\[Info\]      )" + kTime + ": msg"},
        {utils::LogEntry::Warning, "", "Default", R"(\[Warning\]   )" + kTime + ": msg"},
        {utils::LogEntry::Error, "", "Default", R"(\[Error\]     )" + kTime + ": msg"},
        {utils::LogEntry::Critical, "", "Default", R"(\[Critical\]  )" + kTime + ": msg"},
        {utils::LogEntry::Info, "a::B::C", "Default",
         R"(\[Info\]      )" + kTime + R"( \[a::B::C\]                          : msg)"},
        {utils::LogEntry::Info, long_caller, "Default",
         R"(\[Info\]      )" + kTime + " \\[" + long_caller + "\\]: msg"},
        {utils::LogEntry::Error, "", "IO", R"(\[Error\]     )" + kTime + ": msg <IO>"},
        {utils::LogEntry::Error, "", "default", R"(\[Error\]     )" + kTime + ": msg <default>"},
    };
    for (const auto& c : cases) {
        const ulog::Entry entry(c.type, ulog::Category{c.category}, "msg", c.caller);
        const std::string line = entry.ToString(kFormat);
        // regex_match must cover the whole line, so extra text at either end fails too.
        EXPECT_TRUE(std::regex_match(line, std::regex(c.expected_pattern))) << line;
    }
}

TEST(LogEntryTest, UntypedEntryHasNoPrefixAndNoCaller) {
    const utils::LogEntry entry("plain");
    EXPECT_EQ(entry.GetType(), utils::LogEntry::Untyped);
    EXPECT_TRUE(std::regex_match(entry.ToString(kFormat), std::regex(kTime + ": plain")));
}

// The format has no conversions and would expand to 100 characters. When that does not fit, the
// time is left empty and the rest of the line is still written.
TEST(LogEntryTest, TimeTooLongForTheBufferGivesEmptyTime) {
    const utils::LogEntry entry(utils::LogEntry::Info, "m", "");
    const std::string format(100, 'x');
    EXPECT_EQ(entry.ToString(format), "[Info]      () : m");
}

TEST(LogEntryTest, CopiesKeepTimeAndReadFlag) {
    utils::LogEntry entry(utils::LogEntry::Warning, "m", "c");
    EXPECT_FALSE(entry.IsRead());
    entry.Read();
    const utils::LogEntry copy = entry;
    EXPECT_TRUE(copy.IsRead());
    EXPECT_EQ(copy.GetCreationTime(), entry.GetCreationTime());
}

TEST(LogEntryTest, TypeNamesAndLists) {
    EXPECT_EQ(utils::LogEntry::TypeToString(utils::LogEntry::Untyped), "");
    EXPECT_EQ(utils::LogEntry::TypeToWstring(utils::LogEntry::Warning), L"Warning");
    // These values lie on either side of the valid types, which shows that both ends are refused.
    for (const int bad : {6, -1}) {
        EXPECT_THROW(utils::LogEntry::TypeToString(static_cast<utils::LogEntry::Type>(bad)),
                     std_ext::UnhandledConditionError);
    }
    // An entry with an unknown type can be constructed; the exception comes when it is turned into
    // text.
    const ulog::Entry bad(static_cast<utils::LogEntry::Type>(7), ulog::DEFAULT_CATEGORY, "m", "");
    EXPECT_THROW(bad.ToString(kFormat), std_ext::UnhandledConditionError);
    using T = utils::LogEntry;
    EXPECT_EQ(T::GetWECTypes(), (std::vector<T::Type>{T::Warning, T::Error, T::Critical}));
    EXPECT_EQ(T::GetIWECTypes(), (std::vector<T::Type>{T::Info, T::Warning, T::Error, T::Critical}));
    EXPECT_STREQ(std_ext::UnhandledConditionError().what(), "Unhandled condition.");
}

}  // namespace
