#pragma once

#include <filesystem>

// The log file: diagnostics for after the fact, written through spdlog's default logger
// (spdlog::info, spdlog::error, ... with "{}" formatting) from any thread.
namespace quenlark::logging {

// Makes the logger "quenlark" spdlog's default logger, writing to a rotating file at
// `path` (5,242,880 bytes, one backup "Log.1.txt"), info level and up, one line per record
// as "[date time.ms] [level] message" in local time ended by "\r\n", flushed every 5 s.
// A file that cannot be opened never stops the program: the logger then writes to
// standard output and the result is false.
bool initialize(const std::filesystem::path& path);

// Writes out everything every logger holds.
void flush();

// Flushes and drops every logger and installs a plain standard-output default logger, so
// that log calls made afterwards (late in shut-down, or by the next test) stay harmless.
void shutdown();

} // namespace quenlark::logging
