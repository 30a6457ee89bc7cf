/*
 * Checks how sprite and palette TOML turns into frames, origins, boxes and masks, and which
 * message a mistake gives. A test writes its text into a SpriteFolder, loads it with the shared
 * palette, then turns frames back into letters or compares the text of the ContentError it
 * catches. The path returned by the write begins the expected message, so loader and folder must
 * spell it alike. The last test loads the project's own sprites instead and draws with their
 * fonts.
 */
#include "runtime/canvas.h"
#include "runtime/sprite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

namespace tulo {
namespace {

namespace fs = std::filesystem;

// A temporary sprite folder, removed afterwards.
class SpriteFolder {
public:
    SpriteFolder() {
        std::random_device seed;
        dir_ = fs::temp_directory_path() / ("tulo-sprites-" + std::to_string(seed()));
        fs::create_directories(dir_);
    }
    ~SpriteFolder() { fs::remove_all(dir_); }
    // Gives the path with forward slashes, as the expected messages quote it. Binary mode keeps a
    // line break one byte on Windows too, and the unnamed stream closes at the end of its
    // statement, so the text is written before a loader opens the file. Writing the same name
    // again replaces the text.
    std::string write(const std::string& name, const std::string& text) {
        fs::path path = dir_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.generic_string();
    }
    std::string path() const { return dir_.generic_string(); }

private:
    fs::path dir_;
};

const Palette& palette() {
    static const Palette loaded = load_palette(TULO_CONTENT_DIR "/palette.toml");
    return loaded;
}

// The result refers into `sprites`, so the vector must outlive it.
const Sprite& named(const std::vector<Sprite>& sprites, const std::string& name) {
    for (const Sprite& s : sprites)
        if (s.name == name) return s;
    throw std::runtime_error("no sprite " + name);
}

// A frame written back as palette letters, to compare with a grid.
std::string letters(const Sprite& s, int frame) {
    std::map<Pixel, char> back;
    for (auto [letter, colour] : palette().colours) back[colour] = letter;
    std::string out;
    const Image& img = s.frames[std::size_t(frame)];
    for (int y = 0; y < img.h; ++y) {
        // A zero pixel is transparent and becomes '.' without a lookup. For any other pixel that
        // has no letter, back.at throws, so a stray colour fails the test.
        for (int x = 0; x < img.w; ++x) out += img.at(x, y) ? back.at(img.at(x, y)) : '.';
        out += '\n';
    }
    return out;
}

TEST(SpriteLoad, MistakesNameTheirFileAndLine) {
    struct Case {
        std::string text;
        // Counted from 1, and a bad row inside a multi-line grid has its own line: in the first
        // case [a] is 1, origin 2, the opening quotes 3, KK 4 and KX 5.
        int line;
        const char* message;
    };
    // In the sheet case the rows are 5 wide, so cells 2 wide with a gap of 1 start at 0 and 3: 2
    // cells where 3 are asked for. The 10 letters placed at 1020 reach 1030, too wide for a frame
    // though the grid itself is small. In the cycle, the line reported is b's, where the loop
    // closes.
    const Case cases[] = {
        {"[a]\norigin = [0, 0]\nframes = ['''\nKK\nKX\n''']\n", 5, "unknown letter 'X'"},
        {"[a]\norigin = [0, 0]\nframes = ['''\nKKK\nKK\n''']\n", 5,
         "this row is 2 wide, the grid's first row 3"},
        {"[a]\norigin = [0, 0]\nframes = [\n  { parts = [\n    { sprite = \"nope\" } ] } ]\n", 5,
         "unknown part sprite 'nope'"},
        {"# a comment\n[a]\nframes = ['K']\n", 2, "sprite 'a' has no origin"},
        {"[a]\norigin = [0, 0]\nframes = ['K']\ncolour = 3\n", 4,
         "unknown key 'colour' in a sprite"},
        {"[a]\norigin = [0, 0]\nframes = [{ pixels = 'K', shade = 1 }]\n", 3,
         "unknown key 'shade' in a frame"},
        {"[a]\norigin = [0, 0]\nparts = [{ grid = 'g', at = [1, 2], mirror = true }]\n", 3,
         "unknown key 'mirror' in a part"},
        {"[a]\norigin = [0, 0]\nparts = [{ sprite = 'b' }]\n\n[b]\norigin = [0, 0]\n"
         "parts = [{ sprite = 'a' }]\n",
         7, "cycle of parts: a -> b -> a"},
        {"[a]\norigin = [0, 0]\nframes = ['K']\nbox = [3, 0, 1, 1]\n", 4,
         "box is [left, top, right, bottom], inclusive"},
        {"[a]\norigin = [0, 0]\nsheet = '''\nKK KK\nKK KK\n'''\ncell = [2, 2]\ngap = 1\ncount = "
         "3\n",
         3, "the sheet holds 2 cells, not 3"},
        {"[a]\norigin = [0, 0]\nframes = [{ pixels = 'K', swap = { teal = 'rust' } }]\n", 3,
         "unknown ramp 'rust'"},
        {"[a]\norigin = [0, 0]\nframes = ['K'\n", 3,
         "Error while parsing array: encountered end-of-file"},
        {"[a]\norigin = [0, 0]\nframes = ['''" + std::string(1025, 'K') + "''']\n", 3,
         "a grid may be at most 1024 x 1024"},
        {"[a]\norigin = [0, 0]\nparts = [{ grid = 'g', at = [1020, 0] }]\n[grids]\n"
         "g = 'KKKKKKKKKK'\n",
         3, "a frame may be at most 1024 x 1024"},
    };
    for (const Case& c : cases) {
        SpriteFolder folder;
        std::string file = folder.write("a.toml", c.text);
        try {
            load_sprites(folder.path(), palette());
            ADD_FAILURE() << "no error for:\n" << c.text;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.what(), file + ":" + std::to_string(c.line) + ": " + c.message) << c.text;
        }
    }
}

// Given a list, each mistake is noted and the rest read: a file with a mistake gives
// nothing (not even the grids before it), a variant that matches nothing makes nothing,
// and a sprite that cannot be composed is left out, once for all that build on it.
TEST(SpriteLoad, WithAListEveryMistakeIsNotedAndTheRestLoad) {
    SpriteFolder folder;
    std::string a = folder.write(
        "a.toml", "[grids]\ng = 'K'\n\n[x]\norigin = [0, 0]\nframes = ['K']\ncolour = 3\n");
    // x is no duplicate here, because the mistake in a.toml discards that file's x along with its
    // grid g. Without g, y cannot be composed, and z falls with it; w stands alone.
    std::string b = folder.write("b.toml", "[x]\norigin = [0, 0]\nframes = ['W']\n\n"
                                           "[y]\norigin = [0, 0]\nparts = [{ grid = 'g' }]\n\n"
                                           "[z]\norigin = [0, 0]\nparts = [{ sprite = 'y' }]\n\n"
                                           "[w]\norigin = [0, 0]\nframes = ['K']\n");
    // The star may stand for nothing, so w* matches w and the second variant makes v.
    std::string c = folder.write("c.toml", "[[variants]]\nfrom = 'nomatch*'\nto = 'n*'\n\n"
                                           "[[variants]]\nfrom = 'w*'\nto = 'v*'\n");
    ContentErrors errors;
    std::vector<Sprite> sprites = load_sprites(folder.path(), palette(), &errors);
    std::vector<std::string> noted;
    for (const ContentError& e : errors) noted.push_back(e.what());
    // The order counts: c.toml's variant is noted before b.toml's grid, because a missing grid
    // comes to light when sprites are composed, after the variants. z adds no line of its own.
    EXPECT_EQ(noted, (std::vector<std::string>{a + ":7: unknown key 'colour' in a sprite",
                                               c + ":1: no sprite matches 'nomatch*'",
                                               b + ":7: unknown grid 'g'"}));
    std::set<std::string> names;
    for (const Sprite& s : sprites) names.insert(s.name);
    EXPECT_EQ(names, (std::set<std::string>{"x", "w", "v"}));
    EXPECT_EQ(letters(named(sprites, "x"), 0), "W\n");
    try {
        load_sprites(folder.path(), palette());
        ADD_FAILURE() << "no error without a list";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.what(), noted[0]);
    }
}

TEST(SpriteLoad, DuplicatesAndOversizedFilesAreRefused) {
    {
        SpriteFolder folder;
        std::string first = folder.write("a.toml", "[coin]\norigin = [0, 0]\nframes = ['K']\n");
        std::string second =
            folder.write("sub/b.toml", "\n\n[coin]\norigin = [0, 0]\nframes = ['W']\n");
        try {
            load_sprites(folder.path(), palette());
            ADD_FAILURE();
        } catch (const ContentError& e) {
            EXPECT_EQ(e.what(), second + ":3: sprite 'coin' is already defined at " + first + ":1");
        }
    }
    {
        SpriteFolder folder;
        // One long comment is valid TOML, so the size, 300 KiB against a limit of 256, is the
        // reason for the refusal.
        std::string big = folder.write("big.toml", std::string(300 * 1024, '#'));
        try {
            load_sprites(folder.path(), palette());
            ADD_FAILURE();
        } catch (const ContentError& e) {
            EXPECT_EQ(e.what(), big + ":1: a sprite file may be at most 256 KiB");
        }
    }
}

TEST(SpriteLoad, PartsFlipsSwapsAndOutlineCompose) {
    SpriteFolder folder;
    folder.write("a.toml", R"(
[grids]
hat = '''
dt
'''

[body]
origin = [1, 2]
frames = ['''
To
Tq
''']

[figure]
origin = [0, 0]
frames = [
  { parts = [ { grid = "hat", at = [1, 0] }, { sprite = "body", at = [0, 1], flip = "x" } ] },
  { sprite = "body", swap = { teal = "red", q = "W" }, flip = "y" },
]

[ringed]
origin = [0, 0]
outline = true
box = [0, 0, 0, 0]
frames = ['T']
)");
    auto sprites = load_sprites(folder.path(), palette());
    ASSERT_EQ(sprites.size(), 3u);
    const Sprite& figure = named(sprites, "figure");
    EXPECT_EQ(figure.width, 3);
    EXPECT_EQ(figure.height, 3);
    // hat fills columns 1 and 2 of row 0. body's rows To and Tq are mirrored to oT and qT from row
    // 1 down; `at` places the top-left corner, and body's origin [1, 2] plays no part.
    EXPECT_EQ(letters(figure, 0), ".dt\noT.\nqT.\n");
    // The second frame is padded to the sprite's size before it is flipped.
    EXPECT_EQ(letters(figure, 1), "...\nOW.\nOo.\n");
    // The outline adds a pixel on each side, so the 1 x 1 frame becomes 3 x 3. Origin and box move
    // with the ink, from 0 to 1.
    const Sprite& ringed = named(sprites, "ringed");
    EXPECT_EQ(letters(ringed, 0), ".K.\nKTK\n.K.\n");
    EXPECT_EQ(ringed.xorigin, 1);
    EXPECT_EQ(ringed.box, (Rect{1, 1, 1, 1}));
}

TEST(SpriteLoad, WalksRepeatOneBodyAndVariantsMakeCostumes) {
    SpriteFolder folder;
    // The sheet's row holds two cells, 'b.' and '.b', and walk gets a frame from each. The head
    // has one position per frame, so it goes from row 1 to row 0. hat is empty and adds no width,
    // but gives the variant's replace something to fill.
    folder.write("hero.toml", R"(
[grids]
head = 'TT'
hat = ''
fire_hat = 'oT'

[legs]
origin = [0, 0]
sheet = '''
b. .b
'''
cell = [2, 1]
gap = 1

[walk]
origin = [1, 2]
frames_from = { sprite = "legs", at = [0, 2] }
parts = [ { grid = "head", at = [[0, 1], [0, 0]] }, { grid = "hat", at = [5, 0] } ]

[[variants]]
from = "w*"
to = "fire_w*"
swap = { teal = "gold" }
replace = { hat = "fire_hat" }
)");
    auto sprites = load_sprites(folder.path(), palette());
    ASSERT_EQ(sprites.size(), 3u);
    EXPECT_EQ(sprites[2].name, "fire_walk"); // a variant takes the place where it is written
    const Sprite& walk = named(sprites, "walk");
    ASSERT_EQ(walk.frame_count(), 2);
    EXPECT_EQ(letters(walk, 0), "..\nTT\nb.\n");
    EXPECT_EQ(letters(walk, 1), "TT\n..\n.b\n");
    // fire_hat's two letters start at column 5, so the costume's frames are 7 wide where walk's
    // are 2.
    const Sprite& fire = named(sprites, "fire_walk");
    // The swap recolours the borrowed head; the costume's own hat keeps its teal.
    EXPECT_EQ(letters(fire, 0), ".....oT\nYY.....\nb......\n");
    EXPECT_EQ(fire.xorigin, 1);
    EXPECT_EQ(fire.yorigin, 2);
}

// A costume may draw some poses by hand: its variant leaves those out, and a name it
// leaves out that the pattern never matched is a mistake, not a silent no-op.
TEST(SpriteLoad, AVariantLeavesOutWhatItsExceptNames) {
    SpriteFolder folder;
    // An except entry is what the star stands for, not a full name: 'jump' holds back hero_jump,
    // leaving frog_jump to the sprite drawn below.
    folder.write("hero.toml", R"(
[hero_walk]
origin = [0, 0]
frames = ['T']

[hero_jump]
origin = [0, 0]
frames = ['TT']

[[variants]]
from = "hero_*"
to = "frog_*"
swap = { teal = "green" }
except = ["jump"]

[frog_jump]
origin = [0, 0]
frames = ['GGG']
)");
    auto sprites = load_sprites(folder.path(), palette());
    ASSERT_EQ(sprites.size(), 4u);
    EXPECT_EQ(letters(named(sprites, "frog_walk"), 0), "G\n");
    EXPECT_EQ(letters(named(sprites, "frog_jump"), 0), "GGG\n");

    std::string file = folder.write("hero.toml", R"(
[hero_walk]
origin = [0, 0]
frames = ['T']

[[variants]]
from = "hero_*"
to = "frog_*"
except = ["jupm"]
)");
    try {
        load_sprites(folder.path(), palette());
        ADD_FAILURE() << "no error for a misspelt except";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.what(), file + ":6: except names 'jupm', which 'hero_*' does not match");
    }
}

TEST(SpriteLoad, ShapesAreLitFromTheUpperLeft) {
    SpriteFolder folder;
    folder.write("hill.toml", R"(
[hill]
origin = [0, 0]
parts = [ { ellipse = [8, 8, 8, 8], ramp = "green" }, { rect = [20, 0, 29, 9], ramp = "stone" },
          { polygon = [[40, 16], [48, 0], [56, 16]], ramp = "blue" } ]
)");
    auto sprites = load_sprites(folder.path(), palette());
    const Sprite& hill = sprites.at(0);
    const std::string& green = palette().ramps.at("green");
    // The position of the pixel's colour in the ramp, or -1 if it is not there. The checks below
    // take a higher position as better lit.
    auto tone = [&](int x, int y, const std::string& ramp) {
        Pixel p = hill.frames[0].at(x, y);
        for (std::size_t i = 0; i < ramp.size(); ++i)
            if (palette().colours.at(ramp[i]) == p) return int(i);
        return -1;
    };
    EXPECT_EQ(tone(0, 0, green), -1); // outside the ellipse
    EXPECT_GT(tone(5, 5, green), tone(12, 12, green));
    EXPECT_EQ(tone(8, 8, green), 2);
    EXPECT_GT(tone(21, 0, "Nnmc"), tone(28, 9, "Nnmc"));
    // At row 10 the triangle spans about 43 to 53, so both points are inside, one on each side of
    // the apex at 48.
    EXPECT_GT(tone(44, 10, "DEHI"), tone(52, 10, "DEHI"));
}

TEST(SpriteLoad, BoxAndPreciseMaskFollowTheInk) {
    SpriteFolder folder;
    folder.write("a.toml", R"(
[spike]
origin = [2, 3]
precise = true
frames = ['''
.....
..K..
.KKK.
.....
''', '''
K....
.....
.....
.....
''']
)");
    auto sprites = load_sprites(folder.path(), palette());
    const Sprite& spike = sprites.at(0);
    EXPECT_TRUE(spike.precise);
    EXPECT_EQ(spike.box, (Rect{0, 0, 3, 2})); // the opaque extent of every frame together
    // Row by row, 5 to a row: the K at (2, 1) is entry 1 * 5 + 2 = 7, and row 2 has entries 11 to
    // 13.
    std::vector<std::uint8_t> solid{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(spike.masks[0], solid);
    // The first and last column with ink, for each frame on its own, unlike the box.
    EXPECT_EQ(spike.columns[0], (std::pair<int, int>{1, 3}));
    EXPECT_EQ(spike.columns[1], (std::pair<int, int>{0, 0}));
}

TEST(PaletteLoad, MistakesNameTheirLine) {
    struct Case {
        std::string text;
        std::string message;
    };
    // The messages start at the colon because the file's path is put in front. Ramps and [colours]
    // share one set of letters, so K cannot be in both.
    const Case cases[] = {
        {"[colours]\nK = \"1a1423\"\nW = \"fbf7e\"\n", ":3: a colour is written as \"rrggbb\""},
        {"[colours]\nK = \"1a1423\"\n[ramps]\nteal = { letters = \"dK\", colours = [\"17455a\", "
         "\"1f7f86\"] }\n",
         ":4: letter 'K' is used twice"},
        {"[colours]\nK = \"1a1423\"\nshade = 2\n", ":3: a colour's name is one letter"},
        {"ink = \"K\"\nsky = 1\n", ":2: unknown key 'sky'"},
    };
    for (const Case& c : cases) {
        SpriteFolder folder;
        std::string file = folder.write("palette.toml", c.text);
        try {
            load_palette(file);
            ADD_FAILURE() << c.text;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.what(), file + c.message);
        }
    }
}

TEST(SpriteLoad, NamePatterns) {
    // A star may stand for no characters at all, and the pattern must cover the whole name.
    EXPECT_TRUE(name_matches("*", ""));
    EXPECT_TRUE(name_matches("tulo_*_walk", "tulo_fire_walk"));
    EXPECT_TRUE(name_matches("*digits", "wdigits"));
    EXPECT_FALSE(name_matches("tulo_*_walk", "tulo_fire_run"));
    EXPECT_FALSE(name_matches("coin", "coins"));
}

// The committed fonts load, hold every character, and are drawn into a sheet and a
// line of sample text in the temporary folder for a person to look at.
TEST(Fonts, LoadAndRender) {
    auto sprites = load_sprites(TULO_CONTENT_DIR "/sprites", palette());
    auto id = [&](const std::string& name) {
        // A SpriteId is a position in `sprites`, so the vector must keep its order while ids are
        // in use.
        for (std::size_t i = 0; i < sprites.size(); ++i)
            if (sprites[i].name == name) return SpriteId{std::int32_t(i)};
        throw std::runtime_error("no sprite " + name);
    };
    EXPECT_EQ(sprites[std::size_t(id("menufont").index)].frame_count(), 94);
    EXPECT_EQ(sprites[std::size_t(id("messagefont").index)].frame_count(), 94);
    EXPECT_EQ(sprites[std::size_t(id("wdigits").index)].frame_count(), 10);
    EXPECT_EQ(sprites[std::size_t(id("gdigits").index)].frame_count(), 10);
    Font menu{id("menufont"), std::string(printable_ascii), true, -1};
    Font message{id("messagefont"), std::string(printable_ascii), false, 0};
    Font white{id("wdigits"), "0123456789", false, -1};
    Font gold{id("gdigits"), "0123456789", false, -1};

    Image sheet = render_sheet(sprites, "*", 3, menu);
    EXPECT_GT(sheet.w, 100);
    Image line(300, 60, from_rgb(0x4f8ee6));
    // The text is drawn into `line`, which must be finished before it is copied, enlarged, into
    // `big`.
    Canvas canvas(sprites, line);
    canvas.text(menu, 4, 2, "File A  file b  The beginning  0123456789");
    canvas.text(message, 4, 16, "The quick brown fox jumps over the lazy dog.#{Ok?} 1+2=3");
    canvas.text(white, 4, 40, "0123456789");
    canvas.text(gold, 100, 40, "0123456789");
    // A fixed folder that is not removed, so the pictures outlast the test; the next run writes
    // over them.
    std::string dir = (fs::temp_directory_path() / "tulo-fonts").generic_string();
    fs::create_directories(dir);
    Image big(line.w * 3, line.h * 3);
    Canvas(sprites, big).image(line, 0, 0, 3, 3);
    EXPECT_TRUE(write_png(dir + "/sheet.png", sheet));
    EXPECT_TRUE(write_png(dir + "/text.png", big));
}

} // namespace
} // namespace tulo
