#pragma once

// A dialog described as plain data, free of any widget toolkit, so that the program's dialogs can
// be kept as resources beside the string table. The layout helper turns one into widgets.

#include <cstdint>
#include <span>
#include <string_view>

// Command ids of the standard buttons, which are also the results of a modal dialog.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// The id of controls that nothing refers to (labels, frames).
inline constexpr int IDC_STATIC = -1;

namespace tarn {

enum class ControlKind {
    StaticText,
    GroupBox,
    PushButton,
    CheckBox,
    Edit,
    UpDown,
    ProgressBar,
    Icon,
};

// Style flags of a control; each kind reads the ones that apply to it.
namespace control_style {
inline constexpr std::uint32_t NONE = 0;
inline constexpr std::uint32_t DEFAULT_BUTTON = 1u << 0;
// Text alignment of static texts and edits; for an up-down control, the side of its buddy.
inline constexpr std::uint32_t ALIGN_RIGHT = 1u << 1;
inline constexpr std::uint32_t ALIGN_CENTER = 1u << 2;
inline constexpr std::uint32_t CENTER_VERTICAL = 1u << 3;
inline constexpr std::uint32_t DIGITS_ONLY = 1u << 4;
// A single-line edit always scrolls; a multi-line one without this flag wraps its lines.
inline constexpr std::uint32_t AUTO_HSCROLL = 1u << 5;
// Multi-line edits always scroll vertically; kept so that a template reads like its original.
inline constexpr std::uint32_t AUTO_VSCROLL = 1u << 6;
inline constexpr std::uint32_t MULTILINE = 1u << 7;
inline constexpr std::uint32_t READ_ONLY = 1u << 8;
inline constexpr std::uint32_t NO_BORDER = 1u << 9;
// A thin sunken frame around a static text or an empty static.
inline constexpr std::uint32_t STATIC_EDGE = 1u << 10;
inline constexpr std::uint32_t HIDDEN = 1u << 11;
// Up-down control: takes the edit before it as its buddy and shows its position there...
inline constexpr std::uint32_t AUTO_BUDDY = 1u << 12;
// ...and steps with the arrow keys pressed in the buddy.
inline constexpr std::uint32_t ARROW_KEYS = 1u << 13;
} // namespace control_style

// Window frame of the dialog itself.
namespace dialog_style {
inline constexpr std::uint32_t NONE = 0;
// A system menu brings the close box with it.
inline constexpr std::uint32_t SYSTEM_MENU = 1u << 0;
inline constexpr std::uint32_t MINIMIZE_BOX = 1u << 1;
} // namespace dialog_style

// Position and size in dialog units, which scale with the dialog's font.
struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct DialogControl {
    int id = IDC_STATIC;
    ControlKind kind = ControlKind::StaticText;
    std::uint32_t style = control_style::NONE;
    DialogRect rect;
    // The caption; for an icon, the name of the image to show.
    std::string_view text;
};

struct DialogFont {
    std::string_view family;
    int pointSize = 9;
};

struct DialogTemplate {
    int id = 0;
    std::string_view caption;
    int width = 0;
    int height = 0;
    DialogFont font;
    std::uint32_t style = dialog_style::NONE;
    // In creation order, which is also the tab order.
    std::span<const DialogControl> controls;
};

} // namespace tarn
