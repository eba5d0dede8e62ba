/*
 * Reads the library names and search paths that an ELF shared object gives the dynamic loader,
 * from a copy of the file in memory. readElfDynamicSection checks the header and program headers
 * through FileReader, collects the loadable segments, and then reads the dynamic entries and their
 * strings through MappedImage, by address and not by file offset. The first problem found ends the
 * read with a reason in error. Names already stored stay in section after a late failure, so its
 * content counts only when the result is true.
 */
#include "filter/external/ElfDynamicSection.h"

#include <cstring>

namespace {

constexpr uint8_t kMagic[4] = {0x7F, 'E', 'L', 'F'};
constexpr uint8_t kClass32 = 1;
constexpr uint8_t kClass64 = 2;
constexpr uint8_t kLittleEndian = 1;
constexpr uint8_t kBigEndian = 2;
constexpr uint16_t kSharedObject = 3;  // ET_DYN
constexpr uint32_t kLoadSegment = 1;   // PT_LOAD
constexpr uint32_t kDynamicSegment = 2;

// Dynamic tags.
constexpr int64_t kNull = 0;
constexpr int64_t kNeeded = 1;
constexpr int64_t kStringTable = 5;
constexpr int64_t kRpath = 15;
constexpr int64_t kRunpath = 29;
// These two tags also name libraries; their names end up in the needed list beside those of
// kNeeded.
constexpr int64_t kAuxiliary = 0x7ffffffd;
constexpr int64_t kFilter = 0x7fffffff;

/// Fixed-size fields of the file in its class and byte order; every read is checked against the size.
class FileReader {
  public:
    FileReader(const uint8_t* bytes, size_t size, bool wide, bool big)
        : mBytes(bytes), mSize(size), mWide(wide), mBig(big) {}

    bool wide() const { return mWide; }
    size_t size() const { return mSize; }

    bool unsignedAt(uint64_t offset, size_t width, uint64_t* value) const {
        // Subtracting after the first test avoids a sum that could wrap: with 64 bytes, offset 60
        // and width 8, 8 exceeds the 4 bytes left and the read fails.
        if (offset > mSize || width > mSize - offset) return false;
        *value = decode(mBytes + offset, width);
        return true;
    }
    /// A word of the class: 4 bytes in 32-bit files, 8 in 64-bit ones.
    bool wordAt(uint64_t offset, uint64_t* value) const { return unsignedAt(offset, mWide ? 8 : 4, value); }
    uint64_t decode(const uint8_t* p, size_t width) const {
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i) {
            // Takes the most significant byte first in either order, so the bytes 03 00 of a
            // little-endian file give 3. Width must not exceed 8.
            const uint8_t byte = mBig ? p[i] : p[width - 1 - i];
            value = value << 8 | byte;
        }
        return value;
    }
    // Does no check of its own; MappedImage compares the offset with size() before calling.
    uint8_t byteAt(uint64_t offset) const { return mBytes[offset]; }

  private:
    const uint8_t* mBytes;
    size_t mSize;
    bool mWide;
    bool mBig;
};

struct Segment {
    uint64_t vaddr;
    uint64_t offset;
    uint64_t fileSize;
    uint64_t memorySize;
};

/// Memory as the loader maps the loadable segments: each over whole pages, later segments over earlier
/// ones; file bytes up to the segment's file size, then zeros (or, when the segment has no zero fill, the
/// rest of the file's page); nothing outside.
class MappedImage {
  public:
    // Keeps a reference to the reader, which must outlive the image.
    MappedImage(const FileReader& file, std::vector<Segment> segments, uint64_t pageSize)
        : mFile(file), mSegments(std::move(segments)), mPage(pageSize) {}

    /// False where the loader maps nothing, or would read past the end of the file.
    bool byteAt(uint64_t address, uint8_t* out) const {
        // Segments may share a page even though their own ranges do not overlap, so the search
        // runs from the last one back and the first hit decides.
        for (auto it = mSegments.rbegin(); it != mSegments.rend(); ++it) {
            const Segment& s = *it;
            // With pages of 0x1000, a segment at 0x1234 of size 0x100 covers 0x1000 to 0x2000. If
            // its file offset is 0x234, address 0x1000 reads offset 0. For addresses above vaddr
            // the inner subtraction below wraps, and the outer one wraps back to offset + (address
            // - vaddr).
            const uint64_t start = s.vaddr - s.vaddr % mPage;
            const uint64_t end = roundUp(s.vaddr + s.memorySize);
            if (address < start || address >= end) continue;
            // offset and vaddr agree modulo the page, so the page before vaddr comes from the file too.
            const uint64_t offset = s.offset - (s.vaddr - address);
            if (address >= s.vaddr && address - s.vaddr >= s.fileSize) {
                if (s.memorySize > s.fileSize) {
                    *out = 0;
                    return true;
                }
                if (address >= roundUp(s.vaddr + s.fileSize)) return false;
            }
            if (offset < mFile.size()) {
                *out = mFile.byteAt(offset);
                return true;
            }
            // Past the end of the file but inside its last page: zeros; beyond it the access faults.
            if (offset - offset % mPage < mFile.size()) {
                *out = 0;
                return true;
            }
            return false;
        }
        return false;
    }

    // Goes byte by byte because a value may cross from one segment into the next. The buffer
    // limits width to 8.
    bool unsignedAt(uint64_t address, size_t width, uint64_t* value) const {
        uint8_t bytes[8];
        for (size_t i = 0; i < width; ++i) {
            if (address + i < address || !byteAt(address + i, &bytes[i])) return false;
        }
        *value = mFile.decode(bytes, width);
        return true;
    }

    bool stringAt(uint64_t address, std::string* out) const {
        out->clear();
        // The bound is inclusive to leave room for the terminator: a string of exactly
        // kElfMaxStringLength characters is accepted, a longer one is refused.
        for (size_t i = 0; i <= kElfMaxStringLength; ++i) {
            uint8_t c = 0;
            if (address + i < address || !byteAt(address + i, &c)) return false;
            if (c == 0) return true;
            out->push_back(static_cast<char>(c));
        }
        return false;
    }

  private:
    uint64_t roundUp(uint64_t value) const {
        // The sum cannot wrap, because segments ending within one page of the top of the address
        // space are refused while the headers are read.
        const uint64_t rest = value % mPage;
        return rest == 0 ? value : value + (mPage - rest);
    }

    const FileReader& mFile;
    std::vector<Segment> mSegments;
    uint64_t mPage;
};

void splitPath(const std::string& text, std::vector<std::string>* entries) {
    size_t start = 0;
    // Empty entries are kept: "a::b" gives "a", "" and "b", and an empty text gives one empty
    // entry.
    for (;;) {
        const size_t colon = text.find(':', start);
        entries->push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) return;
        start = colon + 1;
    }
}

bool fail(std::string* error, const char* reason) {
    *error = reason;
    return false;
}

}  // namespace

bool readElfDynamicSection(const uint8_t* bytes, size_t size, ElfDynamicSection* section, std::string* error,
                           uint64_t pageSize) {
    *section = ElfDynamicSection{};
    // The 16 bytes cover the identification block, so the class and byte order can be read
    // directly below.
    if (bytes == nullptr || size < 16 || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
        return fail(error, "not an ELF file");
    }
    // Accepts powers of two only: 0x1000 & 0xFFF is 0, while 0x1800 & 0x17FF is not.
    if (pageSize == 0 || (pageSize & (pageSize - 1)) != 0) return fail(error, "bad page size");
    const uint8_t elfClass = bytes[4];
    const uint8_t order = bytes[5];
    if ((elfClass != kClass32 && elfClass != kClass64) || (order != kLittleEndian && order != kBigEndian)) {
        return fail(error, "unknown ELF class or byte order");
    }
    const FileReader file(bytes, size, elfClass == kClass64, order == kBigEndian);
    const bool wide = file.wide();

    // The file header: e_type at 16; e_phoff after e_entry; e_phentsize and e_phnum after e_flags and e_ehsize.
    uint64_t type = 0;
    uint64_t programOffset = 0;
    uint64_t entrySize = 0;
    uint64_t count = 0;
    // e_entry starts at 24 and is one word long, hence 32 or 28. e_phentsize follows two offset
    // words, four bytes of flags and the two of e_ehsize: 32 + 16 + 6 = 54, or 28 + 8 + 6 = 42.
    const uint64_t phoffAt = wide ? 32 : 28;
    const uint64_t phentsizeAt = wide ? 54 : 42;
    if (!file.unsignedAt(16, 2, &type) || !file.wordAt(phoffAt, &programOffset) ||
        !file.unsignedAt(phentsizeAt, 2, &entrySize) || !file.unsignedAt(phentsizeAt + 2, 2, &count)) {
        return fail(error, "truncated ELF header");
    }
    if (type != kSharedObject) return fail(error, "not a shared object");
    const uint64_t minimumEntry = wide ? 56 : 32;
    // Larger entries are allowed, since the loop steps by entrySize and reads only the fields it
    // knows.
    if (entrySize < minimumEntry) return fail(error, "bad program header size");
    if (count == 0 || count > kElfMaxProgramHeaders) return fail(error, "bad program header count");
    // Both factors come from 16-bit fields, so the product cannot overflow 64 bits.
    if (programOffset > size || count * entrySize > size - programOffset) {
        return fail(error, "program headers outside the file");
    }

    std::vector<Segment> loads;
    bool hasDynamic = false;
    uint64_t dynamicAddress = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = programOffset + i * entrySize;
        uint64_t kind = 0;
        Segment s{};
        // 64-bit: p_type, p_flags, p_offset, p_vaddr, p_paddr, p_filesz, p_memsz; 32-bit: p_type, p_offset,
        // p_vaddr, p_paddr, p_filesz, p_memsz, p_flags.
        const uint64_t w = wide ? 8 : 4;
        // Counted from p_offset in words: p_vaddr is 1, p_filesz 3 and p_memsz 4, with p_paddr
        // skipped. In a 64-bit entry that gives 8, 16, 32 and 40; in a 32-bit one 4, 8, 16 and 20.
        const uint64_t first = wide ? 8 : 4;
        if (!file.unsignedAt(at, 4, &kind) || !file.wordAt(at + first, &s.offset) ||
            !file.wordAt(at + first + w, &s.vaddr) || !file.wordAt(at + first + 3 * w, &s.fileSize) ||
            !file.wordAt(at + first + 4 * w, &s.memorySize)) {
            return fail(error, "truncated program header");
        }
        if (kind == kLoadSegment) {
            if (s.memorySize < s.fileSize) return fail(error, "a segment smaller in memory than in the file");
            // MappedImage relies on this when it derives the file offset of bytes that lie before
            // vaddr in the same page.
            if (s.vaddr % pageSize != s.offset % pageSize) return fail(error, "a segment not aligned to its pages");
            // Rules out wrapping in the sums and page rounding that MappedImage does without
            // checks.
            if (s.vaddr + s.memorySize < s.vaddr || s.vaddr + s.memorySize > UINT64_MAX - pageSize ||
                s.offset + s.fileSize < s.offset) {
                return fail(error, "a segment beyond the address space");
            }
            // A segment without file bytes may carry any offset, as it is filled with zeros.
            if (s.fileSize > 0 && (s.offset >= size || s.fileSize > size - s.offset)) {
                return fail(error, "a segment outside the file");
            }
            if (!loads.empty() && s.vaddr < loads.back().vaddr + loads.back().memorySize) {
                return fail(error, "segments out of order or overlapping");
            }
            loads.push_back(s);
        } else if (kind == kDynamicSegment) {
            if (hasDynamic) return fail(error, "two dynamic segments");
            hasDynamic = true;
            dynamicAddress = s.vaddr;  // the loader reads the section where it is mapped, not at p_offset
        }
    }
    if (loads.empty()) return fail(error, "no loadable segment");
    // An object without a dynamic segment is valid and simply names nothing; section stays empty.
    if (!hasDynamic) return true;

    const MappedImage image(file, std::move(loads), pageSize);
    const uint64_t word = wide ? 8 : 4;
    struct Entry {
        int64_t tag;
        uint64_t value;
    };
    // The string table entry may come after the entries that use it, so offsets are collected
    // first and turned into text once the whole table has been read.
    std::vector<Entry> entries;
    bool hasStrings = false;
    uint64_t strings = 0;
    for (size_t i = 0;; ++i) {
        // The terminating null entry must come within the first kElfMaxDynamicEntries entries,
        // which bounds the loop on damaged input.
        if (i == kElfMaxDynamicEntries) return fail(error, "dynamic section without an end");
        const uint64_t at = dynamicAddress + i * 2 * word;
        if (at < dynamicAddress) return fail(error, "dynamic section beyond the address space");
        uint64_t rawTag = 0;
        uint64_t value = 0;
        if (!image.unsignedAt(at, word, &rawTag) || !image.unsignedAt(at + word, word, &value)) {
            return fail(error, "dynamic section outside the mapped segments");
        }
        // Tags are signed, so a 32-bit one is sign-extended: 0xFFFFFFFE becomes -2, as the same
        // tag would be in a 64-bit file.
        const int64_t tag = wide ? static_cast<int64_t>(rawTag) : static_cast<int32_t>(rawTag);
        if (tag == kNull) break;
        if (tag == kStringTable) {
            // The loader keeps the last one.
            hasStrings = true;
            strings = value;
        } else if (tag == kNeeded || tag == kRpath || tag == kRunpath || tag == kAuxiliary || tag == kFilter) {
            entries.push_back({tag, value});
        }
    }
    // Without names to resolve, a missing string table does not matter.
    if (entries.empty()) return true;
    if (!hasStrings) return fail(error, "names without a string table");
    for (const Entry& entry : entries) {
        std::string text;
        // The value is an offset into the string table, and the table's own value is an address,
        // so the sum is looked up in the mapped image.
        if (strings + entry.value < strings || !image.stringAt(strings + entry.value, &text)) {
            return fail(error, "a name outside the mapped segments or without an end");
        }
        if (entry.tag == kRpath) {
            // The flag records that the tag was present, separately from its entries; a repeated
            // tag appends to the same list.
            section->hasRpath = true;
            splitPath(text, &section->rpath);
        } else if (entry.tag == kRunpath) {
            section->hasRunpath = true;
            splitPath(text, &section->runpath);
        } else {
            // Names keep the order of the dynamic table, with the auxiliary and filter ones in
            // between.
            section->needed.push_back(text);
        }
    }
    return true;
}
