#include "tarn/ui/url_opener.h"

#include "tarn/profile/desktop_entry.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <memory>
#include <unistd.h>

namespace tarn {

namespace {

// Openers that hand the URL to a running desktop return at once; one that runs the browser
// itself returns only when the browser ends, so the wait is cut short.
constexpr int OPENER_WAIT_MS = 3000;
constexpr int QUERY_WAIT_MS = 5000;

// Exit codes of xdg-open.
constexpr int XDG_SYNTAX_ERROR = 1;
constexpr int XDG_FILE_MISSING = 2;
constexpr int XDG_TOOL_MISSING = 3;
constexpr int XDG_ACTION_FAILED = 4;

int MapOpenerExitCode(int exitCode) {
    switch (exitCode) {
    case 0:
        return OPEN_SUCCEEDED;
    case XDG_FILE_MISSING:
        return OPEN_ERROR_FILE_NOT_FOUND;
    case XDG_TOOL_MISSING:
    case XDG_ACTION_FAILED:
        return OPEN_ERROR_NO_ASSOCIATION;
    case XDG_SYNTAX_ERROR:
    default:
        return OPEN_ERROR_ASSOCIATION_INCOMPLETE;
    }
}

QStringList ToQStringList(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) {
        list.append(QString::fromStdString(text));
    }
    return list;
}

// A desktop id "vendor-name.desktop" may also stand for the file vendor/name.desktop.
QString LocateDesktopFile(const QString& desktopId) {
    const QString direct = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
    if (!direct.isEmpty() || !desktopId.contains(u'-')) {
        return direct;
    }
    QString inVendorFolder = desktopId;
    inVendorFolder[inVendorFolder.indexOf(u'-')] = u'/';
    return QStandardPaths::locate(QStandardPaths::ApplicationsLocation, inVendorFolder);
}

} // namespace

int OpenWithDesktop(const std::string& url) {
    auto opener = std::make_unique<QProcess>();
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->setStandardInputFile(QProcess::nullDevice());
    // Its own session, so that the handler it starts does not go down with this program's
    // terminal or process group.
    opener->setChildProcessModifier([] { ::setsid(); });
    opener->start(QStringLiteral("xdg-open"), {QString::fromStdString(url)});
    if (!opener->waitForStarted()) {
        return OPEN_ERROR_NO_ASSOCIATION;
    }
    if (!opener->waitForFinished(OPENER_WAIT_MS)) {
        QProcess* running = opener.release();
        running->setParent(QCoreApplication::instance());
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        return OPEN_SUCCEEDED;
    }
    if (opener->exitStatus() != QProcess::NormalExit) {
        return OPEN_ERROR_ASSOCIATION_INCOMPLETE;
    }
    return MapOpenerExitCode(opener->exitCode());
}

bool ReadDefaultWebHandler(std::string& command) {
    QProcess query;
    query.setStandardInputFile(QProcess::nullDevice());
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/http")});
    if (!query.waitForFinished(QUERY_WAIT_MS) || query.exitStatus() != QProcess::NormalExit ||
        query.exitCode() != 0) {
        return false;
    }
    // The answer may list several handlers; the first is the default.
    const QString desktopId =
        QString::fromLocal8Bit(query.readAllStandardOutput()).section(u';', 0, 0).trimmed();
    if (desktopId.isEmpty()) {
        return false;
    }
    QFile file(LocateDesktopFile(desktopId));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const std::optional<std::string> exec =
        ReadDesktopEntryValue(file.readAll().toStdString(), "Exec");
    if (!exec || exec->empty()) {
        return false;
    }
    command = *exec;
    return true;
}

bool StartDetached(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return false;
    }
    QStringList list = ToQStringList(arguments);
    const QString program = list.takeFirst();
    return QProcess::startDetached(program, list);
}

} // namespace tarn
