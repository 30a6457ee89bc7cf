#include "title.h"

#include "core/entity/scripts.h"
#include "core/state/globals.h"
#include "core/state/saves.h"
#include "runtime/canvas.h"
#include "runtime/world.h"

namespace tulo {

namespace {

constexpr const char* title_music = "titlemusic";
constexpr const char* forest_music = "sn_music_forest";
constexpr const char* enter_sound = "enterstage";
constexpr const char* cheer_sound = "letsgo";
constexpr const char* gameover_tune = "gameover";
constexpr const char* title_room = "title";
constexpr const char* credits_room = "credits";
constexpr const char* store_page = "store_page";
constexpr const char* box_sprite = "box_single_player";
constexpr const char* gameover_sprite = "gameover_sign";

constexpr int first_file = 0;
constexpr int arrow_keys[] = {key::left, key::up, key::right, key::down};

// A new visit to the title starts a game afresh: the map and the card game remember
// nothing until a file is read.
void forget_progress(World& w) {
    Globals& g = globals(w);
    g.worldmap.clear();
    g.cardgame.clear();
}

// The slot of a file is read only when it is there; a new file keeps the globals of
// the new game. A slot the save folder passed over (too large to be the game's own)
// still has its backup.
void read_file_slot(World& w, int file) {
    Globals& g = globals(w);
    g.file = slot_files[file];
    if (w.read_file(g.file) || w.read_file(backup_file(g.file))) load(w, g.file);
}

void draw_caption(Canvas& canvas, const World& w, Real x, Real y, const char* text) {
    canvas.state.halign = HAlign::centre;
    canvas.text(globals(w).font, x, y, text);
    canvas.state.halign = HAlign::left;
}

} // namespace

// --- the file select ------------------------------------------------------------------

void TitleScreen::describe(Describe<TitleScreen> d) {
    Instance::describe(d);
    d.field("menu_choice", &TitleScreen::menu_choice);
    d.timer<&TitleScreen::on_music>(music, "music");
}

void TitleScreen::create() {
    World& w = world();
    depth = menu_depth;
    menu_choice = first_file;
    w.stop_all();
    forget_progress(w);
    arm(music, music_delay);
}

void TitleScreen::on_music() {
    World& w = world();
    w.play(w.content().sound(title_music), true, music_priority);
}

void TitleScreen::step() {
    int taken = steer_menu(world(), x, y, menu_choice);
    if (taken >= 0) play_file(taken);
}

void TitleScreen::play_file(int file) {
    World& w = world();
    menu_choice = file;
    w.play(w.content().sound(enter_sound));
    w.play(w.content().sound(cheer_sound));
    w.stop(w.content().sound(title_music));
    read_file_slot(w, file);
    w.keys().clear(key::jump);
    return_(w);
}

void TitleScreen::draw(Canvas& canvas) const {
    draw_menu(canvas, world(), MenuLook::title_panel, x, y, menu, menu_choice);
}

// --- the phones' box ------------------------------------------------------------------

void BoxSinglePlayer::describe(Describe<BoxSinglePlayer> d) { Instance::describe(d); }

void BoxSinglePlayer::create() {
    sprite = world().content().sprite(box_sprite);
    depth = TitleScreen::menu_depth;
    forget_progress(world());
}

void BoxSinglePlayer::step() {
    if (world().released_over(*this)) play_first_file();
}

void BoxSinglePlayer::read_first_file() { read_file_slot(world(), first_file); }

// The presentation behind this box walks the hero about with the arrows: they are let go.
void BoxSinglePlayer::play_first_file() {
    World& w = world();
    read_first_file();
    for (int code : arrow_keys) w.keys().release(code);
    return_(w);
}

void BoxSinglePlayer::draw(Canvas& canvas) const {
    Instance::draw(canvas);
    canvas.state.valign = VAlign::middle;
    draw_caption(canvas, world(), x, y, caption);
    canvas.state.valign = VAlign::top;
}

void BoxSinglePlayer1::create() {
    World& w = world();
    BoxSinglePlayer::create();
    w.stop_all();
    w.play(w.content().sound(forest_music), true, music_priority);
}

void BoxSinglePlayer1::play_first_file() {
    World& w = world();
    w.stop_all();
    read_first_file();
    return_(w);
}

// --- the title's buttons --------------------------------------------------------------

void TitleButton::create() {
    World& w = world();
    depth = button_depth;
    sprite = w.content().sprite(w.registry().info(kind).name);
}

void TitleButton::step() {
    if (world().released_over(*this)) pressed();
}

void TitleButton::draw(Canvas& canvas) const {
    Instance::draw(canvas);
    const World& w = world();
    draw_caption(canvas, w, x, box().bottom + 1 + caption_gap, caption());
}

void BtnCredits::pressed() { world().goto_room(world().content().room(credits_room)); }

void BtnQuit::pressed() { world().end_game(); }

void BtnRate::pressed() { world().post("open_link", world().content().setting(store_page)); }

// --- the game over --------------------------------------------------------------------

void GameOver::describe(Describe<GameOver> d) {
    Instance::describe(d);
    d.timer<&GameOver::on_tune>(tune, "tune");
    d.timer<&GameOver::on_newgame>(newgame, "newgame");
}

void GameOver::create() {
    sprite = world().content().sprite(gameover_sprite);
    arm(tune, tune_delay);
    arm(newgame, shown_frames);
}

void GameOver::on_tune() {
    World& w = world();
    w.play(w.content().sound(gameover_tune), false, tune_priority);
}

void GameOver::on_newgame() {
    World& w = world();
    init_globals(globals(w));
    w.goto_room(w.content().room(title_room));
}

void register_title(Registry& r) {
    r.add<TitleScreen, Instance>("titlescreen");
    r.add<BoxSinglePlayer, Instance>("box_single_player");
    r.add<BoxSinglePlayer1, BoxSinglePlayer>("box_single_player1");
    r.add<TitleButton, Instance>("titlebutton", Registry::parent_only);
    r.add<BtnCredits, TitleButton>("btn_credits");
    r.add<BtnQuit, TitleButton>("btn_quit");
    r.add<BtnRate, TitleButton>("btn_rate");
    r.add<GameOver, Instance>("gameover");
    for (const char* s : {title_music, forest_music, enter_sound, cheer_sound, gameover_tune})
        r.refer_sound(s);
    for (const char* s : {box_sprite, gameover_sprite, "btn_credits", "btn_quit", "btn_rate"})
        r.refer_sprite(s);
    for (const char* room : {title_room, credits_room}) r.refer_room(room);
    r.refer_setting(store_page);
}

} // namespace tulo
