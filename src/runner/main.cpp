// qelvari-run: runs one icon collection job in the terminal, with the settings file and the log
// of the window program. Ctrl-C aborts the run as the Abort button does; a second
// Ctrl-C ends the program at once.

#include "job/favicon_exchange.h"
#include "job/favicon_messages.h"
#include "job/job_status_text.h"
#include "res/single_instance.h"
#include "runner/progress_view.h"
#include "settings/command_line.h"
#include "tarn/platform/message_sink.h"
#include "tarn/platform/module_path.h"
#include "tarn/platform/named_mutex.h"
#include "tarn/platform/program_file.h"
#include "tarn/thread/notification_queue.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <signal.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// Exit statuses of the instance guard, as listed in USAGE; 130 is 128 plus SIGINT's number 2, the
// shell's usual status for a run ended by Ctrl-C, and SIGTERM ends with it too.
constexpr int EXIT_ALREADY_RUNNING = 3;
constexpr int EXIT_NO_LOCK = 4;
constexpr int EXIT_INTERRUPTED = 130;

// Printed to stdout for --help, and to stderr after a refused option.
constexpr std::string_view USAGE =
    "Usage: qelvari-run [--settings FILE]\n"
    "       qelvari-run --help | -h | --version\n"
    "Gets the icon of every favorite, as the Qelvari window's Execute button does, and shows\n"
    "the progress here. Settings come from qelvari.ini beside the program (or FILE); the run log,\n"
    "when enabled, is qelvari.log beside the program. When the program's folder is not\n"
    "writable they are $XDG_CONFIG_HOME/qelvari/qelvari.ini and\n"
    "$XDG_STATE_HOME/qelvari/qelvari.log. Ctrl-C aborts the run; a second Ctrl-C ends at once.\n"
    "Exit status: 0 done, 1 stopped, 2 the runtime could not start, 10 no favorites,\n"
    "100 an unexpected error, 3 another instance runs, 4 the instance lock cannot be taken,\n"
    "64 bad usage or a settings file that cannot be read.\n";

// Written by the signal handler and read by the main loop on each pass; being atomic, it can be
// touched from the handler.
std::atomic<int> g_interrupts{0};

void OnInterrupt(int) {
    // The first signal only raises the count, so the loop asks the job to stop. At the second the
    // count was already 1, and _exit ends the process at once without destructors or stdio
    // flushing, which is what a signal handler may call.
    if (g_interrupts.fetch_add(1) >= 1) {
        ::_exit(EXIT_INTERRUPTED);
    }
}

// Message boxes of the job become lines on stderr, printed by the main thread between redraws
// of the progress line; the job does not wait for them.
class PendingMessages : public tarn::MessageSink {
public:
    // Called on the job's threads; it only queues the text under the lock, so the job never waits
    // for the terminal.
    void ShowMessage(std::string_view text) override {
        std::lock_guard lock(m_mutex);
        m_messages.emplace_back(text);
    }
    std::vector<std::string> Take() {
        std::lock_guard lock(m_mutex);
        // Swaps the whole list out under the lock, so the caller prints without holding it.
        return std::exchange(m_messages, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
};

// Starts the job and pumps its notification queue until the end notification comes, turning each
// one into a status, progress or end line. Every return first clears the message sink, because the
// sink is a local that dies with this call.
int RunJob(const FaviconSettings& settings, const std::filesystem::path& logFile) {
    PendingMessages messages;
    tarn::SetMessageSink(&messages);
    // The live line is drawn only when stdout is a terminal; otherwise each status change becomes
    // one plain line.
    ProgressView view(stdout, ::isatty(STDOUT_FILENO) != 0);
    auto showMessages = [&] {
        for (const std::string& message : messages.Take()) {
            view.Interject(message, stderr);
        }
    };

    tarn::NotificationQueue queue;
    JobServices services = RealJobServices();
    services.logFile = logFile;
    // The job keeps pointers to queue and settings, both of which outlive it in this call.
    NFaviconExchange job(&queue, &settings, std::move(services));
    job.Start();
    for (;;) {
        if (g_interrupts.load() > 0) {
            // Set on every pass once interrupted; the job still posts its end, which ends the loop
            // by the usual path.
            job.m_bStop = true;
        }
        // The 100 ms wait bounds how long Ctrl-C takes to reach the job and how long a pending
        // message waits to be printed.
        std::optional<tarn::Notification> notification = queue.Take(std::chrono::milliseconds(100));
        showMessages();
        if (!notification) {
            // The master posts its end before it ends, so an ended master with an empty queue
            // never got as far as its begin.
            if (!job.IsThreadRunning() && !(notification = queue.Take({}))) {
                tarn::SetMessageSink(nullptr);
                return JOB_NO_COM;
            }
            continue;
        }
        const std::uintptr_t code = notification->wParam;
        switch (notification->message) {
        case WM_FAVICON_BEGIN:
            // Only a notification whose wParam is the exchange signature counts, so another
            // message with the same id is passed over.
            if (code == tarn::EXCHANGE_SIGNATURE) {
                view.SetStatus(std::string(STATUS_TEXT_BEGIN));
            }
            break;
        case WM_FAVICON_END:
            if (code == tarn::EXCHANGE_SIGNATURE) {
                // The totals are read from the job's fields once its end notification has arrived.
                view.Finish(
                    EndText(job.m_nResult, job.m_nFound, job.m_nNotFound, job.m_nProcessed));
                tarn::SetMessageSink(nullptr);
                return job.m_nResult;
            }
            break;
        case WM_FAVICON_STATUS:
            if (code == STATUS_COLLECT_BEGIN) {
                view.SetStatus(std::string(STATUS_TEXT_COLLECTING));
            } else if (code == STATUS_COLLECT_END) {
                // The counts come from the job's fields at the time the notification is handled,
                // not from the notification itself.
                view.SetProgress(job.m_nProcessed, job.m_nFavorites);
            } else if (code == STATUS_ANALYZE_BEGIN) {
                view.SetStatus(AnalyzingText(notification->text));
            } else if (code == STATUS_ITEM_DONE) {
                view.SetProgress(job.m_nProcessed, job.m_nFavorites);
            }
            break;
        case WM_FAVICON_ITEM:
            if (code == ITEM_DOWNLOAD_BEGIN) {
                view.SetStatus(DownloadingText(notification->text));
            }
            break;
        default:
            break;
        }
    }
}

} // namespace

// Answers the command line before anything else, installs the interrupt handlers, takes the
// single-instance guard, and only then loads the settings and runs the job, so a refused second
// instance never reads or touches the settings.
int main(int argc, char** argv) {
    const CommandLine arguments = ParseCommandLine(argc, argv);
    if (const std::optional<int> status =
            AnswerCommandLine(arguments, "qelvari-run", USAGE, std::cout, std::cerr)) {
        return *status;
    }

    struct sigaction action {};
    // SIGTERM is handled like Ctrl-C: the first asks the job to stop, the second ends the program.
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    // The window program's files, whichever of the two programs runs.
    const std::filesystem::path folder = std::filesystem::path(tarn::GetModulePath()).parent_path();
#ifdef QELVARI_LOCK_FOLDER_FROM_ENVIRONMENT
    // Built so for the tests only, whose runs side by side each hold a lock of their own.
    if (const char* lockFolder = std::getenv("QELVARI_LOCK_FOLDER_FOR_TESTING")) {
        tarn::SetLockFolderForTesting(lockFolder);
    }
#endif
    // Lives until main returns, so the guard is held for the whole run.
    tarn::NamedMutex guard(SINGLE_INSTANCE_MUTEX);
    if (const auto refusal = TakeSingleInstanceGuard(guard)) {
        std::cerr << refusal->text << "\n";
        // A guard held by another instance gives 3; a lock that cannot be used at all gives 4.
        return refusal->heldElsewhere ? EXIT_ALREADY_RUNNING : EXIT_NO_LOCK;
    }
    FaviconSettings settings;
    std::vector<std::string> corrections;
    // A --settings file wins; otherwise the usual file is located beside the program or in the
    // user's config folder, as USAGE says. Each correction made while loading goes to stderr, and
    // the run goes on.
    settings.Load(arguments.settingsFile.value_or(
                      tarn::LocateProgramFile(folder / "qelvari.ini", tarn::UserFileKind::Config)),
                  &corrections);
    for (const std::string& correction : corrections) {
        std::cerr << correction << "\n";
    }
    return RunJob(settings,
                  tarn::LocateProgramFile(folder / "qelvari.log", tarn::UserFileKind::State));
}
