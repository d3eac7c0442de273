/*
 * Lends decoder threads from one count that all decoders of the process share, guarded by a mutex.
 * borrowFor sizes a wish from the stream's picture area, grants what the bound still has, and
 * records the grant in a shared Loan. The decoder's destructor, its move assignment, the Loan's
 * destructor or Account::close gives that Loan back, and only the first of these to reach it
 * changes the count. AccountScope sets a thread-local account, so loans made on that thread are
 * entered in it. applyTo then puts the granted count on a codec context before it opens.
 */
#include "platform/media/DecodingThreads.h"

extern "C" {
#include <libavutil/cpu.h>
}

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace quenlark::platform::media {

namespace {

// A 1920 x 1080 stream has 2073600 pixels; 2073600 / 921600 = 2.25, rounded up to 3 threads.
constexpr double pixelsPerThread = 1280.0 * 720.0;
// FFmpeg warns above this many threads of one decoder.
constexpr int mostThreadsPerDecoder = 16;

int cores() {
    // Read once; the max keeps the count at least 1 even if av_cpu_count reports 0 or less.
    static const int count = std::max(av_cpu_count(), 1);
    return count;
}

struct SharedBound {
    std::mutex mutex;
    // Threads granted to all decoders and not yet given back.
    int lent = 0;
};

SharedBound& sharedBound() {
    static SharedBound bound;
    return bound;
}

// The account the calling thread borrows under, if any.
thread_local std::shared_ptr<DecodingThreads::Account> currentAccount;

// As FFmpeg's own default, one thread more than the cores where there are several: the
// caller's thread mostly waits for the others.
int mostForOneDecoder() {
    // For example, 8 cores give 9 threads, 20 cores give 16, and one core gives 1.
    return cores() > 1 ? std::min(cores() + 1, mostThreadsPerDecoder) : 1;
}

int wantedFor(const AVCodecParameters& stream) {
    // Negative sizes count as 0, and the product is taken in double so large dimensions cannot
    // overflow int.
    const double pixels = double(std::max(stream.width, 0)) * double(std::max(stream.height, 0));
    const int forSize = static_cast<int>(std::ceil(pixels / pixelsPerThread));
    // A stream with no size gives ceil(0) = 0, which the clamp raises to 1.
    return std::clamp(forSize, 1, mostForOneDecoder());
}

bool picturesStandAlone(const AVCodec& codec) {
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec.id);
    return descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY) != 0;
}

} // namespace

int DecodingThreads::limit() {
    return 4 * mostForOneDecoder();
}

bool DecodingThreads::decodersBorrow() {
    return mostForOneDecoder() > 1;
}

int DecodingThreads::lent() {
    auto& bound = sharedBound();
    const std::lock_guard lock(bound.mutex);
    return bound.lent;
}

DecodingThreads DecodingThreads::borrowFor(const AVCodecParameters& stream) {
    const int wanted = wantedFor(stream);
    if (wanted < 2)
        return {};
    auto loan = std::make_shared<Loan>();
    {
        auto& bound = sharedBound();
        const std::lock_guard lock(bound.mutex);
        // With a limit of 36, 34 lent and 3 wanted, 2 are granted; with 35 lent only 1 would be,
        // which is the caller's thread alone, so nothing is lent.
        const int granted = std::min(wanted, limit() - bound.lent);
        if (granted < 2)
            return {};
        bound.lent += granted;
        loan->threads = granted;
    }
    // This runs after the bound's lock is released, because giveBack takes that same non-recursive
    // mutex itself.
    if (currentAccount && !currentAccount->enter(loan)) {
        loan->giveBack();
        return {};
    }
    return DecodingThreads(std::move(loan));
}

DecodingThreads::DecodingThreads(DecodingThreads&& other) noexcept
    : loan(std::move(other.loan)), threadCount(std::exchange(other.threadCount, 0)) {}

DecodingThreads& DecodingThreads::operator=(DecodingThreads&& other) noexcept {
    if (this != &other) {
        if (loan)
            loan->giveBack();
        loan = std::move(other.loan);
        threadCount = std::exchange(other.threadCount, 0);
    }
    return *this;
}

DecodingThreads::~DecodingThreads() {
    if (loan)
        loan->giveBack();
}

// Touches the shared bound only while the threads are still lent: a decoder whose account
// closed leaves it alone, even when it closes while the process ends.
void DecodingThreads::Loan::giveBack() {
    // The exchange lets only one caller see a nonzero count, even when the decoder and its account
    // close on different threads at once.
    const int returned = threads.exchange(0);
    if (returned == 0)
        return;
    auto& bound = sharedBound();
    const std::lock_guard lock(bound.mutex);
    bound.lent -= returned;
}

bool DecodingThreads::Account::enter(const std::shared_ptr<Loan>& loan) {
    const std::lock_guard lock(mutex);
    if (closed)
        return false;
    // Loans already given back are dropped, so an account that lives long does not grow with every
    // decoder opened under it.
    std::erase_if(loans, [](const auto& each) { return each->threads == 0; });
    loans.push_back(loan);
    return true;
}

void DecodingThreads::Account::close() {
    std::vector<std::shared_ptr<Loan>> given;
    {
        const std::lock_guard lock(mutex);
        closed = true;
        // The loans are taken out under the account's lock and given back after it is released, so
        // that lock is never held while the bound's lock is taken.
        given.swap(loans);
    }
    for (const auto& loan : given)
        loan->giveBack();
}

DecodingThreads::AccountScope::AccountScope(std::shared_ptr<Account> account)
    : entered(std::move(account)), previous(std::exchange(currentAccount, entered)) {}

DecodingThreads::AccountScope::~AccountScope() {
    currentAccount = std::move(previous);
}

void DecodingThreads::applyTo(AVCodecContext& context) const {
    context.thread_count = count();
    const bool slicesOnly = context.codec != nullptr && picturesStandAlone(*context.codec) &&
                            (context.codec->capabilities & AV_CODEC_CAP_SLICE_THREADS) != 0;
    // Frame threads delay each picture's output. Intra-only codecs that can thread by slices
    // therefore use slices alone.
    context.thread_type = slicesOnly ? FF_THREAD_SLICE : FF_THREAD_FRAME | FF_THREAD_SLICE;
}

bool DecodingThreads::picturesComeAlone(const AVCodecContext& opened) {
    return opened.codec != nullptr && picturesStandAlone(*opened.codec) &&
           (opened.codec->capabilities & AV_CODEC_CAP_DELAY) == 0 &&
           opened.active_thread_type != FF_THREAD_FRAME;
}

} // namespace quenlark::platform::media
