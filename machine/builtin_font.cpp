/*
 * Builds a font of 256 glyphs, eight pixels square, from drawings kept as text and from short
 * descriptions of shapes. ReadSheet turns drawings into bytes, and MakeFont puts them at their
 * character codes. Accented letters are composed from letters already in the font, so the plain
 * ones have to be placed first. Box drawing glyphs are computed from the weights of the lines
 * leaving each side, while shades and blocks are filled from patterns. BuiltInFont hands out the
 * finished table.
 */
#include "machine/builtin_font.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

namespace wv {
namespace {

// Text glyphs keep to the right six columns of the cell, so the two empty columns on the left space the
// characters apart; box drawing and blocks fill the whole cell so that they join their neighbours.

// Glyphs are drawn side by side, ten to a band of eight rows, one string per pixel row; 'X' is a set pixel.
constexpr const char* kPrintableSheet[] = {
    //  !        "        #        $        %        &        '        (        )        *   (33-42)
    "....XX.. ..XX..XX ..XX.XX. ....XX.. ..XX.... ...XXX.. ....XX.. .....XX. ...XX... ........",
    "....XX.. ..XX..XX ..XX.XX. ...XXXXX ..XX..XX ..XX.XX. ....XX.. ....XX.. ....XX.. ..XX..XX",
    "....XX.. ..XX..XX ..XXXXXX ..XX.... .....XX. ...XXX.. ...XX... ...XX... .....XX. ...XXXX.",
    "....XX.. ........ ..XX.XX. ...XXXX. ....XX.. ..XXX.XX ........ ...XX... .....XX. ..XXXXXX",
    "....XX.. ........ ..XXXXXX ......XX ...XX... ..XX.XX. ........ ...XX... .....XX. ...XXXX.",
    "........ ........ ..XX.XX. ..XXXXX. ..XX..XX ..XX.XX. ........ ....XX.. ....XX.. ..XX..XX",
    "....XX.. ........ ..XX.XX. ....XX.. ......XX ...XX.XX ........ .....XX. ...XX... ........",
    "........ ........ ........ ........ ........ ........ ........ ........ ........ ........",
    //  +        ,        -        .        /        0        1        2        3        4   (43-52)
    "........ ........ ........ ........ ........ ...XXXX. ....XX.. ...XXXX. ...XXXX. .....XX.",
    "....XX.. ........ ........ ........ ......XX ..XX..XX ...XXX.. ..XX..XX ..XX..XX ....XXX.",
    "....XX.. ........ ........ ........ .....XX. ..XX.XXX ....XX.. ......XX ......XX ...XXXX.",
    "..XXXXXX ........ ..XXXXXX ........ ....XX.. ..XXXXXX ....XX.. ....XXX. ....XXX. ..XX.XX.",
    "....XX.. ........ ........ ........ ...XX... ..XXX.XX ....XX.. ...XX... ......XX ..XXXXXX",
    "....XX.. ....XX.. ........ ....XX.. ..XX.... ..XX..XX ....XX.. ..XX.... ..XX..XX .....XX.",
    "........ ....XX.. ........ ....XX.. ........ ...XXXX. ..XXXXXX ..XXXXXX ...XXXX. .....XX.",
    "........ ...XX... ........ ........ ........ ........ ........ ........ ........ ........",
    //  5        6        7        8        9        :        ;        <        =        >   (53-62)
    "..XXXXXX ....XXX. ..XXXXXX ...XXXX. ...XXXX. ........ ........ .....XX. ........ ..XX....",
    "..XX.... ...XX... ......XX ..XX..XX ..XX..XX ....XX.. ....XX.. ....XX.. ........ ...XX...",
    "..XXXXX. ..XX.... .....XX. ..XX..XX ..XX..XX ....XX.. ....XX.. ...XX... ..XXXXXX ....XX..",
    "......XX ..XXXXX. ....XX.. ...XXXX. ...XXXXX ........ ........ ..XX.... ........ .....XX.",
    "......XX ..XX..XX ...XX... ..XX..XX ......XX ........ ........ ...XX... ..XXXXXX ....XX..",
    "..XX..XX ..XX..XX ...XX... ..XX..XX .....XX. ....XX.. ....XX.. ....XX.. ........ ...XX...",
    "...XXXX. ...XXXX. ...XX... ...XXXX. ...XXX.. ....XX.. ....XX.. .....XX. ........ ..XX....",
    "........ ........ ........ ........ ........ ........ ...XX... ........ ........ ........",
    //  ?        @        A        B        C        D        E        F        G        H   (63-72)
    "...XXXX. ...XXXX. ....XX.. ..XXXXX. ...XXXX. ..XXXX.. ..XXXXXX ..XXXXXX ...XXXX. ..XX..XX",
    "..XX..XX ..XX..XX ...XXXX. ..XX..XX ..XX..XX ..XX.XX. ..XX.... ..XX.... ..XX..XX ..XX..XX",
    "......XX ..XX.XXX ..XX..XX ..XX..XX ..XX.... ..XX..XX ..XX.... ..XX.... ..XX.... ..XX..XX",
    ".....XX. ..XX.XXX ..XX..XX ..XXXXX. ..XX.... ..XX..XX ..XXXXX. ..XXXXX. ..XX.XXX ..XXXXXX",
    "....XX.. ..XX.XXX ..XXXXXX ..XX..XX ..XX.... ..XX..XX ..XX.... ..XX.... ..XX..XX ..XX..XX",
    "........ ..XX.... ..XX..XX ..XX..XX ..XX..XX ..XX.XX. ..XX.... ..XX.... ..XX..XX ..XX..XX",
    "....XX.. ...XXXX. ..XX..XX ..XXXXX. ...XXXX. ..XXXX.. ..XXXXXX ..XX.... ...XXXXX ..XX..XX",
    "........ ........ ........ ........ ........ ........ ........ ........ ........ ........",
    //  I        J        K        L        M        N        O        P        Q        R   (73-82)
    "...XXXX. ....XXXX ..XX..XX ..XX.... ..XX..XX ..XX..XX ...XXXX. ..XXXXX. ...XXXX. ..XXXXX.",
    "....XX.. ......XX ..XX.XX. ..XX.... ..XXXXXX ..XXX.XX ..XX..XX ..XX..XX ..XX..XX ..XX..XX",
    "....XX.. ......XX ..XXXX.. ..XX.... ..XXXXXX ..XXXXXX ..XX..XX ..XX..XX ..XX..XX ..XX..XX",
    "....XX.. ......XX ..XXX... ..XX.... ..XX..XX ..XX.XXX ..XX..XX ..XXXXX. ..XX..XX ..XXXXX.",
    "....XX.. ..XX..XX ..XXXX.. ..XX.... ..XX..XX ..XX..XX ..XX..XX ..XX.... ..XX.XXX ..XXXX..",
    "....XX.. ..XX..XX ..XX.XX. ..XX.... ..XX..XX ..XX..XX ..XX..XX ..XX.... ...XXXX. ..XX.XX.",
    "...XXXX. ...XXXX. ..XX..XX ..XXXXXX ..XX..XX ..XX..XX ...XXXX. ..XX.... ......XX ..XX..XX",
    "........ ........ ........ ........ ........ ........ ........ ........ ........ ........",
    //  S        T        U        V        W        X        Y        Z        [        \   (83-92)
    "...XXXX. ..XXXXXX ..XX..XX ..XX..XX ..XX..XX ..XX..XX ..XX..XX ..XXXXXX ...XXXX. ........",
    "..XX..XX ....XX.. ..XX..XX ..XX..XX ..XX..XX ..XX..XX ..XX..XX ......XX ...XX... ..XX....",
    "..XX.... ....XX.. ..XX..XX ..XX..XX ..XX..XX ...XXXX. ..XX..XX .....XX. ...XX... ...XX...",
    "...XXXX. ....XX.. ..XX..XX ..XX..XX ..XX..XX ....XX.. ...XXXX. ....XX.. ...XX... ....XX..",
    "......XX ....XX.. ..XX..XX ..XX..XX ..XXXXXX ...XXXX. ....XX.. ...XX... ...XX... .....XX.",
    "..XX..XX ....XX.. ..XX..XX ...XXXX. ..XXXXXX ..XX..XX ....XX.. ..XX.... ...XX... ......XX",
    "...XXXX. ....XX.. ...XXXX. ....XX.. ..XX..XX ..XX..XX ....XX.. ..XXXXXX ...XXXX. ........",
    "........ ........ ........ ........ ........ ........ ........ ........ ........ ........",
    //  ]        ^        _        `        a        b        c        d        e        f   (93-102)
    "...XXXX. ....XX.. ........ ...XX... ........ ..XX.... ........ ......XX ........ ....XXX.",
    ".....XX. ...XXXX. ........ ....XX.. ........ ..XX.... ........ ......XX ........ ...XX...",
    ".....XX. ..XX..XX ........ .....XX. ...XXXX. ..XXXXX. ...XXXX. ...XXXXX ...XXXX. ...XX...",
    ".....XX. ........ ........ ........ ......XX ..XX..XX ..XX..XX ..XX..XX ..XX..XX ..XXXXX.",
    ".....XX. ........ ........ ........ ...XXXXX ..XX..XX ..XX.... ..XX..XX ..XXXXXX ...XX...",
    ".....XX. ........ ........ ........ ..XX..XX ..XX..XX ..XX..XX ..XX..XX ..XX.... ...XX...",
    "...XXXX. ........ ........ ........ ...XXXXX ..XXXXX. ...XXXX. ...XXXXX ...XXXX. ...XX...",
    "........ ........ ..XXXXXX ........ ........ ........ ........ ........ ........ ........",
    //  g        h        i        j        k        l        m        n        o        p   (103-112)
    "........ ..XX.... ....XX.. ......XX ..XX.... ...XXX.. ........ ........ ........ ........",
    "........ ..XX.... ........ ........ ..XX.... ....XX.. ........ ........ ........ ........",
    "...XXXXX ..XXXXX. ...XXX.. .....XXX ..XX..XX ....XX.. ..XX.XX. ..XXXXX. ...XXXX. ..XXXXX.",
    "..XX..XX ..XX..XX ....XX.. ......XX ..XX.XX. ....XX.. ..XXXXXX ..XX..XX ..XX..XX ..XX..XX",
    "..XX..XX ..XX..XX ....XX.. ......XX ..XXXX.. ....XX.. ..XX.X.X ..XX..XX ..XX..XX ..XX..XX",
    "...XXXXX ..XX..XX ....XX.. ......XX ..XX.XX. ....XX.. ..XX.X.X ..XX..XX ..XX..XX ..XXXXX.",
    "......XX ..XX..XX ...XXXX. ..XX..XX ..XX..XX ...XXXX. ..XX.X.X ..XX..XX ...XXXX. ..XX....",
    "..XXXXX. ........ ........ ...XXXX. ........ ........ ........ ........ ........ ..XX....",
    //  q        r        s        t        u        v        w        x        y        z   (113-122)
    "........ ........ ........ ........ ........ ........ ........ ........ ........ ........",
    "........ ........ ........ ...XX... ........ ........ ........ ........ ........ ........",
    "...XXXXX ..XX.XX. ...XXXXX ..XXXXX. ..XX..XX ..XX..XX ..XX.X.X ..XX..XX ..XX..XX ..XXXXXX",
    "..XX..XX ..XXX.XX ..XX.... ...XX... ..XX..XX ..XX..XX ..XX.X.X ...XXXX. ..XX..XX .....XX.",
    "..XX..XX ..XX.... ...XXXX. ...XX... ..XX..XX ..XX..XX ..XX.X.X ....XX.. ..XX..XX ....XX..",
    "...XXXXX ..XX.... ......XX ...XX.XX ..XX..XX ...XXXX. ..XXXXXX ...XXXX. ...XXXXX ...XX...",
    "......XX ..XX.... ..XXXXX. ....XXX. ...XXXXX ....XX.. ...XX.XX ..XX..XX ......XX ..XXXXXX",
    "......XX ........ ........ ........ ........ ........ ........ ........ ..XXXXX. ........",
    //  {        |        }        ~        ⌂   (123-127)
    ".....XXX ....XX.. ..XXX... ..XXX..X ........",
    "....XX.. ....XX.. ....XX.. ..X..XXX ....XX..",
    "....XX.. ....XX.. ....XX.. ........ ...XXXX.",
    "..XXX... ....XX.. .....XXX ........ ..XX..XX",
    "....XX.. ....XX.. ....XX.. ........ ..XX..XX",
    "....XX.. ....XX.. ....XX.. ........ ..XX..XX",
    ".....XXX ....XX.. ..XXX... ........ ..XXXXXX",
    "........ ........ ........ ........ ........",
};

// The graphic characters the PC drew for the codes below 32: faces, card suits, notes, arrows, § and ¶.
constexpr const char* kControlCodeSheet[] = {
    //  ☺        ☻        ♥        ♦        ♣        ♠        •        ◘        ○        ◙   (1-10)
    ".XXXXXX. .XXXXXX. ..XX.XX. ....X... ...XXX.. ....X... ........ XXXXXXXX ........ XXXXXXXX",
    "X......X XXXXXXXX .XXXXXXX ...XXX.. ..XXXXX. ....X... ........ XXXXXXXX ...XXXX. XX....XX",
    "X.X..X.X XX.XX.XX .XXXXXXX ..XXXXX. ...XXX.. ...XXX.. ...XX... XXX..XXX ..XX..XX X..XX..X",
    "X......X XXXXXXXX .XXXXXXX .XXXXXXX .XXXXXXX ..XXXXX. ..XXXX.. XX....XX ..X....X X.XXXX.X",
    "X.XXXX.X XX....XX ..XXXXX. ..XXXXX. .XXXXXXX .XXXXXXX ..XXXX.. XX....XX ..X....X X.XXXX.X",
    "X..XX..X XXX..XXX ...XXX.. ...XXX.. .XX.X.XX ..XXXXX. ...XX... XXX..XXX ..XX..XX X..XX..X",
    "X......X XXXXXXXX ....X... ....X... ....X... ...XXX.. ........ XXXXXXXX ...XXXX. XX....XX",
    ".XXXXXX. .XXXXXX. ........ ........ ...XXX.. ..XXXXX. ........ XXXXXXXX ........ XXXXXXXX",
    //  ♂        ♀        ♪        ♫        ☼        ►        ◄        ↕        ‼        ¶   (11-20)
    "....XXXX ...XXXX. ..XXXXXX .XXXXXXX X..XX..X .X...... .......X ....XX.. ..XX..XX ...XXXXX",
    ".....XXX ..XX..XX ..XX..XX .XX...XX .X.XX.X. .XXX.... .....XXX ...XXXX. ..XX..XX ..XXXX.X",
    "....XXXX ..XX..XX ..XXXXXX .XXXXXXX ..XXXX.. .XXXXX.. ...XXXXX ..XXXXXX ..XX..XX ..XXXX.X",
    ".XXXXX.X ..XX..XX ..XX.... .XX...XX XXX..XXX .XXXXXXX .XXXXXXX ....XX.. ..XX..XX ...XXX.X",
    "XX..XX.. ...XXXX. ..XX.... .XX...XX XXX..XXX .XXXXX.. ...XXXXX ....XX.. ..XX..XX .....X.X",
    "XX..XX.. ....XX.. .XXX.... .XX..XXX ..XXXX.. .XXX.... .....XXX ..XXXXXX ........ .....X.X",
    "XX..XX.. ..XXXXXX XXXX.... XXX..XX. .X.XX.X. .X...... .......X ...XXXX. ..XX..XX .....X.X",
    ".XXXX... ....XX.. XXX..... XX...... X..XX..X ........ ........ ....XX.. ........ ........",
    //  §        ▬        ↨        ↑        ↓        →        ←        ∟        ↔        ▲   (21-30)
    "...XXXX. ........ ...XX... ....XX.. ....XX.. ........ ........ ........ ........ ........",
    "..XX.... ........ ..XXXX.. ...XXXX. ....XX.. ....XX.. ...XX... ........ ..X..X.. ...XX...",
    "...XXX.. ........ .XXXXXX. ..XXXXXX ....XX.. .....XX. ..XX.... .XX..... .XX..XX. ..XXXX..",
    "..XX.XX. ........ ...XX... ....XX.. ....XX.. .XXXXXXX .XXXXXXX .XX..... XXXXXXXX .XXXXXX.",
    "...XXX.. ..XXXXXX .XXXXXX. ....XX.. ..XXXXXX .....XX. ..XX.... .XX..... .XX..XX. XXXXXXXX",
    ".....XX. ..XXXXXX ..XXXX.. ....XX.. ...XXXX. ....XX.. ...XX... .XXXXXXX ..X..X.. XXXXXXXX",
    "..XXXX.. ..XXXXXX ...XX... ....XX.. ....XX.. ........ ........ ........ ........ ........",
    "........ ........ XXXXXXXX ........ ........ ........ ........ ........ ........ ........",
    //  ▼   (31-31)
    "........",
    "XXXXXXXX",
    "XXXXXXXX",
    ".XXXXXX.",
    "..XXXX..",
    "...XX...",
    "........",
    "........",
};

// These characters have scattered codes, so the drawing order here is tied to the order of
// kSymbolCodes. A drawing added, removed or moved needs the same change there.
constexpr const char* kSymbolSheet[] = {
    //  æ        Æ        ¢        £        ¥        ₧        ƒ        ª        º        ¿
    "........ ...XXXXX ....XX.. ....XXX. ..XX..XX ..XXX... .....XXX ...XXX.. ...XXXX. ....XX..",
    "........ ..XX.XX. ...XXXX. ...XX.XX ..XX..XX ..X..X.. ....XX.. .....XX. ..XX..XX ........",
    "..XXXXX. ..XX.XX. ..XX..XX ...XX... ...XXXX. ..XXX.X. ..XXXXXX ...XXXX. ..XX..XX ....XX..",
    "....XX.X ..XXXXXX ..XX.... ..XXXXX. ..XXXXXX ..X..XXX ....XX.. ..XX.XX. ...XXXX. ...XX...",
    "..XXXXXX ..XX.XX. ..XX..XX ...XX... ....XX.. ..X...X. ....XX.. ...XX.XX ........ ..XX....",
    "..X.XX.. ..XX.XX. ...XXXX. ...XX... ..XXXXXX ..X...X. ....XX.. ........ ..XXXXXX ..XX..XX",
    "..XXXXXX ..XX.XXX ....XX.. ..XXXXXX ....XX.. ..X....X ....XX.. ..XXXXXX ........ ...XXXX.",
    "........ ........ ........ ........ ........ ........ ..XXX... ........ ........ ........",
    //  ⌐        ¬        ½        ¼        ¡        «        »
    "........ ........ ..X....X ..X....X ....XX.. ........ ........",
    "........ ........ ..X...X. ..X...X. ........ ....X..X ..X..X..",
    "........ ........ ..X..X.. ..X..X.. ....XX.. ...X..X. ...X..X.",
    "..XXXXXX ..XXXXXX ....X... ....X... ....XX.. ..X..X.. ....X..X",
    "..XX.... ......XX ...X.XX. ...X.X.X ....XX.. ...X..X. ...X..X.",
    "..XX.... ......XX ..X....X ..X.XXXX ....XX.. ....X..X ..X..X..",
    "........ ........ .....XX. .......X ....XX.. ........ ........",
    "........ ........ ....XXXX .......X ........ ........ ........",
};

// Codes run on without a gap here: three bands of ten and one single glyph fill 224 to 254.
constexpr const char* kGreekAndMathsSheet[] = {
    //  α        ß        Γ        π        Σ        σ        µ        τ        Φ        Θ   (224-233)
    "........ ...XXXX. ..XXXXXX ........ ..XXXXXX ........ ........ ........ ....XX.. ...XXXX.",
    "........ ..XX..XX ..XX.... ........ ..XX.... ........ ........ ........ ...XXXX. ..XX..XX",
    "...XX.XX ..XX.XX. ..XX.... ..XXXXXX ...XX... ...XXXXX ..XX..XX ..XXXXXX ..X.XX.X ..XX..XX",
    "..XX.XX. ..XX..XX ..XX.... ...XX.XX ....XX.. ..XX.XX. ..XX..XX ....XX.. ..X.XX.X ..XXXXXX",
    "..XX.XX. ..XX..XX ..XX.... ...XX.XX ...XX... ..XX.XX. ..XX..XX ....XX.. ..X.XX.X ..XX..XX",
    "..XX.XX. ..XX.XX. ..XX.... ...XX.XX ..XX.... ..XX.XX. ..XX..XX ....XX.. ...XXXX. ..XX..XX",
    "...XX.XX ..XX.... ..XX.... ...XX.XX ..XXXXXX ...XXX.. ..XXXXX. .....XX. ....XX.. ...XXXX.",
    "........ ........ ........ ........ ........ ........ ..XX.... ........ ........ ........",
    //  Ω        δ        ∞        φ        ε        ∩        ≡        ±        ≥        ≤   (234-243)
    "...XXXX. ....XXXX ........ ........ ........ ........ ........ ....XX.. ...XX... .....XX.",
    "..XX..XX ...XX... ........ ......XX ........ ...XXXX. ..XXXXXX ....XX.. ....XX.. ....XX..",
    "..XX..XX ....XX.. ...X..X. ...XXXX. ...XXXX. ..XX..XX ........ ..XXXXXX .....XX. ...XX...",
    "..XX..XX ...XXXX. ..X.XX.X ..XX.XXX ..XX.... ..XX..XX ..XXXXXX ....XX.. ....XX.. ....XX..",
    "...X..X. ..XX..XX ..X.XX.X ..XXX.XX ..XXXX.. ..XX..XX ........ ....XX.. ...XX... .....XX.",
    "...X..X. ..XX..XX ...X..X. ...XXXX. ..XX.... ..XX..XX ..XXXXXX ........ ........ ........",
    "..XX..XX ...XXXX. ........ ..XX.... ...XXXX. ..XX..XX ........ ..XXXXXX ..XXXXXX ..XXXXXX",
    "........ ........ ........ ........ ........ ........ ........ ........ ........ ........",
    //  ⌠        ⌡        ÷        ≈        °        ∙        ·        √        ⁿ        ²   (244-253)
    ".....XXX ....XX.. ........ ........ ....XX.. ........ ........ ....XXXX ..XXXX.. ...XXX..",
    "....XX.. ....XX.. ....XX.. ..XXX..X ...X..X. ........ ........ ....XX.. ..XX.XX. .....XX.",
    "....XX.. ....XX.. ........ ..X..XXX ....XX.. ........ ........ ....XX.. ..XX.XX. ....XX..",
    "....XX.. ....XX.. ..XXXXXX ........ ........ ...XXXX. ....XX.. ..X.XX.. ..XX.XX. ...XXXX.",
    "....XX.. ....XX.. ........ ..XXX..X ........ ...XXXX. ....XX.. ..XXXX.. ........ ........",
    "....XX.. ....XX.. ....XX.. ..X..XXX ........ ........ ........ ...XXX.. ........ ........",
    "....XX.. ....XX.. ........ ........ ........ ........ ........ ....XX.. ........ ........",
    "....XX.. ..XXX... ........ ........ ........ ........ ........ ........ ........ ........",
    //  ■   (254-254)
    "........",
    "........",
    "...XXXX.",
    "...XXXX.",
    "...XXXX.",
    "...XXXX.",
    "........",
    "........",
};

// The control sheet's 31 glyphs fill codes 1 to 31 and end just before the space.
constexpr uint8_t kFirstControlCode = 1;
// The sheet starts after the space, which needs no drawing because the font begins blank. Its 95
// glyphs fill 33 to 127.
constexpr uint8_t kFirstPrintable = 33;
constexpr uint8_t kFirstGreekAndMaths = 224;
// Entry i is the code of drawing i in kSymbolSheet, counted along each band; both have 17.
constexpr uint8_t kSymbolCodes[] = {145, 146, 155, 156, 157, 158, 159, 166, 167,
                                    168, 169, 170, 171, 172, 173, 174, 175};

// The marks over accented letters, and the row where the letter starts under each: one blank row below
// the mark, except that the ring rests on the letter and is closed by it.
enum Accent { kAcute, kGrave, kCircumflex, kDiaeresis, kRing, kTilde };
// An Accent value is the index of its mark here, so the columns must keep the order of the enum.
// This sheet has bands of three rows, not eight, and has to be read with that height.
constexpr const char* kAccentSheet[] = {
    // acute  grave    circ.    diaer.   ring     tilde
    ".....XX. ...XX... ...XXXX. ..XX..XX ....XX.. ..XXX..X",
    "....XX.. ....XX.. ..XX..XX ........ ...X..X. ..X..XXX",
    "........ ........ ........ ........ ....XX.. ........",
};
// Also indexed by Accent. A start at row 3 leaves five rows for the letter and a start at row 2
// leaves six, which decides how much AccentedGlyph must cut from a capital.
constexpr size_t kLetterTop[] = {3, 3, 3, 2, 2, 3};
// The cedilla hangs in the bottom row, under the letter.
constexpr std::string_view kCedillaRow = "...XX...";

struct AccentedLetter {
  uint8_t code;
  char letter;
  int accent;  // an Accent, or kCedilla
};
// Lies outside the Accent values because a cedilla has no mark in kAccentSheet and no entry in
// kLetterTop. It must be tested for before accent is used as an index.
constexpr int kCedilla = -1;
// Each letter has to be one that kPrintableSheet draws, since its glyph is read back from the
// font. The codes here all lie above 127, so composing one entry never changes a letter that
// another needs.
constexpr AccentedLetter kAccentedLetters[] = {
    {128, 'C', kCedilla},    {129, 'u', kDiaeresis},  {130, 'e', kAcute},     {131, 'a', kCircumflex},
    {132, 'a', kDiaeresis},  {133, 'a', kGrave},      {134, 'a', kRing},      {135, 'c', kCedilla},
    {136, 'e', kCircumflex}, {137, 'e', kDiaeresis},  {138, 'e', kGrave},     {139, 'i', kDiaeresis},
    {140, 'i', kCircumflex}, {141, 'i', kGrave},      {142, 'A', kDiaeresis}, {143, 'A', kRing},
    {144, 'E', kAcute},      {147, 'o', kCircumflex}, {148, 'o', kDiaeresis}, {149, 'o', kGrave},
    {150, 'u', kCircumflex}, {151, 'u', kGrave},      {152, 'y', kDiaeresis}, {153, 'O', kDiaeresis},
    {154, 'U', kDiaeresis},  {160, 'a', kAcute},      {161, 'i', kAcute},     {162, 'o', kAcute},
    {163, 'u', kAcute},      {164, 'n', kTilde},      {165, 'N', kTilde},
};

// Light, medium and dark shade: two rows repeated down the cell.
constexpr uint8_t kFirstShade = 176;
// Of each 16 pixels these set 4, 8 and 12. The patterns repeat every four columns and two rows,
// which both divide the cell, so neighbouring shaded cells join without a seam.
constexpr const char* kShadeRows[][2] = {
    {"X...X...", "..X...X."},
    {"X.X.X.X.", ".X.X.X.X"},
    {"XXX.XXX.", "X.XXX.XX"},
};

// Box drawing: the sides of the cell a line leaves by, in the order up, down, left, right;
// '1' a single line, '2' a double one.
constexpr uint8_t kFirstBox = 179;
// The index is the code less kFirstBox. Code 196 is entry 17, "0011", a single line from left to
// right; code 201 is entry 22, "0202", a double corner open to below and to the right.
constexpr const char* kBoxSides[] = {
    "1100", "1110", "1120", "2210", "0210", "0120", "2220", "2200", "0220", "2020",  // 179-188
    "2010", "1020", "0110", "1001", "1011", "0111", "1101", "0011", "1111", "1102",  // 189-198
    "2201", "2002", "0202", "2022", "0222", "2202", "0022", "2222", "1022", "2011",  // 199-208
    "0122", "0211", "2001", "1002", "0102", "0201", "2211", "1122", "1010", "0101",  // 209-218
};

// Block elements: the rows they fill and the columns within them.
struct BlockElement {
  uint8_t code;
  // Both rows are included: 4 to 7 is the lower half of the cell.
  int firstRow, lastRow;
  // Bit 7 is the leftmost pixel, so 0xF0 is the left half.
  uint8_t columns;
};
constexpr BlockElement kBlockElements[] = {
    {219, 0, 7, 0xFF}, {220, 4, 7, 0xFF}, {221, 0, 7, 0xF0}, {222, 0, 7, 0x0F}, {223, 0, 3, 0xFF},
};

// Packs eight characters into a byte with the leftmost pixel in the highest bit: "...XX..." gives
// 0x18. The row must have at least eight characters, as its length is not checked.
uint8_t RowBits(std::string_view row) {
  uint8_t bits = 0;
  for (size_t x = 0; x < 8; ++x)
    if (row[x] == 'X') bits |= uint8_t(0x80 >> x);
  return bits;
}

// The glyphs of a sheet in reading order, bands of `height` rows, cells 8 wide with one blank between.
std::vector<Glyph> ReadSheet(std::span<const char* const> rows, size_t height) {
  // Glyphs are gathered band by band, though each string carries one pixel row of several glyphs.
  // The number of rows must be a multiple of the height, and the strings of a band must have the
  // same number of cells.
  std::vector<Glyph> glyphs;
  for (size_t band = 0; band < rows.size(); band += height) {
    // Glyphs before this index belong to earlier bands and are complete.
    const size_t first = glyphs.size();
    for (size_t k = 0; k < height; ++k) {
      const std::string_view row = rows[band + k];
      // A cell and its blank take nine characters. Ten cells make a string of 89, so cell 9 starts
      // at 81 and is read, while cell 10 would start at 90 and ends the loop.
      for (size_t cell = 0; 9 * cell < row.size(); ++cell) {
        // The first row of a band adds its glyphs and the later rows find them there. New glyphs
        // start as zeros, so a mark read with a height of 3 has rows 3 to 7 blank, which
        // AccentedGlyph needs when it draws the letter over them.
        if (first + cell == glyphs.size()) glyphs.emplace_back();
        glyphs[first + cell][k] = RowBits(row.substr(9 * cell, 8));
      }
    }
  }
  return glyphs;
}

Glyph AccentedGlyph(const Glyph& letter, bool capital, const Glyph& mark, size_t top) {
  // What goes under the mark: a small letter without its ascender rows (the dot of the i among them); a
  // capital squeezed into the rows left by dropping straight middle rows, first row 2, then row 5.
  const size_t dropped = 7 - (8 - top);
  // A capital has seven rows and 8 - top are left for it, so dropped is top - 1: one row under a
  // diaeresis or ring, two under the taller marks.
  std::vector<uint8_t> body;
  // With top 2 a capital keeps rows 0, 1, 3, 4, 5 and 6; with top 3 it keeps 0, 1, 3, 4 and 6. Its
  // row 7 is blank and left out. A small letter keeps rows 2 to 7, so under a diaeresis or ring it
  // stays at its usual height and 'y' keeps its descender.
  for (size_t k = 0; k < 8; ++k)
    if (capital ? k < 7 && !(k == 2 && dropped >= 1) && !(k == 5 && dropped >= 2) : k >= 2)
      body.push_back(letter[k]);
  Glyph glyph = mark;
  // Rows are combined, not replaced, because the ring's last row and the letter's first share row
  // 2. With top 3 a small letter moves down one row and its old row 7 falls off; the letters used
  // with those marks have nothing there.
  for (size_t k = 0; top + k < 8 && k < body.size(); ++k) glyph[top + k] |= body[k];
  return glyph;
}

// The values equal the digits in kBoxSides, and they rise with the weight so that std::max finds
// the heavier of two arms.
enum Weight { kNone, kSingle, kDouble };
// Pixel positions from 0 to 7, with both ends included.
struct Span {
  int lo, hi;
};
// Where a line lies across its own direction: a single one in the middle, a double one either side of it.
struct LinePlaces {
  // For a double line, first is the stroke nearer the top or left edge and second the one nearer
  // the bottom or right. DrawArms depends on this order to tell the nearer stroke from the
  // farther.
  Span single, first, second;
};
// Vertical strokes are two pixels wide, so a double line leaves columns 3 and 4 open between its
// strokes.
constexpr LinePlaces kVerticalLineColumns{{3, 4}, {1, 2}, {5, 6}};
// Horizontal strokes are one pixel high, and a double line keeps row 3 open.
constexpr LinePlaces kHorizontalLineRows{{3, 3}, {2, 2}, {4, 4}};

// Draws the arms of one direction (`low` from the top or left edge, `high` from the bottom or right one);
// `crossLow` and `crossHigh` are the arms across them. An arm runs straight through when its opposite arm
// is there, unless double meets double; otherwise each stroke stops at a crossing line: at the nearer of a
// double pair when crossing arms lie on all its outer sides (so the pair's inside stays open), else at the
// farther one, which closes the corner.
void DrawArms(Weight low, Weight high, Weight crossLow, Weight crossHigh, bool vertical, Glyph& glyph) {
  // The same steps serve both directions: own tells where strokes lie across the cell, and cross
  // tells where the lines they meet lie along their way.
  const LinePlaces& own = vertical ? kVerticalLineColumns : kHorizontalLineRows;
  const LinePlaces& cross = vertical ? kHorizontalLineRows : kVerticalLineColumns;
  // One crossing arm is enough to make a stroke stop at that line. If the two differed, the
  // heavier would decide.
  const Weight crossWeight = std::max(crossLow, crossHigh);
  for (const bool fromLow : {true, false}) {
    // From here on arm is the one being drawn and opposite the one facing it, so both passes share
    // the rules below.
    const Weight arm = fromLow ? low : high, opposite = fromLow ? high : low;
    if (arm == kNone) continue;
    struct Stroke {
      Span place;
      // Whether crossing arms lie on all outer sides of this stroke. A single stroke has both
      // sides to look at; the first stroke of a double has only the low side and the second only
      // the high side.
      bool enclosed;
    };
    std::vector<Stroke> strokes;
    if (arm == kSingle)
      strokes = {{own.single, crossLow != kNone && crossHigh != kNone}};
    else
      strokes = {{own.first, crossLow != kNone}, {own.second, crossHigh != kNone}};
    for (const Stroke& stroke : strokes) {
      // The whole length of the cell, kept when the arm runs straight through. Its opposite then
      // draws the same pixels again, which does no harm because pixels are only ever added.
      Span along{0, 7};
      // In "2222" opposite arms exist, yet the strokes must break at the crossing to leave its
      // middle open. The upper arm stops at row 2 and the lower one starts at row 4, so row 3
      // stays blank between them.
      if (opposite == kNone || (arm == kDouble && crossWeight == kDouble)) {
        // An arm from the top or left reaches the first stroke of a crossing pair before the
        // second; an arm from the other edge meets them the other way round.
        const Span& nearer = fromLow ? cross.first : cross.second;
        const Span& farther = fromLow ? cross.second : cross.first;
        // In the corner "0202" the lower arm's left stroke has no arm beside it and goes up to row
        // 2, closing the outer corner. Its right stroke has the right arm beside it and stops at
        // row 4, the inner corner. In "0101" the crossing line is single, so the lower arm simply
        // ends on row 3.
        const Span stop = crossWeight != kDouble ? cross.single : stroke.enclosed ? nearer : farther;
        // The stroke includes the whole thickness of the line it stops at, which joins the two
        // without a notch at the corner.
        along = fromLow ? Span{0, stop.hi} : Span{stop.lo, 7};
      }
      for (int a = along.lo; a <= along.hi; ++a)
        for (int b = stroke.place.lo; b <= stroke.place.hi; ++b) {
          // a runs along the stroke and b across it, so a vertical arm takes its row from a and a
          // horizontal one from b.
          const int row = vertical ? a : b, column = vertical ? b : a;
          glyph[size_t(row)] |= uint8_t(0x80 >> column);
        }
    }
  }
}

Glyph BoxGlyph(std::string_view sides) {
  // Turns a digit straight into a Weight; characters other than '0', '1' and '2' have no meaning
  // here.
  const auto weight = [&](size_t side) { return Weight(sides[side] - '0'); };
  Glyph glyph{};
  // Up and down are drawn with left and right as the arms across them, and then the pairs change
  // places. Within each pair the top or left side comes first, as DrawArms expects. Both calls add
  // to the same glyph.
  DrawArms(weight(0), weight(1), weight(2), weight(3), true, glyph);
  DrawArms(weight(2), weight(3), weight(0), weight(1), false, glyph);
  return glyph;
}

std::array<Glyph, 256> MakeFont() {
  // All glyphs start blank. Codes 0, 32 and 255 are not filled by any step below and stay so, and
  // the block elements rely on blank rows outside the ones they fill.
  std::array<Glyph, 256> font{};
  const std::vector<Glyph> controls = ReadSheet(kControlCodeSheet, 8);
  std::copy(controls.begin(), controls.end(), font.begin() + kFirstControlCode);

  // Has to come before the accented letters, which copy their shapes from the font.
  const std::vector<Glyph> printable = ReadSheet(kPrintableSheet, 8);
  std::copy(printable.begin(), printable.end(), font.begin() + kFirstPrintable);
  const std::vector<Glyph> greek = ReadSheet(kGreekAndMathsSheet, 8);
  std::copy(greek.begin(), greek.end(), font.begin() + kFirstGreekAndMaths);
  const std::vector<Glyph> symbols = ReadSheet(kSymbolSheet, 8);
  // The loop runs over the drawings, so kSymbolCodes must have at least as many entries as the
  // sheet has glyphs.
  for (size_t i = 0; i < symbols.size(); ++i) font[kSymbolCodes[i]] = symbols[i];

  // Three rows to a band: a height of 8 would read past the end of this sheet.
  const std::vector<Glyph> marks = ReadSheet(kAccentSheet, 3);
  for (const AccentedLetter& a : kAccentedLetters) {
    // Both references point into the same array, which has a fixed size, so they stay valid while
    // the glyph is written.
    const Glyph& letter = font[uint8_t(a.letter)];
    Glyph& glyph = font[a.code];
    if (a.accent == kCedilla) {
      // The letter stays whole at its usual height, since row 7 is blank in both 'C' and 'c' and
      // has room for the cedilla.
      glyph = letter;
      glyph[7] |= RowBits(kCedillaRow);
    } else {
      glyph = AccentedGlyph(letter, a.letter >= 'A' && a.letter <= 'Z', marks[size_t(a.accent)],
                            kLetterTop[a.accent]);
    }
  }

  // The two rows of a pattern alternate down the cell: even rows take the first and odd rows the
  // second.
  for (size_t shade = 0; shade < std::size(kShadeRows); ++shade)
    for (size_t k = 0; k < 8; ++k) font[kFirstShade + shade][k] = RowBits(kShadeRows[shade][k % 2]);
  // The table's 40 entries fill 179 to 218, ending just before the first block element.
  for (size_t i = 0; i < std::size(kBoxSides); ++i) font[kFirstBox + i] = BoxGlyph(kBoxSides[i]);
  for (const BlockElement& block : kBlockElements)
    for (int k = block.firstRow; k <= block.lastRow; ++k) font[block.code][size_t(k)] = block.columns;
  return font;
}

}  // namespace

const std::array<Glyph, 256>& BuiltInFont() {
  // Initialised once, even when several threads make the first call together. The returned
  // reference stays valid after that, and later calls do no building.
  static const std::array<Glyph, 256> font = MakeFont();
  return font;
}

}  // namespace wv
