/*
 * Tests SerializableObservable, the adapter that reads an observable from JSON and writes it back.
 * For value observables, fromJson accepts an input only if its JSON type suits the value type. For
 * a ComplexObservable it passes the whole document to the object. Each feeding case starts from a
 * known value and counts Changed calls: an accepted input must set the value and notify once, and
 * a refused one must leave both untouched. Further tests cover toJson output, types derived from a
 * value, observer exceptions and broken documents.
 */
#include "foundation/observable/SerializableObservable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using nlohmann::json;
using quenlark::foundation::ComplexObservable;
using quenlark::foundation::Observable;
using quenlark::foundation::ObservableEvent;
using quenlark::foundation::ObservableValue;
using quenlark::foundation::SerializableObservable;

namespace {

enum class Choice { First = 0, Second = 1, Third = 2 };

// Counts the Changed calls an observable makes.
template <typename T>
int changesWhileFeeding(T& observable, const json& input) {
    int changes = 0;
    // Only Changed calls are counted, so the Added call made at attachment is left out.
    const auto id = observable.addObserver(
        [&changes](Observable*, ObservableEvent event) { changes += event == ObservableEvent::Changed; });
    // A temporary adapter is enough, because the value is stored in the observable itself.
    SerializableObservable<T>(&observable).fromJson(input);
    // Removed before returning, so the observer never refers to changes after it is gone.
    observable.removeObserver(id);
    return changes;
}

template <typename V>
struct FeedCase {
    json input;
    V expected;
    bool accepted;
};

template <typename V>
void checkFeeding(const std::vector<FeedCase<V>>& cases, V initial) {
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.input.dump());
        ObservableValue<V> observable(initial);
        const int changes = changesWhileFeeding(observable, testCase.input);
        // A refused input must leave the initial value in place, whatever the case lists as
        // expected.
        EXPECT_EQ(observable.value, testCase.accepted ? testCase.expected : initial);
        EXPECT_EQ(changes, testCase.accepted ? 1 : 0);
    }
}

TEST(SerializableObservable, IntegerTakesNumbersAndBooleans) {
    // Fractions are cut toward zero (2.9 gives 2, -2.9 gives -2) and booleans become 1 or 0. A
    // number outside int range, such as 1e20 or 3000000000, is refused rather than wrapped, while
    // 2147483647.9 still fits after the cut.
    checkFeeding<int>(
        {
            {json(2.9), 2, true},
            {json(-2.9), -2, true},
            {json(true), 1, true},
            {json(false), 0, true},
            {json(720), 720, true},
            {json(-5), -5, true},
            {json(7u), 7, true},
            {json(2147483647.9), 2147483647, true},
            {json(1e20), 0, false},
            {json(-1e20), 0, false},
            {json(3000000000u), 0, false},
            {json(-3000000000LL), 0, false},
            {json("3"), 0, false},
            {json(nullptr), 0, false},
            {json::array({1}), 0, false},
            {json::object(), 0, false},
        },
        42);
}

TEST(SerializableObservable, EnumerationTakesNumbersButNoBooleans) {
    // Numbers select the enumerator with that value (2.9 gives Third after the cut), but true is
    // refused here, unlike for int.
    checkFeeding<Choice>(
        {
            {json(1), Choice::Second, true},
            {json(2.9), Choice::Third, true},
            {json(0u), Choice::First, true},
            {json(true), Choice::First, false},
            {json("1"), Choice::First, false},
            {json(1e20), Choice::First, false},
        },
        Choice::Third);
}

TEST(SerializableObservable, BooleanAndStringTakeOnlyTheirOwnType) {
    // Neither 1 nor "true" counts as a boolean, and the empty string is a valid string.
    checkFeeding<bool>({{json(true), true, true}, {json(1), false, false}, {json("true"), false, false}},
                       false);
    checkFeeding<std::string>({{json("abc"), "abc", true}, {json(""), "", true}, {json(1), "", false}},
                              "keep");
}

TEST(SerializableObservable, WritesPlainJsonValues) {
    ObservableValue<int> number(-3);
    ObservableValue<Choice> choice(Choice::Third);
    ObservableValue<bool> flag(true);
    ObservableValue<std::string> text("a b");
    EXPECT_EQ(SerializableObservable<ObservableValue<int>>(&number).toJson(), json(-3));
    // An enumeration is written as its underlying number, so Third becomes 2.
    EXPECT_EQ(SerializableObservable<ObservableValue<Choice>>(&choice).toJson(), json(2));
    EXPECT_EQ(SerializableObservable<ObservableValue<bool>>(&flag).toJson(), json(true));
    EXPECT_EQ(SerializableObservable<ObservableValue<std::string>>(&text).toJson(), json("a b"));
    // The adapter hands back exactly the observable it was given.
    EXPECT_EQ(SerializableObservable<ObservableValue<int>>(&number).getObservable(), &number);
}

// A value type of its own, as owners derive them.
struct Folder : ObservableValue<std::string> {};

TEST(SerializableObservable, AdaptsTypesDerivedFromAValue) {
    Folder folder;
    SerializableObservable<Folder> adapter(&folder);
    // A type derived from ObservableValue<std::string> is read and written just like the base
    // type.
    adapter.fromJson(json("/media"));
    EXPECT_EQ(folder.value, "/media");
    EXPECT_EQ(adapter.toJson(), json("/media"));
}

TEST(SerializableObservable, AnObserverExceptionIsNotSwallowed) {
    ObservableValue<int> number;
    number.addObserver([](Observable*, ObservableEvent event) {
        if (event == ObservableEvent::Changed) {
            throw std::runtime_error("observer failed");
        }
    });
    // The exception raised on Changed passes out of fromJson instead of being caught.
    EXPECT_THROW(SerializableObservable<ObservableValue<int>>(&number).fromJson(json(5)), std::runtime_error);
}

// A document that must be an object holding a "size" number.
class Document : public ComplexObservable {
  public:
    json toJson() const override { return {{"size", size}}; }
    // at() throws when "size" is missing or the document is no object, and get<int>() throws when
    // the value is no number.
    void fromJson(const json& document) override { size = document.at("size").get<int>(); }
    int size = 1;
};

TEST(SerializableObservable, ComplexObservableTakesWholeDocumentsAndRefusesBrokenOnes) {
    Document document;
    int changes = 0;
    document.addObserver(
        [&](Observable*, ObservableEvent event) { changes += event == ObservableEvent::Changed; });
    SerializableObservable<Document> adapter(&document);

    // One accepted document gives exactly one Changed call.
    adapter.fromJson(json{{"size", 3}});
    EXPECT_EQ(document.size, 3);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(adapter.toJson(), (json{{"size", 3}}));

    // Each of these makes Document::fromJson throw before size is assigned; the adapter must not
    // let the exception out, so size stays 3 and no Changed call is sent.
    for (const auto& broken : {json::array(), json{{"size", "big"}}, json(nullptr)}) {
        EXPECT_NO_THROW(adapter.fromJson(broken));
    }
    EXPECT_EQ(document.size, 3);
    EXPECT_EQ(changes, 1);
}

} // namespace
