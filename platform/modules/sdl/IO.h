#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/native/io/IO.h"

namespace loom::modules::sdl {

// The file access module the system uses: SDL read/write streams and SDL's
// folder queries. None of it needs SDL to be initialised.
class IO : public core::native::io::IO {
public:
    using FileHandle = core::native::io::FileHandle;

    using core::native::io::IO::IO;

    // The folder that holds the program, with its trailing separator; "" when
    // SDL cannot tell.
    std::string app_path() override;
    // The per-user preference folder of the build's application identifier,
    // created when missing; none when SDL fails.
    std::optional<std::string> app_path_prefs() override;
    // SDL's reason for the last preference folder it could not give.
    std::string prefs_failure() override;
    // The same for a given reverse-domain identifier: its last piece is the
    // application, the pieces before it the organisation.
    static std::optional<std::string> prefs_path_for(std::string_view ident);

    FileHandle file_handle(const std::string& path,
                           const std::optional<std::string>& mode = std::nullopt) override;
    FileHandle file_handle_from_mem(View& memory, int32_t size) override;
    int32_t file_read(FileHandle file, View& dest, int32_t size, int32_t count) override;
    int32_t file_write(FileHandle file, const View& src, int32_t size, int32_t count) override;
    // A position of 2 GiB or more does not fit: it reads as a failure (-1).
    int32_t file_seek(FileHandle file, int32_t offset, int32_t whence) override;
    int32_t file_tell(FileHandle file) override;
    int32_t file_close(FileHandle file) override;

private:
    std::string prefs_failure_ = "none given";
};

}  // namespace loom::modules::sdl
