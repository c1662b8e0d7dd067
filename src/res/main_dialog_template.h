#pragma once

#include "tarn/dialog/dialog_template.h"

#include <string_view>

inline constexpr int IDD_QELVARI_DIALOG = 102;

// Controls of the main window.
inline constexpr int IDC_EXECUTE = 1000;
inline constexpr int IDC_SETTINGS = 1007;
inline constexpr int IDC_CONDITIONS = 1009;
inline constexpr int IDC_MAIL_LINK = 1010;
inline constexpr int IDC_WEB_LINK = 1011;
inline constexpr int IDC_PROGRESS = 1014;
inline constexpr int IDC_ABORT = 1017;
inline constexpr int IDC_COUNTER = 1018;
inline constexpr int IDC_STATUS = 1025;

// The application icon 128, by the names the window program gives its two images.
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr std::string_view APP_ICON_SMALL = ":/icons/qelvari-16.png";
inline constexpr std::string_view APP_ICON_LARGE = ":/icons/qelvari-32.png";

// The about area's links: what they show and where they lead. Short enough to fit between the
// links' left edge and the window's right edge.
inline constexpr std::string_view MAKER_WEB_ADDRESS = "qv.example.org";
inline constexpr std::string_view MAKER_WEB_PAGE = "https://qv.example.org/";
inline constexpr std::string_view MAKER_MAIL_ADDRESS = "qv@example.org";

// The main window, template 102.
const tarn::DialogTemplate& MainDialogTemplate();
