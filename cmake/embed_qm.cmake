# Writes the compiled translation QM into the C++ source OUT as a byte array,
# so the program carries it without a file beside it.
file(READ "${QM}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.part" "// Written by the build from the compiled Swahili translation; not edited by hand.
#include \"desk/kit/swahili_qm.h\"

namespace tillora {

namespace {

alignas(4) const unsigned char kSwahiliQm[] = {
${bytes}
};

} // namespace

std::span<const unsigned char> tlSwahiliQm() { return kSwahiliQm; }

} // namespace tillora
")
file(RENAME "${OUT}.part" "${OUT}")
