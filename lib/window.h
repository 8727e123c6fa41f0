// Windows: rectangles of the screen drawn over what lies beneath and later taken away again. A window
// is either framed (a frame digit: plain, framed, shadowed) or a screen mask, a ready picture of
// characters and attributes held in memory in run-length code or read from a mask file. rahmen opens
// one, keeps the cells under it on a stack of open windows, makes it the viewport and shows its message
// fields; close_window takes the top one away again.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/cp437.h"
#include "lib/message.h"
#include "lib/screen.h"
#include "lib/video.h"

// Frame digits of a frame code "*d".
inline constexpr char frame_plain = '0';   // saved and cleared, no frame
inline constexpr char frame_single = '1';  // styles 1..4 drawn on the outermost cells
inline constexpr char frame_double = '2';
inline constexpr char frame_block = '3';
inline constexpr char frame_half_block = '4';
inline constexpr char frame_shadow = '5';  // shadow in the last column and row; 6..9: frame 1..4 inside it
inline constexpr char frame_shadow_single = '6';
inline constexpr char frame_shadow_double = '7';
inline constexpr char frame_shadow_block = '8';
inline constexpr char frame_shadow_half_block = '9';

// The frame code for a digit ("*0".."*9").
std::string_view frame_spec(char digit);

// What rahmen opens. `spec` is a frame code "*d", an in-memory mask (its first byte FFh, as
// encode_mask makes it) or the name of a mask file. Row and column are the 1-based screen position of
// the top-left cell; for a mask, 0 keeps the mask file's own position (1 for an in-memory mask).
// Height, width and attribute serve frame windows only. An open window keeps a copy of it, and
// close_window hands that copy back with the window's last position.
struct win_desc {
    std::string_view spec;
    std::uint8_t row = 1;
    std::uint8_t col = 1;
    std::uint8_t height = 0;
    std::uint8_t width = 0;
    std::uint8_t attribute = 0x07;
    std::span<const mess_field> fields;
};

// A frame window of the digit's kind at a 1-based screen position.
inline win_desc frame_desc(char digit, int row, int col, int height, int width, std::uint8_t attribute,
                           std::span<const mess_field> fields = {}) {
    return win_desc{frame_spec(digit),
                    static_cast<std::uint8_t>(row),
                    static_cast<std::uint8_t>(col),
                    static_cast<std::uint8_t>(height),
                    static_cast<std::uint8_t>(width),
                    attribute,
                    fields};
}
// A mask window (an in-memory mask or a mask file name); row and column 0 keep the mask's own place.
inline win_desc mask_desc(std::string_view spec, int row, int col, std::span<const mess_field> fields = {}) {
    return win_desc{spec, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col), 0, 0, 0x07, fields};
}

// One open window: its frame digit 0..9 (-1 for a mask), a copy of the descriptor it came from, the
// viewport before it, and its screen area. The cells hold what lies under a shown window, or the window's own
// picture while it is hidden or not yet shown.
struct win_rec {
    int style = -1;
    win_desc desc;
    WindowCorners saved;
    ScreenArea area;
};

// The frame characters (code page 437) of styles 1..4, in the order top-left, top-right, bottom-left,
// bottom-right corner, top, bottom, left, right edge.
struct FrameChars {
    std::uint8_t top_left, top_right, bottom_left, bottom_right, top, bottom, left, right;
};
extern const std::array<FrameChars, 4> frame_table;

// Shadow characters.
inline constexpr auto ch_full_block = static_cast<std::uint8_t>("█"_cp437.view()[0]);
inline constexpr auto ch_lower_half = static_cast<std::uint8_t>("▄"_cp437.view()[0]);
inline constexpr auto ch_upper_half = static_cast<std::uint8_t>("▀"_cp437.view()[0]);

// The largest mask file that is read.
inline constexpr std::int64_t mask_file_max = 65499;

// Opens a window; 1 when open, 0 when a mask file cannot be used (missing, unmeasurable, longer than
// 65,499 bytes or shorter than its size requires) or an in-memory mask is malformed, and then nothing
// has changed. A frame digit outside '0'..'9' is fatal ("rahmen").
int rahmen(const win_desc& desc);
// Takes the top window away: restores screen and viewport and pops it. Returns the window's descriptor
// with its position written back where the descriptor's row and column are non-zero, so that a window
// that was moved opens again where it was left; nothing happens, and an empty descriptor is returned,
// when no window is open.
win_desc close_window();
// Forgets the top window and leaves its picture on the screen; nothing when none is open.
void pop_window();
// Exchanges the viewport with the top window's saved corners and its cells with the screen: a shown
// window vanishes, called again it is shown again. Nothing when none is open.
void swap_window();
// Moves the top window by dy rows and dx columns; 0 when none is open or it would leave columns 1..80
// or rows 1..24, else 1.
int move_window(int dy, int dx);
// Records the descriptor and the current viewport in the record and puts it on top of the stack.
win_rec& push_window(win_rec rec, const win_desc& desc);
// The top window, or null.
win_rec* top_window();
// The number of open windows.
std::size_t window_depth();

// set_window for a 1-based position and size.
void set_window_rect(int col, int row, int width, int height);
// Shows the descriptor's message fields in order.
void show_window_fields(const win_desc& desc);
// Draws frame style `index` (0..3) around the viewport's rectangle of the record's width and height.
void draw_frame(const win_rec& rec, int index);
// The character at viewport columns 2..length-1 of the row, and rows 2..length-1 of the column.
void draw_hline(std::uint8_t ch, int length, int row);
void draw_vline(std::uint8_t ch, int length, int column);

// Builds a record from a mask file; 1, or 0 when the file cannot be used (see rahmen).
int load_mask_file(win_rec& rec, std::string_view file_name);
// Builds a record from an in-memory mask; 1, or 0 when it is not a mask.
int decode_mask(win_rec& rec, std::span<const std::uint8_t> mem_mask);
inline int decode_mask(win_rec& rec, std::string_view mem_mask) {
    return decode_mask(rec,
                       std::span(reinterpret_cast<const std::uint8_t*>(mem_mask.data()), mem_mask.size()));
}
// Expands run-length code from stream position `pos` into the characters (odd false) or attributes
// (odd true) of the cells; returns the position after the last byte used. A run that would pass the
// last cell is cut there, and a stream that ends early leaves the remaining cells as they are.
std::size_t rle_decode(std::span<const std::uint8_t> stream, std::span<host::Cell> cells, std::size_t pos,
                       bool odd);

// Styles 5..9: the shadow, then for 6..9 the frame inside it.
void draw_shadow_frame(const win_rec& rec);
// Draws the shadow in the last column and row from the cells saved under them.
void draw_shadow(const win_rec& rec);
// Writes one shadow cell at the cursor over the saved cell, with shadow character DCh or DFh.
void shadow_cell(const host::Cell& saved, std::uint8_t ch);

// One attribute of a mask picture: cells whose letter in the attribute map is `key` get `attribute`.
struct MaskAttr {
    char key;
    std::uint8_t attribute;
};

// Encodes a screen mask drawn as a picture: `picture` holds the rows (code page 437, as "..."_cp437
// gives them) separated by line feeds, `attributes` the same shape with one legend letter per cell.
// Short rows are padded with blanks (and the legend's first attribute). The result is the in-memory
// mask: FFh, width, height, then characters and attributes in one run-length stream.
std::string encode_mask(std::string_view picture, std::string_view attributes,
                        std::span<const MaskAttr> legend);
// The same with one attribute for every cell.
std::string encode_mask(std::string_view picture, std::uint8_t attribute);
