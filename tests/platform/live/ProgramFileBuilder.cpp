/*
 * Builds byte images for tests: a version resource tree of nested blocks, and a minimal Windows
 * program file whose only section, .rsrc, holds that resource; writeBytes then puts them on disk.
 * buildVersionResource makes blocks bottom up, so children are finished before their parent
 * measures its length. buildProgramFile takes the finished resource and lays its headers out
 * around it. All numbers are written little-endian through putNumber.
 */
#include "tests/platform/live/ProgramFileBuilder.h"

#include <fstream>

namespace quenlark::platform::live::testing {

namespace {

// Writes the low `width` bytes of `value` little-endian, growing the buffer with zeros when the
// field runs past its end.
void putNumber(Bytes& bytes, std::size_t offset, std::uint32_t value, int width) {
    if (bytes.size() < offset + width)
        bytes.resize(offset + width);
    for (int index = 0; index < width; ++index)
        bytes[offset + index] = std::uint8_t(value >> (8 * index));
}

void appendNumber(Bytes& bytes, std::uint32_t value, int width) {
    putNumber(bytes, bytes.size(), value, width);
}

// Zero-fills up to the next multiple of four bytes; a size already aligned is left as it is.
void padToFour(Bytes& bytes) {
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

// Each char becomes one two-byte unit, and a two-byte zero ends the text.
void appendText(Bytes& bytes, const std::string& text) {
    for (const char character : text)
        appendNumber(bytes, std::uint8_t(character), 2);
    appendNumber(bytes, 0, 2);
}

// One block: length, value length, type, key, value and children, each part on four bytes.
Bytes block(const std::string& key, const Bytes& value, std::uint16_t valueLength, bool isText,
            const std::vector<Bytes>& children) {
    // The six header bytes are left zero and filled in at the end, once the total size is known.
    Bytes bytes(6, 0);
    appendText(bytes, key);
    padToFour(bytes);
    bytes.insert(bytes.end(), value.begin(), value.end());
    for (const auto& child : children) {
        padToFour(bytes);
        bytes.insert(bytes.end(), child.begin(), child.end());
    }
    // The length covers key, value and every child, but not padding after the last child. For
    // textBlock("A", "B"): 6 header bytes, key 4 (10), pad to 12, value 4 gives length 16.
    putNumber(bytes, 0, std::uint32_t(bytes.size()), 2);
    putNumber(bytes, 2, valueLength, 2);
    putNumber(bytes, 4, isText ? 1 : 0, 2);
    return bytes;
}

Bytes textBlock(const std::string& key, const std::string& value) {
    Bytes encoded;
    appendText(encoded, value);
    // The value length counts characters plus the terminator, not bytes: "B" gives 2. Binary
    // blocks pass a byte count instead.
    return block(key, encoded, std::uint16_t(value.size() + 1), true, {});
}

} // namespace

Bytes buildVersionResource(const VersionResourceContent& content) {
    Bytes fixedInfo;
    appendNumber(fixedInfo, 0xfeef04bd, 4);
    // A 4-byte leading value, then zeros up to 52 bytes.
    fixedInfo.resize(52, 0);
    std::vector<Bytes> tables;
    for (const auto& [tableKey, strings] : content.stringTables) {
        std::vector<Bytes> entries;
        for (const auto& [name, value] : strings)
            entries.push_back(textBlock(name, value));
        tables.push_back(block(tableKey, {}, 0, true, entries));
    }
    Bytes translations;
    // Each translation is a 2-byte language followed by a 2-byte code page.
    for (const auto& [language, codePage] : content.translations) {
        appendNumber(translations, language, 2);
        appendNumber(translations, codePage, 2);
    }
    const auto translation =
        block("Translation", translations, std::uint16_t(translations.size()), false, {});
    return block(
        "VS_VERSION_INFO", fixedInfo, std::uint16_t(fixedInfo.size()), false,
        {block("StringFileInfo", {}, 0, true, tables), block("VarFileInfo", {}, 0, true, {translation})});
}

Bytes buildProgramFile(const Bytes& versionResource) {
    constexpr std::uint32_t sectionAddress = 0x1000, sectionFileOffset = 0x200, optionalHeaderSize = 240;
    constexpr std::uint32_t coffHeader = 0x44, optionalHeader = coffHeader + 20;
    Bytes section;
    // Each folder is 16 header bytes whose last two hold the entry count, then one 8-byte entry
    // (id and target): 24 bytes. This puts them at 0, 0x18 and 0x30, and the data entry at 0x48.
    const auto folder = [&](std::uint32_t id, std::uint32_t target) {
        section.resize(section.size() + 14, 0);
        appendNumber(section, 1, 2); // one entry with an id
        appendNumber(section, id, 4);
        appendNumber(section, target, 4);
    };
    // The top bit is set on the two targets that lead to a further folder and clear on the last,
    // which points at the data entry.
    folder(16, 0x80000000u | 0x18);
    folder(1, 0x80000000u | 0x30);
    folder(0x409, 0x48);
    appendNumber(section, sectionAddress + 0x58, 4);
    appendNumber(section, std::uint32_t(versionResource.size()), 4);
    // The data entry is 8 bytes (0x48 to 0x50); zeros fill up to 0x58, where the resource starts,
    // matching the address written above.
    section.resize(0x58, 0);
    section.insert(section.end(), versionResource.begin(), versionResource.end());

    // The headers all fit below 0x200, where the section's bytes begin.
    Bytes file(sectionFileOffset, 0);
    putNumber(file, 0, 0x5a4d, 2);
    // Offset 0x3c gives where the signature sits (0x40); the header after it starts at 0x44, and
    // the optional header 20 bytes later at 0x58.
    putNumber(file, 0x3c, 0x40, 4);
    putNumber(file, 0x40, 0x00004550, 4);
    putNumber(file, coffHeader, 0x8664, 2);
    putNumber(file, coffHeader + 2, 1, 2);
    putNumber(file, coffHeader + 16, optionalHeaderSize, 2);
    putNumber(file, optionalHeader, 0x20b, 2);
    putNumber(file, optionalHeader + 108, 16, 4);
    // Directories start 112 bytes into the optional header at 8 bytes each, so +16 is the one with
    // index 2, which gets the section's address and size.
    putNumber(file, optionalHeader + 112 + 16, sectionAddress, 4);
    putNumber(file, optionalHeader + 112 + 20, std::uint32_t(section.size()), 4);
    // The section header follows the 240-byte optional header, at 0x148.
    const auto sectionHeader = optionalHeader + optionalHeaderSize;
    for (int index = 0; index < 5; ++index)
        file[sectionHeader + index] = std::uint8_t(".rsrc"[index]);
    putNumber(file, sectionHeader + 8, std::uint32_t(section.size()), 4);
    putNumber(file, sectionHeader + 12, sectionAddress, 4);
    putNumber(file, sectionHeader + 16, std::uint32_t(section.size()), 4);
    putNumber(file, sectionHeader + 20, sectionFileOffset, 4);
    file.insert(file.end(), section.begin(), section.end());
    return file;
}

void writeBytes(const std::filesystem::path& file, const Bytes& bytes) {
    // Creates missing parent folders first, so a path in a fresh temporary folder works.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace quenlark::platform::live::testing
