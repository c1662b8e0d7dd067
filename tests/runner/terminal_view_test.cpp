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

} // namespace
