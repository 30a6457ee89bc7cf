#include "app/atomic_write.h"
#include "app/save_folder.h"
#include "core/game_fixture.h"
#include "core/state/saves.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace tulo {
namespace {

namespace fs = std::filesystem;

// A fresh folder of its own for each test, removed afterwards.
class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        folder = fs::temp_directory_path() / ("tulo-save-test-" + std::to_string(seed()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string read(const std::string& name) const {
        std::ifstream in(folder / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void put(const std::string& name, const std::string& text) const {
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    int entries() const {
        return int(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    fs::path folder;
};

TEST_F(SaveFolderTest, WriteReplacesTheFileWhole) {
    put("Settings.dat", "[old]\nlong text that is longer than the new one\n");
    EXPECT_EQ(write_atomically(folder / "Settings.dat", "[new]\n"), "");
    EXPECT_EQ(read("Settings.dat"), "[new]\n");
    EXPECT_EQ(write_atomically(folder / "fresh.sav", ""), "");
    EXPECT_TRUE(fs::exists(folder / "fresh.sav"));
    EXPECT_EQ(entries(), 2); // no temporary file left behind
}

TEST_F(SaveFolderTest, EveryFailedStepLeavesTheOldFileAndNoTemporary) {
    for (WriteStep step :
         {WriteStep::create, WriteStep::write, WriteStep::flush, WriteStep::rename}) {
        SCOPED_TRACE(int(step));
        put("slot1.sav", "the old slot");
        std::string error = write_atomically(folder / "slot1.sav", "the new slot", step);
        EXPECT_NE(error, "");
        EXPECT_NE(error.find("slot1.sav"), std::string::npos) << error;
        EXPECT_EQ(read("slot1.sav"), "the old slot");
        EXPECT_EQ(entries(), 1);
    }
}

TEST_F(SaveFolderTest, WriteIntoAMissingFolderFails) {
    EXPECT_NE(write_atomically(folder / "gone" / "a.sav", "text"), "");
    EXPECT_EQ(remove_file(folder / "never-there"), "");
}

TEST_F(SaveFolderTest, ReadsOnlyTheGamesOwnFiles) {
    put("Settings.dat", "a=1\n");
    put("empty.sav", "");
    put(pad_mappings_file, "mapping lines");
    put(".tmp-Settings.dat-abc123", "left by a crash");
    put("big.bin", std::string(max_save_file, 'x'));
    put("just-under.bin", std::string(max_save_file - 1, 'y'));
    fs::create_directories(folder / "sub");
    std::ostringstream errors;
    auto files = SaveFolder(folder, errors).read_all();
    EXPECT_EQ(files.size(), 3u);
    EXPECT_EQ(files["Settings.dat"], "a=1\n");
    EXPECT_EQ(files.count("empty.sav"), 1u);
    EXPECT_EQ(files["just-under.bin"].size(), max_save_file - 1);
    EXPECT_EQ(errors.str(), "");
}

TEST_F(SaveFolderTest, WritesAndDeletesWhatChanged) {
    put("old.sav", "to be deleted");
    put("kept.sav", "untouched");
    std::ostringstream errors;
    SaveFolder saves(folder, errors);
    saves.write_changed({{"new.sav", "fresh"}, {"kept.sav", "changed but not listed"}},
                        {"new.sav", "old.sav", "never-existed.sav"});
    EXPECT_EQ(read("new.sav"), "fresh");
    EXPECT_EQ(read("kept.sav"), "untouched");
    EXPECT_FALSE(fs::exists(folder / "old.sav"));
    EXPECT_EQ(errors.str(), "");
}

TEST_F(SaveFolderTest, AFailingFolderIsReportedOnceUntilItWorksAgain) {
    std::ostringstream errors;
    SaveFolder saves(folder / "inner", errors);
    fs::remove_all(folder / "inner"); // the folder vanished under the game
    auto count_reports = [&] {
        std::string text = errors.str();
        return std::count(text.begin(), text.end(), '\n');
    };
    for (int frame = 0; frame < 3; ++frame) saves.write_changed({{"a.sav", "1"}}, {"a.sav"});
    EXPECT_EQ(count_reports(), 1);
    fs::create_directories(folder / "inner");
    saves.write_changed({{"a.sav", "2"}}, {"a.sav"});
    EXPECT_EQ(count_reports(), 1);
    fs::remove_all(folder / "inner");
    saves.write_changed({{"a.sav", "3"}}, {"a.sav"});
    EXPECT_EQ(count_reports(), 2);
}

TEST_F(SaveFolderTest, NamesReachingOutsideTheFolderAreRefused) {
    std::ostringstream errors;
    SaveFolder saves(folder / "inner", errors);
    saves.write_changed({{"../escape.sav", "x"}, {"..", "x"}}, {"../escape.sav", ".."});
    EXPECT_FALSE(fs::exists(folder / "escape.sav"));
    EXPECT_NE(errors.str().find("escape.sav"), std::string::npos);
}

// A slot grown past what the folder reads (damaged into a huge file) is passed over at
// start; the title then reads the slot's backup, and the huge file stays as it is.
TEST_F(SaveFolderTest, AHugeSlotIsPassedOverForItsBackup) {
    Globals kept;
    kept.lives = 7;
    kept.worldmap = {{"mapx", "208"}};
    const std::string huge = slot_text(Globals{}) + std::string(max_save_file, '\n');
    put("SaveA.sav", huge);
    put(backup_file("SaveA.sav"), slot_text(kept));
    std::ostringstream errors;
    SaveFolder saves(folder, errors);
    testing::GameRooms rooms;
    GameStart s;
    s.room = rooms.content()->room("title");
    s.files = saves.read_all();
    ASSERT_EQ(s.files.count("SaveA.sav"), 0u);
    World w = new_game(rooms.content(), s);
    for (int i = 0; i < 3; ++i) w.frame();
    w.frame({{key::jump, true}}); // File A
    EXPECT_EQ(globals(w).lives, 7);
    EXPECT_EQ(globals(w).worldmap.at("mapx"), "208");
    saves.write_changed(w.files(), w.changed_files());
    EXPECT_EQ(fs::file_size(folder / "SaveA.sav"), huge.size());
}

// A slot saved while one step of one write fails, as a full disk (the write), a read-only
// folder (the create) or a failing disk would: the game plays on, and the next run finds
// the old slot or the new one, whole, and the failed file is written with the next change.
TEST_F(SaveFolderTest, ASlotSavedThroughAFailingStepIsTheOldOrTheNewOneWhole) {
    testing::GameRooms rooms;
    RoomId room = rooms.room("somewhere", "size = [384, 216]\n");
    auto slot_of = [](int coins) {
        Globals g;
        g.coins = coins;
        g.worldmap = {{"1021", "beaten"}};
        return slot_text(g);
    };
    for (WriteStep step :
         {WriteStep::create, WriteStep::write, WriteStep::flush, WriteStep::rename}) {
        for (int failing : {0, 1}) { // the slot's own write, then its backup's
            SCOPED_TRACE(std::to_string(int(step)) + (failing ? " backup" : " slot"));
            fs::remove_all(folder);
            fs::create_directories(folder);
            put("SaveA.sav", slot_of(2));
            put(backup_file("SaveA.sav"), slot_of(1));
            std::ostringstream errors;
            int writes = 0;
            bool broken = true;
            SaveFolder saves(folder, errors, [&](const fs::path& path, std::string_view text) {
                bool fail = broken && writes++ == failing;
                return write_atomically(path, text, fail ? step : WriteStep::none);
            });
            GameStart s;
            s.room = room;
            s.files = saves.read_all();
            World w = new_game(rooms.content(), s);
            ASSERT_EQ(load(w, "SaveA.sav"), SlotRead::slot);
            globals(w).coins = 3;
            save(w, "SaveA.sav");
            saves.write_changed(w.files(), w.changed_files());
            w.changed_files().clear();
            EXPECT_NE(errors.str(), "");
            w.frame();
            EXPECT_EQ(load(w, "SaveA.sav"), SlotRead::slot);
            EXPECT_EQ(globals(w).coins, 3);
            // What a crash in the middle of a write leaves beside the slot.
            put(".tmp-SaveA.sav-Xy12Zq", slot_of(3).substr(0, 20));

            auto files = SaveFolder(folder, errors).read_all();
            const std::string& on_disk = files["SaveA.sav"];
            EXPECT_EQ(on_disk, slot_of(failing == 0 ? 2 : 3));
            EXPECT_TRUE(is_whole_slot(files[backup_file("SaveA.sav")]));
            Globals next;
            EXPECT_EQ(read_slot(&on_disk, &files[backup_file("SaveA.sav")], next), SlotRead::slot);

            broken = false;
            w.write_file("Settings.dat", "1\n0\n1");
            saves.write_changed(w.files(), w.changed_files());
            EXPECT_EQ(read("SaveA.sav"), slot_of(3));
        }
    }
}

} // namespace
} // namespace tulo
