#include "res/settings_dialog_template.h"

#include <array>

namespace {

using tarn::ControlKind;
namespace cs = tarn::control_style;

constexpr std::uint32_t NUMBER_EDIT = cs::DIGITS_ONLY | cs::ALIGN_RIGHT | cs::AUTO_HSCROLL;
constexpr std::uint32_t BUDDY_UP_DOWN = cs::AUTO_BUDDY | cs::ALIGN_RIGHT | cs::ARROW_KEYS;

constexpr std::array CONTROLS = {
    tarn::DialogControl{IDC_DEFAULT_FOLDER,
                        ControlKind::CheckBox,
                        cs::NONE,
                        "既定のお気に入りフォルダを対象とする(&D)",
                        {6, 9, 139, 10}},
    tarn::DialogControl{IDC_USE_USER_FOLDER,
                        ControlKind::CheckBox,
                        cs::NONE,
                        "フォルダを指定する(&F)",
                        {6, 21, 81, 10}},
    tarn::DialogControl{
        IDC_USER_FOLDER, ControlKind::Edit, cs::AUTO_HSCROLL, "", {15, 33, 186, 12}},
    tarn::DialogControl{
        IDC_BROWSE_USER_FOLDER, ControlKind::PushButton, cs::NONE, "...", {204, 33, 15, 12}},
    tarn::DialogControl{IDC_ANALYZE_HTML,
                        ControlKind::CheckBox,
                        cs::NONE,
                        "HTMLを解析してアイコンURLを取得する(&A)",
                        {6, 102, 141, 10}},
    tarn::DialogControl{IDC_ANALYZE_FOUND,
                        ControlKind::CheckBox,
                        cs::NONE,
                        "お気に入りファイルにアイコンURLがあるときも解析する(&G)",
                        {15, 114, 184, 10}},
    tarn::DialogControl{IDC_SAVE_FAVICON_URL,
                        ControlKind::CheckBox,
                        cs::NONE,
                        "検出したアイコンのURLをお気に入りファイルに保存する(&S)",
                        {15, 126, 186, 10}},
    tarn::DialogControl{IDC_CREATE_LOG,
                        ControlKind::CheckBox,
                        cs::NONE,
                        "ログファイルを作成する(&L)",
                        {6, 147, 91, 10}},
    tarn::DialogControl{
        IDC_STATIC, ControlKind::StaticText, cs::NONE, "同時接続数(&N)", {18, 167, 44, 8}},
    tarn::DialogControl{IDC_CONNECT, ControlKind::Edit, NUMBER_EDIT, "", {63, 165, 25, 12}},
    tarn::DialogControl{IDC_CONNECT_SPIN, ControlKind::UpDown, BUDDY_UP_DOWN, "", {89, 167, 10, 6}},
    tarn::DialogControl{
        IDC_STATIC, ControlKind::StaticText, cs::NONE, "タイムアウト(s&ec)", {105, 167, 51, 8}},
    tarn::DialogControl{IDC_TIMEOUT, ControlKind::Edit, NUMBER_EDIT, "", {161, 165, 25, 12}},
    tarn::DialogControl{
        IDC_TIMEOUT_SPIN, ControlKind::UpDown, BUDDY_UP_DOWN, "", {187, 169, 10, 6}},
    tarn::DialogControl{
        IDOK, ControlKind::PushButton, cs::DEFAULT_BUTTON, "OK", {105, 186, 50, 14}},
    tarn::DialogControl{
        IDCANCEL, ControlKind::PushButton, cs::NONE, "キャンセル", {161, 186, 50, 14}},
    tarn::DialogControl{IDC_USE_OUTPUT_FOLDER,
                        ControlKind::CheckBox,
                        cs::NONE,
                        "このフォルダにアイコンを保存する(&Z)",
                        {6, 54, 123, 10}},
    tarn::DialogControl{
        IDC_OUTPUT_FOLDER, ControlKind::Edit, cs::AUTO_HSCROLL, "", {15, 66, 186, 12}},
    tarn::DialogControl{
        IDC_BROWSE_OUTPUT_FOLDER, ControlKind::PushButton, cs::NONE, "...", {204, 66, 15, 12}},
    tarn::DialogControl{IDC_STATIC,
                        ControlKind::StaticText,
                        cs::NONE,
                        "（注）ここの設定に関わらず、インターネット一時フォルダには保存します。",
                        {9, 81, 211, 8}},
};

// A modal frame with a caption and no system menu, so no close box.
constexpr tarn::DialogTemplate TEMPLATE = {
    IDD_FAVICON_SETTING, "設定 - Qelvari",         227,      207,
    {"IPAPGothic", 9},   tarn::dialog_style::NONE, CONTROLS,
};

} // namespace

const tarn::DialogTemplate& SettingsDialogTemplate() {
    return TEMPLATE;
}
