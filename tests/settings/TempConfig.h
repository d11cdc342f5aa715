// Test helpers: a fresh settings file in its own temporary directory, named through
// TRIGLANCE_CONFIG for the life of the fixture, and scoped environment overrides.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "TestSupport.h"

class TempConfig : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        scratch.emplace("triglance-settings");
        ASSERT_FALSE(scratch->path.empty());
        dir = scratch->path;
        file = dir / "Triglance.conf";
        env.emplace("TRIGLANCE_CONFIG", file.c_str());
    }

    void TearDown() override
    {
        env.reset();
        scratch.reset();
    }

    void WriteRaw(const std::string& text) const
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }

    std::string ReadRaw() const
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path dir;
    std::filesystem::path file;
    std::optional<ScopedEnv> env;
    std::optional<TempDir> scratch;
};
