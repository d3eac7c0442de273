#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace quenlark::foundation {

class Observable;

// What an observer is told: Added once, when it is attached; Changed on every later notify().
enum class ObservableEvent { Added = 0, Changed = 1 };

// One observer of an Observable. The observable shares ownership of its entries; the objects
// the entries call are not owned, so an observer must be detached before it is destroyed.
class ObservableEntryBase {
  public:
    virtual ~ObservableEntryBase() = default;

    virtual void notify(Observable* source, ObservableEvent event) = 0;
    // Whether `other` stands for the same observer (used when removing).
    virtual bool equals(const ObservableEntryBase& other) const = 0;

    // The type name of the entry's target, for diagnostics only.
    const std::string& getDebugName() const { return debugName; }

  protected:
    explicit ObservableEntryBase(const std::type_info& target);

  private:
    std::string debugName;
};

// Calls a member function of an object.
template <typename C, typename F>
class ObservableClassMemberEntry final : public ObservableEntryBase {
  public:
    ObservableClassMemberEntry(C* target, F targetMember)
        : ObservableEntryBase(target ? typeid(*target) : typeid(C)), object(target), member(targetMember) {}

    void notify(Observable* source, ObservableEvent event) override { (object->*member)(source, event); }

    bool equals(const ObservableEntryBase& other) const override {
        if (typeid(other) != typeid(*this)) {
            return false;
        }
        const auto& entry = static_cast<const ObservableClassMemberEntry&>(other);
        return entry.object == object && entry.member == member;
    }

  private:
    C* object;
    F member;
};

// Calls a function object; identified by an id that is unique for the whole process.
class ObservableLambdaEntry final : public ObservableEntryBase {
  public:
    using Function = std::function<void(Observable*, ObservableEvent)>;

    // Takes the next id of the process: the first entry made gets 1; ids are never reused.
    explicit ObservableLambdaEntry(Function target);

    std::uint64_t getId() const { return id; }

    // Calling an empty function raises std::bad_function_call.
    void notify(Observable* source, ObservableEvent event) override { function(source, event); }
    bool equals(const ObservableEntryBase& other) const override;

  private:
    std::uint64_t id;
    Function function;
};

// Keeps an ordered list of observers and calls each of them, synchronously, on notify().
//
// An observer is called with Added as soon as it is attached (before it joins the list).
// Attaching or detaching while a notification pass runs (nested passes included) is
// deferred: additions are attached, with their Added call, when the outermost pass ends,
// and a detached entry is never called again, not even later in the running pass. Removing
// an entry whose addition is still waiting cancels the addition. An observer may throw: the
// pass stops, the observable is left consistent and the exception reaches the caller of
// notify(). An observer may even destroy the observable it is being called from.
//
// Not thread-safe: observables live on the message thread. Not copyable, because the
// observers were attached to this very object.
class Observable {
  public:
    Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;
    virtual ~Observable();

    // Attaches a function; returns the id that removes it (also when the attachment is deferred).
    std::uint64_t addObserver(ObservableLambdaEntry::Function function);

    template <typename C>
    void addObserver(C* object, void (C::*member)(Observable*, ObservableEvent)) {
        addObserverEntry(std::make_shared<MemberEntry<C>>(object, member));
    }

    // Removes the function entry with that id; an unknown id changes nothing.
    void removeObserver(std::uint64_t id);

    // Removes every entry for that object and member function.
    template <typename C>
    void removeObserver(C* object, void (C::*member)(Observable*, ObservableEvent)) {
        removeObserverEntry(std::make_shared<MemberEntry<C>>(object, member));
    }

    // Attaches an entry by the same rule as addObserver.
    void addObserverEntry(const std::shared_ptr<ObservableEntryBase>& entry);
    // Removes every attached or waiting entry that `entry` equals.
    void removeObserverEntry(const std::shared_ptr<ObservableEntryBase>& entry);

    // Calls every attached observer with Changed, in the order of attachment.
    void notify();

    bool isNotifying() const { return passDepth > 0; }

  private:
    template <typename C>
    using MemberEntry = ObservableClassMemberEntry<C, void (C::*)(Observable*, ObservableEvent)>;
    using EntryMatch = std::function<bool(const ObservableEntryBase&)>;
    class CallOut;

    void attachNow(std::shared_ptr<ObservableEntryBase> entry);
    void detach(const EntryMatch& matches, bool firstOnly);
    bool cancelAttachInProgress(const EntryMatch& matches, bool firstOnly);
    bool cancelPendingAdds(const EntryMatch& matches, bool firstOnly);
    bool detachAttached(const EntryMatch& matches, bool firstOnly);
    void endPass();
    void applyDeferred();
    void dropDetachedEntries();

    // Attached entries in order; a slot is emptied when its entry is detached during a pass
    // and the list is compacted when the outermost pass ends.
    std::vector<std::shared_ptr<ObservableEntryBase>> observers;
    // Entries attached during a pass, waiting for it to end.
    std::deque<std::shared_ptr<ObservableEntryBase>> pendingAdds;
    // Entries detached during a pass, kept alive until it ends (one may still be running).
    std::vector<std::shared_ptr<ObservableEntryBase>> pendingRemoves;
    // Nesting depth of notify(): deferred changes are applied only when it returns to 0.
    std::size_t passDepth = 0;
    bool applyingDeferred = false;
    // The innermost call into an entry still running, see CallOut.
    CallOut* innermostCallOut = nullptr;
};

} // namespace quenlark::foundation
