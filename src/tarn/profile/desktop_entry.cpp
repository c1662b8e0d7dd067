/*
 * Reads values from desktop-entry text and turns an Exec command into an argument list for opening
 * a URL. ReadDesktopEntryValue walks the lines with ReadIniLine, tracks whether the current group
 * is Desktop Entry, and unescapes the trimmed value of the first matching key.
 * BuildHandlerArguments cuts Exec before its URL field code, splits the rest by the format's
 * quoting and appends the URL unsplit.
 */
#include "tarn/profile/desktop_entry.h"

#include "tarn/profile/ini_line.h"
#include "tarn/text/trim.h"

namespace tarn {

namespace {

constexpr std::string_view GROUP = "Desktop Entry";
constexpr std::string_view BLANKS = " \t";
constexpr std::string_view URL_PLACEHOLDERS = "uUfF";

std::string UnescapeValue(std::string_view value) {
    std::string result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash that is the last byte is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            result += ' ';
            break;
        case 'n':
            result += '\n';
            break;
        case 't':
            result += '\t';
            break;
        case 'r':
            result += '\r';
            break;
        // Any other escaped byte stands for itself, so a doubled backslash gives one backslash.
        default:
            result += value[i];
            break;
        }
    }
    return result;
}

std::string_view CutAtUrlPlaceholder(std::string_view exec) {
    for (std::size_t i = 0; i + 1 < exec.size(); ++i) {
        if (exec[i] != '%') {
            continue;
        }
        if (URL_PLACEHOLDERS.find(exec[i + 1]) != std::string_view::npos) {
            // Example: for prog "%u" the cut falls before the quote, leaving "prog " with a
            // trailing blank that the splitter drops; the closing quote goes with the cut.
            return exec.substr(0, i > 0 && exec[i - 1] == '"' ? i - 1 : i);
        }
        ++i; // "%%" and the other field codes are not the URL
    }
    return exec;
}

std::vector<std::string> SplitExecArguments(std::string_view command) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        // Inside quotes a backslash copies the next byte as is, so an escaped quote does not end
        // the quoting.
        if (quoted && c == '\\' && i + 1 < command.size()) {
            current += command[++i];
        } else if (c == '"') {
            // Quotes only toggle the mode and are never copied. An empty pair still yields an
            // empty argument because inArgument is set.
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && BLANKS.find(c) != std::string_view::npos) {
            if (inArgument) {
                arguments.push_back(std::move(current));
                current.clear();
                inArgument = false;
            }
        } else if (c == '%' && i + 1 < command.size() && command[i + 1] == '%') {
            current += '%';
            inArgument = true;
            ++i;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) {
        arguments.push_back(std::move(current));
    }
    return arguments;
}

} // namespace

std::optional<std::string> ReadDesktopEntryValue(std::string_view fileText, std::string_view key) {
    bool inGroup = false;
    for (std::size_t pos = 0; pos < fileText.size();) {
        const IniLine line = ReadIniLine(fileText, pos);
        pos = line.next;
        if (line.kind == IniLineKind::Section) {
            inGroup = line.name == GROUP;
        } else if (inGroup && line.kind == IniLineKind::Key && line.name == key) {
            // The first matching key wins, even when the Desktop Entry group appears more than
            // once.
            return UnescapeValue(Trim(line.RawValue(fileText), BLANKS));
        }
    }
    return std::nullopt;
}

std::vector<std::string> BuildHandlerArguments(std::string_view exec, std::string_view url) {
    std::vector<std::string> arguments = SplitExecArguments(CutAtUrlPlaceholder(exec));
    arguments.emplace_back(url);
    return arguments;
}

} // namespace tarn
