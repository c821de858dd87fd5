/*
 * Runs every stored fuzz input through its target as one parameterised test, and checks that the
 * input folders and the registered targets match. For every target, inputs() collects the regular
 * files in fuzz_folder/kind/target-name, skipping targets that have no such folder. The two suites
 * are instantiated from those lists, and test_name turns each target and file pair into a valid
 * test name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "fuzz/targets/Targets.h"

// Every committed fuzz input, replayed through its target's entry point: the seed corpora
// (fuzz/corpus/<target>/) and the inputs that once crashed a target (fuzz/crashes/<target>/).
// One test per file, so that a failure names its input.
namespace {

namespace fs = std::filesystem;
using cellarnix::fuzz::Target;

const fs::path fuzz_folder = CELLARNIX_FUZZ_DATA;

struct Replay {
    // Points at an element of the list returned by cellarnix::fuzz::targets().
    const Target* target;
    fs::path file;
};

// Test listings show the input's file.
void PrintTo(const Replay& replay, std::ostream* out) {
    *out << replay.file.parent_path().filename().string() << "/" << replay.file.filename().string();
}

std::vector<Replay> inputs(const char* kind) {
    std::vector<Replay> found;
    for (const Target& target : cellarnix::fuzz::targets()) {
        fs::path folder = fuzz_folder / kind / target.name;
        if (!fs::is_directory(folder)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        // Directory iteration order is unspecified, so sorting keeps test order and names the same
        // from run to run.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) found.push_back({&target, file});
    }
    return found;
}

// gtest accepts only letters, digits and underscores in parameter names, so every other character
// becomes an underscore. For example, target png with file seed-1.bin becomes png_seed_1_bin. The
// unsigned cast keeps isalnum defined for bytes above 0x7F.
std::string test_name(const testing::TestParamInfo<Replay>& info) {
    std::string name =
        std::string(info.param.target->name) + "_" + info.param.file.filename().string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

class FuzzInput : public testing::TestWithParam<Replay> {};

TEST_P(FuzzInput, ReplaysWithoutFault) {
    std::ifstream in(GetParam().file, std::ios::binary);
    ASSERT_TRUE(in) << GetParam().file;
    // The whole file is read in binary mode, so no byte is translated. Any run result other than 0
    // fails the test.
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(GetParam().target->run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, FuzzInput, testing::ValuesIn(inputs("corpus")), test_name);
INSTANTIATE_TEST_SUITE_P(Crashes, FuzzInput, testing::ValuesIn(inputs("crashes")), test_name);

// Every target needs a non-empty corpus folder, and every folder under corpus or crashes must be
// named after a target. This way no stored input sits where the replay tests never find it.
TEST(FuzzTargets, EachHasASeedCorpusAndEveryInputFolderATarget) {
    std::set<std::string> names;
    for (const Target& target : cellarnix::fuzz::targets()) {
        names.insert(target.name);
        fs::path corpus = fuzz_folder / "corpus" / target.name;
        EXPECT_TRUE(fs::is_directory(corpus) && !fs::is_empty(corpus)) << corpus;
    }
    for (const char* kind : {"corpus", "crashes"}) {
        // fs::directory_iterator throws if either top-level folder is missing.
        for (const auto& entry : fs::directory_iterator(fuzz_folder / kind)) {
            if (!entry.is_directory()) continue;
            EXPECT_TRUE(names.count(entry.path().filename().string())) << entry.path();
        }
    }
}

}  // namespace
