// The dynamic section of a library is read where the loader maps it, in both ELF classes and byte orders;
// files cut short, damaged headers and addresses outside the mapped segments are refused without reading
// outside the bytes; the libraries the build makes read as their linker wrote them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ExternalTestSupport.h"
#include "filter/external/ElfDynamicSection.h"

namespace {

using Bytes = std::vector<uint8_t>;

/// A minimal shared object: file header, a loadable segment over the whole file at kBase, the dynamic
/// segment and its string table. Fields can be changed before bytes() lays it out.
struct TinyElf {
    static constexpr uint64_t kBase = 0x10000;
    bool wide = true;
    bool big = false;
    std::string runpath = "/opt/filters:$ORIGIN";
    std::string needed = "libhelper.so";
    uint64_t extraMemory = 0;        // zero fill after the file part
    int64_t stringTableShift = 0;    // added to DT_STRTAB
    bool decoyAtFileOffset = false;  // PT_DYNAMIC's p_offset names a second, harmless table

    size_t word() const { return wide ? 8 : 4; }
    size_t headerSize() const { return wide ? 64 : 52; }
    size_t programEntry() const { return wide ? 56 : 32; }

    void put(Bytes& b, size_t at, uint64_t value, size_t width) const {
        if (b.size() < at + width) b.resize(at + width);
        for (size_t i = 0; i < width; ++i) {
            const size_t shift = 8 * (big ? width - 1 - i : i);
            b[at + i] = uint8_t(value >> shift);
        }
    }

    Bytes bytes() const {
        Bytes b(headerSize() + 2 * programEntry(), 0);
        const size_t dynamicAt = b.size();
        const size_t entry = 2 * word();
        const size_t tables = decoyAtFileOffset ? 2 : 1;
        const size_t stringsAt = dynamicAt + tables * 4 * entry;
        // Strings: "\0", runpath, needed, the decoy's runpath.
        const std::string decoy = "/usr/lib";
        const uint64_t runpathName = 1;
        const uint64_t neededName = runpathName + runpath.size() + 1;
        const uint64_t decoyName = neededName + needed.size() + 1;
        Bytes strings(1, 0);
        for (const std::string* s : {&runpath, &needed, &decoy}) {
            strings.insert(strings.end(), s->begin(), s->end());
            strings.push_back(0);
        }
        const auto table = [&](size_t at, uint64_t runpathValue) {
            put(b, at, 5, word());  // DT_STRTAB
            put(b, at + word(), kBase + stringsAt + uint64_t(stringTableShift), word());
            put(b, at + entry, 29, word());  // DT_RUNPATH
            put(b, at + entry + word(), runpathValue, word());
            put(b, at + 2 * entry, 1, word());  // DT_NEEDED
            put(b, at + 2 * entry + word(), neededName, word());
            put(b, at + 3 * entry, 0, word());  // DT_NULL
            put(b, at + 3 * entry + word(), 0, word());
        };
        // With a decoy, the table at the file offset is harmless and the real one follows at the address.
        const size_t realAt = decoyAtFileOffset ? dynamicAt + 4 * entry : dynamicAt;
        if (decoyAtFileOffset) table(dynamicAt, decoyName);
        table(realAt, runpathName);
        b.resize(stringsAt);
        b.insert(b.end(), strings.begin(), strings.end());
        const uint64_t fileSize = b.size();

        const uint8_t ident[16] = {0x7F, 'E', 'L', 'F', uint8_t(wide ? 2 : 1), uint8_t(big ? 2 : 1), 1};
        std::memcpy(b.data(), ident, sizeof ident);
        put(b, 16, 3, 2);  // ET_DYN
        put(b, 18, 62, 2);
        put(b, 20, 1, 4);
        put(b, wide ? 32 : 28, headerSize(), word());  // e_phoff
        put(b, wide ? 52 : 40, headerSize(), 2);       // e_ehsize
        put(b, wide ? 54 : 42, programEntry(), 2);     // e_phentsize
        put(b, wide ? 56 : 44, 2, 2);                  // e_phnum
        const auto segment = [&](size_t at, uint32_t type, uint64_t offset, uint64_t vaddr, uint64_t filesz,
                                 uint64_t memsz) {
            put(b, at, type, 4);
            if (wide) {
                put(b, at + 8, offset, 8);
                put(b, at + 16, vaddr, 8);
                put(b, at + 24, vaddr, 8);
                put(b, at + 32, filesz, 8);
                put(b, at + 40, memsz, 8);
                put(b, at + 48, 4096, 8);
            } else {
                put(b, at + 4, offset, 4);
                put(b, at + 8, vaddr, 4);
                put(b, at + 12, vaddr, 4);
                put(b, at + 16, filesz, 4);
                put(b, at + 20, memsz, 4);
                put(b, at + 28, 4096, 4);
            }
        };
        segment(headerSize(), 1, 0, kBase, fileSize, fileSize + extraMemory);
        segment(headerSize() + programEntry(), 2, dynamicAt, kBase + realAt, 4 * entry, 4 * entry);
        return b;
    }
};

ElfDynamicSection read(const Bytes& bytes, bool* ok, std::string* error = nullptr) {
    ElfDynamicSection section;
    std::string why;
    *ok = readElfDynamicSection(bytes.data(), bytes.size(), &section, &why);
    if (error != nullptr) *error = why;
    return section;
}

}  // namespace

TEST(ElfDynamicSection, SearchPathsAndNeededNamesInEveryClassAndByteOrder) {
    for (bool wide : {true, false}) {
        for (bool big : {false, true}) {
            TinyElf elf;
            elf.wide = wide;
            elf.big = big;
            const std::string what = std::string(wide ? "64" : "32") + (big ? " big-endian" : " little-endian");
            bool ok = false;
            std::string error;
            const ElfDynamicSection section = read(elf.bytes(), &ok, &error);
            ASSERT_TRUE(ok) << what << ": " << error;
            EXPECT_TRUE(section.hasRunpath) << what;
            EXPECT_FALSE(section.hasRpath) << what;
            EXPECT_EQ(section.runpath, (std::vector<std::string>{"/opt/filters", "$ORIGIN"})) << what;
            EXPECT_EQ(section.needed, std::vector<std::string>{"libhelper.so"}) << what;
        }
    }
}

TEST(ElfDynamicSection, TheTableIsReadWhereItIsMappedNotAtItsFileOffset) {
    TinyElf elf;
    elf.decoyAtFileOffset = true;
    bool ok = false;
    const ElfDynamicSection section = read(elf.bytes(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(section.runpath, (std::vector<std::string>{"/opt/filters", "$ORIGIN"}));
}

TEST(ElfDynamicSection, NamesInTheZeroFillAreEmptyAndNamesOutsideTheMappingAreRefused) {
    TinyElf elf;
    elf.extraMemory = 64;
    elf.stringTableShift = 0x100000;
    bool ok = true;
    read(elf.bytes(), &ok);
    EXPECT_FALSE(ok) << "a table outside every segment";
    // The string table moved past the file part, into the zero fill: every name is "".
    TinyElf zeroFill;
    zeroFill.extraMemory = 8192;
    zeroFill.stringTableShift = 4096;
    const ElfDynamicSection section = read(zeroFill.bytes(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(section.runpath, std::vector<std::string>{""});
    EXPECT_EQ(section.needed, std::vector<std::string>{""});
}

TEST(ElfDynamicSection, CutOrDamagedFilesNeverReadOutsideTheirBytes) {
    for (bool wide : {true, false}) {
        TinyElf elf;
        elf.wide = wide;
        const Bytes whole = elf.bytes();
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            // Each cut copy lives in a buffer of its own size, so that a read past it is a fault.
            const Bytes part(whole.begin(), whole.begin() + long(cut));
            bool ok = true;
            read(part, &ok);
            EXPECT_FALSE(ok) << "cut at " << cut;
        }
        for (size_t i = 0; i < whole.size(); ++i) {
            for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(whole[i] ^ 0x80)}) {
                Bytes damaged = whole;
                damaged[i] = value;
                bool ok = false;
                const ElfDynamicSection section = read(damaged, &ok);
                if (ok) {
                    for (const std::string& name : section.needed) EXPECT_LE(name.size(), kElfMaxStringLength);
                }
            }
        }
    }
    bool ok = true;
    read(Bytes{0x7F, 'E', 'L', 'F'}, &ok);
    EXPECT_FALSE(ok);
}

TEST(ElfDynamicSection, BuiltLibrariesReadAsTheirLinkerWroteThem) {
    const std::vector<char> file = externaltest::readFile(VEX_TEST_PLUGIN_FULL);
    ASSERT_FALSE(file.empty());
    bool ok = false;
    std::string error;
    const ElfDynamicSection section = read(Bytes(file.begin(), file.end()), &ok, &error);
    ASSERT_TRUE(ok) << error;
    EXPECT_NE(std::find(section.needed.begin(), section.needed.end(), "libvex_test_plugin_probe.so"),
              section.needed.end());
    EXPECT_NE(std::find(section.needed.begin(), section.needed.end(), "libc.so.6"), section.needed.end());
    EXPECT_TRUE(section.hasRunpath || section.hasRpath);
    for (const std::string& entry : section.hasRunpath ? section.runpath : section.rpath) {
        EXPECT_EQ(entry.find("$ORIGIN"), std::string::npos) << "the test libraries search only the build folder";
    }
}
