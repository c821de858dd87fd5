#pragma once

#include <string>
#include <string_view>

namespace kiln::utils {

// The MD5 digest of `data` as 32 lower-case hexadecimal digits.
std::string md5_hex(std::string_view data);

}  // namespace kiln::utils
