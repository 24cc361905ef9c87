// zul-embed: turns resource files into a C++ table of embedded resources.
//
//   zul-embed <output.cpp> <symbol> <name> <file> [<name> <file> ...]
//
// Writes <output.cpp> and <output.h>. The header declares
// `extern const zul::CEmbeddedResource <symbol>[]`; each entry holds the
// file's bytes under the resource name (8-bit, looked up exactly as written),
// and a null entry ends the table. See zul_embed_resources in
// cmake/ZulTools.cmake.

#include "CResourceEmbedder.h"

#include "Core/CError.h"

#include <cstdio>

namespace {

zul::CString utf8Argument(const char* text)
{
    zul::CString path;
    path.assignUtf8(text);
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace zul;
    if (argc < 3 || argc % 2 != 1 || !CResourceEmbedder::isIdentifier(argv[2])) {
        std::fprintf(stderr, "usage: zul-embed <output.cpp> <symbol> [<name> <file>]...\n");
        return 2;
    }
    CResourceEmbedder embedder{CString(argv[2])};
    CError* error = nullptr;
    for (int i = 3; !error && i + 1 < argc; i += 2)
        error = embedder.add(CString(argv[i]), utf8Argument(argv[i + 1]));
    if (!error)
        error = embedder.write(utf8Argument(argv[1]));
    CString text;
    if (CError::extractText(error, text, true)) {
        std::fputs("zul-embed: ", stderr);
        for (int i = 0; i < text.length(); ++i)
            std::fputc(static_cast<int>(text.at(i) & 0xFF), stderr);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
