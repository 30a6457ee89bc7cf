// Every playthrough in tests/routes is a test of its own, named after its file: it is
// replayed from its start and must show at the end what its header expects.

#include "core/game_fixture.h"
#include "game/playthrough.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tulo::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> route_files() {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(fs::path(TULO_TESTS_DIR) / "routes"))
        if (e.path().extension() == ".keys") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class Routes : public ::testing::TestWithParam<std::string> {};

TEST_P(Routes, ReplayShowsWhatItExpects) {
    std::ifstream in(GetParam(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Playthrough p = parse_playthrough(text.str(), GetParam());
    ASSERT_FALSE(p.expect.empty()) << "a playthrough says what it shows at the end";
    PlayedGame end = replay_playthrough(game_content(), p);
    for (const Expectation& e : p.expect)
        EXPECT_EQ(unmet(end, e), "") << GetParam() << ":" << e.source_line;
}

INSTANTIATE_TEST_SUITE_P(Recorded, Routes, ::testing::ValuesIn(route_files()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             std::string name = fs::path(param.param).stem().string();
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) {
                                     return !std::isalnum(static_cast<unsigned char>(c));
                                 },
                                 '_');
                             return name;
                         });

TEST(Playthroughs, HeaderAndPartsAreReadAndMistakesNamed) {
    Playthrough p = parse_playthrough(R"(#! start meadow
#! seed 7
#! set powerup=1
#! expect global clear 1
#! expect line SaveA.sav 3 MQ==
#! expect line tulo_world_V1.ini 2 1-1 = true|false|true
30 right
#! restart
10 jump
)",
                                      "t.keys");
    EXPECT_EQ(p.start, "meadow");
    EXPECT_EQ(p.seed, 7u);
    EXPECT_TRUE(p.names_start && p.names_seed);
    Playthrough bare = parse_playthrough("30 right\n", "bare.keys"); // the workbench's to give
    EXPECT_FALSE(bare.names_start || bare.names_seed);
    ASSERT_EQ(p.sets.size(), 1u);
    ASSERT_EQ(p.parts.size(), 2u);
    EXPECT_EQ(p.parts[0].total_frames(), 30);
    EXPECT_EQ(p.parts[1].total_frames(), 10);
    EXPECT_EQ(p.parts[1].steps.front().line, 9);
    ASSERT_EQ(p.expect.size(), 3u);
    EXPECT_EQ(p.expect[1].line, 3);
    EXPECT_EQ(p.expect[1].value, "MQ==");
    EXPECT_EQ(p.expect[2].value, "1-1 = true|false|true"); // an INI line, spaces and all
    for (const char* bad : {"#! seed x\n", "#! expect nothing\n", "#! fly\n", "#! expect room\n"})
        EXPECT_THROW(parse_playthrough(bad, "bad.keys"), ContentError) << bad;
}

} // namespace
} // namespace tulo::testing
