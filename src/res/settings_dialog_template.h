/*
 * Ids of the settings dialog and its controls, used both by the template table and by the dialog
 * class, which finds its controls by these ids. Each id must stay unique within the dialog, or one
 * control would shadow another.
 */
#pragma once

#include "tarn/dialog/dialog_template.h"

inline constexpr int IDD_FAVICON_SETTING = 129;

// Controls of the settings dialog.
inline constexpr int IDC_DEFAULT_FOLDER = 1003;
inline constexpr int IDC_USE_USER_FOLDER = 1004;
inline constexpr int IDC_USE_OUTPUT_FOLDER = 1005;
inline constexpr int IDC_TIMEOUT = 1009;
inline constexpr int IDC_CONNECT = 1010;
inline constexpr int IDC_BROWSE_USER_FOLDER = 1012;
inline constexpr int IDC_USER_FOLDER = 1013;
inline constexpr int IDC_OUTPUT_FOLDER = 1014;
inline constexpr int IDC_ANALYZE_HTML = 1015;
inline constexpr int IDC_SAVE_FAVICON_URL = 1016;
inline constexpr int IDC_BROWSE_OUTPUT_FOLDER = 1017;
inline constexpr int IDC_TIMEOUT_SPIN = 1019;
inline constexpr int IDC_CONNECT_SPIN = 1020;
inline constexpr int IDC_CREATE_LOG = 1021;
inline constexpr int IDC_ANALYZE_FOUND = 1026;

// The settings dialog, template 129.
const tarn::DialogTemplate& SettingsDialogTemplate();
