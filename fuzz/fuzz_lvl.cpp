// The level description parser: a .lvl file's text parsed and expanded (templates, blocks,
// expressions). A DescriptionError is the parser refusing the input; any other exception escapes
// and is a finding, since every error must name the file and line.
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "tools/levelgen/lvl_parse.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const levelgen::FileDesc f = levelgen::parseLevelFile(std::string(fuzz::text(data, size)), "fuzz.lvl");
        for (const levelgen::LevelDesc& l : f.levels)
            for (const levelgen::Step& s : l.steps)
                for (size_t i = 0; i < s.count(); ++i) (void)s.num(i, 0);
    } catch (const levelgen::DescriptionError&) {
    }
    return 0;
}
