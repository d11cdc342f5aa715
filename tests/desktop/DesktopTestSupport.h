// Helpers for the desktop tests: reading a PNG back, and starting an entry's Exec line the way
// a desktop does. Programs are run with RunCapturing.
#pragma once

#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FileText.h"
#include "TestSupport.h"

namespace desktoptest
{

namespace fs = std::filesystem;

// A scratch folder holding a data folder and a home of the test's own, which the program's
// registration is run against.
class DataFolderTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path.empty());
        dir = scratch.path;
        data = dir / "data";
        home = dir / "home";
        fs::create_directories(home);
        program = fs::canonical(TRIGLANCE_BINARY).string();
    }

    // executable (the program, or a copy of it) run with the command on the scratch folders.
    ProgramOutput Triglance(const std::string& executable, const char* command)
    {
        return RunCapturing({executable, command},
                            {"XDG_DATA_HOME=" + data.string(), "HOME=" + home.string()}, dir);
    }

    TempDir scratch{"triglance-desktop"};
    fs::path dir, data, home;
    std::string program;
};

// A PNG read back as 8-bit RGB, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

inline std::optional<Picture> ReadPng(const fs::path& path)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

// The value of key in a key file's text, with the string escapes (\s \n \t \r \\) undone.
inline std::string KeyFileValue(const std::string& text, const std::string& key)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key + "=", 0) != 0)
            continue;
        std::string value;
        for (std::size_t i = key.size() + 1; i < line.size(); ++i) {
            if (line[i] != '\\' || i + 1 == line.size()) {
                value += line[i];
                continue;
            }
            const char next = line[++i];
            value += next == 's'   ? ' '
                     : next == 'n' ? '\n'
                     : next == 't' ? '\t'
                     : next == 'r' ? '\r'
                                   : next;
        }
        return value;
    }
    return {};
}

// Splits an Exec value (string escapes already undone) into arguments by the desktop entry
// rules, and expands the field codes: "%%" is "%", and a whole argument "%x" is replaced by
// fields["%x"].
inline std::vector<std::string> ExpandExec(const std::string& exec,
                                           const std::map<std::string, std::string>& fields)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"')
                quoted = false;
            else if (c == '\\' && i + 1 < exec.size() && std::strchr("\"`$\\", exec[i + 1]))
                word += exec[++i];
            else
                word += c;
        } else if (c == ' ') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        } else if (c == '"') {
            quoted = true;
        } else {
            word += c;
        }
        inWord = true;
    }
    if (inWord)
        words.push_back(word);
    for (std::string& w : words) {
        if (const auto field = fields.find(w); field != fields.end()) {
            w = field->second;
            continue;
        }
        std::string expanded;
        for (std::size_t i = 0; i < w.size(); ++i) {
            expanded += w[i];
            if (w[i] == '%' && i + 1 < w.size() && w[i + 1] == '%')
                ++i;
        }
        w = expanded;
    }
    return words;
}

} // namespace desktoptest
