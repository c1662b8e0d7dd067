#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// What the terminal shows of a run. On a terminal: one live line with a progress bar,
// processed/total, the percentage and the status text, redrawn in place. Elsewhere (a pipe, a
// file): one plain line each time the status text changes. Control characters in the texts are
// shown escaped.
class ProgressView {
public:
    ProgressView(std::FILE* out, bool live);

    void SetStatus(std::string text);
    void SetProgress(std::int32_t processed, std::int32_t total);
    // Ends the live line and prints the closing text on a line of its own.
    void Finish(const std::string& endText);
    // A message that interrupts the live line, such as a message box text, line by line.
    void Interject(const std::string& text, std::FILE* stream);

private:
    void Redraw(bool force);
    std::string Line(std::size_t columns) const;

    std::FILE* m_out;
    bool m_live;
    std::string m_status;
    std::int32_t m_processed = 0;
    std::int32_t m_total = 0;
    bool m_lineShown = false;
    std::chrono::steady_clock::time_point m_lastDraw{};
};
