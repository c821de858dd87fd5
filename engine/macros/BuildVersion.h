#pragma once

#include <string>

namespace kiln::macros {

// The version texts are made when the program is built and read at run time from the embedded
// resources "version" and "build"; only these two members remain of the build-time step.
struct BuildVersion {
    static inline bool save = false;
    static std::string try_git(const std::string& /*path*/) { return ""; }
};

}  // namespace kiln::macros
