// Windows: frames, shadows and screen masks opened over the screen and closed again, on a stack.
#include "lib/window.h"

#include <algorithm>
#include <utility>

#include "lib/cp437.h"
#include "lib/screen.h"
#include "lib/services.h"
#include "platform/screen.h"

namespace {

// A frame style drawn as its characters: the four corners, then top, bottom, left and right side.
constexpr FrameChars frame_chars(std::string_view picture) {
    // The bytes go through std::uint8_t because code page 437 puts the frame characters above 7Fh,
    // where a signed char would be negative.
    const auto at = [picture](std::size_t i) { return static_cast<std::uint8_t>(picture[i]); };
    return {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7)};
}

}  // namespace

// The index is not the frame digit: digits 1..4 use it less 1, and digits 6..9 use it less 6, so
// '2' and '7' both draw entry 1.
const std::array<FrameChars, 4> frame_table = {
    frame_chars("┌┐└┘──││"_cp437),
    frame_chars("╔╗╚╝══║║"_cp437),
    frame_chars("████▀▄██"_cp437),
    frame_chars("▄▄▀▀▄▀▌▐"_cp437),
};

namespace {

// Looked for only in byte 0 of a spec, where it tells an in-memory mask from a file name.
// run_marker has the same value but counts only in the stream, which starts at byte 3.
constexpr std::uint8_t mask_marker = 0xFF;
constexpr std::uint8_t run_marker = 0xFF;
// A run's length is one byte up to 7Fh; with the high bit set it takes a second byte, for up to 7FFFh.
constexpr std::uint8_t long_run_flag = 0x80;
constexpr std::size_t short_run_max = 0x7F;
constexpr std::size_t long_run_max = 0x7FFF;
// Shorter repetitions are cheaper as they are.
constexpr std::size_t min_run = 4;
// A shadow keeps the background of what lies beneath and darkens its foreground to black.
constexpr int shadow_attr_mask = 0xF0;
constexpr std::size_t mask_file_header = 5;  // unused byte, column, row, width, height

// The open windows, the top one last.
std::vector<win_rec> window_stack;

// Coordinates count from the viewport's top-left cell, and the colour is the viewport's current
// attribute, so both must be set before. put_char neither moves the cursor nor scrolls, which lets
// the bottom-right cell of a window be written like the others.
void put_at(int x, int y, std::uint8_t ch) {
    goto_xy(x, y);
    put_char(static_cast<char>(ch));
}

void draw_frame_sized(int w, int h, int index) {
    const FrameChars& f = frame_table[static_cast<std::size_t>(index)];
    put_at(1, 1, f.top_left);
    draw_hline(f.top, w, 1);
    put_at(w, 1, f.top_right);
    draw_vline(f.right, h, w);
    put_at(w, h, f.bottom_right);
    draw_hline(f.bottom, w, h);
    put_at(1, h, f.bottom_left);
    draw_vline(f.left, h, 1);
}

// Takes 1-based window coordinates: with width 10, column 3 of row 2 is cell 1 * 10 + 2 = 12. An
// index past the saved cells gives a default cell instead of reading beyond the vector.
const host::Cell& saved_cell(const win_rec& rec, int x, int y) {
    static const host::Cell blank{};
    const std::size_t i = static_cast<std::size_t>(y - 1) * rec.area.width + static_cast<std::size_t>(x - 1);
    return i < rec.area.cells.size() ? rec.area.cells[i] : blank;
}

// Makes the window's rectangle the viewport. It must follow push_window, which records the
// viewport that closing the window brings back.
void shown(win_rec& rec) {
    set_window_rect(rec.area.col, rec.area.row, rec.area.width, rec.area.height);
}

}  // namespace

// The returned view points into static literals, so it stays valid in a stored descriptor. A
// character that is no digit gives "*", which rahmen then stops on as fatal.
std::string_view frame_spec(char digit) {
    static constexpr std::string_view codes[] = {"*0", "*1", "*2", "*3", "*4", "*5", "*6", "*7", "*8", "*9"};
    if (digit < '0' || digit > '9') return "*";
    return codes[digit - '0'];
}

namespace {

// The order matters: the cells are sized first, since save_area skips those the vector lacks, and
// they are saved before clear_window wipes the screen beneath.
int open_frame_window(const win_desc& desc, char digit) {
    win_rec rec;
    rec.style = digit - '0';
    rec.area.row = desc.row;
    rec.area.col = desc.col;
    rec.area.height = desc.height;
    rec.area.width = desc.width;
    rec.area.resize();
    win_rec& top = push_window(std::move(rec), desc);
    set_attr(desc.attribute);
    shown(top);
    save_area(top.area);
    clear_window();
    if (top.style > 4) {
        draw_shadow_frame(top);
    } else if (top.style > 0) {
        // Styles 1..4 become table entries 0..3; style 0 gets neither frame nor shadow.
        draw_frame(top, top.style - 1);
    }
    show_window_fields(desc);
    return 1;
}

int open_mask_window(const win_desc& desc) {
    const std::string_view spec = desc.spec;
    win_rec rec;
    // The mask is read into a local record first, so a failure returns with stack, viewport and
    // screen untouched.
    const bool loaded = !spec.empty() && static_cast<std::uint8_t>(spec[0]) == mask_marker
                            ? decode_mask(rec, spec) != 0
                            : load_mask_file(rec, spec) != 0;
    if (!loaded) return 0;
    win_rec& top = push_window(std::move(rec), desc);
    top.style = -1;
    // The position has to be final before the viewport is set and the cells are exchanged, because
    // both use it.
    if (desc.row != 0) top.area.row = desc.row;
    if (desc.col != 0) top.area.col = desc.col;
    shown(top);
    // The record holds the finished picture, so one exchange shows it and keeps what lay beneath.
    // A frame window has no picture yet and therefore saves first and draws afterwards.
    swap_area(top.area);
    show_window_fields(desc);
    return 1;
}

}  // namespace

int rahmen(const win_desc& desc) {
    // The window reaches the terminal whole: its frame or mask, its shadow and its fields.
    const host::PictureHold picture;
    const std::string_view spec = desc.spec;
    if (spec.empty() || spec[0] != '*') return open_mask_window(desc);
    // A lone "*" yields a zero byte here and so fails the digit check like any other wrong
    // character.
    const char digit = spec.size() > 1 ? spec[1] : '\0';
    if (digit < '0' || digit > '9') fatal_exit("rahmen");
    return open_frame_window(desc, digit);
}

win_desc close_window() {
    win_rec* top = top_window();
    if (top == nullptr) return {};
    // Copied out now because pop_window destroys the record. A zero row or column stays zero, so a
    // mask opened at its own place does so again.
    win_desc desc = top->desc;
    if (desc.col != 0) desc.col = top->area.col;
    if (desc.row != 0) desc.row = top->area.row;
    swap_window();
    pop_window();
    return desc;
}

void pop_window() {
    if (!window_stack.empty()) window_stack.pop_back();
}

// While the window is hidden, `saved` holds the window's own corners and the cells hold its
// picture; move_window changes both position records in that state.
void swap_window() {
    win_rec* top = top_window();
    if (top == nullptr) return;
    const WindowCorners current = get_window();
    set_window(top->saved);
    top->saved = current;
    swap_area(top->area);
}

int move_window(int dy, int dx) {
    win_rec* top = top_window();
    if (top == nullptr) return 0;
    // Works from the current viewport, which must still be the top window's full rectangle, as its
    // corner becomes the area's new position.
    WindowCorners c = get_window();
    c.x1 += dx;
    c.x2 += dx;
    c.y1 += dy;
    c.y2 += dy;
    // Corners are inclusive: a window on columns 71..80 moved by 1 would end at 81 and is refused
    // before anything changes. The limits also keep the new position within a byte.
    if (c.x1 < 1 || c.x2 > host::screen_cols || c.y1 < 1 || c.y2 > host::screen_rows - 1) return 0;
    const host::PictureHold picture;  // gone from the old place and shown at the new one, with its shadow
    swap_window();
    // The second swap_window takes the viewport from `saved` and the screen position from the
    // area, so both must name the new place.
    top->saved = c;
    top->area.col = static_cast<std::uint8_t>(c.x1);
    top->area.row = static_cast<std::uint8_t>(c.y1);
    swap_window();
    // The moved picture still carries the shadow coloured for the old background. It is drawn anew
    // from the cells now saved under the new place.
    if (top->style > 4) draw_shadow(*top);
    return 1;
}

// The descriptor's copy holds only views of the spec and the fields, so their storage must outlive
// its use. The returned reference is good until the stack next grows or this window is popped.
win_rec& push_window(win_rec rec, const win_desc& desc) {
    rec.desc = desc;
    rec.saved = get_window();
    window_stack.push_back(std::move(rec));
    return window_stack.back();
}

win_rec* top_window() {
    return window_stack.empty() ? nullptr : &window_stack.back();
}

std::size_t window_depth() {
    return window_stack.size();
}

void set_window_rect(int col, int row, int width, int height) {
    // The far corner is inclusive: column 5 with width 10 ends at 14.
    set_window(col, row, col + width - 1, row + height - 1);
}

void show_window_fields(const win_desc& desc) {
    for (const mess_field& field : desc.fields) pmess(field);
}

void draw_frame(const win_rec& rec, int index) {
    draw_frame_sized(rec.area.width, rec.area.height, index);
}

void draw_hline(std::uint8_t ch, int length, int row) {
    // The ends are left to the corner characters; a length of 2 or less draws nothing.
    for (int x = 2; x <= length - 1; ++x) put_at(x, row, ch);
}

void draw_vline(std::uint8_t ch, int length, int column) {
    for (int y = 2; y <= length - 1; ++y) put_at(column, y, ch);
}

int load_mask_file(win_rec& rec, std::string_view file_name) {
    const loaded_file mask_file = load_file(0, file_name);
    if (mask_file.code != load_ok) return 0;
    const auto bytes = mask_file.bytes();
    // The header must be complete before its width and height are read below.
    if (bytes.size() < mask_file_header || static_cast<std::int64_t>(bytes.size()) > mask_file_max) return 0;
    const std::size_t width = bytes[3];
    const std::size_t height = bytes[4];
    // A file shorter than its size requires is refused rather than shown half from elsewhere.
    if (bytes.size() - mask_file_header < width * height * 2) return 0;
    // The record is filled only after all checks, so a refused file leaves it as it was. Surplus
    // bytes at the end of the file are ignored.
    rec.area.col = bytes[1];
    rec.area.row = bytes[2];
    rec.area.width = bytes[3];
    rec.area.height = bytes[4];
    rec.area.resize();
    for (std::size_t i = 0; i < rec.area.cells.size(); ++i) {
        // A mask file stores character and attribute side by side for each cell, unlike the
        // in-memory form with its two separate parts.
        rec.area.cells[i] = {bytes[mask_file_header + 2 * i], bytes[mask_file_header + 2 * i + 1]};
    }
    return 1;
}

int decode_mask(win_rec& rec, std::span<const std::uint8_t> mem_mask) {
    if (mem_mask.size() < 3 || mem_mask[0] != mask_marker) return 0;
    rec.area.col = 1;
    rec.area.row = 1;
    rec.area.width = mem_mask[1];
    rec.area.height = mem_mask[2];
    rec.area.resize();
    const auto stream = mem_mask.subspan(3);
    // The attributes start wherever the characters ended, so the first call's return value is the
    // only link between the parts.
    const std::size_t pos = rle_decode(stream, rec.area.cells, 0, false);
    rle_decode(stream, rec.area.cells, pos, true);
    return 1;
}

std::size_t rle_decode(std::span<const std::uint8_t> stream, std::span<host::Cell> cells, std::size_t pos,
                       bool odd) {
    const auto put = [&](std::size_t i, std::uint8_t v) { (odd ? cells[i].attr : cells[i].ch) = v; };
    std::size_t i = 0;
    while (i < cells.size() && pos < stream.size()) {
        const std::uint8_t b = stream[pos++];
        if (b != run_marker) {
            put(i++, b);
            continue;
        }
        if (pos >= stream.size()) break;
        std::size_t n = stream[pos++];
        if ((n & long_run_flag) != 0) {
            if (pos >= stream.size()) break;
            // The first byte gives the high seven bits: 81h 2Ch is 1 * 256 + 44 = 300 cells.
            n = (n & short_run_max) * 256 + stream[pos++];
        }
        if (pos >= stream.size()) break;
        const std::uint8_t v = stream[pos++];
        // A run is cut at the last cell: it never spills into the other part or past the cells.
        for (; n > 0 && i < cells.size(); --n) put(i++, v);
    }
    return pos;
}

void draw_shadow_frame(const win_rec& rec) {
    draw_shadow(rec);
    // The frame is one column and one row smaller, leaving the shadow free. It comes second
    // because draw_shadow ends by setting the window's own attribute again, which the frame needs.
    if (rec.style > 5) draw_frame_sized(rec.area.width - 1, rec.area.height - 1, rec.style - 6);
}

void draw_shadow(const win_rec& rec) {
    const int w = rec.area.width;
    const int h = rec.area.height;
    goto_xy(w, 1);
    shadow_cell(saved_cell(rec, w, 1), ch_lower_half);
    for (int y = 2; y <= h - 1; ++y) {
        // A saved attribute of 1Eh becomes 10h: the same background with a black foreground.
        set_attr(saved_cell(rec, w, y).attr & shadow_attr_mask);
        put_at(w, y, ch_full_block);
    }
    // The bottom-left cell lies outside the shadow, so it gets back the character and attribute
    // that were beneath the window.
    const host::Cell& corner = saved_cell(rec, 1, h);
    set_attr(corner.attr);
    put_at(1, h, corner.ch);
    for (int x = 2; x <= w; ++x) {
        goto_xy(x, h);
        shadow_cell(saved_cell(rec, x, h), ch_upper_half);
    }
    set_attr(rec.desc.attribute);
}

void shadow_cell(const host::Cell& saved, std::uint8_t ch) {
    set_attr(saved.attr & shadow_attr_mask);
    // A cell that is already solid black beneath stays a full block, so that overlapping shadows
    // show no gap. A black upper half under a new lower half also adds up to a full block.
    const bool black_fg = (saved.attr & 0x0F) == 0;
    const bool solid = saved.ch == ch_full_block || (saved.ch == ch_upper_half && ch == ch_lower_half);
    put_char(static_cast<char>(black_fg && solid ? ch_full_block : ch));
}

namespace {

// Appends one part (characters or attributes) in run-length code. Runs of four or more, and every
// byte FFh, become runs; a run never crosses into the next part.
void encode_part(std::string& out, std::span<const std::uint8_t> part) {
    std::size_t i = 0;
    while (i < part.size()) {
        const std::uint8_t v = part[i];
        std::size_t n = 1;
        while (i + n < part.size() && part[i + n] == v && n < long_run_max) ++n;
        // A single FFh has to be written as FFh 01h FFh, since the decoder would take a bare one
        // for the start of a run.
        if (n >= min_run || v == run_marker) {
            out.push_back(static_cast<char>(run_marker));
            if (n > short_run_max) {
                // A length of 300 is 12Ch and goes out as 81h 2Ch. The cap of 7FFFh keeps the high
                // part within seven bits, clear of the flag; what exceeds it starts another run.
                out.push_back(static_cast<char>(long_run_flag | n >> 8));
                out.push_back(static_cast<char>(n & 0xFF));
            } else {
                out.push_back(static_cast<char>(n));
            }
            out.push_back(static_cast<char>(v));
        } else {
            out.append(n, static_cast<char>(v));
        }
        i += n;
    }
}

std::vector<std::string_view> split_rows(std::string_view text) {
    std::vector<std::string_view> rows;
    // A line feed at the very end adds no row, while an empty line in the middle counts as one.
    // The rows are views into the text passed in.
    while (!text.empty()) {
        const auto nl = text.find('\n');
        rows.push_back(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return rows;
}

std::string encode_cells(std::span<const std::uint8_t> chars, std::span<const std::uint8_t> attrs, int width,
                         int height) {
    std::string out;
    out.push_back(static_cast<char>(mask_marker));
    out.push_back(static_cast<char>(width));
    out.push_back(static_cast<char>(height));
    // The parts are encoded apart and in this order because decode_mask expands one full set of
    // cells from each.
    encode_part(out, chars);
    encode_part(out, attrs);
    return out;
}

}  // namespace

std::string encode_mask(std::string_view picture, std::string_view attributes,
                        std::span<const MaskAttr> legend) {
    const auto rows = split_rows(picture);
    const auto attr_rows = split_rows(attributes);
    std::size_t width = 0;
    for (const auto row : rows) width = std::max(width, row.size());
    // Width and height each take one byte in the mask, so a larger picture is cut at 255.
    width = std::min<std::size_t>(width, 255);
    const std::size_t height = std::min<std::size_t>(rows.size(), 255);
    const std::uint8_t fallback = legend.empty() ? attr::normal : legend[0].attribute;

    std::vector<std::uint8_t> chars(width * height, ' ');
    std::vector<std::uint8_t> attrs(width * height, fallback);
    for (std::size_t r = 0; r < height; ++r) {
        for (std::size_t c = 0; c < width; ++c) {
            const std::size_t i = r * width + c;
            if (c < rows[r].size()) chars[i] = static_cast<std::uint8_t>(rows[r][c]);
            if (r < attr_rows.size() && c < attr_rows[r].size()) {
                // The search runs through the whole legend, so the last entry wins when a key
                // occurs twice. A letter without an entry keeps the first attribute.
                for (const MaskAttr& a : legend) {
                    if (a.key == attr_rows[r][c]) attrs[i] = a.attribute;
                }
            }
        }
    }
    return encode_cells(chars, attrs, static_cast<int>(width), static_cast<int>(height));
}

std::string encode_mask(std::string_view picture, std::uint8_t attribute) {
    // With an empty attribute map no key is ever compared; the single entry serves as the default
    // for all cells.
    const MaskAttr legend[] = {{' ', attribute}};
    return encode_mask(picture, {}, legend);
}
