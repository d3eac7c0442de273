/*
 * Tests the observer list shared by ObservableBang and ObservableValue. Attaching outside a pass
 * calls the new observer with Added at once, and notify() calls every attached observer with
 * Changed in the order they were attached. Attaching or detaching during a pass is deferred or
 * applied so that each pass stays consistent. A Harness names each function observer and logs
 * every call as "name:Event", so each case compares a single log with the expected order. Further
 * tests cover a throwing observer, unknown ids, id numbering, member-function observers, an
 * observable destroyed by its own observer, and empty functions.
 */
#include "foundation/observable/Observable.h"
#include "foundation/observable/ObservableBang.h"
#include "foundation/observable/ObservableValue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using quenlark::foundation::Observable;
using quenlark::foundation::ObservableBang;
using quenlark::foundation::ObservableEvent;
using quenlark::foundation::ObservableValue;

namespace {

using Log = std::vector<std::string>;

// Produces a log line such as "a:Changed"; any event other than Added is written as Changed.
std::string describe(const std::string& name, ObservableEvent event) {
    return name + (event == ObservableEvent::Added ? ":Added" : ":Changed");
}

// An observable with named function observers that write every call into one log.
struct Harness {
    using Reaction = std::function<void(Harness&, ObservableEvent)>;

    // Attaches a logging observer and stores its id under the name, so that reactions can later
    // remove it by name; the Added call is logged before the id is stored.
    std::uint64_t attach(const std::string& name, Reaction reaction = {}) {
        const auto id =
            subject.addObserver([this, name, reaction](Observable* source, ObservableEvent event) {
                EXPECT_EQ(source, &subject);
                log.push_back(describe(name, event));
                if (reaction) {
                    // The reaction runs after the call is logged, so anything it triggers shows up
                    // later in the log.
                    reaction(*this, event);
                }
            });
        ids[name] = id;
        return id;
    }

    // A reaction that runs only in the first Changed call it sees.
    static Reaction onFirstChange(std::function<void(Harness&)> action) {
        // The flag lives behind a shared pointer because the lambda is not mutable and is copied
        // on its way into addObserver; every copy then shares the same flag.
        auto done = std::make_shared<bool>(false);
        return [action, done](Harness& harness, ObservableEvent event) {
            if (event == ObservableEvent::Changed && !*done) {
                *done = true;
                action(harness);
            }
        };
    }

    ObservableBang subject;
    Log log;
    std::map<std::string, std::uint64_t> ids;
};

struct InPassCase {
    const char* name;
    std::function<void(Harness&)> run;
    Log expected;
};

TEST(Observable, ChangesAskedForDuringAPassAreDeferredAndConsistent) {
    const std::vector<InPassCase> cases = {
        {"an observer attached in a pass gets Added after the pass and comes last",
         [](Harness& h) {
             // In the first pass a asks for x, and x gets Added only after b's Changed; the second
             // notify then reaches a, b and x in that order.
             h.attach("a", Harness::onFirstChange([](Harness& inner) { inner.attach("x"); }));
             h.attach("b");
             h.subject.notify();
             h.subject.notify();
         },
         {"a:Added", "b:Added", "a:Changed", "b:Changed", "x:Added", "a:Changed", "b:Changed", "x:Changed"}},
        {"two observers attached in one pass get Added in the order asked",
         [](Harness& h) {
             h.attach("a", Harness::onFirstChange([](Harness& inner) {
                          inner.attach("x");
                          inner.attach("y");
                      }));
             h.subject.notify();
         },
         {"a:Added", "a:Changed", "x:Added", "y:Added"}},
        {"a later observer detached in a pass gets no further call",
         [](Harness& h) {
             // b is removed while a runs, before b's turn comes, so b misses this pass as well as
             // the later one.
             h.attach("a", Harness::onFirstChange(
                               [](Harness& inner) { inner.subject.removeObserver(inner.ids["b"]); }));
             h.attach("b");
             h.subject.notify();
             h.subject.notify();
         },
         {"a:Added", "b:Added", "a:Changed", "a:Changed"}},
        {"an observer detaching itself finishes its call and gets no more",
         [](Harness& h) {
             // a's own call still finishes and b still gets its Changed, but a is absent from the
             // second pass.
             h.attach("a", Harness::onFirstChange(
                               [](Harness& inner) { inner.subject.removeObserver(inner.ids["a"]); }));
             h.attach("b");
             h.subject.notify();
             h.subject.notify();
         },
         {"a:Added", "b:Added", "a:Changed", "b:Changed", "b:Changed"}},
        {"removing a waiting addition by id cancels it",
         [](Harness& h) {
             // x is cancelled before it is ever attached, so no x:Added appears in the log.
             h.attach("a", Harness::onFirstChange([](Harness& inner) {
                          const auto id = inner.attach("x");
                          inner.subject.removeObserver(id);
                      }));
             h.subject.notify();
             h.subject.notify();
         },
         {"a:Added", "a:Changed", "a:Changed"}},
        {"a nested notify reaches everyone; its attachment waits for the outermost pass",
         [](Harness& h) {
             // The inner notify runs a full pass inside a's call (a again, whose reaction is
             // already spent, then b). The outer pass then goes on to b, and x is added only when
             // the outer pass ends.
             h.attach("a", Harness::onFirstChange([](Harness& inner) {
                          inner.attach("x");
                          inner.subject.notify();
                      }));
             h.attach("b");
             h.subject.notify();
         },
         {"a:Added", "b:Added", "a:Changed", "a:Changed", "b:Changed", "b:Changed", "x:Added"}},
        {"a detach in a nested pass holds for the rest of the outer pass",
         [](Harness& h) {
             // Outer a starts an inner pass, and in it b removes c; the inner pass ends without c,
             // and the outer pass continues with b and also skips c.
             h.attach("a", Harness::onFirstChange([](Harness& inner) { inner.subject.notify(); }));
             h.attach("b", Harness::onFirstChange(
                               [](Harness& inner) { inner.subject.removeObserver(inner.ids["c"]); }));
             h.attach("c");
             h.subject.notify();
         },
         {"a:Added", "b:Added", "c:Added", "a:Changed", "a:Changed", "b:Changed", "b:Changed"}},
        {"an observer that detaches itself in its Added call is never attached",
         [](Harness& h) {
             struct SelfRemover {
                 void onEvent(Observable* source, ObservableEvent event) {
                     log->push_back(describe("self", event));
                     // Removes itself by object and member while its Added call is still running.
                     source->removeObserver(this, &SelfRemover::onEvent);
                 }
                 Log* log;
             };
             h.attach("a");
             SelfRemover remover{&h.log};
             h.subject.addObserver(&remover, &SelfRemover::onEvent);
             h.subject.notify();
         },
         {"a:Added", "self:Added", "a:Changed"}},
    };
    // Each case gets a fresh Harness, so ids and logs never carry over from one case to the next.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Harness harness;
        testCase.run(harness);
        EXPECT_EQ(harness.log, testCase.expected);
    }
}

TEST(Observable, AThrowingObserverEndsThePassAndLeavesTheObservableUsable) {
    Harness harness;
    // a asks for x and then throws. x is still attached, b misses the failed pass, and afterwards
    // the observable is no longer notifying, so c is added at once.
    harness.attach("a", Harness::onFirstChange([](Harness& inner) {
                       inner.attach("x");
                       throw std::runtime_error("observer failed");
                   }));
    harness.attach("b");
    EXPECT_THROW(harness.subject.notify(), std::runtime_error);
    EXPECT_FALSE(harness.subject.isNotifying());
    harness.attach("c"); // not deferred any more
    harness.subject.notify();
    EXPECT_EQ(harness.log, (Log{"a:Added", "b:Added", "a:Changed", "x:Added", "c:Added", "a:Changed",
                                "b:Changed", "x:Changed", "c:Changed"}));
}

TEST(Observable, AttachCallsAddedAtOnceAndEveryNotifyReachesEveryone) {
    ObservableValue<int> value(4);
    std::vector<std::pair<int, ObservableEvent>> seen;
    value.addObserver([&](Observable* source, ObservableEvent event) {
        // The cast relies on the source being this same ObservableValue.
        seen.emplace_back(static_cast<ObservableValue<int>*>(source)->value, event);
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(4, ObservableEvent::Added));
    value.value = 4; // same value: still notifies
    value.notify();
    value.notify();
    // One Added call plus two Changed calls.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], std::make_pair(4, ObservableEvent::Changed));
}

TEST(Observable, RemovingAnUnknownIdChangesNothing) {
    Harness harness;
    const auto id = harness.attach("a");
    // An id that was never issued, and a second removal of the same id, are both ignored; only a's
    // Added remains.
    harness.subject.removeObserver(id + 1000);
    harness.subject.removeObserver(id);
    harness.subject.removeObserver(id);
    harness.subject.notify();
    EXPECT_EQ(harness.log, (Log{"a:Added"}));
}

TEST(Observable, IdsIncreaseAndTheFirstOfAProcessIsOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // runs the statement in a fresh process
    // Earlier tests in this process have already taken ids, so the first id can only be checked in
    // a child process; exit code 0 means the ids were 1 and 2.
    EXPECT_EXIT(
        {
            ObservableBang bang;
            const auto first = bang.addObserver([](Observable*, ObservableEvent) {});
            const auto second = bang.addObserver([](Observable*, ObservableEvent) {});
            std::exit(first == 1 && second == 2 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    ObservableBang bang;
    const auto earlier = bang.addObserver([](Observable*, ObservableEvent) {});
    // In this process only the growth of ids can be checked.
    EXPECT_GT(bang.addObserver([](Observable*, ObservableEvent) {}), earlier);
}

struct Watcher {
    void first(Observable*, ObservableEvent event) { log.push_back(describe("first", event)); }
    void second(Observable*, ObservableEvent event) { log.push_back(describe("second", event)); }
    Log log;
};

TEST(Observable, MemberRemovalTakesEveryEntryOfThatObjectAndMember) {
    ObservableBang bang;
    Watcher watcher;
    Watcher other;
    bang.addObserver(&watcher, &Watcher::first);
    bang.addObserver(&watcher, &Watcher::first);
    bang.addObserver(&watcher, &Watcher::second);
    bang.addObserver(&other, &Watcher::first);
    // Removing by object and member drops both watcher.first entries but leaves watcher.second and
    // other.first in place.
    bang.removeObserver(&watcher, &Watcher::first);
    // Clears the Added calls logged when the observers were attached.
    watcher.log.clear();
    other.log.clear();
    bang.notify();
    EXPECT_EQ(watcher.log, (Log{"second:Changed"}));
    EXPECT_EQ(other.log, (Log{"first:Changed"}));
}

TEST(Observable, MemberRemovalDuringAPassCancelsWaitingAdditions) {
    ObservableBang bang;
    Watcher watcher;
    bool attached = false;
    bang.addObserver([&](Observable*, ObservableEvent event) {
        if (event == ObservableEvent::Changed && !attached) {
            attached = true;
            bang.addObserver(&watcher, &Watcher::first);
            // Inside the pass the member addition is waiting, and a newly built entry with the
            // same object and member matches it and cancels it, so watcher never gets even Added.
            bang.removeObserverEntry(
                std::make_shared<quenlark::foundation::ObservableClassMemberEntry<
                    Watcher, void (Watcher::*)(Observable*, ObservableEvent)>>(&watcher, &Watcher::first));
        }
    });
    bang.notify();
    bang.notify();
    EXPECT_TRUE(watcher.log.empty());
}

TEST(Observable, AnObserverMayDestroyTheObservableItIsCalledFrom) {
    auto bang = std::make_unique<ObservableBang>();
    int laterCalls = 0;
    bang->addObserver([&](Observable*, ObservableEvent event) {
        if (event == ObservableEvent::Changed) {
            // This second addition is still waiting when the observable is destroyed inside the
            // pass; the pass ends there and the later observer never gets a Changed call.
            bang->addObserver([](Observable*, ObservableEvent) {}); // waiting when it goes
            bang.reset();
        }
    });
    bang->addObserver(
        [&](Observable*, ObservableEvent event) { laterCalls += event == ObservableEvent::Changed; });
    bang->notify();
    EXPECT_EQ(bang, nullptr);
    EXPECT_EQ(laterCalls, 0);
}

TEST(Observable, EntriesCarryTheTypeNameOfTheirTarget) {
    Watcher watcher;
    const quenlark::foundation::ObservableClassMemberEntry<Watcher, decltype(&Watcher::first)> entry(
        &watcher, &Watcher::first);
    // The debug name contains the target class name, "Watcher".
    EXPECT_NE(entry.getDebugName().find("Watcher"), std::string::npos);
}

TEST(Observable, AnEmptyFunctionRaisesWhenAttached) {
    ObservableBang bang;
    EXPECT_THROW(bang.addObserver(quenlark::foundation::ObservableLambdaEntry::Function{}),
                 std::bad_function_call);
    // After the failure, notify() must not reach any entry for the empty function.
    bang.notify(); // the failed entry was not attached
}

} // namespace
