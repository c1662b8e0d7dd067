/*
 * Names the program's user-facing texts by consecutive ids from 1000 and declares their lookup.
 * The ids must stay contiguous and in the same order as the text array in string_table.cpp, which
 * indexes by the id minus the first id. A new text needs the next free id here and its text
 * appended at the same place there.
 */
#pragma once

#include <string_view>

// Ids of the program's string table.
inline constexpr unsigned IDS_SELECT_TARGET_FOLDER = 1000;
inline constexpr unsigned IDS_SUMMARY_DEFAULT_FOLDER = 1001;
inline constexpr unsigned IDS_SUMMARY_USER_FOLDER = 1002;
inline constexpr unsigned IDS_SUMMARY_SAVE_FAVICON_URL = 1003;
inline constexpr unsigned IDS_SUMMARY_ANALYZE_HTML = 1004;
inline constexpr unsigned IDS_SUMMARY_CREATE_LOG = 1005;
inline constexpr unsigned IDS_SUMMARY_CONNECT = 1006;
inline constexpr unsigned IDS_SUMMARY_TIMEOUT = 1007;
inline constexpr unsigned IDS_FLAG_ON = 1008;
inline constexpr unsigned IDS_FLAG_OFF = 1009;
inline constexpr unsigned IDS_FOLDER_REQUIRED = 1010;
inline constexpr unsigned IDS_CANNOT_CLOSE_WHILE_RUNNING = 1011;
inline constexpr unsigned IDS_RUNTIME_MISSING = 1012;
inline constexpr unsigned IDS_FAVORITES_FOLDER_NOT_FOUND = 1013;
inline constexpr unsigned IDS_SUMMARY_ANALYZE_FOUND = 1014;
inline constexpr unsigned IDS_NO_FAVORITES = 1015;
inline constexpr unsigned IDS_SELECT_OUTPUT_FOLDER = 1016;
inline constexpr unsigned IDS_SUMMARY_OUTPUT_FOLDER = 1017;
inline constexpr unsigned IDS_SETTINGS_NOT_SAVED = 1018;
inline constexpr unsigned IDS_CLOSE_AGAIN_WITHOUT_SAVING = 1019;
inline constexpr unsigned IDS_FOLDER_LINE_BREAK = 1020;
// The last id: 1021 - 1000 + 1 gives the 22 entries of the text array.
inline constexpr unsigned IDS_SUMMARY_FILE_MANAGER_ICON = 1021;

// The text of a string-table entry; empty for an id the table does not hold.
std::string_view LoadResString(unsigned id);
