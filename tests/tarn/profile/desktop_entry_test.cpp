/*
 * Checks EscapeDesktopEntryValue against expected escaped text and, for each value, that
 * ReadDesktopEntryValue, reading it back from an Icon line in a [Desktop Entry] group, returns the
 * value unchanged.
 */
#include "tarn/profile/desktop_entry.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(DesktopEntryEscape, WritesValuesThatReadBackWhole) {
    struct Case {
        std::string value;
        std::string escaped;
    };
    // Only a leading blank becomes \s; inner blanks, @ and non-ASCII text pass through, a
    // backslash doubles, and newline, carriage return and tab become \n, \r and \t.
    const Case cases[] = {
        {"/home/u/.local/share/qelvari/icons/host@favicon.ico",
         "/home/u/.local/share/qelvari/icons/host@favicon.ico"},
        {"/icons/a b.png", "/icons/a b.png"},
        {" leading blank", "\\sleading blank"},
        {"back\\slash", "back\\\\slash"},
        {"line\nbreak\r\ttab", "line\\nbreak\\r\\ttab"},
        {"/アイコン/サイト.ico", "/アイコン/サイト.ico"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(tarn::EscapeDesktopEntryValue(c.value), c.escaped);
        EXPECT_EQ(
            tarn::ReadDesktopEntryValue(
                "[Desktop Entry]\nIcon=" + tarn::EscapeDesktopEntryValue(c.value) + "\n", "Icon"),
            c.value);
    }
}

} // namespace
