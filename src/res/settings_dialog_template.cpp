/*
 * Describes the settings dialog as compile-time data: every control with its id, kind, style bits,
 * position and size, and caption, then the frame's caption, size, font and style, which names the
 * control array. Nothing is built at run time, and SettingsDialogTemplate hands every caller this
 * one constant. The array's order is the tab order, so the output-folder group comes last in the
 * array even though it sits above the HTML options on screen.
 */
#include "res/settings_dialog_template.h"

#include <array>

namespace {

using enum tarn::ControlKind;
using tarn::DialogControl;
namespace cs = tarn::control_style;

constexpr std::uint32_t NONE = cs::NONE;
// Style for the two number boxes: digits only, right-aligned, and scrolling sideways when the text
// is longer than the box.
constexpr std::uint32_t NUMBER_EDIT = cs::DIGITS_ONLY | cs::ALIGN_RIGHT | cs::AUTO_HSCROLL;
// Style for both up-down controls; each one stands directly after the number box it sits beside,
// both in the array and on screen.
constexpr std::uint32_t BUDDY_UP_DOWN = cs::AUTO_BUDDY | cs::ALIGN_RIGHT | cs::ARROW_KEYS;

// In template order, which is the tab order: OK and Cancel come before the output folder.
// clang-format off
constexpr std::array CONTROLS = {
    DialogControl{IDC_DEFAULT_FOLDER, CheckBox, NONE, {6, 9, 139, 10},
                  "既定のお気に入りフォルダを対象とする(&D)"},
    DialogControl{IDC_USE_USER_FOLDER, CheckBox, NONE, {6, 21, 81, 10}, "フォルダを指定する(&F)"},
    DialogControl{IDC_USER_FOLDER, Edit, cs::AUTO_HSCROLL, {15, 33, 186, 12}, ""},
    DialogControl{IDC_BROWSE_USER_FOLDER, PushButton, NONE, {204, 33, 15, 12}, "..."},
    DialogControl{IDC_ANALYZE_HTML, CheckBox, NONE, {6, 102, 141, 10},
                  "HTMLを解析してアイコンURLを取得する(&A)"},
    DialogControl{IDC_ANALYZE_FOUND, CheckBox, NONE, {15, 114, 184, 10},
                  "お気に入りファイルにアイコンURLがあるときも解析する(&G)"},
    DialogControl{IDC_SAVE_FAVICON_URL, CheckBox, NONE, {15, 126, 186, 10},
                  "検出したアイコンのURLをお気に入りファイルに保存する(&S)"},
    DialogControl{IDC_CREATE_LOG, CheckBox, NONE, {6, 147, 91, 10}, "ログファイルを作成する(&L)"},
    DialogControl{IDC_FILE_MANAGER_ICON, CheckBox, NONE, {6, 159, 160, 10},
                  "ファイルマネージャにアイコンを表示する(&I)"},
    DialogControl{IDC_STATIC, StaticText, NONE, {18, 179, 44, 8}, "同時接続数(&N)"},
    DialogControl{IDC_CONNECT, Edit, NUMBER_EDIT, {63, 177, 25, 12}, ""},
    DialogControl{IDC_CONNECT_SPIN, UpDown, BUDDY_UP_DOWN, {89, 179, 10, 6}, ""},
    DialogControl{IDC_STATIC, StaticText, NONE, {105, 179, 51, 8}, "タイムアウト(s&ec)"},
    DialogControl{IDC_TIMEOUT, Edit, NUMBER_EDIT, {161, 177, 25, 12}, ""},
    DialogControl{IDC_TIMEOUT_SPIN, UpDown, BUDDY_UP_DOWN, {187, 181, 10, 6}, ""},
    DialogControl{IDOK, PushButton, cs::DEFAULT_BUTTON, {105, 198, 50, 14}, "OK"},
    DialogControl{IDCANCEL, PushButton, NONE, {161, 198, 50, 14}, "キャンセル"},
    DialogControl{IDC_USE_OUTPUT_FOLDER, CheckBox, NONE, {6, 54, 123, 10},
                  "このフォルダにアイコンを保存する(&Z)"},
    DialogControl{IDC_OUTPUT_FOLDER, Edit, cs::AUTO_HSCROLL, {15, 66, 186, 12}, ""},
    DialogControl{IDC_BROWSE_OUTPUT_FOLDER, PushButton, NONE, {204, 66, 15, 12}, "..."},
    DialogControl{IDC_STATIC, StaticText, NONE, {9, 81, 211, 8},
                  "（注）ここの設定に関わらず、インターネット一時フォルダには保存します。"},
};
// clang-format on

// A modal frame with a caption and no system menu, so no close box.
constexpr tarn::DialogTemplate TEMPLATE = {
    .id = IDD_FAVICON_SETTING,
    .caption = "設定 - Qelvari",
    .width = 227,
    .height = 219,
    .font = {"IPAPGothic", 9},
    .style = tarn::dialog_style::NONE,
    .controls = CONTROLS,
};

} // namespace

// Returns a reference to a namespace-scope constant, so the reference stays valid for the whole
// run.
const tarn::DialogTemplate& SettingsDialogTemplate() {
    return TEMPLATE;
}
