// The 80×25 text screen as an array of cells, with cursor, scrolling and video mode, and its picture in
// the terminal. This is the whole "video adapter" that the library writes to.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace host {

inline constexpr int screen_cols = 80;
inline constexpr int screen_rows = 25;

// One text cell: a code-page-437 character and its attribute (background high nibble, foreground low).
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
};

// The cells, row by row (index row * 80 + column, both 0-based). Writing them is all it takes to change
// the screen; the picture follows at the next present().
std::span<Cell, screen_cols * screen_rows> cells();
inline Cell& cell(int row, int col) {
    return cells()[static_cast<std::size_t>(row * screen_cols + col)];
}

// Video mode as the BIOS reports it: 3 for the colour adapter, 7 for the monochrome one (NO_COLOR set).
int video_mode();
// Active video page; always 0.
inline int video_page() {
    return 0;
}

// Cursor position, 0-based screen row and column. Values outside the screen are kept and shown as no
// cursor.
struct CursorPos {
    int row = 0;
    int col = 0;
};
void set_cursor(CursorPos pos);
CursorPos cursor();

// Cursor shape as first and last scan line; a first line with bit 5 set (20h) hides the cursor.
void set_cursor_shape(int first_line, int last_line);
struct CursorShape {
    int first = 6;
    int last = 7;
};
CursorShape cursor_shape();

// Scrolls the rectangle of 0-based rows top..bottom and columns left..right by n lines (up, or down when
// `down` is set), filling the lines that come free with blanks in `attr`. n = 0, or n at least the
// height, blanks the whole rectangle. Parts outside the screen are clipped.
void scroll(bool down, int top, int left, int bottom, int right, int n, std::uint8_t attr);

// Shows the cells in the terminal when they have changed and the last picture is older than a few
// hundredths of a second. Cheap enough to call after every write.
void screen_changed();
// Shows the changed cells now. Called before every wait for a key, and at exit.
void present();

// Holds the picture back while the cells are between two whole states, such as the fields of one
// update written one after another: while any hold lives, screen_changed() sends nothing, and when the
// last one ends, a change made meanwhile is sent as screen_changed() sends it. present() is not held.
// Movable; the hold ends when it is destroyed.
class PictureHold {
  public:
    PictureHold();
    PictureHold(PictureHold&& other) noexcept;
    PictureHold& operator=(PictureHold&& other) noexcept;
    PictureHold(const PictureHold&) = delete;
    PictureHold& operator=(const PictureHold&) = delete;
    ~PictureHold();

  private:
    void end();
    bool active_ = true;
};

// Writes a console text (usage, configuration and start-up errors, the fatal stop): code page 437, shown
// in the cells at the cursor like a console write, and written in the locale's encoding to standard
// error, where it stays readable after the program has ended. Line feeds start a new line.
void console_write(std::span<const char> text);

}  // namespace host
