#pragma once

#include "platform/media/FfmpegHandles.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace quenlark::platform::media {

// The threads one open decoder decodes with, borrowed from a bound that all decoders of the
// process share and given back when the decoder goes: many clips open at once never start
// more threads than the bound, however many there are. A decoder that finds the bound used
// up decodes on its caller's thread alone, as small pictures always do.
//
// The bound counts threads that decode for someone. A decoder let go of while still in use
// on its own thread (a reader retired while its read blocks on a stalled file) gives its
// share back at once through the account of that thread: its threads live on until the
// decoder closes, but decode at most the picture under way, so they no longer count.
class DecodingThreads {
    struct Loan;

  public:
    // What the decoders of one thread borrow, for whoever lets that thread go: closing it
    // gives every share back at once, and grants nothing borrowed under it from then on.
    class Account {
      public:
        void close();

      private:
        friend class DecodingThreads;
        // Whether the loan may be made; entered in the account when it is.
        bool enter(const std::shared_ptr<Loan>& loan);

        std::mutex mutex;
        bool closed = false;
        std::vector<std::shared_ptr<Loan>> loans;
    };

    // While it lives, what its thread borrows is borrowed under `account`.
    class AccountScope {
      public:
        explicit AccountScope(std::shared_ptr<Account> account);
        ~AccountScope();
        AccountScope(const AccountScope&) = delete;
        AccountScope& operator=(const AccountScope&) = delete;

      private:
        std::shared_ptr<Account> entered;
        std::shared_ptr<Account> previous;
    };

    // Threads all open decoders may start together: four times what one decoder takes at
    // most (the cores this process may use, and one more). A clip whose pictures stand alone
    // holds two lots while it plays forward (slices for jumps, a pipeline for playing on), so
    // that is enough for two large clips at full speed while one replaces another.
    static int limit();
    // Whether decoders borrow threads at all: not where the process may use one core only,
    // on which every decoder decodes on its caller's thread.
    static bool decodersBorrow();
    // Threads lent now: those of open decoders, less those of closed accounts.
    static int lent();

    // Threads for pictures of the stream's size: one for each 1280 x 720 pixels of picture,
    // one more than the cores at most, and what the bound still has.
    static DecodingThreads borrowFor(const AVCodecParameters& stream);

    DecodingThreads() = default;
    DecodingThreads(DecodingThreads&& other) noexcept;
    DecodingThreads& operator=(DecodingThreads&& other) noexcept;
    ~DecodingThreads();

    // Threads the decoder decodes with; 1 is its caller's thread alone. It keeps them when
    // its account closes: the bound no longer counts them.
    int count() const { return threadCount > 1 ? threadCount : 1; }
    // Sets the count and the kind of threading on a context not yet opened: slices of one
    // picture for codecs whose pictures all stand alone (no delay after a seek), else
    // several pictures at once, or slices where the codec cannot do that.
    void applyTo(AVCodecContext& context) const;
    // Whether an opened decoder gives each picture out of its own packet at once: pictures
    // that stand alone, decoded without a delay of its own or of frame threads.
    static bool picturesComeAlone(const AVCodecContext& opened);

  private:
    // Threads lent and not yet given back; given back once, by whichever comes first: the
    // decoder closing or its account closing.
    struct Loan {
        std::atomic<int> threads{0};
        ~Loan() { giveBack(); }
        void giveBack();
    };

    explicit DecodingThreads(std::shared_ptr<Loan> granted)
        : loan(std::move(granted)), threadCount(loan->threads.load()) {}

    std::shared_ptr<Loan> loan;
    int threadCount = 0;
};

} // namespace quenlark::platform::media
