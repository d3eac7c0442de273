/*
 * Downloads a document over HTTP or HTTPS into a string with libcurl's easy interface. fetchText
 * sets up one blocking transfer whose write callback appends to a Transfer record and whose
 * progress callback polls the caller's cancellation flag. Both callbacks reach that record through
 * their user-data pointers.
 */
#include "foundation/update/HttpFetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace quenlark::foundation {
namespace {

constexpr std::size_t maximumDocumentSize = 4 * 1024 * 1024;

struct Transfer {
    std::string body;
    const std::atomic<bool>* cancelled;
    bool tooLarge = false;
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* userData) {
    auto& transfer = *static_cast<Transfer*>(userData);
    const auto bytes = size * count;
    // Returning fewer bytes than were given makes curl stop with a write error. With 4 MiB already
    // held, one more byte trips this, and tooLarge records why.
    if (transfer.body.size() + bytes > maximumDocumentSize) {
        transfer.tooLarge = true;
        return 0;
    }
    transfer.body.append(data, bytes);
    return bytes;
}

int abortWhenCancelled(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return makes curl abort the transfer at this progress call.
    return static_cast<Transfer*>(userData)->cancelled->load() ? 1 : 0;
}

void initializeCurlOnce() {
    static std::once_flag initialized;
    // curl_global_init must not run concurrently, so it runs once per process however many threads
    // fetch.
    std::call_once(initialized, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

std::string fetchText(const std::string& url, const std::atomic<bool>& cancelled) {
    initializeCurlOnce();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        throw std::runtime_error("cannot start a network transfer");

    Transfer transfer{{}, &cancelled};
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, abortWhenCancelled);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &transfer);

    const auto result = curl_easy_perform(curl.get());
    // The size check comes first because the aborted write also yields a curl error, whose text
    // would hide the reason.
    if (transfer.tooLarge)
        throw std::runtime_error("the document is larger than 4 MiB");
    if (result != CURLE_OK)
        throw std::runtime_error(errorText[0] != '\0' ? errorText : curl_easy_strerror(result));
    return std::move(transfer.body);
}

} // namespace quenlark::foundation
