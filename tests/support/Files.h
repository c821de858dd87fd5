#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace cellarnix::test {

// A file's bytes, whole; empty when it cannot be read.
inline std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace cellarnix::test
