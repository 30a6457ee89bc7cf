// A real level played from a recorded route: the same room, seed and keys give the same
// trace byte for byte, every time, and whether or not the picture is composed and the
// sound mixed, since neither may change what the game does.

#include "core/game_fixture.h"
#include "game/playthrough.h"
#include "runtime/sound.h"

#include <fstream>
#include <sstream>

namespace tulo::testing {
namespace {

constexpr int most_frames = 600;

struct Played {
    std::vector<std::string> trace;    // one line a frame, every active instance in it
    bool drew = false;                 // the picture has something in it
    bool sounded = false;              // some frame was mixed into more than silence
    double hero_from = 0, hero_to = 0; // where the hero stood after the first and last frame
    std::uint64_t next_random = 0;     // the game's next random number: state not yet shown
};

double hero_x(World& w) {
    auto heroes = w.all(w.registry().find("pelko"));
    return heroes.empty() ? -1 : heroes.front()->x.value();
}

bool varied(const Image& image) {
    return std::any_of(image.px.begin(), image.px.end(),
                       [&](Pixel p) { return p != image.px.front(); });
}

// Plays the route's first part the way the workbench does, frame by frame, tracing
// every instance; with `produce`, each frame is also drawn and its voices mixed, as
// the game's window and sound device would.
Played play(const Playthrough& route, bool produce) {
    PlayedGame g = start_playthrough(game_content(), route);
    Picture picture;
    Mixer mixer(g.world.content().sounds);
    std::vector<std::int16_t> samples(std::size_t(samples_per_frame) * 2);
    std::vector<VoiceState> voices;
    if (produce) g.world.set_picture(&picture);
    Played out;
    RecordingPlayer keys(route.parts.front());
    std::vector<RecordedTouch> touches;
    for (int f = 0; f < most_frames && !keys.done() && !g.world.ended(); ++f) {
        g.world.frame(keys.next(touches));
        out.trace.push_back(trace_line(g.world, {{"instance"}, {}}));
        (f == 0 ? out.hero_from : out.hero_to) = hero_x(g.world);
        g.world.outbox().clear();
        if (!produce) continue;
        voices.clear();
        for (const Voice& v : g.world.voices())
            voices.push_back({v.sound, v.started, v.loop, v.priority, v.pitch, 1.0});
        mixer.mix(voices, g.world.frame_number(), samples.data());
        for (std::int16_t s : samples) out.sounded = out.sounded || s != 0;
    }
    out.drew = varied(picture.overlay);
    Random random = g.world.random();
    out.next_random = random.next();
    return out;
}

void expect_same(const std::vector<std::string>& a, const std::vector<std::string>& b,
                 const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t f = 0; f < a.size(); ++f)
        ASSERT_TRUE(a[f] == b[f]) << what << ": " << trace_difference(a[f], b[f]);
}

TEST(Determinism, ARouteThroughARealLevelTracesAlikeWithAndWithoutPictureAndSound) {
    std::ifstream in(TULO_TESTS_DIR "/routes/level1_careful.keys", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Playthrough route = parse_playthrough(text.str(), "level1_careful.keys");
    ASSERT_EQ(route.start, "level1");

    Played first = play(route, false), again = play(route, false), produced = play(route, true);
    ASSERT_GE(first.trace.size(), 300u);
    expect_same(first.trace, again.trace, "played twice");
    expect_same(first.trace, produced.trace, "with the picture and the sound");
    EXPECT_EQ(first.next_random, again.next_random);
    EXPECT_EQ(first.next_random, produced.next_random);
    // Both were really made, and the route went somewhere.
    EXPECT_TRUE(produced.drew);
    EXPECT_TRUE(produced.sounded);
    EXPECT_GE(first.hero_from, 0);
    EXPECT_GT(first.hero_to, first.hero_from + 200);
}

} // namespace
} // namespace tulo::testing
