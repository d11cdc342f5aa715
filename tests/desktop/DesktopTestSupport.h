// Helpers for the desktop tests: running a program with a deadline and its own environment,
// reading a PNG back, and starting an entry's Exec line the way a desktop does.
#pragma once

#include <gtest/gtest.h>

#include <png.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "TestSupport.h"

extern char** environ;

namespace desktoptest
{

namespace fs = std::filesystem;

struct Outcome {
    int status = -1; // exit status; -1 when killed by a signal or past the deadline
    bool timedOut = false;
    std::string out, err;
};

inline std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const fs::path& path, const std::string& contents)
{
    std::ofstream(path, std::ios::binary) << contents;
}

// Runs argv (argv[0] a path) with the environment changed by env ("NAME=value" sets, "NAME"
// alone removes), output caught in scratch, killed after the deadline.
inline Outcome RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          const fs::path& scratch,
                          std::chrono::seconds deadline = std::chrono::seconds(60))
{
    std::map<std::string, std::string> variables;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::size_t equals = entry.find('=');
        variables[entry.substr(0, equals)] =
            equals == std::string::npos ? "" : entry.substr(equals + 1);
    }
    for (const std::string& change : env) {
        const std::size_t equals = change.find('=');
        if (equals == std::string::npos)
            variables.erase(change);
        else
            variables[change.substr(0, equals)] = change.substr(equals + 1);
    }
    std::vector<std::string> envText;
    for (const auto& [name, value] : variables)
        envText.push_back(name + "=" + value);
    std::vector<char*> envp, args;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText = argv;
    for (std::string& a : argText)
        args.push_back(a.data());
    args.push_back(nullptr);

    const fs::path outFile = scratch / ".run-stdout", errFile = scratch / ".run-stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t child = 0;
    Outcome outcome;
    const int spawned = posix_spawn(&child, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        outcome.err = std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned);
        return outcome;
    }
    const auto end = std::chrono::steady_clock::now() + deadline;
    int raw = 0;
    while (::waitpid(child, &raw, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            outcome.timedOut = true;
            ::kill(child, SIGKILL);
            ::waitpid(child, &raw, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!outcome.timedOut && WIFEXITED(raw))
        outcome.status = WEXITSTATUS(raw);
    outcome.out = Slurp(outFile);
    outcome.err = Slurp(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    return outcome;
}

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
