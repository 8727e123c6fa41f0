#include "lib/end_reasons.h"

#include <algorithm>

#include "platform/screen.h"

void note_reason(end_reasons& reasons, std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        std::erase(line, '\r');
        if (line.empty()) continue;
        if (std::find(reasons.lines.begin(), reasons.lines.end(), line) == reasons.lines.end())
            reasons.lines.push_back(std::move(line));
    }
}

void write_reasons(const end_reasons& reasons) {
    for (const std::string& line : reasons.lines) {
        std::string text = line;
        text += '\n';
        host::console_write(text);
    }
}
