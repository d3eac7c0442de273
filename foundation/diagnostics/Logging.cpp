/*
 * Sets up spdlog's default logger on a rotating file, falling back to standard output when the
 * file cannot be opened and then warning the user through the console. The formatter and periodic
 * flush are applied after either sink, so both share one format and flush schedule.
 */
#include "foundation/diagnostics/Logging.h"

#include "foundation/diagnostics/Console.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <memory>
#include <string>

namespace quenlark::logging {
namespace {

constexpr auto loggerName = "quenlark";
constexpr std::size_t maximumFileSize = 5242880;
constexpr std::size_t backupFiles = 1;

void installDefaultLogger(const spdlog::sink_ptr& sink) {
    // Dropping first lets initialize run again, since spdlog refuses to register a second logger
    // under a name already in use.
    spdlog::drop(loggerName);
    auto logger = std::make_shared<spdlog::logger>(loggerName, sink);
    spdlog::register_logger(logger);
    spdlog::set_default_logger(logger);
}

spdlog::sink_ptr makeFileSink(const std::filesystem::path& path) {
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path.string(), maximumFileSize,
                                                                       backupFiles, false);
    sink->set_level(spdlog::level::info);
    return sink;
}

} // namespace

bool initialize(const std::filesystem::path& path) {
    std::string failure;
    try {
        // The file sink's constructor throws spdlog_ex when the file cannot be opened, which
        // selects the fallback below.
        installDefaultLogger(makeFileSink(path));
    } catch (const spdlog::spdlog_ex& error) {
        failure = error.what();
        installDefaultLogger(std::make_shared<spdlog::sinks::stdout_sink_mt>());
    }
    spdlog::set_formatter(std::make_unique<spdlog::pattern_formatter>(
        "[%Y-%m-%d %H:%M:%S.%e] [%l] %v", spdlog::pattern_time_type::local, "\r\n"));
    spdlog::flush_every(std::chrono::seconds(5));
    if (failure.empty())
        return true;
    spdlog::error("Cannot open the log file, logging to standard output: {}", failure);
    // Level 1 makes this a console warning, not an error.
    foundation::Console::write(foundation::ConsoleMessage(1, "The log file could not be opened: " + failure));
    return false;
}

void flush() {
    spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) { logger->flush(); });
}

void shutdown() {
    // spdlog::shutdown flushes and drops every registered logger, the default one included, so a
    // new default is needed.
    spdlog::shutdown();
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("", std::make_shared<spdlog::sinks::stdout_sink_mt>()));
}

} // namespace quenlark::logging
