#include "runner/progress_view.h"
#include "runner/terminal_text.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

TEST(TerminalText, CountsWideCharactersAsTwoColumnsAndNeverSplitsOne) {
    struct Case {
        std::string text;
        std::size_t columns;
        std::size_t width;
        std::string fitted;
    };
    const Case cases[] = {
        {"abc", 2, 3, "ab"},    {"取得中： http://a/", 5, 18, "取得"},
        {"取得中", 3, 6, "取"}, {"処理完了　", 10, 10, "処理完了　"},
        {"ｱｲｳ", 2, 3, "ｱｲ"}, // half-width katakana take one column
        {"", 5, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DisplayWidth(c.text), c.width);
        EXPECT_EQ(FitToColumns(c.text, c.columns), c.fitted);
    }
}

std::string Captured(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        text.push_back(static_cast<char>(c));
    }
    return text;
}

TEST(ProgressView, WritesOnePlainLinePerStatusChangeOutsideATerminal) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        ProgressView view(out, false);
        view.SetStatus("処理を開始しました。");
        view.SetProgress(1, 3);
        view.SetStatus("取得中： http://a/f.ico");
        view.SetStatus("取得中： http://a/f.ico"); // unchanged: no line
        view.SetProgress(3, 3);
        view.Finish("処理完了　取得数：3個、未検出0個、処理数3個");
    }
    EXPECT_EQ(Captured(out), "0/0 0% 処理を開始しました。\n"
                             "1/3 33% 取得中： http://a/f.ico\n"
                             "処理完了　取得数：3個、未検出0個、処理数3個\n");
    std::fclose(out);
}

// A shared shortcut's URL reaches the status line; raw, it could set the title (OSC 0), write
// the clipboard (OSC 52) or rewrite the screen.
TEST(ProgressView, ShowsControlCharactersOfAFavoritesTextEscaped) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"取得中： http://a/\x1b]0;owned\x07", "取得中： http://a/%1B]0;owned%07"},
        {"http://a/\x1b]52;c;cm0gLXJmIH4=\x1b\\", "http://a/%1B]52;c;cm0gLXJmIH4=%1B\\"},
        {"http://a/\r\x1b[2J\x7f", "http://a/%0D%1B[2J%7F"},
        // C1 controls, written as UTF-8 or as a stray byte, count as well.
        {"http://a/\xc2\x9b"
         "2J",
         "http://a/%C2%9B2J"},
        {"http://a/\x9d", "http://a/%9D"},
        {"http://a/ü取得", "http://a/ü取得"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        {
            ProgressView view(out, false);
            view.SetStatus(c.text);
            view.Interject(c.text, out);
        }
        EXPECT_EQ(Captured(out), "0/0 0% " + c.shown + "\n" + c.shown + "\n");
        std::fclose(out);
    }
}

// A message that names its folders on lines of their own showed them joined by "%0A".
TEST(ProgressView, PrintsAMessageLineByLine) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        ProgressView view(out, false);
        view.Interject("お気に入りがありません。\n/a（存在しません）\n/b\x1b[2J", out);
    }
    EXPECT_EQ(Captured(out), "お気に入りがありません。\n/a（存在しません）\n/b%1B[2J\n");
    std::fclose(out);
}

} // namespace
