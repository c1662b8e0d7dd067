/*
 * Maps the consecutive ids of string_table.h onto one array: the entry at index i is the text of
 * id FIRST_ID + i, so the texts must follow the ids' order exactly.
 */
#include "res/string_table.h"

#include <array>

namespace {

constexpr unsigned FIRST_ID = IDS_SELECT_TARGET_FOLDER;

constexpr std::array<std::string_view, 22> TEXTS = {
    "処理対象とするフォルダを選択してください。",
    "既定のお気に入りフォルダを対象と",
    "対象とするフォルダを指定",
    "取得したアイコンをお気に入りに保存",
    "HTMLを解析してアイコンを取得",
    "ログファイルを作成",
    "同時接続数：",
    "タイムアウト：",
    "する",
    "しない",
    "お気に入り対象フォルダは必ず指定してください。",
    "処理中にダイアログを閉じることはできません。中止ボタンを押してください。",
    "システムに必要なDLLが存在しないか、古い可能性があります。",
    "お気に入りフォルダが見つかりません。",
    "お気に入りファイルにアイコンURLがあるときも解析",
    "指定されたフォルダにお気に入りがありません。",
    "アイコンの出力先を指定してください。",
    "このフォルダにアイコンを保存",
    "設定を保存できませんでした。",
    "もう一度閉じるボタンを押すと、設定を保存せずに閉じます。",
    "フォルダに改行を含めることはできません。",
    "ファイルマネージャにアイコンを表示",
};

} // namespace

std::string_view LoadResString(unsigned id) {
    // The lower bound is checked first, so the unsigned subtraction cannot wrap; id 1022 gives
    // index 22, past the end.
    if (id < FIRST_ID || id - FIRST_ID >= TEXTS.size()) {
        return {};
    }
    return TEXTS[id - FIRST_ID];
}
