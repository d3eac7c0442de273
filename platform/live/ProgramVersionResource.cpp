/*
 * Extracts the ProductVersion from a Windows PE program file. readLayout checks the DOS and PE
 * headers, then reads the resource directory's address and the section table. Addresses in memory
 * (RVAs) are mapped to file offsets through those sections. readVersionResource then walks the
 * resource tree by type 16, its first name and its first language to a data entry, and reads that
 * entry's bytes. findVersionString parses those bytes. FileReader checks every read against the
 * file size, so any truncated or inconsistent field ends the whole chain with nothing.
 */
#include "platform/live/ProgramVersionResource.h"

#include "platform/live/VersionInfoBlock.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace quenlark::platform::live {

namespace {

constexpr std::uint32_t versionResourceType = 16;
// Caps the bytes read for the resource at 1 MiB, so a corrupt size field cannot cause a huge
// allocation.
constexpr std::uint32_t largestVersionResource = 1 << 20;
// In a resource directory entry, this high bit marks a target that is a subfolder; without it the
// target is a data entry.
constexpr std::uint32_t subfolderFlag = 0x80000000u;

// Little-endian values read at offsets of a file; every read is checked against its size.
class FileReader {
  public:
    explicit FileReader(const std::filesystem::path& file) : stream(file, std::ios::binary) {
        stream.seekg(0, std::ios::end);
        // If the file fails to open, the size is 0 and every later read fails its bounds check.
        size = stream ? static_cast<std::uint64_t>(stream.tellg()) : 0;
    }

    std::optional<std::vector<std::uint8_t>> bytes(std::uint64_t offset, std::uint32_t count) {
        // The check is written as count > size - offset, so offset + count cannot overflow.
        if (offset > size || count > size - offset)
            return std::nullopt;
        std::vector<std::uint8_t> data(count);
        stream.seekg(static_cast<std::streamoff>(offset));
        stream.read(reinterpret_cast<char*>(data.data()), count);
        if (!stream)
            return std::nullopt;
        return data;
    }

    std::optional<std::uint32_t> number(std::uint64_t offset, std::uint32_t width) {
        const auto data = bytes(offset, width);
        if (!data)
            return std::nullopt;
        std::uint32_t value = 0;
        // Bytes are combined from the last to the first, which is little-endian: the bytes 0x34
        // 0x12 with width 2 give 0x1234.
        for (std::uint32_t index = width; index-- > 0;)
            value = (value << 8) | (*data)[index];
        return value;
    }

  private:
    std::ifstream stream;
    std::uint64_t size = 0;
};

struct Section {
    std::uint32_t virtualAddress, virtualSize, fileOffset, fileSize;
};

// The program's sections and where its resource folder starts, as addresses in memory.
struct ProgramLayout {
    std::vector<Section> sections;
    std::uint32_t resourceAddress = 0;

    std::optional<std::uint64_t> toFileOffset(std::uint64_t address) const {
        for (const auto& section : sections) {
            // The range covers whichever size is larger, but only addresses below fileSize have
            // bytes in the file. For a section at 0x1000 with file offset 0x600, fileSize 0x400
            // and virtualSize 0x200, address 0x1100 maps to 0x700.
            const auto extent = std::max(section.virtualSize, section.fileSize);
            if (address >= section.virtualAddress && address - section.virtualAddress < extent) {
                const auto within = address - section.virtualAddress;
                if (within >= section.fileSize)
                    return std::nullopt;
                return section.fileOffset + within;
            }
        }
        return std::nullopt;
    }
};

std::optional<ProgramLayout> readLayout(FileReader& file) {
    // Offset 0x3c of the DOS header holds the file offset of the PE signature.
    const auto dosMagic = file.number(0, 2);
    const auto headerOffset = file.number(0x3c, 4);
    // Comparing an empty optional with a number is unequal, so a missing magic or signature also
    // rejects the file.
    if (dosMagic != 0x5a4d || !headerOffset || file.number(*headerOffset, 4) != 0x00004550)
        return std::nullopt;
    // The COFF header follows the 4-byte signature: the section count is at +2 and the optional
    // header's size at +16, and the optional header starts at +20.
    const std::uint64_t coffHeader = *headerOffset + 4;
    const auto sectionCount = file.number(coffHeader + 2, 2);
    const auto optionalHeaderSize = file.number(coffHeader + 16, 2);
    const std::uint64_t optionalHeader = coffHeader + 20;
    const auto magic = file.number(optionalHeader, 2);
    if (!sectionCount || !optionalHeaderSize || (magic != 0x10b && magic != 0x20b))
        return std::nullopt;
    // The data directories start 96 bytes into a PE32 optional header and 112 bytes into a PE32+
    // one; their count is the 4-byte field just before them.
    const std::uint64_t directories = optionalHeader + (magic == 0x10b ? 96 : 112);
    const auto directoryCount = file.number(directories - 4, 4);
    // The resource directory is entry 2, so at least three entries must exist and lie within the
    // declared optional header size.
    if (!directoryCount || *directoryCount < 3 || directories + 3 * 8 > optionalHeader + *optionalHeaderSize)
        return std::nullopt;
    ProgramLayout layout;
    // Each directory entry is 8 bytes (address, then size); only the address is needed here.
    const auto resourceAddress = file.number(directories + 2 * 8, 4);
    if (!resourceAddress || *resourceAddress == 0)
        return std::nullopt;
    layout.resourceAddress = *resourceAddress;
    // The section headers, 40 bytes each, follow the optional header at its declared size, not at
    // a size assumed from the magic.
    const std::uint64_t sectionTable = optionalHeader + *optionalHeaderSize;
    for (std::uint32_t index = 0; index < *sectionCount; ++index) {
        const auto header = file.bytes(sectionTable + index * 40, 40);
        if (!header)
            return std::nullopt;
        const auto word = [&](std::size_t at) {
            return std::uint32_t((*header)[at]) | std::uint32_t((*header)[at + 1]) << 8 |
                   std::uint32_t((*header)[at + 2]) << 16 | std::uint32_t((*header)[at + 3]) << 24;
        };
        // The fields at 8, 12, 16 and 20 are virtual size, virtual address, raw data size and raw
        // data offset, reordered here to Section's field order.
        layout.sections.push_back({word(12), word(8), word(20), word(16)});
    }
    return layout;
}

// One step down the resource tree: the entry of a folder with the given id, or its first
// entry when no id is asked for. The result is the entry's target, relative to the tree's root.
std::optional<std::uint32_t> findResourceEntry(FileReader& file, const ProgramLayout& layout,
                                               std::uint32_t folder, std::optional<std::uint32_t> id) {
    // Folder offsets inside the tree are relative to the resource root, so the root's address is
    // added before mapping.
    const auto folderOffset = layout.toFileOffset(std::uint64_t(layout.resourceAddress) + folder);
    if (!folderOffset)
        return std::nullopt;
    // A folder's header is 16 bytes, with counts of named and numbered entries at 12 and 14; its
    // 8-byte entries follow, named ones first.
    const auto namedCount = file.number(*folderOffset + 12, 2);
    const auto idCount = file.number(*folderOffset + 14, 2);
    if (!namedCount || !idCount)
        return std::nullopt;
    for (std::uint32_t index = 0; index < *namedCount + *idCount; ++index) {
        const auto entry = *folderOffset + 16 + std::uint64_t(index) * 8;
        const auto name = file.number(entry, 4);
        const auto target = file.number(entry + 4, 4);
        if (!name || !target)
            return std::nullopt;
        // When an id is asked for, named entries are skipped because their first field is not an
        // id; without an id, the first entry of either kind is taken.
        if (!id || (index >= *namedCount && *name == *id))
            return *target;
    }
    return std::nullopt;
}

// The bytes of the first version resource: type 16, its first name, its first language.
std::optional<std::vector<std::uint8_t>> readVersionResource(FileReader& file, const ProgramLayout& layout) {
    std::uint32_t folder = 0;
    // The type step and the name step must both lead to subfolders; the leftover folder offset is
    // the language folder.
    for (const auto id :
         {std::optional<std::uint32_t>(versionResourceType), std::optional<std::uint32_t>()}) {
        const auto target = findResourceEntry(file, layout, folder, id);
        if (!target || !(*target & subfolderFlag))
            return std::nullopt;
        folder = *target & ~subfolderFlag;
    }
    // The language step leads to a data entry rather than to a folder.
    const auto dataEntry = findResourceEntry(file, layout, folder, std::nullopt);
    // The third step must lead to a data entry, so here the subfolder bit has to be clear.
    if (!dataEntry || (*dataEntry & subfolderFlag))
        return std::nullopt;
    const auto entryOffset = layout.toFileOffset(std::uint64_t(layout.resourceAddress) + *dataEntry);
    if (!entryOffset)
        return std::nullopt;
    // A data entry holds the data's address as an RVA of the image, not relative to the resource
    // root, so it is mapped without adding resourceAddress.
    const auto dataAddress = file.number(*entryOffset, 4);
    const auto dataSize = file.number(*entryOffset + 4, 4);
    if (!dataAddress || !dataSize || *dataSize > largestVersionResource)
        return std::nullopt;
    const auto dataOffset = layout.toFileOffset(*dataAddress);
    if (!dataOffset)
        return std::nullopt;
    return file.bytes(*dataOffset, *dataSize);
}

} // namespace

std::optional<std::string> readProductVersion(const std::filesystem::path& programFile) {
    FileReader file(programFile);
    const auto layout = readLayout(file);
    if (!layout)
        return std::nullopt;
    const auto resource = readVersionResource(file, *layout);
    if (!resource)
        return std::nullopt;
    // Parsing the version blocks and choosing the string table belong to findVersionString.
    return findVersionString(*resource, "ProductVersion");
}

} // namespace quenlark::platform::live
