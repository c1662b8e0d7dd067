/*
 * Starts the program: answers the command line, makes sure a display is set, then runs the main
 * window through CQelvariApp with the settings file from the command line or the default one.
 */
#include "app/qelvari_app.h"
#include "settings/command_line.h"

#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string_view>

namespace {

constexpr int EXIT_NO_DISPLAY = 1;

constexpr std::string_view USAGE =
    "Usage: qelvari [--settings FILE]\n"
    "       qelvari --help | -h | --version\n"
    "Shows the Qelvari window, which gets the icon of every favorite. Settings come from\n"
    "qelvari.ini beside the program (or FILE), and the Close button saves them there. When the\n"
    "program's folder is not writable the file is $XDG_CONFIG_HOME/qelvari/qelvari.ini.\n"
    "qelvari-run runs the same job in a terminal.\n";

// An empty value counts as unset, and any one of the three variables is enough.
bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    // When AnswerCommandLine yields a status, the program ends with it before any Qt object
    // exists.
    const CommandLine arguments = ParseCommandLine(argc, argv);
    if (const std::optional<int> status =
            AnswerCommandLine(arguments, "qelvari", USAGE, std::cout, std::cerr)) {
        return *status;
    }
    // Without one, Qt would abort the program with a message about plugins.
    if (!HasDisplay()) {
        std::cerr << "qelvari: no display to show the window on (neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set); qelvari-run runs the job in a terminal.\n";
        return EXIT_NO_DISPLAY;
    }
    // Created only after the display check, since building it is what needs a display.
    const QApplication application(argc, argv);
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("qelvari"));
    CQelvariApp theApp(arguments.settingsFile.value_or(FaviconSettings::DefaultFile()));
    theApp.InitInstance();
    // InitInstance always returns false, so the exit status is 0 even when another instance was
    // running.
    return 0;
}
