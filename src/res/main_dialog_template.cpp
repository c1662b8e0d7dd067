#include "res/main_dialog_template.h"

#include <array>

namespace {

using enum tarn::ControlKind;
using tarn::DialogControl;
namespace cs = tarn::control_style;

constexpr std::uint32_t NONE = cs::NONE;
constexpr std::uint32_t CONDITIONS_BOX =
    cs::MULTILINE | cs::READ_ONLY | cs::AUTO_HSCROLL | cs::AUTO_VSCROLL | cs::NO_BORDER;

// In template order, which is the tab order. Execute and Abort share one place; exactly one of
// them is shown at a time.
// clang-format off
constexpr std::array CONTROLS = {
    DialogControl{IDC_STATIC, Icon, NONE, {9, 9, 20, 20}, APP_ICON_LARGE},
    DialogControl{IDC_STATIC, StaticText, NONE, {36, 9, 147, 8}, "Qelvari Version 1.0"},
    DialogControl{IDC_STATIC, StaticText, NONE, {36, 21, 118, 8},
                  "お気に入りのアイコンを全て取得します。"},
    // Wider to the left than the 28 units it was drawn with, which the Latin letters of the
    // dialog font overflow; its right edge stays beside the link.
    DialogControl{IDC_STATIC, StaticText, cs::ALIGN_RIGHT, {183, 21, 34, 8}, "WebPage:"},
    DialogControl{IDC_WEB_LINK, StaticText, NONE, {222, 21, 54, 8}, MAKER_WEB_ADDRESS},
    DialogControl{IDC_STATIC, StaticText, cs::ALIGN_RIGHT, {195, 9, 22, 8}, "E-mail:"},
    DialogControl{IDC_MAIL_LINK, StaticText, NONE, {222, 9, 46, 8}, MAKER_MAIL_ADDRESS},
    DialogControl{IDC_STATIC, StaticText, NONE, {9, 42, 126, 8},
                  "以下の条件で検索し、アイコンを取得します"},
    DialogControl{IDC_STATIC, StaticText, cs::STATIC_EDGE, {9, 69, 210, 117}, ""},
    DialogControl{IDC_CONDITIONS, Edit, CONDITIONS_BOX, {15, 73, 198, 107}, ""},
    DialogControl{IDC_PROGRESS, ProgressBar, NONE, {9, 54, 210, 10}, ""},
    DialogControl{IDC_COUNTER, StaticText, cs::ALIGN_RIGHT, {222, 54, 39, 8}, "88888/88888"},
    DialogControl{IDC_STATIC, StaticText, cs::STATIC_EDGE, {0, 192, 282, 15}, ""},
    DialogControl{IDC_STATUS, StaticText, cs::CENTER_VERTICAL, {3, 195, 273, 9},
                  "処理内容を表示する"},
    DialogControl{IDOK, PushButton, NONE, {225, 171, 50, 14}, "閉じる"},
    DialogControl{IDC_SETTINGS, PushButton, NONE, {225, 90, 50, 14}, "設定(&S)"},
    DialogControl{IDC_EXECUTE, PushButton, cs::DEFAULT_BUTTON, {225, 69, 50, 14}, "実行(&E)"},
    DialogControl{IDC_ABORT, PushButton, cs::HIDDEN, {225, 69, 50, 14}, "中止(&A)"},
};
// clang-format on

// A system menu with its close box and a minimise box.
constexpr tarn::DialogTemplate TEMPLATE = {
    .id = IDD_QELVARI_DIALOG,
    .caption = "Qelvari",
    .width = 283,
    .height = 207,
    .font = {"IPAPGothic", 9},
    .style = tarn::dialog_style::SYSTEM_MENU | tarn::dialog_style::MINIMIZE_BOX,
    .controls = CONTROLS,
};

} // namespace

const tarn::DialogTemplate& MainDialogTemplate() {
    return TEMPLATE;
}
