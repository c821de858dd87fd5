#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "tests/support/TemporaryFolder.h"

namespace cellarnix::test {

// A fresh temporary folder made the working folder for the object's life; the
// previous working folder comes back and the folder is removed afterwards.
class WorkingFolder {
public:
    WorkingFolder() : path_(folder_.path()), previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path_);
    }
    ~WorkingFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    // With its trailing separator, as a program folder is given.
    std::string folder() const { return path_.string() + "/"; }
    const std::filesystem::path& path() const { return path_; }

    void write(const std::string& name, const std::string& content) const {
        std::ofstream(path_ / name, std::ios::binary) << content;
    }

private:
    TemporaryFolder folder_{"cellarnix-wd-XXXXXX"};
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

}  // namespace cellarnix::test
