#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace cellarnix::test {

// A fresh temporary folder, removed with everything in it afterwards.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& name = "cellarnix-XXXXXX") {
        std::string pattern = (std::filesystem::temp_directory_path() / name).string();
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A temporary folder that is the user's home and data folder (HOME and
// XDG_DATA_HOME) for the object's life, so preference folders land in it.
class TemporaryHome : public TemporaryFolder {
public:
    TemporaryHome() : TemporaryFolder("cellarnix-home-XXXXXX") {
        for (auto& [name, value] : saved_) {
            if (const char* given = getenv(name)) value = given;
            setenv(name, path().c_str(), 1);
        }
    }
    ~TemporaryHome() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    }

private:
    std::pair<const char*, std::optional<std::string>> saved_[2] = {{"XDG_DATA_HOME", {}},
                                                                    {"HOME", {}}};
};

}  // namespace cellarnix::test
