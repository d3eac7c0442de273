#include "foundation/observable/Observable.h"

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <utility>

namespace quenlark::foundation {

namespace {

std::atomic<std::uint64_t> nextObserverId{0};

std::string readableTypeName(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

} // namespace

ObservableEntryBase::ObservableEntryBase(const std::type_info& target)
    : debugName(readableTypeName(target)) {}

ObservableLambdaEntry::ObservableLambdaEntry(Function target)
    : ObservableEntryBase(target.target_type()), id(++nextObserverId), function(std::move(target)) {}

bool ObservableLambdaEntry::equals(const ObservableEntryBase& other) const {
    const auto* entry = dynamic_cast<const ObservableLambdaEntry*>(&other);
    return entry != nullptr && entry->id == id;
}

// Registered on the observable for as long as a call into one of its entries runs. It learns
// when the observable is destroyed by that call, and, for an Added call, when the entry being
// attached is detached before it has joined the list.
class Observable::CallOut {
  public:
    explicit CallOut(Observable& caller, const ObservableEntryBase* entryBeingAttached = nullptr)
        : observable(&caller), outer(caller.innermostCallOut), attaching(entryBeingAttached) {
        caller.innermostCallOut = this;
    }
    ~CallOut() {
        if (observable != nullptr) {
            observable->innermostCallOut = outer;
        }
    }
    CallOut(const CallOut&) = delete;
    CallOut& operator=(const CallOut&) = delete;

    bool observableDestroyed() const { return observable == nullptr; }

    Observable* observable;
    CallOut* outer;
    const ObservableEntryBase* attaching;
    bool attachCancelled = false;
};

Observable::~Observable() {
    for (auto* callOut = innermostCallOut; callOut != nullptr; callOut = callOut->outer) {
        callOut->observable = nullptr;
    }
}

std::uint64_t Observable::addObserver(ObservableLambdaEntry::Function function) {
    auto entry = std::make_shared<ObservableLambdaEntry>(std::move(function));
    const auto id = entry->getId();
    addObserverEntry(entry);
    return id;
}

void Observable::removeObserver(std::uint64_t id) {
    detach(
        [id](const ObservableEntryBase& candidate) {
            const auto* entry = dynamic_cast<const ObservableLambdaEntry*>(&candidate);
            return entry != nullptr && entry->getId() == id;
        },
        true);
}

void Observable::addObserverEntry(const std::shared_ptr<ObservableEntryBase>& entry) {
    if (isNotifying()) {
        pendingAdds.push_back(entry);
        return;
    }
    attachNow(entry);
}

void Observable::removeObserverEntry(const std::shared_ptr<ObservableEntryBase>& entry) {
    detach([&entry](const ObservableEntryBase& candidate) { return entry->equals(candidate); }, false);
}

void Observable::notify() {
    const CallOut watch(*this);
    ++passDepth;
    try {
        // The list neither grows nor shrinks during a pass: additions wait in pendingAdds and
        // a detached entry leaves an empty slot behind.
        for (std::size_t index = 0; index < observers.size(); ++index) {
            auto* entry = observers[index].get();
            if (entry == nullptr) {
                continue;
            }
            entry->notify(this, ObservableEvent::Changed);
            if (watch.observableDestroyed()) {
                return;
            }
        }
    } catch (...) {
        if (!watch.observableDestroyed()) {
            endPass();
        }
        throw;
    }
    endPass();
}

// The entry is called before it joins the list, so a notify() from inside its Added call
// does not reach it.
void Observable::attachNow(std::shared_ptr<ObservableEntryBase> entry) {
    CallOut callOut(*this, entry.get());
    entry->notify(this, ObservableEvent::Added);
    if (!callOut.observableDestroyed() && !callOut.attachCancelled) {
        observers.push_back(std::move(entry));
    }
}

void Observable::detach(const EntryMatch& matches, bool firstOnly) {
    const bool found = detachAttached(matches, firstOnly);
    if (found && firstOnly) {
        return;
    }
    if (cancelPendingAdds(matches, firstOnly) && firstOnly) {
        return;
    }
    cancelAttachInProgress(matches, firstOnly);
}

bool Observable::detachAttached(const EntryMatch& matches, bool firstOnly) {
    bool found = false;
    for (auto& slot : observers) {
        if (slot == nullptr || !matches(*slot)) {
            continue;
        }
        found = true;
        pendingRemoves.push_back(std::move(slot));
        if (firstOnly) {
            break;
        }
    }
    if (!isNotifying()) {
        dropDetachedEntries();
    }
    return found;
}

bool Observable::cancelPendingAdds(const EntryMatch& matches, bool firstOnly) {
    bool found = false;
    for (auto pending = pendingAdds.begin(); pending != pendingAdds.end();) {
        if (matches(**pending)) {
            found = true;
            pending = pendingAdds.erase(pending);
            if (firstOnly) {
                break;
            }
        } else {
            ++pending;
        }
    }
    return found;
}

bool Observable::cancelAttachInProgress(const EntryMatch& matches, bool firstOnly) {
    bool found = false;
    for (auto* callOut = innermostCallOut; callOut != nullptr; callOut = callOut->outer) {
        if (callOut->attaching != nullptr && !callOut->attachCancelled && matches(*callOut->attaching)) {
            callOut->attachCancelled = true;
            found = true;
            if (firstOnly) {
                break;
            }
        }
    }
    return found;
}

void Observable::endPass() {
    if (--passDepth > 0) {
        return;
    }
    dropDetachedEntries();
    if (!applyingDeferred) {
        applyDeferred();
    }
}

// Attaches the additions asked for during the pass, in the order asked, each with its Added
// call. A throwing observer does not stop the others from being attached; the first
// exception is passed on afterwards.
void Observable::applyDeferred() {
    const CallOut watch(*this);
    applyingDeferred = true;
    std::exception_ptr firstFailure;
    while (!pendingAdds.empty()) {
        auto entry = std::move(pendingAdds.front());
        pendingAdds.pop_front();
        try {
            attachNow(std::move(entry));
        } catch (...) {
            if (!firstFailure) {
                firstFailure = std::current_exception();
            }
        }
        if (watch.observableDestroyed()) {
            break;
        }
    }
    if (!watch.observableDestroyed()) {
        applyingDeferred = false;
    }
    if (firstFailure) {
        std::rethrow_exception(firstFailure);
    }
}

// The detached entries die last, so that whatever their destruction sets off finds the
// observable in order.
void Observable::dropDetachedEntries() {
    if (pendingRemoves.empty()) { // no slot was emptied
        return;
    }
    const auto detached = std::move(pendingRemoves);
    pendingRemoves.clear();
    std::erase(observers, nullptr);
}

} // namespace quenlark::foundation
