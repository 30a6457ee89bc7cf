#include "progress.h"

#include "globals.h"

// Tokens are plain words; the text is taken byte for byte.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

namespace tulo {

namespace {

// The levels of the map that keep big coins: "1-1" to "1-10", and the ghost castle.
constexpr int map_world = 1;
constexpr int map_levels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 211};
constexpr const char* token_separator = "|";

} // namespace

struct ProgressFile::Ini {
    CSimpleIniA ini;
};

std::string read_progress(const World& world, const std::string& section, const std::string& key,
                          const std::string& fallback) {
    const std::string* text = world.read_file(progress_file);
    if (!text) return fallback;
    CSimpleIniA ini;
    if (ini.LoadData(*text) < 0) return fallback;
    return ini.GetValue(section.c_str(), key.c_str(), fallback.c_str());
}

std::string level_key(int world, int level) {
    return std::to_string(world) + "-" + std::to_string(level);
}

std::string big_coin_tokens(const std::array<bool, 3>& taken) {
    std::string s;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        if (i > 0) s += token_separator;
        s += taken[i] ? token_true : token_false;
    }
    return s;
}

ProgressFile::ProgressFile(World& world) : world_(world), ini_(std::make_unique<Ini>()) {
    // A file that cannot be read as INI counts as empty; it is replaced only if
    // something is written into it.
    if (const std::string* text = world.read_file(progress_file))
        if (ini_->ini.LoadData(*text) < 0) ini_->ini.Reset();
}

ProgressFile::~ProgressFile() { close(); }

bool ProgressFile::has_section(const std::string& section) const {
    return ini_->ini.GetSection(section.c_str()) != nullptr;
}

std::string ProgressFile::get(const std::string& section, const std::string& key,
                              const std::string& fallback) const {
    return ini_->ini.GetValue(section.c_str(), key.c_str(), fallback.c_str());
}

// Writing a token the file already holds changes nothing, so the file is not rewritten.
void ProgressFile::set(const std::string& section, const std::string& key,
                       const std::string& value) {
    const char* held = ini_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (held && value == held) return;
    ini_->ini.SetValue(section.c_str(), key.c_str(), value.c_str());
    changed_ = true;
}

void ProgressFile::close() {
    if (!changed_) return;
    std::string text;
    if (ini_->ini.Save(text) >= 0) world_.write_file(progress_file, std::move(text));
    changed_ = false;
}

void BigCoinsControll::create() {
    World& w = world();
    {
        ProgressFile file(w);
        if (!file.has_section(levels_section)) {
            for (int level : map_levels)
                file.set(levels_section, level_key(map_world, level),
                         big_coin_tokens({false, false, false}));
            file.set(tutorial_section, tutorial_key, token_true);
        }
    }
    Globals& g = globals(w);
    g.gBigCoin1 = g.gBigCoin2 = g.gBigCoin3 = 0;
}

void register_progress(Registry& r) { r.add<BigCoinsControll, Instance>("big_coins_controll"); }

} // namespace tulo
