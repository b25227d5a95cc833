#include "screen/usage_image.h"

namespace {

// Foreground codes: each keeps the background, which is black throughout.
constexpr uint8_t kCyan = 0x03;
constexpr uint8_t kMagenta = 0x05;
constexpr uint8_t kLightGrey = 0x07;
constexpr uint8_t kDarkGrey = 0x08;
constexpr uint8_t kLightBlue = 0x09;
constexpr uint8_t kLightCyan = 0x0B;
constexpr uint8_t kWhite = 0x0F;

// The background code for black, the only one in the image.
constexpr uint8_t kOnBlack = 0x10;
// Moves to the start of the next screen row: 160 bytes on from where the
// current row started, however far the cells written since ran on.
constexpr uint8_t kRow = 0x18;
// kSpaces, Cells(n): n spaces.  kRun, Cells(n), c: n cells holding c.
constexpr uint8_t kSpaces = 0x19;
constexpr uint8_t kRun = 0x1A;

// The operand of a run code holds one less than its number of cells.
constexpr uint8_t Cells(int count) { return static_cast<uint8_t>(count - 1); }

// Code page 437 characters of the rule under the title.
constexpr uint8_t kDot = 0xFA;   // small centred dot
constexpr uint8_t kLine = 0xC4;  // horizontal line

}  // namespace

// Rows count from 0 at the top of the screen; rows the image leaves alone are
// only passed over by kRow, and so is the blank end of every painted row.  A
// row that starts without a colour code is painted in the colour that the row
// above ended with.
const uint8_t UsageImage[] = {
    kOnBlack,  // every painted cell is on black
    // Row 1: the title in light blue, "/ " in dark grey before each credit in magenta.
    kRow, kWhite, kSpaces, Cells(7),  // cols 0-6
    kLightBlue, 'C', 'o', 'n', 'v', 'e', 'r', 't', ' ', 'A', 's', 'c', 'i', 'i', ' ', 't', 'o', ' ',
    'P', 'a', 's', 'c', 'a', 'l', '/', 'P', 'c', 'b', 'o', 'a', 'r', 'd', '(', 'P', 'P', 'S', ')',
    kSpaces, Cells(2),                                                      // cols 7-44
    kDarkGrey, '/', ' ', kMagenta, 'B', 'y', ' ', 'V', 'e', 'x', 'o', ' ',  // cols 45-54
    kDarkGrey, '/', ' ',                                                    // cols 55-56
    kMagenta, 'M', 'o', 'r', 'v', 'a', 'n', 'e', ' ', 'R', 'e', 'l', 'e', 'a', 's', 'e', '\'', '9',
    '6',  // cols 57-74
    // Row 2: a rule of dots and hyphens at both ends and lines in between, shaded from dark
    // grey through light grey to white and back.
    kRow, kDarkGrey, kRun, Cells(4), kDot, '-', '-', kLightGrey, '-', kLine,       // cols 0-7
    kWhite, kRun, Cells(8), kLine, kLightGrey, kLine,                              // cols 8-16
    kDarkGrey, kRun, Cells(3), kLine, kLightGrey, kLine, kLine,                    // cols 17-21
    kWhite, kRun, Cells(14), kLine, kLightGrey, kLine, kDarkGrey, kLine,           // cols 22-37
    kLightGrey, kLine, kWhite, kRun, Cells(7), kLine, kLightGrey, kLine, '-',      // cols 38-47
    kDarkGrey, '-', kRun, Cells(3), kDot, ' ', kDot, kLightGrey, '-', '-', kLine,  // cols 48-56
    kWhite, kLine, kLine, kLightGrey, kRun, Cells(3), kLine,                       // cols 57-61
    kWhite, kRun, Cells(10), kLine, kLightGrey, '-', '-',                          // cols 62-73
    kDarkGrey, kRun, Cells(4), kDot,                                               // cols 74-77
    // Row 4 (row 3 left alone): "  Usage: " in dark grey, the command line in white.
    kRow, kRow, kSpaces, Cells(2), 'U', 's', 'a', 'g', 'e', ':', ' ',  // cols 0-8
    kWhite, 'l', 'i', 'n', 'd', 'r', 'a', '.', 'e', 'x', 'e', kSpaces, Cells(2), '-', 'O', 'p', 't',
    'i', 'o', 'n', 's',  // cols 9-28
    // Row 6 (row 5 left alone): the options -P and -S in light cyan, what they write in cyan.
    kRow, kRow, kSpaces, Cells(5),            // cols 0-4, white
    kLightCyan, '-', 'P', kSpaces, Cells(3),  // cols 5-9
    kCyan, 'T', 'o', ' ', 'P', 'a', 's', 'c', 'a', 'l', ' ', 'W', 'r', 'i', 't', 'e', '(', '\'',
    'T', 'e', 'x', 'T', '\'', ')', kSpaces, Cells(8),  // cols 10-40
    kLightCyan, '-', 'S', kSpaces, Cells(3),           // cols 41-45
    kCyan, 'T', 'o', ' ', 'P', 'c', 'b', 'o', 'a', 'r', 'd', ' ', 'P', 'r', 'i', 'n', 't', ' ', '"',
    'T', 'e', 'x', 'T', '"',  // cols 46-68
    // Row 7: the options -PL and -SL in light cyan, what they write in cyan.
    kRow, kSpaces, Cells(5),                       // cols 0-4, cyan
    kLightCyan, '-', 'P', 'L', kSpaces, Cells(2),  // cols 5-9
    kCyan, 'T', 'o', ' ', 'P', 'a', 's', 'c', 'a', 'l', ' ', 'W', 'r', 'i', 't', 'e', 'l', 'n', '(',
    '\'', 'T', 'e', 'x', 'T', '\'', ')', kSpaces, Cells(6),  // cols 10-40
    kLightCyan, '-', 'S', 'L', kSpaces, Cells(2),            // cols 41-45
    kCyan, 'T', 'o', ' ', 'P', 'c', 'b', 'o', 'a', 'r', 'd', ' ', 'P', 'r', 'i', 'n', 't', 'L', 'n',
    ' ', '"', 'T', 'e', 'x', 'T', '"',  // cols 46-70
    // Row 9 (row 8 left alone): the option -SF in light cyan, what it writes in cyan.
    kRow, kRow, kSpaces, Cells(23),                // cols 0-22, cyan
    kLightCyan, '-', 'S', 'F', kSpaces, Cells(2),  // cols 23-27
    kCyan, 'T', 'o', ' ', 'P', 'c', 'b', 'o', 'a', 'r', 'd', ' ', 'F', 'd', 'p', 'u', 't', ' ', '"',
    'T', 'e', 'x', 'T', '"',  // cols 28-50
    // Row 10: the option -SFL in light cyan, what it writes in cyan.
    kRow, kSpaces, Cells(23),             // cols 0-22, cyan
    kLightCyan, '-', 'S', 'F', 'L', ' ',  // cols 23-27
    kCyan, 'T', 'o', ' ', 'P', 'c', 'b', 'o', 'a', 'r', 'd', ' ', 'F', 'd', 'p', 'u', 't', 'l', 'n',
    ' ', '"', 'T', 'e', 'x', 'T', '"',  // cols 28-52
    // Row 12 (row 11 left alone): the option -U in light cyan, what it means in cyan.
    kRow, kRow, kSpaces, Cells(29),                           // cols 0-28, cyan
    kLightCyan, '-', 'U', kSpaces, Cells(3),                  // cols 29-33
    kCyan, 'U', 's', 'e', 'r', 'D', 'e', 'f', 'i', 'n', 'e',  // cols 34-43
    // Rows 13 to 24 left alone; the last kRow stops at the start of row 25, below the screen,
    // and nothing follows it.
    kRow, kRow, kRow, kRow, kRow, kRow, kRow, kRow, kRow, kRow, kRow, kRow, kRow};

static_assert(sizeof UsageImage <= 0xFFFF, "UnCrunch takes a 16-bit length");
const uint16_t kUsageImageLength = sizeof UsageImage;
