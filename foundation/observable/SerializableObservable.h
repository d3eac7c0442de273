#pragma once

#include "foundation/observable/ComplexObservable.h"
#include "foundation/observable/ObservableValue.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace quenlark::foundation {

// Reads and writes an observable as JSON, for the preferences store and the window state.
class SerializableObservableBase {
  public:
    virtual ~SerializableObservableBase() = default;

    virtual nlohmann::json toJson() const = 0;
    // Takes the value and notifies. A value that cannot be taken is refused: the observable
    // keeps its value, no observer is called, and the refusal is logged as a warning.
    virtual void fromJson(const nlohmann::json& json) = 0;
    virtual Observable* getObservable() const = 0;
};

namespace detail {

template <typename V>
V observedValueType(const ObservableValue<V>*); // only named in unevaluated contexts

template <typename T>
concept ObservableValueKind = requires(const T* observable) {
    observedValueType(observable);
};

template <typename T>
using ObservedValue = decltype(observedValueType(std::declval<const T*>()));

void logRefusedJson(const nlohmann::json& json, const char* reason);
[[noreturn]] void refuseOutOfRange(const nlohmann::json& json);
[[noreturn]] void refuseBooleanAsNumber(const nlohmann::json& json);

template <std::integral I, std::integral N>
I checkedInteger(N number, const nlohmann::json& json) {
    if (!std::in_range<I>(number)) {
        refuseOutOfRange(json);
    }
    return static_cast<I>(number);
}

// A JSON number as an integer: floating-point numbers are truncated toward zero; a number
// that the integer cannot hold is refused; any other JSON type gets the library's type error.
template <std::integral I>
I integerFromJson(const nlohmann::json& json) {
    using Type = nlohmann::json::value_t;
    switch (json.type()) {
    case Type::number_integer:
        return checkedInteger<I>(json.get<std::int64_t>(), json);
    case Type::number_unsigned:
        return checkedInteger<I>(json.get<std::uint64_t>(), json);
    case Type::number_float: {
        const double truncated = std::trunc(json.get<double>());
        const double upperBound = std::ldexp(1.0, std::numeric_limits<I>::digits);
        const double lowerBound = std::is_signed_v<I> ? -upperBound : 0.0;
        if (!(truncated >= lowerBound && truncated < upperBound)) {
            refuseOutOfRange(json);
        }
        return static_cast<I>(truncated);
    }
    default:
        return json.get<I>();
    }
}

// The JSON rules of the observable values: bool takes booleans only, strings take strings
// only, integers take numbers and booleans, enumerations take numbers only.
template <typename V>
V valueFromJson(const nlohmann::json& json) {
    if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, std::string>) {
        return json.get<V>();
    } else if constexpr (std::is_enum_v<V>) {
        if (json.is_boolean()) {
            refuseBooleanAsNumber(json);
        }
        return static_cast<V>(integerFromJson<std::underlying_type_t<V>>(json));
    } else {
        static_assert(std::is_integral_v<V>, "no JSON rule for this value type");
        return json.is_boolean() ? static_cast<V>(json.get<bool>()) : integerFromJson<V>(json);
    }
}

// Enumerations are written as their number, whatever JSON mapping their type may have.
template <typename V>
nlohmann::json valueToJson(const V& value) {
    if constexpr (std::is_enum_v<V>) {
        return static_cast<std::underlying_type_t<V>>(value);
    } else {
        return value;
    }
}

} // namespace detail

// The adapter of one observable: an ObservableValue<T> (or a type derived from one) of
// bool, std::string, an integer or an enumeration, or a ComplexObservable. It does not own
// the observable.
template <typename T>
requires detail::ObservableValueKind<T> || std::derived_from<T, ComplexObservable>
class SerializableObservable final : public SerializableObservableBase {
  public:
    explicit SerializableObservable(T* adapted) : observable(adapted) {}

    nlohmann::json toJson() const override {
        if constexpr (std::derived_from<T, ComplexObservable>) {
            return observable->getJson();
        } else {
            return detail::valueToJson(observable->value);
        }
    }

    void fromJson(const nlohmann::json& json) override {
        if constexpr (std::derived_from<T, ComplexObservable>) {
            replaceDocument(json);
        } else {
            assignValue(json);
        }
    }

    Observable* getObservable() const override { return observable; }

  private:
    // Only the conversion is guarded: an exception of an observer reaches the caller.
    void assignValue(const nlohmann::json& json) {
        using Value = detail::ObservedValue<T>;
        std::optional<Value> converted;
        try {
            converted = detail::valueFromJson<Value>(json);
        } catch (const std::exception& error) {
            detail::logRefusedJson(json, error.what());
            return;
        }
        observable->value = std::move(*converted);
        observable->notify();
    }

    void replaceDocument(const nlohmann::json& json) {
        try {
            observable->setJson(nlohmann::json(json));
        } catch (const std::exception& error) {
            detail::logRefusedJson(json, error.what());
        } catch (...) {
            detail::logRefusedJson(json, "unknown error");
        }
    }

    T* observable;
};

} // namespace quenlark::foundation
