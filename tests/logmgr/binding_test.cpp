// The programs bind librillog's exports when they are loaded: a library that
// lacks one stops them at start.
#include <elf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "shellrun.h"

namespace {

// Whether an ELF file asks the loader to bind every symbol at start.
bool BindsNow(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives no bytes and so reads as not binding now.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(Elf64_Ehdr)) return false;
    const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
    // Only the 64-bit layout is parsed, so a 32-bit binary reads as false.
    if (eh->e_ident[EI_CLASS] != ELFCLASS64) return false;
    for (int i = 0; i < eh->e_phnum; ++i) {
        // Program header i lies at e_phoff + i * e_phentsize, so with 64 and 56 the third one is
        // at 176. Each offset is bounds-checked before the cast.
        const size_t at = eh->e_phoff + static_cast<size_t>(i) * eh->e_phentsize;
        if (at + sizeof(Elf64_Phdr) > bytes.size()) return false;
        const auto* ph = reinterpret_cast<const Elf64_Phdr*>(bytes.data() + at);
        if (ph->p_type != PT_DYNAMIC) continue;
        // Dynamic entries are read only while they fit in both the segment and the file.
        for (size_t d = ph->p_offset; d + sizeof(Elf64_Dyn) <= ph->p_offset + ph->p_filesz && d + sizeof(Elf64_Dyn) <= bytes.size();
             d += sizeof(Elf64_Dyn)) {
            const auto* dyn = reinterpret_cast<const Elf64_Dyn*>(bytes.data() + d);
            // Any of the three ways a dynamic section can ask for immediate binding counts.
            if (dyn->d_tag == DT_BIND_NOW) return true;
            if (dyn->d_tag == DT_FLAGS && (dyn->d_un.d_val & DF_BIND_NOW)) return true;
            if (dyn->d_tag == DT_FLAGS_1 && (dyn->d_un.d_val & DF_1_NOW)) return true;
        }
    }
    return false;
}

}  // namespace

TEST(LibraryBinding, TheProgramsBindTheLibraryAtStart) {
    EXPECT_TRUE(BindsNow(FALDMARK_EXE));
    EXPECT_TRUE(BindsNow(FALDMARK_CLI));
}

TEST(LibraryBinding, ALibraryWithoutTheExportsStopsFaldmarkCliAtStart) {
    int status = -1;
    // Against the library in STUB_LIBRARY_DIR, binding at load must fail before --help is handled,
    // so the exit status is nonzero and the loader's message shows in the merged output.
    const std::string out = RunShell("LD_LIBRARY_PATH='" STUB_LIBRARY_DIR "' '" FALDMARK_CLI "' --help 2>&1", &status);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("symbol lookup error"), std::string::npos) << out;
}
