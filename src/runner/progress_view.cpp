/*
 * Shows a run's progress in one of two modes chosen at construction: live, as one line rewritten
 * in place with a carriage return and the erase-line sequence, or plain, as one line per status
 * change. SetStatus and SetProgress update the shared state and redraw at most once per 50 ms
 * frame; Interject and Finish force a redraw so that the line reappears after other output. Line
 * builds the text from that state and cuts it to the given width.
 */
#include "runner/progress_view.h"

#include "job/job_status_text.h"
#include "runner/terminal_text.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr std::size_t BAR_WIDTH = 20;
constexpr std::size_t DEFAULT_COLUMNS = 80;
// Thousands of cached favorites finish within a second; the eye needs far fewer frames.
constexpr std::chrono::milliseconds FRAME_INTERVAL{50};

std::size_t TerminalColumns(std::FILE* out) {
    winsize size{};
    // The ioctl fails when the stream is no terminal, and a reported width of 0 is also replaced
    // by 80.
    if (::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return DEFAULT_COLUMNS;
}

} // namespace

ProgressView::ProgressView(std::FILE* out, bool live) : m_out(out), m_live(live) {}

void ProgressView::SetStatus(std::string text) {
    text = EscapeControlCharacters(text);
    // An unchanged status writes nothing, which in plain mode keeps repeated statuses from
    // printing repeated lines.
    if (text == m_status) {
        return;
    }
    m_status = std::move(text);
    if (m_live) {
        Redraw(false);
    } else {
        // SIZE_MAX leaves the plain line uncut, since no terminal width applies to a pipe or file.
        std::fprintf(m_out, "%s\n", Line(SIZE_MAX).c_str());
        std::fflush(m_out);
    }
}

void ProgressView::SetProgress(std::int32_t processed, std::int32_t total) {
    m_processed = processed;
    m_total = total;
    if (m_live) {
        Redraw(false);
    }
}

void ProgressView::Finish(const std::string& endText) {
    if (m_live) {
        Redraw(true);
        // Ends the live line so that the final bar stays on screen above the end text.
        std::fputs("\n", m_out);
    }
    std::fprintf(m_out, "%s\n", endText.c_str());
    std::fflush(m_out);
}

void ProgressView::Interject(const std::string& text, std::FILE* stream) {
    if (m_live && m_lineShown) {
        // Erases the live line first, so the message does not start after the bar.
        std::fputs("\r\x1b[2K", m_out);
        std::fflush(m_out);
    }
    // A message names its folders on lines of their own; every other control stays escaped.
    for (std::size_t begin = 0;;) {
        // For the last piece end is npos, and the substr length npos - begin takes the rest of the
        // text.
        const std::size_t end = text.find('\n', begin);
        std::fprintf(stream, "%s\n",
                     EscapeControlCharacters(text.substr(begin, end - begin)).c_str());
        if (end == std::string::npos) {
            break;
        }
        begin = end + 1;
    }
    std::fflush(stream);
    if (m_live) {
        Redraw(true);
    }
}

void ProgressView::Redraw(bool force) {
    const auto now = std::chrono::steady_clock::now();
    // Redraws within 50 ms of the last one are dropped unless forced, and the first draw always
    // goes through; a dropped update shows only at the next draw, at the latest at Finish.
    if (!force && m_lineShown && now - m_lastDraw < FRAME_INTERVAL) {
        return;
    }
    m_lastDraw = now;
    m_lineShown = true;
    // The last column stays free so that the terminal never wraps the line.
    std::fprintf(m_out, "\r\x1b[2K%s", Line(TerminalColumns(m_out) - 1).c_str());
    std::fflush(m_out);
}

std::string ProgressView::Line(std::size_t columns) const {
    std::string line;
    if (m_live) {
        const std::size_t filled =
            m_total > 0 ? std::min<std::size_t>(BAR_WIDTH,
                                                PercentDone(m_processed, m_total) * BAR_WIDTH / 100)
                        : 0;
        // A percentage of 50 fills 10 of the 20 cells, and min caps any value that would overflow
        // the bar.
        line = "[" + std::string(filled, '#') + std::string(BAR_WIDTH - filled, '-') + "] ";
    }
    line += CounterText(m_processed, m_total) + " " +
            std::to_string(PercentDone(m_processed, m_total)) + "% " + m_status;
    return FitToColumns(line, columns);
}
