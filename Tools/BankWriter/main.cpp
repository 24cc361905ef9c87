// zul-bankw: writes a bank, a stored preset list or a preset from its
// readable form (see README.md) as the compressed block the product reads:
// the factory bank "FactoryROM.cbf", the embedded preset lists and presets.
//
//   zul-bankw <source.xml> <output>

#include "CBankSource.h"

#include "Core/CError.h"
#include "Core/CFileWriter.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace zul;
    if (argc != 3) {
        std::fprintf(stderr, "usage: zul-bankw <source.xml> <output>\n");
        return 2;
    }
    CBankSource source;
    std::string message;
    if (!source.load(argv[1], message)) {
        std::fprintf(stderr, "zul-bankw: %s\n", message.c_str());
        return 1;
    }
    CString outputPath;
    outputPath.assignUtf8(argv[2]);
    CFileWriter output;
    CError* error = output.open(outputPath, 0, false);
    if (!error)
        error = source.write(output);
    if (!error)
        error = output.close();
    CString text;
    if (!CError::extractText(error, text, true))
        return 0;
    std::fputs("zul-bankw: ", stderr);
    for (int i = 0; i < text.length(); ++i)
        std::fputc(static_cast<int>(text.at(i) & 0xFF), stderr);
    std::remove(argv[2]);
    return 1;
}
