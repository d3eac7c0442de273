#include "foundation/util/Symbol.h"

#include <mutex>
#include <unordered_set>

namespace quenlark::foundation {

namespace {

struct InternTable {
    std::mutex mutex;
    std::unordered_set<std::string> texts; // node-based: element addresses never move
};

// Allocated once and never destroyed, so Symbols used by other statics' destructors
// stay valid until the process is gone.
InternTable& internTable() {
    static auto* table = new InternTable();
    return *table;
}

} // namespace

Symbol::Symbol(const std::string& source) {
    auto& table = internTable();
    const std::lock_guard lock(table.mutex);
    text = &*table.texts.insert(source).first;
}

std::ostream& operator<<(std::ostream& stream, const Symbol& symbol) {
    if (symbol.text) {
        stream.write(symbol.text->data(), static_cast<std::streamsize>(symbol.text->size()));
    }
    return stream;
}

Symbol operator""_sym(const char* characters, std::size_t length) {
    return Symbol(std::string(characters, length));
}

} // namespace quenlark::foundation
