/*
 * Parses the tree of blocks in a VS_VERSIONINFO resource to fetch one string. readBlock decodes a
 * block's header and clamps every derived position into the block, and findChild walks a parent's
 * children one after another. findVersionString checks the root key, builds the string-table key
 * from VarFileInfo\Translation, descends StringFileInfo to that table and its entry, and converts
 * the UTF-16 value to UTF-8.
 */
#include "platform/live/VersionInfoBlock.h"

#include <cctype>
#include <cstdio>

namespace quenlark::platform::live {

namespace {

// One block of the resource: a length, a value length, a type, a zero-terminated UTF-16 key,
// then (each on a 4-byte boundary) the value and the child blocks.
struct Block {
    std::u16string key;
    std::size_t valueStart = 0;
    std::size_t valueLength = 0; // in bytes
    std::size_t childrenStart = 0;
    std::size_t end = 0;
};

std::size_t alignToFour(std::size_t offset) {
    // Rounds up to a multiple of four: 13 gives 16, and 16 stays 16.
    return (offset + 3) & ~std::size_t(3);
}

std::uint16_t readWord(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    // Little-endian, with no bounds check; readBlock and readText only call it with offset + 2
    // within the bytes.
    return std::uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

// The UTF-16 text from `start` up to a zero or `end`; `stop` receives where the text ended.
std::u16string readText(const std::vector<std::uint8_t>& bytes, std::size_t start, std::size_t end,
                        std::size_t& stop) {
    std::u16string text;
    std::size_t offset = start;
    // Without a zero before end, stop is where reading ended; an odd trailing byte is ignored.
    for (; offset + 2 <= end; offset += 2) {
        const auto unit = readWord(bytes, offset);
        if (unit == 0) {
            stop = offset + 2;
            return text;
        }
        text += char16_t(unit);
    }
    stop = offset;
    return text;
}

std::optional<Block> readBlock(const std::vector<std::uint8_t>& bytes, std::size_t start, std::size_t limit) {
    // A block needs at least its 6-byte header (length, value length, type) inside the limit.
    if (start + 6 > limit)
        return std::nullopt;
    const std::size_t length = readWord(bytes, start);
    const std::size_t valueLength = readWord(bytes, start + 2);
    const bool isText = readWord(bytes, start + 4) == 1;
    // A length below 6 would put a child's end at or before its start, so findChild could loop on
    // the same offset.
    if (length < 6 || start + length > limit)
        return std::nullopt;
    Block block;
    block.end = start + length;
    std::size_t keyEnd = 0;
    block.key = readText(bytes, start + 6, block.end, keyEnd);
    block.valueStart = std::min(alignToFour(keyEnd), block.end);
    // A text value's length counts UTF-16 units, so it is doubled to bytes: 5 becomes 10. Both
    // kinds are clamped to the bytes left in the block.
    block.valueLength = std::min(isText ? valueLength * 2 : valueLength, block.end - block.valueStart);
    // Children begin at the next 4-byte boundary after the value, and never past the block's end.
    block.childrenStart = std::min(alignToFour(block.valueStart + block.valueLength), block.end);
    return block;
}

bool sameKey(const std::u16string& key, const std::string& name) {
    if (key.size() != name.size())
        return false;
    for (std::size_t index = 0; index < key.size(); ++index) {
        // Only ASCII key units can match, compared without regard to case, so "productversion"
        // finds "ProductVersion".
        if (key[index] > 0x7f || std::tolower(static_cast<unsigned char>(key[index])) !=
                                     std::tolower(static_cast<unsigned char>(name[index])))
            return false;
    }
    return true;
}

std::optional<Block> findChild(const std::vector<std::uint8_t>& bytes, const Block& parent,
                               const std::string& key) {
    for (std::size_t offset = parent.childrenStart; offset < parent.end;) {
        const auto child = readBlock(bytes, offset, parent.end);
        // A malformed sibling ends the search, because the offset of the block after it cannot be
        // known.
        if (!child)
            return std::nullopt;
        if (sameKey(child->key, key))
            return child;
        // Siblings also start on 4-byte boundaries, so padding after a child is skipped.
        offset = alignToFour(child->end);
    }
    return std::nullopt;
}

std::string toUtf8(const std::u16string& text) {
    std::string result;
    for (std::size_t index = 0; index < text.size(); ++index) {
        char32_t code = text[index];
        // A high surrogate followed by a low one forms one code point: 0xD83D 0xDE00 gives
        // 0x1F600, written as four bytes. An unpaired surrogate is written as three bytes.
        if (code >= 0xd800 && code < 0xdc00 && index + 1 < text.size() && text[index + 1] >= 0xdc00 &&
            text[index + 1] < 0xe000)
            code = 0x10000 + ((code - 0xd800) << 10) + (text[++index] - 0xdc00);
        if (code < 0x80) {
            result += char(code);
        } else if (code < 0x800) {
            result += char(0xc0 | code >> 6);
            result += char(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            result += char(0xe0 | code >> 12);
            result += char(0x80 | (code >> 6 & 0x3f));
            result += char(0x80 | (code & 0x3f));
        } else {
            result += char(0xf0 | code >> 18);
            result += char(0x80 | (code >> 12 & 0x3f));
            result += char(0x80 | (code >> 6 & 0x3f));
            result += char(0x80 | (code & 0x3f));
        }
    }
    return result;
}

// The first translation as the string table's key: language and code page, eight hex digits.
std::optional<std::string> readFirstTranslation(const std::vector<std::uint8_t>& bytes, const Block& root) {
    const auto files = findChild(bytes, root, "VarFileInfo");
    const auto translation = files ? findChild(bytes, *files, "Translation") : std::nullopt;
    if (!translation || translation->valueLength < 4)
        return std::nullopt;
    char key[9];
    // The two words are written as uppercase hex: 0x0001 and 0x00A0 give "000100A0", matching how
    // string tables are keyed.
    std::snprintf(key, sizeof key, "%04hX%04hX", readWord(bytes, translation->valueStart),
                  readWord(bytes, translation->valueStart + 2));
    return std::string(key);
}

} // namespace

std::optional<std::string> findVersionString(const std::vector<std::uint8_t>& resource,
                                             const std::string& name) {
    // The root block must span from offset 0 and fit within the whole resource.
    const auto root = readBlock(resource, 0, resource.size());
    if (!root || !sameKey(root->key, "VS_VERSION_INFO"))
        return std::nullopt;
    const auto tableKey = readFirstTranslation(resource, *root);
    const auto strings = findChild(resource, *root, "StringFileInfo");
    const auto table = tableKey && strings ? findChild(resource, *strings, *tableKey) : std::nullopt;
    const auto value = table ? findChild(resource, *table, name) : std::nullopt;
    if (!value)
        return std::nullopt;
    std::size_t stop = 0;
    // The value is read up to its zero terminator, or up to the end of its clamped length.
    return toUtf8(readText(resource, value->valueStart, value->valueStart + value->valueLength, stop));
}

} // namespace quenlark::platform::live
