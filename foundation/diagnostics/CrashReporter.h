#pragma once

#include <filesystem>
#include <string>

namespace quenlark::foundation {

struct CrashReporterOptions {
    // 0 is this application; 1 another product of the same maker.
    int product = 0;
    // The full version with build number, e.g. "2.1.9.293".
    std::string version;
    // The crash database: "sentry" in the settings folder.
    std::filesystem::path databaseFolder;
};

// Writes a local text report into "<databaseFolder>/reports" when the program crashes
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), but only while the user has given consent.
// The report holds the release name, the signal and a backtrace; nothing is uploaded.
// Consent is kept in the file "user-consent" ("1" or "0") of the database folder; without
// that file there is no consent. One reporter is active at a time; one that cannot set
// itself up logs why and leaves the program running without crash reports.
class CrashReporter {
  public:
    // Throws std::invalid_argument("Unknown product for Sentry configuration") for a
    // product other than 0 and 1.
    explicit CrashReporter(const CrashReporterOptions& options);
    // Puts back the signal handlers that were in place before.
    ~CrashReporter();

    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    // Gives or revokes consent and stores it in the database folder. Does nothing when the
    // reporter is not active.
    void setUserConsent(bool given);

    // Whether the crash handler is installed.
    bool isActive() const { return active; }

    // "lumatrope@" and the version for product 0; throws std::invalid_argument("Unknown
    // product for Sentry release name") for a product other than 0 and 1.
    static std::string getReleaseName(const CrashReporterOptions& options);

    // The stored consent of a database folder.
    static bool hasStoredConsent(const std::filesystem::path& databaseFolder);

  private:
    bool install(const CrashReporterOptions& options);
    void uninstall();

    std::filesystem::path consentFile;
    bool active = false;
};

} // namespace quenlark::foundation
