#pragma once
// Reads and writes lists of values as JSON through a serialisable mirror type and cereal's archives: the
// root object holds one member, named by the serializer, with an array of the mirrors.

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <cereal/archives/json.hpp>
#include <cereal/types/vector.hpp>

#include "Utils/Log.h"
#include "Utils/ReplacingFile.h"

namespace utils {

// TSerializable is constructible from a T, default constructible, has a constant To() giving a T and a
// cereal serialize function.
template <typename T, typename TSerializable>
class Serializer {
public:
    explicit Serializer(std::string root_name) : root_name_(std::move(root_name)) {}
    Serializer(const Serializer& other) = default;

    // Writes the file through a temporary file beside it, so a failed save leaves the former file as it
    // was. Failures (an archive error, a full disk) are logged and give false.
    bool ToJsonFile(const std::vector<T>& values, const std::string& path) const
    {
        return utils::WriteReplacing(path, "utils::Serializer::ToJsonFile", [&](std::ostream& file) {
            try {
                Write(values, file);
            } catch (const std::exception& error) {
                ulog::Fail("Can not write file '" + path + "'. " + error.what(), "utils::Serializer::ToJsonFile");
                return false;
            }
            return true;
        });
    }

    // Throws what the archive throws.
    std::string ToJsonString(const std::vector<T>& values) const
    {
        std::ostringstream stream;
        Write(values, stream);
        return stream.str();
    }

    // The reading operations take the root object's first member whatever its key. Any failure is
    // written to standard output and gives an empty list.
    std::vector<T> FromJsonFile(const std::string& path) const
    {
        std::ifstream file(path, std::ios::binary);
        if (!file.is_open()) {
            std::cout << "Could not open file: " << path << std::endl;
            return {};
        }
        try {
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            return Read(text);
        } catch (const std::exception& error) {
            std::cout << error.what();
            return {};
        }
    }

    std::vector<T> FromJsonString(const std::string& text) const
    {
        try {
            return Read(text);
        } catch (const std::exception& error) {
            std::cout << error.what();
            return {};
        }
    }

    std::vector<std::shared_ptr<T>> FromJsonFileAsPtr(const std::string& path) const
    {
        return ToShared(FromJsonFile(path));
    }

    std::vector<std::shared_ptr<T>> FromJsonStringAsPtr(const std::string& text) const
    {
        return ToShared(FromJsonString(text));
    }

private:
    // The JSON parser descends recursively, one call per nesting level: deeper documents are refused
    // before parsing instead of exhausting the stack. Real documents nest three levels.
    static constexpr std::size_t MAX_NESTING = 256;

    void Write(const std::vector<T>& values, std::ostream& stream) const
    {
        std::vector<TSerializable> mirrors;
        mirrors.reserve(values.size());
        for (const T& value : values) {
            mirrors.emplace_back(value);
        }
        cereal::JSONOutputArchive archive(stream);
        archive(cereal::make_nvp(root_name_, mirrors));
    }

    static std::vector<T> Read(const std::string& text)
    {
        CheckNesting(text);
        CheckNumbers(text);
        std::istringstream stream(text);
        cereal::JSONInputArchive archive(stream);
        std::vector<TSerializable> mirrors;
        archive(mirrors);
        std::vector<T> values;
        values.reserve(mirrors.size());
        for (const TSerializable& mirror : mirrors) {
            values.push_back(mirror.To());
        }
        return values;
    }

    // Calls visit(i) for every character index i outside JSON strings; visit returns the last index it took.
    template <typename Visit>
    static void ForEachOutsideStrings(const std::string& text, Visit visit)
    {
        bool in_string = false;
        bool escaped = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (in_string) {
                if (escaped) {
                    escaped = false;
                } else if (c == '\\') {
                    escaped = true;
                } else if (c == '"') {
                    in_string = false;
                }
            } else if (c == '"') {
                in_string = true;
            } else {
                i = visit(i);
            }
        }
    }

    static void CheckNesting(const std::string& text)
    {
        std::size_t depth = 0;
        ForEachOutsideStrings(text, [&](std::size_t i) {
            const char c = text[i];
            if (c == '[' || c == '{') {
                if (++depth > MAX_NESTING) {
                    throw std::runtime_error("JSON nesting is deeper than " + std::to_string(MAX_NESTING) +
                                             " levels");
                }
            } else if ((c == ']' || c == '}') && depth > 0) {
                --depth;
            }
            return i;
        });
    }

    // Every value read is a 32-bit float: a number outside its range, NaN or infinity (which some parsers
    // take as words) would load as a value no transform can hold, and extreme exponents upset the parser
    // itself. Written files keep exponents far below the limit.
    static void CheckNumbers(const std::string& text)
    {
        constexpr int MAX_EXPONENT = 64;
        ForEachOutsideStrings(text, [&](std::size_t i) {
            const char c = text[i];
            const bool number = c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9');
            const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (!number && !word) return i;
            std::size_t end = i;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-' ||
                                         text[end] == '+' || text[end] == '.')) {
                ++end;
            }
            const std::string token = text.substr(i, end - i);
            if (word) {
                if (token == "true" || token == "false" || token == "null") return end - 1;
                throw std::runtime_error("JSON value \"" + token + "\" is not a finite number");
            }
            bool wild_exponent = false;
            std::size_t digit = token.find_first_of("eE");
            if (digit != std::string::npos) {
                ++digit;
                if (digit < token.size() && (token[digit] == '-' || token[digit] == '+')) ++digit;
                int exponent = 0;
                for (; digit < token.size() && !wild_exponent && std::isdigit(static_cast<unsigned char>(token[digit]));
                     ++digit) {
                    exponent = exponent * 10 + (token[digit] - '0');
                    wild_exponent = exponent > MAX_EXPONENT;
                }
            }
            char* parsed_end = nullptr;
            const double value = std::strtod(token.c_str(), &parsed_end);
            if (wild_exponent || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
                throw std::runtime_error("JSON number " + token.substr(0, 32) + " does not fit a 32-bit float");
            }
            return end - 1;
        });
    }

    static std::vector<std::shared_ptr<T>> ToShared(std::vector<T>&& values)
    {
        std::vector<std::shared_ptr<T>> shared;
        shared.reserve(values.size());
        for (T& value : values) {
            shared.push_back(std::make_shared<T>(std::move(value)));
        }
        return shared;
    }

    std::string root_name_;
};

} // namespace utils
