/*
 * Installs a POSIX handler for five crash signals that, while consent is set, writes a plain-text
 * report and then lets the signal end the process. All the handler needs lives in one static state
 * filled by install before any handler is set: the report folder and release name in fixed
 * buffers, the consent flag, and the actions and alternate stack it replaced so uninstall can
 * restore them. SignalSafeText builds the file name and header without allocating. A flag lets
 * only one reporter install at a time.
 */
#include "foundation/diagnostics/CrashReporter.h"

#include <spdlog/spdlog.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace quenlark::foundation {
namespace {

constexpr std::array crashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Room for the folder path and release name with their terminator; longer values make install give
// up.
constexpr std::size_t textCapacity = 4096;
constexpr int maximumFrames = 128;

// Everything the signal handler reads, prepared before any crash: the handler may only
// make async-signal-safe calls, so it allocates nothing and takes no locks.
struct CrashHandlerState {
    // Read by the handler and written by setUserConsent, possibly on different threads.
    std::atomic<bool> consent{false};
    char reportsFolder[textCapacity] = {};
    char releaseName[textCapacity] = {};
    std::array<struct sigaction, crashSignals.size()> previousActions{};
    stack_t previousAlternateStack{};
};

CrashHandlerState handlerState;
std::atomic<bool> handlerInstalled{false};
// The handler runs on this 64 KiB stack, so a crash from an exhausted stack on the installing
// thread can still write its report.
alignas(16) char alternateStack[64 * 1024];

// Builds one line of text in a fixed buffer without allocating.
class SignalSafeText {
  public:
    SignalSafeText& operator<<(const char* text) {
        // Text past the buffer's end is dropped silently; one byte is always kept for the
        // terminator text() adds.
        while (*text != '\0' && length < sizeof buffer - 1)
            buffer[length++] = *text++;
        return *this;
    }
    SignalSafeText& operator<<(unsigned long number) {
        char digits[24];
        int count = 0;
        // Digits come out least significant first, e.g. 407 gives '7','0','4', and the copy loop
        // below emits them reversed; the do-while makes 0 print as "0".
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0);
        while (count > 0 && length < sizeof buffer - 1)
            buffer[length++] = digits[--count];
        return *this;
    }
    SignalSafeText& operator<<(const void* address) {
        constexpr char hexDigits[] = "0123456789abcdef";
        auto value = reinterpret_cast<std::uintptr_t>(address);
        char digits[2 * sizeof value];
        int count = 0;
        do {
            digits[count++] = hexDigits[value % 16];
            value /= 16;
        } while (value != 0);
        *this << "0x";
        while (count > 0 && length < sizeof buffer - 1)
            buffer[length++] = digits[--count];
        return *this;
    }
    const char* text() {
        buffer[length] = '\0';
        return buffer;
    }
    void writeTo(int file) const {
        std::size_t written = 0;
        while (written < length) {
            // write may take fewer bytes than asked, so the rest is retried; an error or a
            // zero-byte write ends the report early.
            const auto result = ::write(file, buffer + written, length - written);
            if (result <= 0)
                return;
            written += static_cast<std::size_t>(result);
        }
    }

  private:
    // The 128 bytes beyond textCapacity leave room for "/crash-", the time, the pid and ".txt"
    // after a folder of up to textCapacity-1 characters.
    char buffer[textCapacity + 128] = {};
    std::size_t length = 0;
};

const char* signalName(int signalNumber) {
    switch (signalNumber) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

void writeReport(int signalNumber, const siginfo_t* info) {
    const auto now = static_cast<unsigned long>(std::time(nullptr));
    SignalSafeText fileName;
    // Seconds since the epoch and the process id form the name "crash-<seconds>-<pid>.txt".
    fileName << handlerState.reportsFolder << "/crash-" << now << "-" << static_cast<unsigned long>(getpid())
             << ".txt";
    // O_EXCL refuses an existing file rather than overwriting it; when no file can be made there
    // is no report, but the caller still re-raises the signal.
    const int file = ::open(fileName.text(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0)
        return;
    SignalSafeText header;
    header << "Release: " << handlerState.releaseName << "\n"
           << "Signal: " << static_cast<unsigned long>(signalNumber) << " (" << signalName(signalNumber)
           << ")\n"
           << "Address: " << static_cast<const void*>(info != nullptr ? info->si_addr : nullptr) << "\n"
           << "Time: " << now << "\n"
           << "Backtrace:\n";
    header.writeTo(file);
    void* frames[maximumFrames];
    const int frameCount = backtrace(frames, maximumFrames);
    // backtrace_symbols_fd writes straight to the file without allocating, unlike
    // backtrace_symbols.
    backtrace_symbols_fd(frames, frameCount, file);
    ::close(file);
}

extern "C" void handleCrashSignal(int signalNumber, siginfo_t* info, void*) {
    if (handlerState.consent.load())
        writeReport(signalNumber, info);
    // After the report the default action is restored and the signal raised again, so the process
    // ends with the original signal instead of returning into the faulting code.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signalNumber, &defaultAction, nullptr);
    raise(signalNumber);
}

bool copyInto(char (&target)[textCapacity], const std::string& text) {
    // The size must leave a byte for the terminator, so a text of exactly textCapacity characters
    // is refused.
    if (text.size() >= textCapacity)
        return false;
    std::memcpy(target, text.c_str(), text.size() + 1);
    return true;
}

bool isKnownProduct(int product) {
    return product == 0 || product == 1;
}

} // namespace

CrashReporter::CrashReporter(const CrashReporterOptions& options)
    : consentFile(options.databaseFolder / "user-consent") {
    // Checked before install, so a throwing constructor leaves no handler behind.
    if (!isKnownProduct(options.product))
        throw std::invalid_argument("Unknown product for Sentry configuration");
    active = install(options);
}

CrashReporter::~CrashReporter() {
    // A reporter that failed to install leaves the active one's handlers alone.
    if (active)
        uninstall();
}

std::string CrashReporter::getReleaseName(const CrashReporterOptions& options) {
    switch (options.product) {
    case 0:
        return "lumatrope@" + options.version;
    case 1:
        return "quenlark@" + options.version;
    default:
        throw std::invalid_argument("Unknown product for Sentry release name");
    }
}

bool CrashReporter::hasStoredConsent(const std::filesystem::path& databaseFolder) {
    std::ifstream file(databaseFolder / "user-consent");
    std::string text;
    // Only a first line of exactly "1" counts; a missing file makes getline fail and yields false.
    return std::getline(file, text) && text == "1";
}

void CrashReporter::setUserConsent(bool given) {
    if (!active)
        return;
    // The flag is set before the file is written, so the handler follows the new choice even when
    // storing it fails.
    handlerState.consent.store(given);
    std::ofstream file(consentFile, std::ios::trunc);
    file << (given ? "1" : "0");
    file.flush();
    if (!file)
        spdlog::error("Cannot store the crash report consent in {}", consentFile.string());
}

bool CrashReporter::install(const CrashReporterOptions& options) {
    // exchange claims the slot atomically; a second reporter sees true and stays inactive.
    if (handlerInstalled.exchange(true)) {
        spdlog::error("A crash reporter is already active; running this one without crash reports");
        return false;
    }
    const auto reportsFolder = options.databaseFolder / "reports";
    std::error_code error;
    std::filesystem::create_directories(reportsFolder, error);
    if (error || !copyInto(handlerState.reportsFolder, reportsFolder.string()) ||
        !copyInto(handlerState.releaseName, getReleaseName(options))) {
        spdlog::error("Cannot prepare the crash report folder {}; running without crash reports",
                      reportsFolder.string());
        // Releases the slot so a later reporter may try again.
        handlerInstalled = false;
        return false;
    }
    // Consent is loaded before any handler is set, so a crash right after install already follows
    // the stored choice.
    handlerState.consent.store(hasStoredConsent(options.databaseFolder));

    // The first backtrace loads the unwinder, which must not happen inside the handler.
    void* frame = nullptr;
    backtrace(&frame, 1);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, &handlerState.previousAlternateStack);

    struct sigaction action {};
    action.sa_sigaction = handleCrashSignal;
    // SA_SIGINFO passes the siginfo_t whose si_addr goes into the report; SA_ONSTACK runs the
    // handler on the alternate stack.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t index = 0; index < crashSignals.size(); ++index)
        sigaction(crashSignals[index], &action, &handlerState.previousActions[index]);
    return true;
}

void CrashReporter::uninstall() {
    for (std::size_t index = 0; index < crashSignals.size(); ++index)
        sigaction(crashSignals[index], &handlerState.previousActions[index], nullptr);
    stack_t current{};
    // The alternate stack belongs to a thread; the previous one is restored only when the calling
    // thread's is still this one.
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == alternateStack)
        sigaltstack(&handlerState.previousAlternateStack, nullptr);
    handlerState.consent.store(false);
    handlerInstalled = false;
}

} // namespace quenlark::foundation
