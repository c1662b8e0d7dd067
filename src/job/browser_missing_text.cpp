/*
 * Builds the message for a browser that could not start: a reason clause chosen by the failure
 * kind, followed by one fixed closing sentence.
 */
#include "job/browser_missing_text.h"

#include "tarn/browser/browser_profile.h"

std::string BrowserMissingText(tarn::BrowserFailure failure) {
    std::string reason;
    switch (failure) {
    case tarn::BrowserFailure::NotInstalled:
        reason = "ブラウザ（Chromium）がインストールされていないため、";
        break;
    case tarn::BrowserFailure::ProfileInUse:
        reason = "ブラウザのプロファイルが使用中のため、";
        break;
    case tarn::BrowserFailure::ProfileUnusable:
        reason = "ブラウザのプロファイルフォルダ（" + tarn::BrowserProfileFolder() +
                 "）を使用できないため、";
        break;
    case tarn::BrowserFailure::RunsAsRoot:
        reason = "管理者（root）として実行されているため、";
        break;
    // None and Other add no reason, so the text is the closing sentence alone.
    case tarn::BrowserFailure::None:
    case tarn::BrowserFailure::Other:
        break;
    }
    return reason + "ブラウザを起動できませんでした。ブラウザを使わずにアイコンを取得します。";
}
